// The record of one particle field, with the device passes that work on it
// and the one device queue they share. Private to the simulation library.
#pragma once

#include "device/particle_sets.h"
#include "passes/room_update.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <cstdint>

namespace Talvine {

namespace Kernels {
struct BounceLog; // kernels/bounce_log.h
} // namespace Kernels

class ParticleField::ColCode {
public:
    struct Rgba {
        std::int32_t r = 0;
        std::int32_t g = 0;
        std::int32_t b = 0;
        std::int32_t a = 0;
    };

    ParticleSets particles;
    float interval = 0.0f;
    float time = 0.0f;
    float decayTime = 0.0f;
    std::int32_t count = 0;
    std::int32_t decayRate = 0;
    Rgba color;
    float wavelength = glassWavelength; // nm, for glass
    bool spectrum = false;              // particle i's wavelength is spectrumWavelength(i, n)
    bool decaying = false;
    bool dead = false;
    // The driver of this field's updates when it is updated alone, as a room of one.
    RoomUpdate alone;

    // The record of a field; throws std::logic_error for a field that was moved from.
    static ColCode& of(ParticleField& field);
    static const ColCode& of(const ParticleField& field);

    // Particles that the room's safety net put back after the exact tests of
    // steps and sweeps let them out; zero unless something is wrong.
    std::int64_t rescueCount() const { return particles.rescueCount(); }

    // The process-wide in-order queue on the chosen device, created at its first use.
    static sycl::queue& q_shared();

    // The reference passes, each a chain of per-call buffers, copies and waits.
    // Bounces every particle whose next step crosses a wall off the nearest such wall.
    void checkCollisions(PointList walls);
    // One Euler step: position += velocity * interval.
    void moveParticles();
    // The whole collision and movement of one update: checkCollisions, the
    // repeated bounce of particles whose new step crosses another wall,
    // moveParticles and the room's safety net. The fused update of the room's
    // arrays (room_arrays.h) gives the same bits.
    void collideAndMoveByReference(const Scenery& scenery);
    // The same, with the meetings with the room's own walls in the log.
    void collideAndMoveByReference(const Scenery& scenery, const Kernels::BounceLog& log);
    // The clock, fading and death of one update, after its particles have moved.
    void advanceClock();
};

} // namespace Talvine
