// The one driver of a room's fused passes. Private to the simulation library.
#pragma once

#include "device/device.h"
#include "device/device_walls.h"
#include "kernels/lane_update.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <cstddef>
#include <vector>

namespace Talvine {

// The fused update, and the sweep, of all the fields of a room at once: one
// launch over a table of the fields, each reading its particles where they
// live on the device (each field's ParticleSets) and writing its next set,
// with a copy of the walls only when they changed. A field updated alone is a
// room of one. It lives as long as the room and grows with it, so that a
// steady update allocates nothing.
class RoomArrays {
public:
    // The room's records in its order, gathered for each update.
    std::vector<ParticleField::ColCode*> records;

    // Submits the update of the records against the walls of the scenery,
    // without waiting; each record's particles change only in completePasses.
    // The meetings with the room's own walls go into the log.
    void submitUpdateFields(sycl::queue& queue, const Scenery& scenery, Kernels::BounceLog log);
    // Submits the sweep of the records' particles after the walls turned from
    // `before` to `after` about center (by the angle of this sine and cosine),
    // without waiting, with both wall lists copied once for all fields. Throws
    // std::invalid_argument, before it submits anything, when the two lists
    // differ in their walls' number.
    void submitSweep(sycl::queue& queue, const Scenery& before, const Scenery& after, Point2f center, float sine,
                     float cosine);
    // Submits both in one launch, without waiting: the update of the records
    // against the walls `before`, its meetings in the log, and the sweep of
    // the walls turned to `after` over the updated particles, each block of
    // particles read once and written once. Throws as submitSweep does.
    void submitUpdateAndSweep(sycl::queue& queue, const Scenery& before, const Scenery& after, Point2f center,
                              float sine, float cosine, Kernels::BounceLog log);
    // Once the queue has drained without error: every record's written set becomes its current one.
    void completePasses() const;

private:
    // Prepares each record's pass and writes the table of the fields with
    // particles. Returns the blocks they fill.
    std::size_t prepareFields(sycl::queue& queue);

    DeviceWalls walls;
    // In shared memory, written in place by the host while the device is idle: no copy to order.
    Device::DeviceArray<Kernels::FieldBlocks> fieldTable{Device::Memory::shared};
    std::size_t fieldCount = 0; // entries of this pass's table
};

} // namespace Talvine
