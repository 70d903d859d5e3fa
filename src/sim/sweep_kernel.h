// The sweep of turning walls: after the walls turned, each particle that a
// wall passed over is put back just inside it, all fields of a room in one
// launch over the arrays of their update (lane_update.h). Seen from the
// walls, the particle moved backwards along the turn, so the sweep finds the
// wall that passed it with the update's own crossing test (nearestCrossing)
// and keeps the particle in the room with its safety net (insideWalls,
// nearAWall).
#pragma once

#include "geometry.h"
#include "kernel_arithmetic.h"
#include "lane_update.h"
#include "particle_update.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <array>
#include <cstddef>
#include <cstdint>

namespace Talvine::Kernels {

// The walls of one turn as the sweep reads them: before and after it, about center.
struct TurnedWalls {
    const Wall* oldWalls;
    const Wall* newWalls;
    std::size_t wallCount;
    std::size_t roomEdges; // wallCount in a closed room, 0 otherwise
    Point2f center;
    float sine;
    float cosine;
};

// After the walls turned: a particle that a wall passed over is put
// sweepOffset px inside that wall, and its velocity, if it points out through
// the wall, is mirrored about it. Seen from the walls, the particle moved from
// p to p turned backwards (`move`); the first old wall that this move crosses
// (`hit`) is the one that passed it, and the particle rides on from where it
// met that wall, turned with the walls. Near a corner that keeps it inside
// both walls there.
inline void rideOnWall(const TurnedWalls& turn, Point2f move, Hit hit, Point2f& position, Point2f& velocity)
{
    const Wall& old = *hit.wall;
    const Wall& turned = turn.newWalls[hit.wall - turn.oldWalls];
    // The wall normal pointing back into the room: against the move across the old wall.
    const float side = -old.vector.y * move.x + old.vector.x * move.y > 0.0f ? -1.0f : 1.0f;
    const Point2f inward{side * -old.vector.y / old.length, side * old.vector.x / old.length};
    const Point2f met{old.start.x + hit.wallParam * old.vector.x + inward.x * sweepOffset,
                      old.start.y + hit.wallParam * old.vector.y + inward.y * sweepOffset};
    position = Geometry::turnedAbout(met, turn.center, turn.sine, turn.cosine);
    const Point2f turnedInward{side * -turned.vector.y / turned.length, side * turned.vector.x / turned.length};
    const float outward = turnedInward.x * velocity.x + turnedInward.y * velocity.y;
    if (outward < 0.0f)
        velocity = {velocity.x - (outward * 2.0f) * turnedInward.x, velocity.y - (outward * 2.0f) * turnedInward.y};
}

// The sweep's safety net: a particle that was inside the old walls at p and
// is not inside the new ones (newInside is insideWalls of position) turns
// with the walls and keeps its place among them.
inline void keepInTurnedRoom(const TurnedWalls& turn, Point2f p, bool newInside, Point2f& position,
                             std::int32_t& rescues)
{
    if (newInside || !insideWalls(turn.oldWalls, turn.roomEdges, p))
        return;
    if (!nearAWall(turn.newWalls, turn.roomEdges, position))
        rescues += 1;
    position = Geometry::turnedAbout(p, turn.center, turn.sine, turn.cosine);
}

// The sweep of the particles of one block of a field. As in updateBlock, the
// first wall test of their moves and the inside test run on all lanes at once
// (crossAnyWall, insideWallsOnLanes); only the few that a wall passed look for
// it one by one. Lanes past the end of the field are not stored.
inline void sweepBlock(const TurnedWalls& turn, const FieldParticles& field, std::size_t block)
{
    const std::size_t first = block * lanes;
    const std::size_t count = field.count - first < lanes ? field.count - first : lanes;
    LanePoints start;
    LanePoints move;
    for (std::size_t lane = 0; lane < count; ++lane)
        start.set(lane, field.positions[first + lane]);
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        const Point2f relative = Geometry::turnedAbout(start[lane], turn.center, -turn.sine, turn.cosine);
        move.set(lane, {relative.x - start.x[lane], relative.y - start.y[lane]});
    }
    const std::array<std::int32_t, lanes> crosses = crossAnyWall(turn.oldWalls, turn.wallCount, start, move);

    LanePoints end = start;
    std::array<Point2f, lanes> velocity{};
    for (std::size_t lane = 0; lane < count; ++lane) {
        velocity[lane] = field.velocities[first + lane];
        if (crosses[lane] == 0)
            continue;
        const Hit hit = nearestCrossing(turn.oldWalls, turn.wallCount, start[lane], move[lane], nullptr, 0.0f);
        Point2f position = start[lane];
        rideOnWall(turn, move[lane], hit, position, velocity[lane]);
        end.set(lane, position);
    }

    const std::array<std::int32_t, lanes> newInside = insideWallsOnLanes(turn.newWalls, turn.roomEdges, end);
    for (std::size_t lane = 0; lane < count; ++lane) {
        Point2f position = end[lane];
        keepInTurnedRoom(turn, start[lane], newInside[lane] != 0, position, field.rescues[first + lane]);
        field.positions[first + lane] = position;
        field.velocities[first + lane] = velocity[lane];
    }
}

// Range: the blocks of all fields of a room, one after another: the sweep of
// every field in one launch.
struct sweepFields {
    TurnedWalls turn;
    const FieldBlocks* fields;
    std::size_t fieldCount;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t block = id[0];
        const FieldBlocks& field = fieldOfBlock(fields, fieldCount, block);
        sweepBlock(turn, field.particles, block - field.firstBlock);
    }
};

} // namespace Talvine::Kernels
