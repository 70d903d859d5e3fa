// The sweep of turning walls: the particles that a wall passed over while the
// room turned are put back inside it.
#include "col_code.h"
#include "device.h"
#include "device_walls.h"
#include "sweep_kernel.h"

#include <stdexcept>
#include <string>

namespace Talvine {

void ParticleField::ColCode::sweepTurnedWalls(const PointList& before, const PointList& after, Point2f center,
                                              float sine, float cosine)
{
    sycl::queue& q = q_shared();
    const std::size_t n = Device::particleCount(positions.size(), velocities.size());
    if (before.size() != after.size())
        throw std::invalid_argument("walls turned from " + std::to_string(before.size()) + " corners into " +
                                    std::to_string(after.size()));
    if (n == 0)
        return;
    memory.fitParticles(q, n);
    const std::size_t wallCount = wallCountOf(before);
    const Kernels::Wall* const walls = memory.walls.turned(q, before, after);
    Device::submitCopy(q, memory.positions.get(), positions.data(), Device::bytesOf(positions));
    Device::submitCopy(q, memory.velocities.get(), velocities.data(), Device::bytesOf(velocities));
    Device::submitKernel(q, n,
                         Kernels::pushBackSweptParticles{walls, walls + wallCount, wallCount, roomEdgesOf(before),
                                                         center, sine, cosine, memory.positions.get(),
                                                         memory.velocities.get(), memory.rescues.get()});
    Device::submitCopy(q, positions.data(), memory.positions.get(), Device::bytesOf(positions));
    Device::submitCopy(q, velocities.data(), memory.velocities.get(), Device::bytesOf(velocities));
    q.wait();
}

} // namespace Talvine
