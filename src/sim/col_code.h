// The record of one particle field, with the device passes that work on it
// and the one device queue they share. Private to the simulation library.
#pragma once

#include "device.h"
#include "lane_update.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <cstdint>
#include <vector>

namespace Talvine {

// The walls of a corner list in a device array, copied only when the corners
// changed; or, for the sweep of one turn, the old walls followed by the new.
class DeviceWalls {
public:
    const Kernels::Wall* of(sycl::queue& queue, const PointList& corners);
    const Kernels::Wall* turned(sycl::queue& queue, const PointList& before, const PointList& after);

private:
    // Copies the staged walls into wallArray; the caller waits before staging changes.
    void submitStaging(sycl::queue& queue);

    Device::DeviceArray<Kernels::Wall> wallArray;
    std::vector<Kernels::Wall> staging; // host side of a wall copy, alive until the queue drains
    PointList cornersOnDevice;          // what wallArray holds walls of, when it holds an update's
    bool holdsUpdateWalls = false;
};

// The field's device memory for the fused pass and the sweep of turning walls.
// It lives as long as the field and grows with it, so that a steady update
// allocates nothing. The host lists stay the record: a copy of a field starts
// with empty device memory, carrying over only the safety net's count.
class FieldMemory {
public:
    FieldMemory() = default;
    FieldMemory(const FieldMemory& other);
    FieldMemory& operator=(const FieldMemory& other);
    FieldMemory(FieldMemory&&) noexcept = default;
    FieldMemory& operator=(FieldMemory&&) noexcept = default;
    ~FieldMemory() = default;

    // Room for n particles' positions, velocities and rescue counts.
    void fitParticles(sycl::queue& queue, std::size_t n);
    // Room for n rescue counts; the counts so far survive growth in the total.
    void fitRescues(sycl::queue& queue, std::size_t n);

    std::int64_t rescueCount() const;

    Device::DeviceArray<Point2f> positions;
    Device::DeviceArray<Point2f> velocities;
    Device::DeviceArray<std::int32_t> rescues;
    DeviceWalls walls;

private:
    std::int64_t earlierRescues = 0;
};

class ParticleField::ColCode {
public:
    struct Rgba {
        std::int32_t r = 0;
        std::int32_t g = 0;
        std::int32_t b = 0;
        std::int32_t a = 0;
    };

    PointList positions;
    PointList velocities;
    float interval = 0.0f;
    float time = 0.0f;
    float decayTime = 0.0f;
    std::int32_t count = 0;
    std::int32_t decayRate = 0;
    Rgba color;
    bool decaying = false;
    bool dead = false;
    FieldMemory memory;

    // The process-wide in-order queue on the chosen device, created at its first use.
    static sycl::queue& q_shared();

    // The reference passes, each a chain of per-call buffers, copies and waits.
    // Bounces every particle whose next step crosses a wall off the nearest such wall.
    void checkCollisions(PointList walls);
    // One Euler step: position += velocity * interval.
    void moveParticles();
    // The whole collision and movement of one update: checkCollisions, the
    // repeated bounce of particles whose new step crosses another wall,
    // moveParticles and the room's safety net.
    void collideAndMoveByReference(const PointList& walls);

    // The same update in one fused kernel, bit for bit.
    void collideAndMove(const PointList& walls);
    // Its device work, submitted without waiting: the record's lists belong to
    // the queue until it has drained.
    void submitCollideAndMove(const PointList& walls);
    // The clock, fading and death of one update, after its particles have moved.
    void advanceClock();

    // Pushes back every particle that a wall passed over while the walls turned
    // from `before` to `after` about center.
    void sweepTurnedWalls(const PointList& before, const PointList& after, Point2f center, float sine,
                          float cosine);
};

// The fused update of all the fields of a room at once: their particles side
// by side in one device array, each field's starting on a block of its own, so
// that an update is one copy in, one kernel and one copy out (and a copy of the
// walls or of the field table when they changed). It lives as long as the room
// and grows with it, so that a steady update allocates nothing.
class RoomArrays {
public:
    // The room's records in its order, gathered for each update.
    std::vector<ParticleField::ColCode*> records;

    // Submits the update of the records against the walls of these corners,
    // without waiting; the records change only in storeResults. Throws
    // std::length_error, before it submits anything, for a record whose lists
    // differ in length.
    void submitUpdate(sycl::queue& queue, const PointList& corners);
    // Once the queue has drained: the updated particles back into the records.
    void storeResults() const;

private:
    DeviceWalls walls;
    // Every field's positions, then every field's velocities, in the same places.
    Device::DeviceArray<Point2f> particles;
    Device::DeviceArray<Kernels::FieldBlocks> fieldTable;
    std::vector<Kernels::FieldBlocks> tableOnDevice; // what fieldTable holds, alive until the queue drains
    std::vector<Kernels::FieldBlocks> table;         // this update's
    std::size_t slots = 0;                           // particle places of this update, blocks filled up
    PointList staging;                               // host side of the particle copies
};

} // namespace Talvine
