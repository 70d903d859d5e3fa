// The record of one particle field, with the two device passes that work on it
// and the one device queue they share. Private to the simulation library.
#pragma once

#include "talvineCL.h"

#include <sycl/sycl.hpp>

namespace Talvine {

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

    // The process-wide in-order queue on the GPU, created at its first use.
    static sycl::queue& q_shared();

    // Bounces every particle whose next step crosses a wall off the nearest such wall.
    void checkCollisions(PointList walls);
    // One Euler step: position += velocity * interval.
    void moveParticles();
};

} // namespace Talvine
