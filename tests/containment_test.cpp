// Particles stay in the room: a particle in a corner bounces off both walls in
// one update, a turning wall pushes the particles it passes over back inside,
// and the default room keeps its clouds, still and turning, for many updates.
#include "col_code.h"
#include "geometry/geometry.h"
#include "kernels/kernel_arithmetic.h"
#include "passes/passes.h"
#include "room_fixtures.h"
#include "passes/room_update.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Talvine {
namespace {

using Geometry::insideCorners;
using Record = ParticleField::ColCode;
using Testing::RoomSettingsTest;

constexpr float frame = 1.0f / 60.0f;
const PointList square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};

// The plain collision and movement passes: one bounce, then an untested move.
Record plainUpdate(const ParticleField& field, const PointList& walls)
{
    Record record;
    record.particles.assign(field.getPositions(), field.getVelocities());
    record.count = field.getCount();
    record.interval = field.getInterval();
    record.checkCollisions(walls);
    record.moveParticles();
    return record;
}

ParticleField fieldOf(Point2f position, Point2f velocity)
{
    ParticleField field;
    field.addParticle(position.x, position.y, velocity.x, velocity.y);
    field.setInterval(frame);
    return field;
}

class EachPasses : public ::testing::TestWithParam<Passes> {
protected:
    void SetUp() override { usePasses(GetParam()); }
    void TearDown() override { usePasses(Passes::fused); }
};

std::string passesName(const ::testing::TestParamInfo<Passes>& info)
{
    return info.param == Passes::fused ? "Fused" : "Reference";
}

using CornerBounce = EachPasses;

// Heading into the corner (10, 10) at 45 degrees, 0.4 px from the lower wall
// and 0.6 px from the right one, with a step of (1, 1).
TEST_P(CornerBounce, ParticleInACornerBouncesOffBothWalls)
{
    const Point2f start{9.4f, 9.6f};
    const Point2f velocity{60, 60};
    ParticleField field = fieldOf(start, velocity);

    const Record plain = plainUpdate(field, square);
    field.updateField(square);

    // The plain passes bounce off the lower wall only and move through the right one.
    EXPECT_FALSE(insideCorners(square, plain.particles.positions()[0]));
    const Point2f position = field.getPositions()[0];
    EXPECT_TRUE(insideCorners(square, position));
    EXPECT_NEAR(position.x, 9.0f, 1e-3f);
    EXPECT_NEAR(position.y, 8.8f, 1e-3f);
    EXPECT_FLOAT_EQ(field.getVelocities()[0].x, -60.0f);
    EXPECT_FLOAT_EQ(field.getVelocities()[0].y, -60.0f);
    EXPECT_EQ(Record::of(field).rescueCount(), 0);
}

// The collision pass bounces a particle lying on a wall whichever way it moves:
// one moving into the room would be sent out of it.
TEST_P(CornerBounce, ParticleOnAWallMovingInIsNotBouncedOut)
{
    ParticleField field = fieldOf({5, 0}, {0, 60});

    const Record plain = plainUpdate(field, square);
    field.updateField(square);

    EXPECT_FALSE(insideCorners(square, plain.particles.positions()[0]));
    EXPECT_EQ(field.getPositions()[0].x, 5.0f);
    EXPECT_EQ(field.getPositions()[0].y, 1.0f);
    EXPECT_EQ(field.getVelocities()[0].y, 60.0f);
    EXPECT_EQ(Record::of(field).rescueCount(), 0);
}

// A step straight through a corner meets both walls there; 1e-4 px off the
// first wall on its side, at the corner, lies beyond the second, so the
// particle turns at the start of its step and then bounces off the second.
TEST_P(CornerBounce, StepThroughACornerStaysInside)
{
    ParticleField field = fieldOf({9.5f, 9.5f}, {60, 60});

    field.updateField(square);

    EXPECT_TRUE(insideCorners(square, field.getPositions()[0]));
    EXPECT_FLOAT_EQ(field.getVelocities()[0].x, -60.0f);
    EXPECT_FLOAT_EQ(field.getVelocities()[0].y, -60.0f);
    EXPECT_EQ(Record::of(field).rescueCount(), 0);
}

