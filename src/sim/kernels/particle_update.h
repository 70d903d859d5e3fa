// The fused update of one particle, written plainly: the readable twin of the
// 8-lane update (lane_update.h), which is built from the same functions and
// gives the same bits. Where the reference passes' steps went:
//
//   reference step                    here
//   predictSteps                      stepFrom (kernel_arithmetic.h)
//   intersectWall + keepNearestHit    nearestCrossing (of the walls the step's grid cells list)
//   bounceParticles                   bounceUntilClear, round 0
//   keepStepIntoRoom                  bounceUntilClear, round 0: bouncesIntoRoom
//   keepNearestOtherHit (rounds)      bounceUntilClear, later rounds: nearestCrossing past a wall
//   moveAlongVelocity                 moveFrom
//   keepInRoom                        settleInRoom (inside test only where the particle may have left)
//
// updateParticle strings them together for one particle.
#pragma once

#include "kernels/kernel_arithmetic.h"
#include "talvineCL.h"
#include "geometry/wall_grid.h"

#include <sycl/sycl.hpp>

#include <cstddef>
#include <cstdint>

namespace Talvine::Kernels {

// The walls of an update as the fused update reads them: the room's, then
// the closed bodies', then the glass's and the open chains'.
struct RoomWalls {
    const Wall* walls;
    std::size_t wallCount;
    std::size_t roomEdges; // the room's and the closed mirrors' and absorbers' walls in a closed room, 0 otherwise
    WallGridView grid;     // the walls each step can reach; without cells, every wall
    float freeSpeed;       // of particles outside glass
    BounceLog log{};       // where the particles meet the room's own walls, if recorded
};

// The walls with the bounce log of an update, which records the meetings with
// their room's own walls.
inline RoomWalls recordingInto(RoomWalls room, BounceLog log)
{
    log.roomWalls = room.log.roomWalls;
    room.log = log;
    return room;
}

struct Hit {
    const Wall* wall; // null: the step crosses no wall
    float wallParam;
    float stepParam;
    float denominator; // cross(wall, step)
    bool metAWall;     // the step meets a wall it was tested against, crossing it or (nearly) parallel to it
    // The step meets a chain's or glass's wall (nearly) parallel to it, which
    // the crossing test passes over: no safety net keeps a particle on its
    // side of either, so it is not let through.
    bool slipsPast;
};

inline constexpr Hit noHit{nullptr, 0.0f, noCrossing, 0.0f, false, false};

// The wall that the step crosses (crossesWall) nearest along it (the first in
// the list on equal u), among the walls k that forEachCandidate(visit) calls
// visit(k) for: each wall that the step may cross at least once, in any order.
// After a bounce, off the wall `excluded`, only crossings out of the room
// (or of a chain or glass) count and that wall is skipped.
template <typename ForEachCandidate>
Hit nearestAmong(const Wall* walls, const ForEachCandidate& forEachCandidate, const Step& step, const Wall* excluded)
{
    float length = -1.0f; // the step's, once a wall needs it
    const auto stepLength = [&]() {
        if (length < 0.0f)
            length = sycl::hypot(step.vector.x, step.vector.y);
        return length;
    };
    Hit nearest = noHit;
    bool metAWall = false;
    bool slipsPast = false;
    forEachCandidate([&](std::size_t k) {
        const Wall& wall = walls[k];
        const bool meets = meetsWall(wall.start, wall.end, step.from, step.to);
        metAWall = metAWall || meets;
        if (!crossesWall(meets, wall, crossDenominator(wall.vector, step.vector), stepLength)) {
            slipsPast = slipsPast || (meets && wall.twoSided != 0);
            return;
        }
        const Crossing crossing = crossingOf(wall.start, wall.vector, step.from, step.vector);
        // On equal u the wall earlier in the list wins, whatever the order of the visits.
        const bool nearer =
            crossing.stepParam < nearest.stepParam || (crossing.stepParam == nearest.stepParam && &wall < nearest.wall);
        if (!nearer)
            return;
        if (excluded != nullptr && (!leavesRoom(crossing.denominator, wall.orientation) ||
                                    sameWall(wall.start, wall.vector, excluded->start, excluded->vector)))
            return;
        nearest = {&wall, crossing.wallParam, crossing.stepParam, crossing.denominator, false, false};
    });
    nearest.metAWall = metAWall;
    nearest.slipsPast = slipsPast;
    return nearest;
}

// nearestAmong every wall of the list.
inline Hit nearestCrossing(const Wall* walls, std::size_t wallCount, const Step& step, const Wall* excluded)
{
    const auto everyWall = [wallCount](const auto& visit) {
        for (std::size_t k = 0; k < wallCount; ++k)
            visit(k);
    };
    return nearestAmong(walls, everyWall, step, excluded);
}

// nearestAmong the walls of the cells `span` of the step reaches.
inline Hit nearestCrossingIn(const RoomWalls& room, const CellSpan& span, const Step& step, const Wall* excluded)
{
    const auto inCells = [&](const auto& visit) { forEachWallIn(room.grid, span, visit); };
    return nearestAmong(room.walls, inCells, step, excluded);
}

// nearestCrossing of the room's walls, through its grid.
inline Hit nearestCrossing(const RoomWalls& room, const Step& step, const Wall* excluded)
{
    return nearestCrossingIn(room, cellsReached(room.grid, step.from, step.vector), step, excluded);
}

// insideWalls of the room, through its grid: the walls of p's row right of it
// that bound the room (a grid's rows list no others; without cells, every wall
// is visited, the chains' and glass's too).
inline bool insideRoom(const RoomWalls& room, Point2f p)
{
    if (room.roomEdges == 0)
        return false;
    bool inside = false;
    forEachWallRightOf(room.grid, p, [&](std::uint32_t k) {
        if (k < room.roomEdges)
            inside = inside != Geometry::rayCrosses({room.walls[k].start, room.walls[k].end}, p);
    });
    return inside;
}

// From the nearest crossing `hit` of the step a particle takes from start:
// meet the wall (unless bouncesIntoRoom lets it through), and again while the
// new step crosses another wall, up to maxBounces times. A particle that
// started inside the room is bounced only to points inside it
// (placedAfterBounce). timeLeft is what is left of the update's time for the
// step after the last bounce. Returns whether the particle is stuck: its step
// still crosses a wall after the last bounce, a step of it slips past a
// chain's or glass's wall, or it cannot be put beyond glass.
inline bool bounceUntilClear(const RoomWalls& room, float wavelength, float& timeLeft, Hit hit, Point2f start,
                             Point2f& position, Point2f& velocity)
{
    int startInside = -1; // insideRoom of start, once asked
    const auto startedInside = [&]() {
        if (startInside < 0)
            startInside = insideRoom(room, start);
        return startInside != 0;
    };
    const auto inside = [&room](Point2f p) { return insideRoom(room, p); };
    const Light light{wavelength, room.freeSpeed};
    bool slipsPast = hit.slipsPast;
    // Round 0 is the collision pass; each later round tests the step after a bounce.
    for (int round = 0; hit.wall != nullptr; ++round) {
        if (round == maxBounces)
            return true;
        if ((round > 0 || !bouncesIntoRoom(hit.wall->orientation, stepOf(position, velocity, timeLeft),
                                           hit.wall->vector, startedInside)) &&
            !meetWall(room.walls, *hit.wall, hit.wallParam, hit.stepParam, hit.denominator, light, startedInside,
                      inside, room.log, position, velocity, timeLeft))
            return true;
        const Wall* const bouncedOff = hit.wall;
        hit = nearestCrossing(room, stepFrom(position, velocity, timeLeft), bouncedOff);
        slipsPast = slipsPast || hit.slipsPast;
    }
    return slipsPast;
}

// A particle after its bounces and its move, before the safety net.
struct Moved {
    Point2f position;
    Point2f velocity;
    bool stuck; // its step still crossed a wall after the last bounce
};

// From the nearest crossing `hit` of the particle's first step: bounceUntilClear, then the move.
inline Moved moveFrom(const RoomWalls& room, float timeStep, float wavelength, Point2f start, Point2f startVelocity,
                      Hit hit)
{
    Moved moved{start, startVelocity, false};
    float timeLeft = timeStep;
    moved.stuck = bounceUntilClear(room, wavelength, timeLeft, hit, start, moved.position, moved.velocity);
    moved.position = advanced(moved.position, moved.velocity, timeLeft);
    return moved;
}

// The room's safety net: a particle still stuck, or one that left the room
// (endInside is insideWalls of where it moved), stays where it started and
// turns back; one that left by more than the step test's rounding is counted.
inline void settleInRoom(const RoomWalls& room, Point2f start, Point2f startVelocity, bool endInside, Moved& moved,
                         std::int32_t& rescues)
{
    const bool left = !moved.stuck && leftTheRoom(room.walls, room.roomEdges, start, endInside);
    const bool rescued = left && !nearAWall(room.walls, room.roomEdges, moved.position);
    if (moved.stuck || left)
        turnBack(start, startVelocity, moved.position, moved.velocity);
    if (rescued)
        rescues += 1;
}

// Where a particle can have changed sides of the room's walls: its step
// bounced, or met a wall (one nearly parallel to it, which the crossing test
// passes over). A step that meets no wall stays on one side of every wall, so
// it ends inside the room exactly where it started inside, and the inside
// test of where it ended is not needed.
inline bool mayHaveLeft(const Hit& first) { return first.wall != nullptr || first.metAWall; }

// The whole update of one particle of this wavelength: predict its step,
// find the nearest crossed wall, bounce or refract, test the new step again
// (up to maxBounces times), move, and keep it in the room.
inline void updateParticle(const RoomWalls& room, float timeStep, float wavelength, Point2f& position,
                           Point2f& velocity, std::int32_t& rescues)
{
    const Point2f start = position;
    const Point2f startVelocity = velocity;
    const Step step = stepFrom(start, startVelocity, timeStep);
    const CellSpan span = cellsReached(room.grid, start, step.vector);
    const Hit first = nearestCrossingIn(room, span, step, nullptr);
    Moved moved = moveFrom(room, timeStep, wavelength, start, startVelocity, first);
    const bool endInside = !mayHaveLeft(first) || insideRoom(room, moved.position);
    settleInRoom(room, start, startVelocity, endInside, moved, rescues);
    position = moved.position;
    velocity = moved.velocity;
}

} // namespace Talvine::Kernels
