// The host loops against the library: after the same updates of the
// same cloud in the same room, the plain loop, the blocked loop and the
// library's update step hold the same positions and velocities, bit for bit.
// A loop that rounded differently, tested walls in another order, lost the
// tail of a block or bounced off the wrong wall would differ within a few
// updates.
#include "host_loops.h"
#include "passes/passes.h"
#include "scenes.h"

#include <talvineCL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

using Talvine::ParticleField;
using Talvine::Point2f;
using Talvine::PointList;
using Talvine::Bench::Cloud;
using Talvine::Testing::HostField;

// Index of the first point whose x or y differs in any bit, or the size when none does.
std::size_t firstDifference(const PointList& a, const PointList& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint32_t>(a[i].x) != std::bit_cast<std::uint32_t>(b[i].x) ||
            std::bit_cast<std::uint32_t>(a[i].y) != std::bit_cast<std::uint32_t>(b[i].y))
            return i;
    return a.size();
}

void expectSameBits(const PointList& expected, const PointList& actual, const char* what)
{
    ASSERT_EQ(expected.size(), actual.size()) << what;
    const std::size_t i = firstDifference(expected, actual);
    EXPECT_EQ(i, expected.size()) << what << " differ first at particle " << i << ": library (" << expected[i].x << ", "
                                  << expected[i].y << "), loop (" << actual[i].x << ", " << actual[i].y << ")";
}

std::size_t changedVelocities(const PointList& before, const PointList& after)
{
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        changed += before[i].x != after[i].x || before[i].y != after[i].y ? 1 : 0;
    return changed;
}

// Particles just inside corners of the room (about 24 of them, spread round
// it), at three distances and in a fan of headings into the corner: they bounce
// off both walls in one update, some of them several times, and in a sharp
// enough corner more often than one update allows.
Cloud cornerCloud(const PointList& corners)
{
    constexpr int fan = 32;
    constexpr float speed = 90.0f;
    const std::size_t cornerCount = corners.size() - 1; // the last closes the room
    Point2f centroid{0.0f, 0.0f};
    for (std::size_t k = 0; k < cornerCount; ++k)
        centroid = {centroid.x + corners[k].x / static_cast<float>(cornerCount),
                    centroid.y + corners[k].y / static_cast<float>(cornerCount)};
    const std::size_t stride = std::max<std::size_t>(1, cornerCount / 24);
    Cloud cloud;
    for (std::size_t k = 0; k < cornerCount; k += stride) {
        const Point2f corner = corners[k];
        const float towardsX = centroid.x - corner.x;
        const float towardsY = centroid.y - corner.y;
        const float length = std::hypot(towardsX, towardsY);
        const float heading = std::atan2(-towardsY, -towardsX);
        for (const float distance : {0.3f, 1.0f, 2.5f}) {
            const Point2f inside{corner.x + distance * towardsX / length, corner.y + distance * towardsY / length};
            for (int j = 0; j < fan; ++j) {
                const float turn = (static_cast<float>(j) / (fan - 1) - 0.5f) * 2.6f; // within +-75 degrees
                cloud.positions.push_back(inside);
                cloud.velocities.push_back({speed * std::cos(heading + turn), speed * std::sin(heading + turn)});
            }
        }
    }
    return cloud;
}

// A long thin triangle: its sharp corner (under 7 degrees) holds a particle
// for more bounces than one update allows.
PointList wedgeRoom() { return {{100.0f, 500.0f}, {1800.0f, 400.0f}, {1800.0f, 600.0f}, {100.0f, 500.0f}}; }

// Particles lying exactly on the walls of an axis-aligned room (every
// coordinate exact in floats), heading every way: those heading out bounce off
// the wall they lie on, those heading in are let through.
Cloud onWallCloud(const PointList& corners)
{
    constexpr int headings = 16;
    constexpr float speed = 90.0f;
    Cloud cloud;
    for (std::size_t k = 1; k < corners.size(); ++k) {
        for (int step = 1; step < 8; ++step) {
            const float along = static_cast<float>(step) / 8.0f;
            const Point2f onWall{corners[k - 1].x + along * (corners[k].x - corners[k - 1].x),
                                 corners[k - 1].y + along * (corners[k].y - corners[k - 1].y)};
            for (int j = 0; j < headings; ++j) {
                const float heading = 6.2831853f * (static_cast<float>(j) + 0.25f) / headings;
                cloud.positions.push_back(onWall);
                cloud.velocities.push_back({speed * std::cos(heading), speed * std::sin(heading)});
            }
        }
    }
    return cloud;
}

