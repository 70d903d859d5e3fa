// The collision and movement passes run on a field record: which walls a step
// is tested against, which crossing wins, where a bounced particle ends up, and
// how the passes fail.
#include "col_code.h"
#include "device/device.h"
#include "geometry/orientation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Talvine::ParticleField;
using Talvine::Point2f;
using Talvine::PointList;
using Record = ParticleField::ColCode;

constexpr float offset = 1e-4f; // distance of a bounced particle from its crossing point, on its own side
constexpr float diagonal = 0.70710678f;

Record recordOf(const PointList& positions, const PointList& velocities, float interval)
{
    Record record;
    record.particles.assign(positions, velocities);
    record.count = static_cast<std::int32_t>(positions.size());
    record.interval = interval;
    return record;
}

void expectPointsNear(const PointList& actual, const PointList& expected, float tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance);
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance);
    }
}

struct PassCase {
    std::string name;
    PointList walls;
    float interval;
    Point2f position;
    Point2f velocity;
    Point2f expectedPosition;
    Point2f expectedVelocity;
};

class CollisionPass : public testing::TestWithParam<PassCase> {};

TEST_P(CollisionPass, BouncesOffTheNearestCrossedWallOnly)
{
    const PassCase& c = GetParam();
    Record record = recordOf({c.position}, {c.velocity}, c.interval);

    record.checkCollisions(c.walls);

    expectPointsNear(record.particles.positions(), {c.expectedPosition}, 1e-5f);
    expectPointsNear(record.particles.velocities(), {c.expectedVelocity}, 1e-5f);
    EXPECT_EQ(record.interval, c.interval);
}

const PointList horizontalWall{{0, 0}, {10, 0}};

INSTANTIATE_TEST_SUITE_P(
    Cases, CollisionPass,
    testing::Values(
        PassCase{"NoCorners", {}, 1, {5, -1}, {0, 2}, {5, -1}, {0, 2}},
        PassCase{"OneCorner", {{5, 0}}, 1, {5, -1}, {0, 2}, {5, -1}, {0, 2}},
        PassCase{"HeadOnStaysOnItsSide", horizontalWall, 1, {5, -1}, {0, 2}, {5, -offset}, {0, -2}},
        PassCase{"StepEndingOnTheWall", horizontalWall, 1, {5, -1}, {0, 1}, {5, -offset}, {0, -1}},
        PassCase{"StepStoppingShort", horizontalWall, 1, {5, -1}, {0, 0.9f}, {5, -1}, {0, 0.9f}},
        // From a point on the wall: to the side the step leaves.
        PassCase{"OnTheWallMovingOn", horizontalWall, 1, {5, 0}, {0, 1}, {5, -offset}, {0, -1}},
        PassCase{"OnTheWallMovingBack", horizontalWall, 1, {5, 0}, {0, -1}, {5, offset}, {0, 1}},
        PassCase{"AtRestOnTheWall", horizontalWall, 1, {5, 0}, {0, 0}, {5, 0}, {0, 0}},
        PassCase{"ZeroIntervalOnTheWall", horizontalWall, 0, {5, 0}, {0, 1}, {5, 0}, {0, 1}},
        // Against the velocity: the side the step came from, not the velocity's.
        PassCase{"NegativeInterval", horizontalWall, -1, {5, -1}, {0, -2}, {5, -offset}, {0, 2}},
        PassCase{"ZeroLengthWall", {{5, 0}, {5, 0}}, 1, {5, -1}, {0, 2}, {5, -1}, {0, 2}},
        // The diagonal from (10, 10) back to (0, 0) is a wall only when listed.
        PassCase{"OpenListSkipsClosingSegment", {{0, 0}, {10, 0}, {10, 10}}, 1, {3, 5}, {2, -2}, {3, 5}, {2, -2}},
        PassCase{"ClosedListTestsClosingSegment",
                 {{0, 0}, {10, 0}, {10, 10}, {0, 0}},
                 1,
                 {3, 5},
                 {2, -2},
                 {4 - offset * diagonal, 4 + offset* diagonal},
                 {-2, 2}},
        // Walls y = 2, x = 10, y = 1: the step crosses y = 1 first although it is listed last.
        PassCase{
            "NearestOfTwoWallsWins", {{0, 2}, {10, 2}, {10, 1}, {0, 1}}, 1, {5, 0}, {0, 3}, {5, 1 - offset}, {0, -3}},
        // Through the corner (10, 0): t = 1 on the first wall, t = 0 on the second, same u.
        PassCase{
            "SharedCornerEarlierWallWins", {{0, 0}, {10, 0}, {10, 10}}, 1, {9, -1}, {2, 2}, {10, -offset}, {2, -2}}),
    [](const testing::TestParamInfo<PassCase>& caseInfo) { return caseInfo.param.name; });

TEST(CollisionPassField, BouncesEachParticleOfAFieldOnItsOwn)
{
    const PointList square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    Record record = recordOf({{5, 9}, {5, 5}, {9, 5}, {1, 1}}, {{0, 2}, {1, 1}, {3, 4}, {-2, 0}}, 1);

    record.checkCollisions(square);

    expectPointsNear(record.particles.positions(),
                     {{5, 10 - offset}, {5, 5}, {10 - offset, 5.0f + 4.0f / 3.0f}, {offset, 1}}, 1e-5f);
    expectPointsNear(record.particles.velocities(), {{0, -2}, {1, 1}, {-3, 4}, {2, 0}}, 1e-5f);
}

