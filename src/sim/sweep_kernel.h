// The sweep of turning walls: after the walls turned, each particle that a
// wall passed over is put back just inside it. Seen from the walls, the
// particle moved backwards along the turn, so the sweep finds the wall that
// passed it with the update's own crossing test (nearestCrossing) and keeps
// the particle in the room with its safety net (insideWalls, nearAWall).
#pragma once

#include "geometry.h"
#include "kernel_arithmetic.h"
#include "particle_update.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <cstddef>
#include <cstdint>

namespace Talvine::Kernels {

// Range n, after the walls turned from oldWalls to newWalls about center:
// a particle that a wall passed over is put sweepOffset px inside that wall,
// and its velocity, if it points out through the wall, is mirrored about it.
// Seen from the walls, the particle moved from p to p turned backwards; the
// first old wall that this move crosses is the one that passed it, and the
// particle rides on from where it met that wall, turned with the walls. Near a
// corner that keeps it inside both walls there.
struct pushBackSweptParticles {
    const Wall* oldWalls;
    const Wall* newWalls;
    std::size_t wallCount;
    std::size_t roomEdges;
    Point2f center;
    float sine;
    float cosine;
    Point2f* positions;
    Point2f* velocities;
    std::int32_t* rescues;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t i = id[0];
        const Point2f p = positions[i];
        const Point2f relative = Geometry::turnedAbout(p, center, -sine, cosine);
        const Point2f move{relative.x - p.x, relative.y - p.y};
        const Hit hit = nearestCrossing(oldWalls, wallCount, p, move, nullptr, 0.0f);
        Point2f position = p;
        Point2f velocity = velocities[i];
        if (hit.wall != nullptr) {
            const Wall& old = *hit.wall;
            const Wall& turned = newWalls[hit.wall - oldWalls];
            // The wall normal pointing back into the room: against the move across the old wall.
            const float side = -old.vector.y * move.x + old.vector.x * move.y > 0.0f ? -1.0f : 1.0f;
            const Point2f inward{side * -old.vector.y / old.length, side * old.vector.x / old.length};
            const Point2f met{old.start.x + hit.wallParam * old.vector.x + inward.x * sweepOffset,
                              old.start.y + hit.wallParam * old.vector.y + inward.y * sweepOffset};
            position = Geometry::turnedAbout(met, center, sine, cosine);
            const Point2f turnedInward{side * -turned.vector.y / turned.length, side * turned.vector.x / turned.length};
            const float outward = turnedInward.x * velocity.x + turnedInward.y * velocity.y;
            if (outward < 0.0f)
                velocity = {velocity.x - (outward * 2.0f) * turnedInward.x,
                            velocity.y - (outward * 2.0f) * turnedInward.y};
        }
        if (!insideWalls(newWalls, roomEdges, position) && insideWalls(oldWalls, roomEdges, p)) {
            // The safety net: the particle turns with the walls and keeps its place among them.
            if (!nearAWall(newWalls, roomEdges, position))
                rescues[i] += 1;
            position = Geometry::turnedAbout(p, center, sine, cosine);
        }
        positions[i] = position;
        velocities[i] = velocity;
    }
};

} // namespace Talvine::Kernels