struct Scenario {
    std::size_t walls;
    std::size_t particles; // not a multiple of 8 where it can be, to leave a partial block
    float interval;        // negative as after T
    int updates;
};

void PrintTo(const Scenario& s, std::ostream* out)
{
    *out << s.walls << " walls, " << s.particles << " particles, interval " << s.interval << ", " << s.updates
         << " updates";
}

// Runs the same cloud through the library's update step, with each of its
// passes, and through both host loops, and compares the results bit for bit.
void expectLoopsMatchLibrary(const PointList& corners, const Cloud& cloud, float interval, int updates)
{
    HostField naive{cloud.positions, cloud.velocities, interval};
    HostField blocked = naive;
    // One after the other, not interleaved: the OpenMP threads of the blocked
    // loop would keep spinning on the cores the device's threads need.
    for (int update = 0; update < updates; ++update)
        Talvine::Testing::updateNaive(corners, naive);
    for (int update = 0; update < updates; ++update)
        Talvine::Testing::updateBlocked(corners, blocked);
    // Enough bounces that the comparison covers the bounce, not only the move.
    EXPECT_GT(changedVelocities(cloud.velocities, naive.velocities), cloud.velocities.size() / 20);

    for (const Talvine::Passes passes : {Talvine::Passes::fused, Talvine::Passes::reference}) {
        SCOPED_TRACE(passes == Talvine::Passes::fused ? "fused passes" : "reference passes");
        Talvine::usePasses(passes);
        ParticleField field;
        for (std::size_t i = 0; i < cloud.positions.size(); ++i)
            field.addParticle(cloud.positions[i].x, cloud.positions[i].y, cloud.velocities[i].x, cloud.velocities[i].y);
        field.setInterval(interval);
        for (int update = 0; update < updates; ++update)
            field.updateField(corners);
        expectSameBits(field.getPositions(), naive.positions, "naive positions");
        expectSameBits(field.getVelocities(), naive.velocities, "naive velocities");
        expectSameBits(field.getPositions(), blocked.positions, "blocked positions");
        expectSameBits(field.getVelocities(), blocked.velocities, "blocked velocities");
    }
}

class HostLoopsMatchLibrary : public testing::TestWithParam<Scenario> {};

TEST_P(HostLoopsMatchLibrary, SpreadCloudsBitForBit)
{
    const Scenario s = GetParam();
    expectLoopsMatchLibrary(Talvine::Bench::ellipseRoom(s.walls), Talvine::Bench::spreadCloud(s.walls, s.particles),
                            s.interval, s.updates);
}

INSTANTIATE_TEST_SUITE_P(EllipseRooms, HostLoopsMatchLibrary,
                         testing::Values(Scenario{4, 1001, 1.0f / 60.0f, 300}, Scenario{24, 2003, 1.0f / 60.0f, 300},
                                         Scenario{24, 2003, -1.0f / 60.0f, 300}, Scenario{200, 501, 1.0f / 60.0f, 200},
                                         Scenario{2000, 7, 1.0f / 60.0f, 40}, Scenario{2000, 203, 1.0f / 60.0f, 40}));

TEST(HostLoops, CornersBitForBit)
{
    struct Room {
        const char* name;
        PointList corners;
    };
    for (const Room& room :
         {Room{"4-wall ellipse", Talvine::Bench::ellipseRoom(4)},
          Room{"24-wall ellipse", Talvine::Bench::ellipseRoom(24)},
          Room{"2000-wall ellipse", Talvine::Bench::ellipseRoom(2000)}, Room{"thin wedge", wedgeRoom()}}) {
        SCOPED_TRACE(room.name);
        expectLoopsMatchLibrary(room.corners, cornerCloud(room.corners), 1.0f / 60.0f, 6);
    }
}

TEST(HostLoops, ParticlesOnWallsBitForBit)
{
    const PointList rectangle{
        {100.0f, 100.0f}, {1800.0f, 100.0f}, {1800.0f, 1000.0f}, {100.0f, 1000.0f}, {100.0f, 100.0f}};
    expectLoopsMatchLibrary(rectangle, onWallCloud(rectangle), 1.0f / 60.0f, 6);
}

TEST(HostLoops, RefuseListsOfDifferentLengths)
{
    HostField field{PointList(3, {500.0f, 500.0f}), PointList(2, {1.0f, 0.0f}), 1.0f / 60.0f};
    const PointList corners = Talvine::Bench::ellipseRoom(24);
    EXPECT_THROW(Talvine::Testing::updateNaive(corners, field), std::invalid_argument);
    EXPECT_THROW(Talvine::Testing::updateBlocked(corners, field), std::invalid_argument);
}

} // namespace