TEST(CollisionPassField, EmptyFieldCompletesBothPasses)
{
    Record record = recordOf({}, {}, 1.0f / 60.0f);

    record.checkCollisions({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    record.moveParticles();

    EXPECT_TRUE(record.particles.positions().empty());
    EXPECT_TRUE(record.particles.velocities().empty());
    EXPECT_EQ(record.count, 0);
    EXPECT_EQ(record.interval, 1.0f / 60.0f);
}

// A bounce leaves the particle 1e-4 px from the wall on the side it came from,
// however slowly it moves: the movement takes it on from there, away from the wall.
TEST(CollisionPassField, SlowBouncedParticleStaysOnItsSide)
{
    Record record = recordOf({{5, -2e-5f}}, {{0, 0.003f}}, 1.0f / 60.0f);

    record.checkCollisions(horizontalWall);
    record.moveParticles();

    EXPECT_FLOAT_EQ(record.particles.velocities()[0].y, -0.003f);
    EXPECT_LT(record.particles.positions()[0].y, -offset);
    EXPECT_GT(record.particles.positions()[0].y, -2.0f * offset);
}

// Far from the origin the offset lies below a float's spacing (1.2e-4 px at
// x >= 1024): the bounced particle still ends strictly on its side of a
// slanted wall there.
TEST(CollisionPassField, BouncedParticleFarOutStaysStrictlyOnItsSide)
{
    const PointList slanted{{1700.3f, 100.1f}, {1703.7f, 900.9f}};
    Record record = recordOf({{1690, 400}, {1690, 700.3f}}, {{20, 0.7f}, {13, -0.2f}}, 1);

    record.checkCollisions(slanted);

    for (std::size_t i = 0; i < record.particles.positions().size(); ++i) {
        SCOPED_TRACE("particle " + std::to_string(i));
        EXPECT_GT(Talvine::Geometry::orientation(slanted[0], slanted[1], record.particles.positions()[i]), 0);
        EXPECT_LT(record.particles.velocities()[i].x, 0.0f);
    }
}

TEST(MovementPass, MovesEveryParticleByVelocityTimesInterval)
{
    Record record = recordOf({{8, 4}, {1, 2}}, {{90, -45}, {-6, 0}}, 1.0f / 60.0f);

    record.moveParticles();

    EXPECT_EQ(record.particles.positions()[0].x, 9.5f);
    EXPECT_EQ(record.particles.positions()[0].y, 3.25f);
    EXPECT_FLOAT_EQ(record.particles.positions()[1].x, 0.9f);
    EXPECT_EQ(record.particles.positions()[1].y, 2.0f);
    expectPointsNear(record.particles.velocities(), {{90, -45}, {-6, 0}}, 0.0f);

    record.interval = -record.interval;
    record.moveParticles();
    expectPointsNear(record.particles.positions(), {{8, 4}, {1, 2}}, 1e-6f);
}

TEST(ParticleCount, AcceptsOnlyEqualListsBelowTwoToTheThirty)
{
    using Talvine::Device::particleCount;
    constexpr std::size_t limit = std::size_t{1} << 30;
    EXPECT_EQ(particleCount(0, 0), 0u);
    EXPECT_EQ(particleCount(limit - 1, limit - 1), limit - 1);
    EXPECT_THROW(particleCount(limit, limit), std::length_error);
    EXPECT_THROW(particleCount(3, 2), std::length_error);
}

// Lists of different lengths never reach a pass: the record refuses them and keeps its own.
TEST(PassFailure, LeavesTheRecordAsItWas)
{
    const PointList positions{{5, -1}, {6, -1}};
    const PointList velocities{{0, 2}, {1, 2}};
    Record record = recordOf(positions, velocities, 1);

    EXPECT_THROW(record.particles.assign({{5, -1}, {6, -1}}, {{0, 2}}), std::length_error);
    EXPECT_THROW(record.particles.assign({{5, -1}}, {{0, 2}, {1, 2}}), std::length_error);

    expectPointsNear(record.particles.positions(), positions, 0.0f);
    expectPointsNear(record.particles.velocities(), velocities, 0.0f);
}

TEST(FloatBuffer, ReportsAnAllocationTheDeviceCannotProvide)
{
    constexpr std::size_t tooMany = std::size_t{1} << 52;
    try {
        const Talvine::Device::FloatBuffer buffer(Record::q_shared(), Talvine::Device::Memory::device, tooMany,
                                                  "hugeBuffer");
        FAIL() << "an allocation of 2^52 floats succeeded";
    } catch (const sycl::exception& error) {
        EXPECT_EQ(error.code(), sycl::errc::memory_allocation);
        EXPECT_NE(std::string(error.what()).find("hugeBuffer"), std::string::npos) << error.what();
    }
}

#ifdef TALVINE_SYCL_STANDIN
// The queue is built once per process, so the missing device is seen in a child
// process started afresh with the stand-in's device hidden; only the stand-in
// can hide its device.
TEST(NoGpu, FieldUpdateThrowsNoDeviceAndLeavesTheFieldAsItWas)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(setenv("SYCL_STANDIN_HIDE_DEVICE", "1", 1), 0);
    const auto updateWithoutDevice = [] {
        ParticleField field;
        field.addParticle(5, -1, 0, 2);
        field.setInterval(1);
        try {
            field.updateField(horizontalWall);
        } catch (const Talvine::NoDevice& error) {
            const bool untouched = field.getTime() == 0.0f && field.getPositions()[0].y == -1.0f;
            std::exit(error.kind() == Talvine::DeviceKind::gpu && untouched ? 3 : 4);
        }
        std::exit(0);
    };
    EXPECT_EXIT(updateWithoutDevice(), testing::ExitedWithCode(3), "");
    unsetenv("SYCL_STANDIN_HIDE_DEVICE");
}
#endif

} // namespace
