// The fields of a room updated in one launch, where their particles live.
// Their sweep, over the same table, alone or after the update, is in sweep.cpp.
#include "device/room_arrays.h"

#include "col_code.h"
#include "device/device.h"

#include <cstddef>

namespace Talvine {

std::size_t RoomArrays::prepareFields(sycl::queue& queue)
{
    std::size_t withParticles = 0;
    for (const ParticleField::ColCode* const record : records)
        withParticles += record->particles.size() != 0 ? 1 : 0;
    fieldTable.reserve(queue, withParticles, "field table");
    // Each field's blocks after those of the fields before it.
    fieldCount = 0;
    std::size_t blocks = 0;
    for (ParticleField::ColCode* const record : records) {
        const std::size_t n = record->particles.size();
        if (n == 0)
            continue;
        const ParticleSets::Pass pass = record->particles.preparePass(queue);
        fieldTable.get()[fieldCount++] = {{pass.positions, pass.velocities, pass.nextPositions, pass.nextVelocities,
                                           pass.rescues, n, record->interval, record->wavelength,
                                           record->spectrum ? 1 : 0},
                                          blocks};
        blocks += Kernels::blocksOf(n);
    }
    return blocks;
}

void RoomArrays::submitUpdateFields(sycl::queue& queue, const Scenery& scenery, Kernels::BounceLog log)
{
    const std::size_t blocks = prepareFields(queue);
    if (blocks == 0)
        return;
    const Kernels::RoomWalls room = Kernels::recordingInto(walls.of(queue, scenery), log);
    Device::submitKernel(queue, blocks,
                         Device::onLanesInUse(Kernels::updateFields{room, fieldTable.get(), fieldCount}));
}

void RoomArrays::completePasses() const
{
    for (ParticleField::ColCode* const record : records)
        if (record->particles.size() != 0)
            record->particles.completePass();
}

} // namespace Talvine
