// The host loops of the tests: the library's own update functions, run on
// the host without the device. The plain loop updates one particle at a time
// with the scalar update; the blocked loop hands blocks of eight to the
// 8-lane update over OpenMP threads. Both therefore do the library's
// arithmetic by construction, and give its results bit for bit.
#include "host_loops.h"

#include "device/device_walls.h"
#include "kernels/lane_update.h"
#include "kernels/particle_update.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Talvine::Testing {

namespace {

// The loops index both lists by the positions' length.
void requireEqualLengths(const HostField& field)
{
    if (field.positions.size() != field.velocities.size())
        throw std::invalid_argument("host field holds " + std::to_string(field.positions.size()) + " positions but " +
                                    std::to_string(field.velocities.size()) + " velocities");
}

} // namespace

void updateNaive(const PointList& corners, HostField& field)
{
    requireEqualLengths(field);
    const WallList walls = wallListOf(corners);
    const Kernels::RoomWalls room = roomWallsOf(walls.walls.data(), walls);
    // The safety net's count is the library's concern; the loops keep none.
    std::int32_t rescues = 0;
    for (std::size_t i = 0; i < field.positions.size(); ++i)
        Kernels::updateParticle(room, field.interval, glassWavelength, field.positions[i], field.velocities[i],
                                rescues);
}

void updateBlocked(const PointList& corners, HostField& field)
{
    requireEqualLengths(field);
    const WallList walls = wallListOf(corners);
    const Kernels::RoomWalls room = roomWallsOf(walls.walls.data(), walls);
    std::vector<std::int32_t> rescues(field.positions.size(), 0);
    // Read and written in place: each block reads only its own particles.
    const Kernels::FieldParticles particles{field.positions.data(),  field.velocities.data(), field.positions.data(),
                                            field.velocities.data(), rescues.data(),          field.positions.size(),
                                            field.interval};
    const auto blocks = static_cast<std::int64_t>(Kernels::blocksOf(particles.count));
    // Dynamic: on a shared machine a thread that loses its core does not hold up the rest.
#pragma omp parallel for schedule(dynamic, 64)
    for (std::int64_t block = 0; block < blocks; ++block)
        Kernels::updateBlock(room, particles, static_cast<std::size_t>(block));
}

} // namespace Talvine::Testing
