// The bounce log an update may keep: where each particle that meets one of
// the room's own walls meets it, and at what angle, appended to a bounded
// device array. Kept off, it is a null array, and a meeting only tests it.
#pragma once

#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <cstddef>
#include <cstdint>

namespace Talvine::Kernels {

struct BounceLog {
    WallBounce* records = nullptr; // null: nothing is recorded
    // Bounces met in this update, those past capacity dropped: 32 bits, which
    // every device's atomics take.
    std::uint32_t* met = nullptr;
    std::uint32_t capacity = 0;
    std::size_t roomWalls = 0; // the room's own walls, first in the wall list
};

// The sine of the angle from the normal (unit, on the side of (-wall.y,
// wall.x)) to the way a particle moves at `velocity` over a step of
// timeStep (against the velocity while time runs backwards): positive along
// the wall, from its start corner to its end.
inline float sineToNormal(Point2f normal, Point2f velocity, float timeStep)
{
    const float along = timeStep < 0.0f ? -1.0f : 1.0f;
    const float speed = sycl::hypot(velocity.x, velocity.y);
    return along * (velocity.x * normal.y - velocity.y * normal.x) / speed;
}

} // namespace Talvine::Kernels
