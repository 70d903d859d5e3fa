// The benchmark's host loops against the library: after the same updates of the
// same cloud in the same room, the plain loop, the blocked loop and the
// library's update step hold the same positions and velocities, bit for bit.
// A loop that rounded differently, tested walls in another order, lost the
// tail of a block or bounced off the wrong wall would differ within a few
// updates.
#include "host_loops.h"
#include "scenes.h"

#include <talvineCL.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <ostream>

namespace {

using Talvine::ParticleField;
using Talvine::PointList;
using Talvine::Bench::Cloud;
using Talvine::Bench::HostField;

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
    EXPECT_EQ(i, expected.size()) << what << " differ first at particle " << i << ": library (" << expected[i].x
                                  << ", " << expected[i].y << "), loop (" << actual[i].x << ", " << actual[i].y << ")";
}

std::size_t changedVelocities(const PointList& before, const PointList& after)
{
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        changed += before[i].x != after[i].x || before[i].y != after[i].y ? 1 : 0;
    return changed;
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

class HostLoopsMatchLibrary : public testing::TestWithParam<Scenario> {};

TEST_P(HostLoopsMatchLibrary, SamePositionsAndVelocitiesBitForBit)
{
    const Scenario s = GetParam();
    const PointList corners = Talvine::Bench::ellipseRoom(s.walls);
    const Cloud cloud = Talvine::Bench::spreadCloud(s.walls, s.particles);

    ParticleField field;
    for (std::size_t i = 0; i < s.particles; ++i)
        field.addParticle(cloud.positions[i].x, cloud.positions[i].y, cloud.velocities[i].x, cloud.velocities[i].y);
    field.setInterval(s.interval);
    HostField naive{cloud.positions, cloud.velocities, s.interval};
    HostField blocked = naive;

    // One after the other, not interleaved: the OpenMP threads of the blocked
    // loop would keep spinning on the cores the device's threads need.
    for (int update = 0; update < s.updates; ++update)
        field.updateField(corners);
    for (int update = 0; update < s.updates; ++update)
        Talvine::Bench::updateNaive(corners, naive);
    for (int update = 0; update < s.updates; ++update)
        Talvine::Bench::updateBlocked(corners, blocked);

    // Enough bounces that the comparison covers the bounce, not only the move.
    EXPECT_GT(changedVelocities(cloud.velocities, field.getVelocities()), s.particles / 20);
    expectSameBits(field.getPositions(), naive.positions, "naive positions");
    expectSameBits(field.getVelocities(), naive.velocities, "naive velocities");
    expectSameBits(field.getPositions(), blocked.positions, "blocked positions");
    expectSameBits(field.getVelocities(), blocked.velocities, "blocked velocities");
}

INSTANTIATE_TEST_SUITE_P(EllipseRooms, HostLoopsMatchLibrary,
                         testing::Values(Scenario{4, 1001, 1.0f / 60.0f, 300}, Scenario{24, 2003, 1.0f / 60.0f, 300},
                                         Scenario{24, 2003, -1.0f / 60.0f, 300}, Scenario{200, 501, 1.0f / 60.0f, 200},
                                         Scenario{2000, 7, 1.0f / 60.0f, 40}, Scenario{2000, 203, 1.0f / 60.0f, 40}));

TEST(HostLoops, RefuseListsOfDifferentLengths)
{
    HostField field{PointList(3, {500.0f, 500.0f}), PointList(2, {1.0f, 0.0f}), 1.0f / 60.0f};
    const PointList corners = Talvine::Bench::ellipseRoom(24);
    EXPECT_THROW(Talvine::Bench::updateNaive(corners, field), std::invalid_argument);
    EXPECT_THROW(Talvine::Bench::updateBlocked(corners, field), std::invalid_argument);
}

} // namespace
