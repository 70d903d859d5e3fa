// The fields of a room side by side in device arrays, updated in one launch.
// Their sweep, over the same arrays, is in sweep.cpp.
#include "device/room_arrays.h"

#include "col_code.h"
#include "device/device.h"

#include <cstddef>

namespace Talvine {

std::size_t RoomArrays::submitParticlesIn(sycl::queue& queue)
{
    // Where each field's particles go: its blocks after those of the fields before it. The table
    // swaps with the one the device read, so each of the two is made once to the fields' number.
    table.clear();
    table.reserve(records.size());
    std::size_t blocks = 0;
    for (ParticleField::ColCode* const record : records) {
        const std::size_t n = Device::particleCount(record->positions.size(), record->velocities.size());
        if (n == 0)
            continue;
        table.push_back(
            {{nullptr, nullptr, nullptr, n, record->interval, record->wavelength, record->spectrum ? 1 : 0}, blocks});
        blocks += Kernels::blocksOf(n);
    }
    slots = blocks * Kernels::lanes;
    if (slots == 0)
        return 0;

    particles.reserve(queue, 2 * slots, "particles");
    std::size_t next = 0;
    for (ParticleField::ColCode* const record : records) {
        if (record->positions.empty())
            continue;
        Kernels::FieldBlocks& field = table[next++];
        const std::size_t first = field.firstBlock * Kernels::lanes;
        record->memory.fitRescues(queue, field.particles.count);
        field.particles.positions = particles.get() + first;
        field.particles.velocities = particles.get() + slots + first;
        field.particles.rescues = record->memory.rescues.get();
        // Straight from the record: the device copies on all its threads what
        // a copy through a host staging area would first copy on one.
        Device::submitCopy(queue, field.particles.positions, record->positions.data(),
                           Device::bytesOf(record->positions));
        Device::submitCopy(queue, field.particles.velocities, record->velocities.data(),
                           Device::bytesOf(record->velocities));
    }
    if (fieldTable.reserve(queue, table.size(), "field table"))
        tableOnDevice.clear();
    if (table != tableOnDevice) {
        // Swapped after the copy is submitted: the copy reads the vector's buffer, which the swap keeps.
        Device::submitCopy(queue, fieldTable.get(), table.data(), table.size() * sizeof(Kernels::FieldBlocks));
        table.swap(tableOnDevice);
    }
    return blocks;
}

void RoomArrays::submitUpdateFields(sycl::queue& queue, const Scenery& scenery, Kernels::BounceLog log)
{
    const std::size_t blocks = submitParticlesIn(queue);
    if (blocks == 0)
        return;
    Kernels::RoomWalls room = walls.of(queue, scenery);
    log.roomWalls = room.log.roomWalls;
    room.log = log;
    Device::submitKernel(queue, blocks,
                         Device::onLanesInUse(Kernels::updateFields{room, fieldTable.get(), tableOnDevice.size()}));
}

void RoomArrays::storeResults(sycl::queue& queue) const
{
    if (slots == 0)
        return;
    std::size_t next = 0;
    for (ParticleField::ColCode* const record : records) {
        if (record->positions.empty())
            continue;
        const std::size_t first = tableOnDevice[next++].firstBlock * Kernels::lanes;
        Device::submitCopy(queue, record->positions.data(), particles.get() + first,
                           Device::bytesOf(record->positions));
        Device::submitCopy(queue, record->velocities.data(), particles.get() + slots + first,
                           Device::bytesOf(record->velocities));
    }
    queue.wait();
}

} // namespace Talvine