// In an open list, a step into the shared end of two walls meets both at the
// same u: it bounces off the earlier wall alone and stays on its side of it,
// clear of the second.
TEST_P(CornerBounce, OpenListCornerBouncesOffTheEarlierWallAlone)
{
    ParticleField field = fieldOf({99.5f, 99.5f}, {2, 2});
    field.setInterval(0.5f);

    field.updateField({{100, -156}, {100, 100}, {228, 100}});

    EXPECT_NEAR(field.getPositions()[0].x, 99.0f, 1e-3f);
    EXPECT_EQ(field.getPositions()[0].y, 101.0f);
    EXPECT_EQ(field.getVelocities()[0].x, -2.0f);
    EXPECT_EQ(field.getVelocities()[0].y, 2.0f);
}

// In a room far smaller than one step, a particle would bounce on and on: after
// the last bounce allowed it stays where it was and turns back.
TEST_P(CornerBounce, StepStillCrossingAfterTheLastBounceIsNotTaken)
{
    const PointList tiny{{0, 0}, {0.3f, 0}, {0.3f, 0.3f}, {0, 0.3f}, {0, 0}};
    const Point2f start{0.15f, 0.1f};
    ParticleField field = fieldOf(start, {90, 30});

    field.updateField(tiny);

    EXPECT_EQ(field.getPositions()[0].x, start.x);
    EXPECT_EQ(field.getPositions()[0].y, start.y);
    EXPECT_EQ(field.getVelocities()[0].x, -90.0f);
    EXPECT_EQ(field.getVelocities()[0].y, -30.0f);
    EXPECT_EQ(Record::of(field).rescueCount(), 0);
}

// A particle outside a room is none of its business; one on an open wall list
// has no room to be kept in.
TEST_P(CornerBounce, ParticlesOutsideAClosedRoomFlyOn)
{
    ParticleField outside = fieldOf({20, 5}, {60, 0});
    outside.updateField(square);
    EXPECT_EQ(outside.getPositions()[0].x, 21.0f);

    ParticleField open = fieldOf({5, 9.5f}, {0, 60});
    open.updateField({{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10.5f}});
    EXPECT_TRUE(open.getVelocities()[0].y < 0.0f);
    EXPECT_EQ(Record::of(open).rescueCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Passes, CornerBounce, ::testing::Values(Passes::fused, Passes::reference), passesName);

// One update of the default room from the same state, by the plain passes and
// by the update step: a particle that the plain passes keep inside the room
// moves exactly as they move it.
TEST(CornerBounce, ParticlesAwayFromCornersMoveAsThePlainPassesMoveThem)
{
    Room room = Testing::defaultRoom();
    const PointList corners = room.getCorners();
    std::size_t corrected = 0;
    for (int update = 1; update <= 600; ++update) {
        std::vector<Record> plain;
        for (int f = 0; f < room.getFieldCount(); ++f)
            plain.push_back(plainUpdate(room.getField(f), corners));
        room.updateFields();
        for (int f = 0; f < room.getFieldCount(); ++f) {
            const PointList& positions = room.getField(f).getPositions();
            const PointList& velocities = room.getField(f).getVelocities();
            const Record& expected = plain[static_cast<std::size_t>(f)];
            for (std::size_t i = 0; i < positions.size(); ++i) {
                const bool same = Testing::sameBits({positions[i]}, {expected.particles.positions()[i]}) &&
                                  Testing::sameBits({velocities[i]}, {expected.particles.velocities()[i]});
                if (same)
                    continue;
                ++corrected;
                ASSERT_FALSE(insideCorners(corners, expected.particles.positions()[i]))
                    << "field " << f << " particle " << i << " moved differently at update " << update;
            }
        }
    }
    // The room's corners did send some particles out of the plain passes.
    EXPECT_GT(corrected, 0u);
}

struct SweepCase {
    std::string name;
    Point2f velocity;
    Point2f expectedVelocity;
};

void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }

