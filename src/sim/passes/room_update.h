// The room's per-frame update of all its fields at once, and the sweep of its
// turning walls over them, apart or in one launch. Private to the simulation library; kept apart from
// col_code.h so that the room's code needs no SYCL header.
#pragma once

#include "talvineCL.h"

#include <memory>
#include <vector>

namespace Talvine {

class RoomArrays;   // room_arrays.h
class BounceBuffer; // bounce_buffer.h
namespace Kernels {
struct BounceLog; // kernels/bounce_log.h
} // namespace Kernels

// The room's update and the driver it keeps between updates, made at its
// first fused update. The particles live with the fields: a copy of a room
// starts without the driver.
class RoomUpdate {
public:
    RoomUpdate();
    ~RoomUpdate();
    RoomUpdate(const RoomUpdate& other);
    RoomUpdate& operator=(const RoomUpdate& other);
    RoomUpdate(RoomUpdate&& other) noexcept;
    RoomUpdate& operator=(RoomUpdate&& other) noexcept;

    // One update of every field against the same walls, then its clock. The
    // fused pass updates them all in one launch and one wait; the reference
    // passes field by field. Errors propagate once the device is idle; a field
    // whose update did not complete keeps its particles and its clock. With
    // `bounces`, the meetings with the room's own walls go there, by either
    // pass alike.
    void updateFields(std::vector<ParticleField>& fields, const Scenery& scenery, WallBounces* bounces = nullptr);
    void updateRecords(const std::vector<ParticleField::ColCode*>& records, const Scenery& scenery,
                       WallBounces* bounces = nullptr);
    // Pushes every particle that a wall passed over, while the walls turned from
    // `before` to `after` about center (by the angle of this sine and cosine),
    // back inside that wall; a velocity pointing out through it is mirrored.
    // Throws std::invalid_argument when the two differ in their walls' number.
    void sweepTurnedWalls(std::vector<ParticleField>& fields, const Scenery& before, const Scenery& after,
                          Point2f center, float sine, float cosine);
    // updateFields against the walls `before`, then sweepTurnedWalls, in one
    // launch and one wait of the fused pass, with the same bits: on a runtime
    // whose every launch and wait costs tens of microseconds, a turning room
    // pays for one. Errors propagate once the device is idle, every field with
    // its particles and its clock as it was.
    void updateAndSweepTurnedWalls(std::vector<ParticleField>& fields, const Scenery& before, const Scenery& after,
                                   Point2f center, float sine, float cosine, WallBounces* bounces = nullptr);

private:
    void updateRecordsFused(const std::vector<ParticleField::ColCode*>& records, const Scenery& scenery,
                            const Kernels::BounceLog& log);
    RoomArrays& arrays();

    std::unique_ptr<RoomArrays> made;
    std::unique_ptr<BounceBuffer> bounceMemory; // made at the first recording update
};

} // namespace Talvine
