// The fields of a room side by side in device arrays. Private to the
// simulation library.
#pragma once

#include "device/device.h"
#include "device/device_walls.h"
#include "kernels/lane_update.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <cstddef>
#include <vector>

namespace Talvine {

// The fused update, and the sweep, of all the fields of a room at once: their
// particles side by side in one device array, each field's starting on a
// block of its own, so that an update or a sweep is one launch, with a copy in
// and out of each list (and a copy of the walls or of the field table when
// they changed). It lives as long as the room
// and grows with it, so that a steady update allocates nothing.
class RoomArrays {
public:
    // The room's records in its order, gathered for each update.
    std::vector<ParticleField::ColCode*> records;

    // Submits the update of the records against the walls of the scenery,
    // without waiting; the records change only in storeResults. Throws
    // std::length_error, before it submits anything, for a record whose lists
    // differ in length. The meetings with the room's own walls go into the log.
    void submitUpdateFields(sycl::queue& queue, const Scenery& scenery, Kernels::BounceLog log);
    // Submits the sweep of the records' particles after the walls turned from
    // `before` to `after` about center (by the angle of this sine and cosine),
    // without waiting, with both wall lists copied once for all fields. Throws
    // std::invalid_argument, before it submits anything, when the two lists
    // differ in their walls' number, and std::length_error as submitUpdateFields.
    void submitSweep(sycl::queue& queue, const Scenery& before, const Scenery& after, Point2f center, float sine,
                     float cosine);
    // Once the queue has drained without error: the updated particles back
    // into the records, waited for.
    void storeResults(sycl::queue& queue) const;

private:
    // Lays the records' particles out side by side and submits their copy in,
    // and the field table's when it changed. Returns the blocks they fill.
    std::size_t submitParticlesIn(sycl::queue& queue);

    DeviceWalls walls;
    // Every field's positions, then every field's velocities, in the same places.
    Device::DeviceArray<Point2f> particles;
    Device::DeviceArray<Kernels::FieldBlocks> fieldTable;
    std::vector<Kernels::FieldBlocks> tableOnDevice; // what fieldTable holds, alive until the queue drains
    std::vector<Kernels::FieldBlocks> table;         // this update's
    std::size_t slots = 0;                           // particle places of this update, blocks filled up
};

} // namespace Talvine