class TurningWall : public RoomSettingsTest, public ::testing::WithParamInterface<SweepCase> {};

// A square room about (960, 540) turns by 0.05 degrees, clockwise on screen: its
// upper wall comes down by 0.3 px at x = 1300 (and moves 0.35 px along itself),
// over a particle 0.1 px below it.
TEST_P(TurningWall, PushesTheParticleItPassesBackInside)
{
    const SweepCase& c = GetParam();
    const Testing::TempFile roomFile("p\n560 140\n1360 140\n1360 940\n560 940\n");
    Room room(1920, 1080, 60);
    room.loadRoom(roomFile.name());
    ASSERT_EQ(room.getCenter().x, 960.0f);
    ASSERT_EQ(room.getCenter().y, 540.0f);
    room.initField({0, 0, 0, 0, 0, 0, 0, "red"});
    const Point2f start{1300, 140.1f};
    room.getField(0).addParticle(start.x, start.y, c.velocity.x, c.velocity.y);

    room.rotateRoom(Testing::turnPerUpdate);

    const PointList turned = room.getCorners();
    const Point2f position = room.getField(0).getPositions()[0];
    const Point2f velocity = room.getField(0).getVelocities()[0];
    // Left alone, the particle would now lie outside the turned wall.
    EXPECT_FALSE(insideCorners(turned, start));
    EXPECT_TRUE(insideCorners(turned, position));
    // Its distance inside the turned upper wall, along the wall's normal into the room.
    const Point2f a = turned[0];
    const Point2f b = turned[1];
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    const float inside = ((b.x - a.x) * (position.y - a.y) - (b.y - a.y) * (position.x - a.x)) / length;
    EXPECT_GT(inside, 0.0f);
    EXPECT_LT(inside, 2e-3f);
    // It rides on with the wall from where the wall met it: no farther than the wall moved there.
    const float radians = Testing::turnPerUpdate * 3.14159265f / 180.0f;
    const Point2f carried = Geometry::turnedAbout(start, room.getCenter(), std::sin(radians), std::cos(radians));
    EXPECT_LT(std::hypot(position.x - start.x, position.y - start.y),
              std::hypot(carried.x - start.x, carried.y - start.y));
    EXPECT_NEAR(velocity.x, c.expectedVelocity.x, 1e-3f);
    EXPECT_NEAR(velocity.y, c.expectedVelocity.y, 1e-3f);
    EXPECT_EQ(Record::of(room.getField(0)).rescueCount(), 0);
}

// Mirrored about a wall turned by 0.05 degrees: (-90 sin 0.1, 90 cos 0.1).
INSTANTIATE_TEST_SUITE_P(Particles, TurningWall,
                         ::testing::Values(SweepCase{"AtRest", {0, 0}, {0, 0}},
                                           SweepCase{"MovingAway", {0, 90}, {0, 90}},
                                           SweepCase{"MovingOutThroughIt", {0, -90}, {-0.15708f, 89.99986f}}),
                         [](const ::testing::TestParamInfo<SweepCase>& caseInfo) { return caseInfo.param.name; });

