// The fields of a room side by side in device arrays, updated in one launch.
// Their sweep, over the same arrays, is in sweep.cpp.
#include "room_arrays.h"

#include "col_code.h"
#include "device.h"

#include <algorithm>
#include <cstddef>

namespace Talvine {

std::size_t RoomArrays::submitParticlesIn(sycl::queue& queue)
{
    // Where each field's particles go: its blocks after those of the fields before it.
    table.clear();
    std::size_t blocks = 0;
    for (ParticleField::ColCode* const record : records) {
        const std::size_t n = Device::particleCount(record->positions.size(), record->velocities.size());
        if (n == 0)
            continue;
        table.push_back({{nullptr, nullptr, nullptr, n, record->interval}, blocks});
        blocks += Kernels::blocksOf(n);
    }
    slots = blocks * Kernels::lanes;
    if (slots == 0)
        return 0;

    particles.reserve(queue, 2 * slots, "particles");
    staging.resize(2 * slots);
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
        std::copy(record->positions.begin(), record->positions.end(),
                  staging.begin() + static_cast<std::ptrdiff_t>(first));
        std::copy(record->velocities.begin(), record->velocities.end(),
                  staging.begin() + static_cast<std::ptrdiff_t>(slots + first));
    }
    if (fieldTable.reserve(queue, table.size(), "field table"))
        tableOnDevice.clear();
    if (table != tableOnDevice) {
        // Swapped after the copy is submitted: the copy reads the vector's buffer, which the swap keeps.
        Device::submitCopy(queue, fieldTable.get(), table.data(), table.size() * sizeof(Kernels::FieldBlocks));
        table.swap(tableOnDevice);
    }
    Device::submitCopy(queue, particles.get(), staging.data(), staging.size() * sizeof(Point2f));
    return blocks;
}

void RoomArrays::submitParticlesOut(sycl::queue& queue)
{
    Device::submitCopy(queue, staging.data(), particles.get(), staging.size() * sizeof(Point2f));
}

void RoomArrays::submitUpdateFields(sycl::queue& queue, const PointList& corners)
{
    const std::size_t blocks = submitParticlesIn(queue);
    if (blocks == 0)
        return;
    const Kernels::RoomWalls room = walls.of(queue, corners);
    Device::submitKernel(queue, blocks,
                         Device::onLanesInUse(Kernels::updateFields{room, fieldTable.get(), tableOnDevice.size()}));
    submitParticlesOut(queue);
}

void RoomArrays::storeResults() const
{
    if (slots == 0)
        return;
    std::size_t next = 0;
    for (ParticleField::ColCode* const record : records) {
        if (record->positions.empty())
            continue;
        const std::size_t first = tableOnDevice[next++].firstBlock * Kernels::lanes;
        const auto positions = staging.begin() + static_cast<std::ptrdiff_t>(first);
        const auto velocities = staging.begin() + static_cast<std::ptrdiff_t>(slots + first);
        std::copy(positions, positions + static_cast<std::ptrdiff_t>(record->positions.size()),
                  record->positions.begin());
        std::copy(velocities, velocities + static_cast<std::ptrdiff_t>(record->velocities.size()),
                  record->velocities.begin());
    }
}

} // namespace Talvine
