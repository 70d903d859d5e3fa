// The record of one particle field, with the device passes that work on it
// and the one device queue they share. Private to the simulation library.
#pragma once

#include "device.h"
#include "kernels.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <cstdint>
#include <vector>

namespace Talvine {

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

    // Room for n particles; a per-particle rescue count survives growth in the total.
    void fitParticles(sycl::queue& queue, std::size_t n);
    // The walls of these corners on the device, copied only when the corners changed.
    const Kernels::Wall* walls(sycl::queue& queue, const PointList& corners);
    // Old walls followed by new walls, for the sweep of one turn.
    const Kernels::Wall* turnedWalls(sycl::queue& queue, const PointList& before, const PointList& after);

    std::int64_t rescueCount() const;

    Device::DeviceArray<Point2f> positions;
    Device::DeviceArray<Point2f> velocities;
    Device::DeviceArray<std::int32_t> rescues;

private:
    // Copies the staged walls into wallArray; the caller waits before staging changes.
    void submitStaging(sycl::queue& queue);

    Device::DeviceArray<Kernels::Wall> wallArray;
    std::vector<Kernels::Wall> staging; // host side of a wall copy, alive until the queue drains
    PointList cornersOnDevice;          // what wallArray holds walls of, when it holds the update's
    bool holdsUpdateWalls = false;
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

} // namespace Talvine