// A wall that passes over a particle nearly along the particle's move over the
// turn (the move seen from the walls): the crossing test counts the two as
// parallel, so the sweep finds no wall that passed it, yet it ends outside the
// turned walls. The walls are those around a particle of the spiral corridor in
// tests/fixtures at update 5,158 of its run at 3 degrees an update, closed on
// the particle's side into a room of ten walls, enough for the sweep to go
// through the grid; the turn is about the spiral's centre.
TEST(TurningWalls, WallPassingAlongTheMovePushesTheParticleBackInside)
{
    const PointList corners{{916.913513f, 600.626404f}, {918.953796f, 601.81366f},  {921.025696f, 602.933044f},
                            {923.129761f, 603.97406f},  {925.251221f, 604.970398f}, {927.401489f, 605.880554f},
                            {929.572815f, 606.725281f}, {931.766541f, 607.49707f},  {931.766541f, 587.49707f},
                            {916.913513f, 580.626404f}, {916.913513f, 600.626404f}};
    const Point2f center{960.182678f, 533.644836f};
    const float radians = 3.0f * 3.14159265f / 180.0f;
    const float sine = std::sin(radians);
    const float cosine = std::cos(radians);
    PointList turned = corners;
    for (Point2f& corner : turned)
        corner = Geometry::turnedAbout(corner, center, sine, cosine);
    const Point2f start{924.543335f, 604.637939f};
    std::vector<ParticleField> fields{fieldOf(start, {-82.1818085f, -36.6900787f})};
    // The move meets the fourth wall at a sine below the parallel bound and ends outside the room.
    const Point2f relative = Geometry::turnedAbout(start, center, -sine, cosine);
    const Point2f move{relative.x - start.x, relative.y - start.y};
    const Kernels::Wall wall = Kernels::wallBetween(corners[3], corners[4]);
    ASSERT_TRUE(Kernels::meetsWall(wall.start, wall.end, start, relative));
    ASSERT_FALSE(
        Kernels::crossesLine(Kernels::crossDenominator(wall.vector, move), wall.length, std::hypot(move.x, move.y)));
    ASSERT_TRUE(insideCorners(corners, start));
    ASSERT_FALSE(insideCorners(corners, relative));

    RoomUpdate update;
    update.sweepTurnedWalls(fields, {corners, false, {}}, {turned, false, {}}, center, sine, cosine);

    EXPECT_TRUE(insideCorners(turned, fields[0].getPositions()[0]));
    EXPECT_EQ(Record::of(fields[0]).rescueCount(), 0);
}

TEST(TurningWalls, CornerListsOfDifferentLengthsAreRefused)
{
    std::vector<ParticleField> fields{fieldOf({5, 5}, {60, 0})};
    RoomUpdate update;
    const Scenery before{square, false, {}};
    const Scenery after{{{0, 0}, {10, 0}}, false, {}};
    EXPECT_THROW(update.sweepTurnedWalls(fields, before, after, {5, 5}, 0.0f, 1.0f), std::invalid_argument);
    EXPECT_EQ(fields[0].getPositions()[0].x, 5.0f);
}

TEST(InsideCorners, EvenOddRuleOnClosedListsOnly)
{
    const PointList notched{{300, 200}, {1600, 200}, {1600, 900}, {1100, 900}, {1100, 450},
                            {800, 450}, {800, 900},  {300, 900},  {300, 200}};
    EXPECT_TRUE(insideCorners(square, {5, 5}));
    EXPECT_TRUE(insideCorners(square, {9.9999f, 0.0001f}));
    EXPECT_FALSE(insideCorners(square, {10.0001f, 5}));
    EXPECT_FALSE(insideCorners(square, {5, -0.0001f}));
    EXPECT_TRUE(insideCorners(notched, {960, 300}));
    EXPECT_FALSE(insideCorners(notched, {960, 600})); // in the notch
    EXPECT_TRUE(insideCorners(notched, {1300, 800}));
    // Open lists and lists too short for a room enclose nothing.
    EXPECT_FALSE(insideCorners({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {5, 5}));
    EXPECT_FALSE(insideCorners({{0, 0}, {10, 0}, {0, 0}}, {5, 0}));
    EXPECT_FALSE(insideCorners({}, {0, 0}));
}

// The sweep's last resort: a point that the inside test puts inside the room,
// for rooms wide and thin, with notches, and far off; none where nothing is inside.
TEST(PointInside, LiesInsideEveryRoomThatHasAnInside)
{
    const std::vector<PointList> rooms{
        square,
        {{200, 540}, {1700, 538}, {1700, 542}, {200, 540}},
        {{100, 100}, {1800, 100}, {1800, 980}, {1000, 980}, {960, 200}, {920, 980}, {100, 980}, {100, 100}},
        {{8e6f, -5e6f}, {8e6f + 0.5f, -5e6f}, {8e6f + 0.5f, -5e6f + 0.5f}, {8e6f, -5e6f}},
    };
    for (const PointList& room : rooms) {
        const std::optional<Point2f> inside = Geometry::pointInside(room);
        ASSERT_TRUE(inside.has_value()) << room.size() << " corners";
        EXPECT_TRUE(insideCorners(room, *inside)) << inside->x << ", " << inside->y;
    }
    EXPECT_FALSE(Geometry::pointInside({{0, 0}, {10, 0}, {10, 10}, {0, 10}}).has_value());
    EXPECT_FALSE(Geometry::pointInside({{0, 0}, {10, 0}, {20, 0}, {0, 0}}).has_value());
    EXPECT_FALSE(Geometry::pointInside(PointList{}).has_value());
}

// The default room and clouds for a long run: TALVINE_ROOM_UPDATES updates
// (36,000 under the long label, ten simulated minutes; fewer by default), with
// the interval reversed halfway, as by T.
int updatesToRun()
{
    const char* fromEnvironment = std::getenv("TALVINE_ROOM_UPDATES");
    return fromEnvironment != nullptr ? std::atoi(fromEnvironment) : 3600;
}

class LongRun : public RoomSettingsTest, public ::testing::WithParamInterface<float> {};

TEST_P(LongRun, DefaultRoomKeepsEveryParticleInsideAtItsSpeed)
{
    const float turn = GetParam();
    const int updates = updatesToRun();
    Room room = Testing::defaultRoom();
    std::vector<std::int32_t> counts;
    for (int f = 0; f < room.getFieldCount(); ++f)
        counts.push_back(room.getField(f).getCount());

    for (int update = 1; update <= updates; ++update) {
        if (update == updates / 2)
            room.reverseInterval();
        room.updateFields();
        if (turn != 0.0f)
            room.rotateRoom(turn);
        if (update % 600 != 0)
            continue;
        const PointList corners = room.getCorners();
        ASSERT_EQ(room.getFieldCount(), static_cast<int>(counts.size()));
        for (int f = 0; f < room.getFieldCount(); ++f) {
            const ParticleField& field = room.getField(f);
            ASSERT_EQ(field.getCount(), counts[static_cast<std::size_t>(f)]);
            ASSERT_EQ(field.getPositions().size(), static_cast<std::size_t>(field.getCount()));
            std::size_t outside = 0;
            for (std::size_t i = 0; i < field.getPositions().size(); ++i) {
                if (!insideCorners(corners, field.getPositions()[i]))
                    ++outside;
                const Point2f v = field.getVelocities()[i];
                ASSERT_NEAR(std::hypot(v.x, v.y), 90.0f, 0.01f)
                    << "field " << f << " particle " << i << " after update " << update;
            }
            ASSERT_EQ(outside, 0u) << "field " << f << " after update " << update;
            ASSERT_EQ(Record::of(field).rescueCount(), 0) << "field " << f << " after update " << update;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Turns, LongRun, ::testing::Values(0.0f, Testing::turnPerUpdate, -Testing::turnPerUpdate),
                         [](const ::testing::TestParamInfo<float>& turn) {
                             return turn.param == 0.0f  ? std::string("Still")
                                    : turn.param > 0.0f ? std::string("TurningClockwise")
                                                        : std::string("TurningAnticlockwise");
                         });

} // namespace
} // namespace Talvine
