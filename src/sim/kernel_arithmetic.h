// The arithmetic that every update kernel shares: the reference passes
// (reference_kernels.h), the scalar fused update of one particle
// (particle_update.h), the 8-lane update (lane_update.h) and the sweep of
// turning walls (sweep_kernel.h) are all built from these functions, in the
// same order, so that they give the same bits.
//
//   reference step                    shared arithmetic
//   predictSteps                      advanced, stepOf
//   intersectWall + keepNearestHit    crossingOf + crossesWall (the one crossing test)
//   bounceParticles                   bounceOff
//   keepNearestOtherHit               leavesRoom, sameWall
//   keepStepIntoRoom                  bouncesIntoRoom
//   moveAlongVelocity                 advanced
//   keepInRoom                        leftTheRoom, nearAWall, turnBack
//
// The library is compiled with IEEE evaluation (no contraction, no
// reassociation): the range tests are written so that a NaN fails them.
#pragma once

#include "geometry.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <cstddef>

namespace Talvine::Kernels {

// The last of `count` items, in order of their `start`, that starts at or
// before `index`: the field a particle or a block of a room-wide launch
// belongs to.
template <class Item>
inline const Item& lastStartingAtOrBefore(const Item* items, std::size_t count, std::size_t index,
                                          std::size_t Item::*start)
{
    std::size_t low = 0;
    std::size_t high = count;
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (items[middle].*start <= index)
            low = middle;
        else
            high = middle;
    }
    return items[low];
}

// Recorded step parameter meaning "no crossing yet".
inline constexpr float noCrossing = 1000000.0f;
// Relative bound on the sine between wall and step below which they count as parallel.
inline constexpr float parallelSine = 1e-5f;
// Wall and step parameters when the two lines have no crossing point.
inline constexpr float noCrossingPoint = -1.0f;
// Distance in pixels between the crossing point and a bounced particle.
inline constexpr float bounceOffset = 1e-4f;
// Bounces one particle may make in one update; a step still crossing a wall
// after that is not taken.
inline constexpr int maxBounces = 4;
// Distance in pixels inside a turning wall at which a particle it passed over
// is put. Larger than the bounce's offset, which is below a float's resolution
// at x >= 1024 and could round onto the wall itself.
inline constexpr float sweepOffset = 1e-3f;

// How far from a wall a particle found outside the room may lie and still count
// as having reached it within the rounding of the float step test (about 1e-5
// px at screen coordinates), rather than as a fault of the tests.
inline constexpr float reachTolerance = 1e-3f;

// One wall with the constants every particle's test uses, computed once per update.
struct Wall {
    Point2f start;
    Point2f end;
    Point2f vector; // end - start
    float length;   // hypot of vector
};

// Wall k joins corners k - 1 and k; nothing joins the last corner back to the first.
inline Wall wallBetween(Point2f start, Point2f end)
{
    const Point2f vector{end.x - start.x, end.y - start.y};
    return {start, end, vector, sycl::hypot(vector.x, vector.y)};
}

// The even-odd inside test against the first `edges` walls (all of a closed room, or none).
inline bool insideWalls(const Wall* walls, std::size_t edges, Point2f p)
{
    return Geometry::insidePolygon(
        edges,
        [walls](std::size_t k) {
            return Geometry::Edge{walls[k].start, walls[k].end};
        },
        p);
}

// Where a coordinate is after one step of the given time.
inline float advanced(float position, float velocity, float timeStep) { return position + velocity * timeStep; }

inline Point2f advanced(Point2f position, Point2f velocity, float timeStep)
{
    return {advanced(position.x, velocity.x, timeStep), advanced(position.y, velocity.y, timeStep)};
}

// The step of this update: the predicted position minus the current one, so
// that it carries the rounding of the prediction.
inline Point2f stepOf(Point2f position, Point2f velocity, float timeStep)
{
    const Point2f predicted = advanced(position, velocity, timeStep);
    return {predicted.x - position.x, predicted.y - position.y};
}

// cross(wall, step): zero when they are parallel.
inline float crossDenominator(Point2f wallVector, Point2f step)
{
    return wallVector.x * step.y - wallVector.y * step.x;
}

// The sine of the angle between wall and step is above the parallel bound.
inline bool crossesLine(float denominator, float wallLength, float stepLength)
{
    return sycl::fabs(denominator) > (wallLength * parallelSine) * stepLength;
}

// t along the wall of the crossing point, with r = position - wallStart.
inline float wallParamOf(Point2f r, Point2f step, float denominator)
{
    return (r.x * step.y - r.y * step.x) / denominator;
}

// u along the step of the crossing point, with r = position - wallStart.
inline float stepParamOf(Point2f r, Point2f wallVector, float denominator)
{
    return (r.x * wallVector.y - r.y * wallVector.x) / denominator;
}

// Where a step meets the line of a wall.
struct Crossing {
    float denominator; // cross(wall, step)
    float wallParam;   // t along the wall
    float stepParam;   // u along the step
};

// The crossing point of the step from `position` with the wall's line. When
// wall and step are parallel the quotients are infinite or not numbers, and
// crossesWall rejects them by the denominator.
inline Crossing crossingOf(Point2f wallStart, Point2f wallVector, Point2f position, Point2f step)
{
    const float den = crossDenominator(wallVector, step);
    const Point2f r{position.x - wallStart.x, position.y - wallStart.y};
    return {den, wallParamOf(r, step, den), stepParamOf(r, wallVector, den)};
}

// Both ends of both ranges count; written as "inside" so that a NaN fails.
// Both comparisons are made (&, not &&), which keeps a lane loop free of branches.
inline bool withinUnit(float parameter) { return (parameter >= 0.0f) & (parameter <= 1.0f); }

// The crossing point lies on both wall and step, ends included.
inline bool onWallAndStep(float wallParam, float stepParam)
{
    const bool onStep = withinUnit(stepParam);
    const bool onWall = withinUnit(wallParam);
    return onStep & onWall;
}

// The one test of whether a step crosses a wall: wall and step are not
// (nearly) parallel, and their crossing point lies on both. Every comparison
// is made, which keeps a lane loop free of branches. The reference passes make
// its two halves in two kernels: intersectWall crossesLine, keepNearestHit
// onWallAndStep.
inline bool crossesWall(const Crossing& crossing, float wallLength, float stepLength)
{
    const bool meets = crossesLine(crossing.denominator, wallLength, stepLength);
    const bool onBoth = onWallAndStep(crossing.wallParam, crossing.stepParam);
    return meets & onBoth;
}

struct Bounce {
    Point2f normal; // unit wall normal turned against the velocity
    float normalSpeed;
    Point2f velocity;
    Point2f position;
};

// The velocity mirrored about the wall, and the particle put 1e-4 px from the
// crossing point at wallParam, on the side its old velocity was heading to.
inline Bounce bounceOff(Point2f wallStart, Point2f wallVector, float wallLength, float wallParam, Point2f velocity)
{
    float nx = -wallVector.y / wallLength;
    float ny = wallVector.x / wallLength;
    float s = nx * velocity.x + ny * velocity.y;
    // Turn the normal against the velocity; the reflection is the same either way.
    if (s > 0.0f) {
        nx = -nx;
        ny = -ny;
        s = -s;
    }
    const Point2f mirrored{velocity.x - (s * 2.0f) * nx, velocity.y - (s * 2.0f) * ny};
    const float hitX = wallStart.x + wallParam * wallVector.x;
    const float hitY = wallStart.y + wallParam * wallVector.y;
    return {{nx, ny}, s, mirrored, {hitX - nx * bounceOffset, hitY - ny * bounceOffset}};
}

// A crossing that a step after a bounce must be tested for: one out of the
// room (cross(wall, step) against the room's orientation), or any crossing when
// the walls enclose no room. A particle put 1e-4 px beyond a wall near a corner
// lies outside both walls there, and its way back in crosses them inwards.
inline bool leavesRoom(float denominator, float orientation)
{
    return orientation == 0.0f || denominator * orientation < 0.0f;
}

inline bool sameWall(Point2f startA, Point2f vectorA, Point2f startB, Point2f vectorB)
{
    return startA.x == startB.x && startA.y == startB.y && vectorA.x == vectorB.x && vectorA.y == vectorB.y;
}

// p lies within reachTolerance of one of the walls (of the segment, ends included).
inline bool nearAWall(const Wall* walls, std::size_t wallCount, Point2f p)
{
    for (std::size_t k = 0; k < wallCount; ++k) {
        const Wall& wall = walls[k];
        const Point2f r{p.x - wall.start.x, p.y - wall.start.y};
        const float across = (wall.vector.x * r.y - wall.vector.y * r.x) / wall.length;
        const float along = (wall.vector.x * r.x + wall.vector.y * r.y) / wall.length;
        if (sycl::fabs(across) <= reachTolerance && along >= -reachTolerance && along <= wall.length + reachTolerance)
            return true;
    }
    return false;
}

// The collision pass counts a particle lying on a wall (u = 0) as crossing it
// whichever way it moves, and bounces it: one inside a closed room that is
// moving into the room would be sent out through the wall. Its step is not
// bounced but tested again like a step after a bounce off that wall.
inline bool bouncesIntoRoom(const Wall* walls, std::size_t roomEdges, float orientation, Point2f start, Point2f step,
                            Point2f wallVector)
{
    return orientation != 0.0f && !leavesRoom(crossDenominator(wallVector, step), orientation) &&
           insideWalls(walls, roomEdges, start);
}

// A particle that stays where it was at the start of the update and turns back.
inline void turnBack(Point2f start, Point2f startVelocity, Point2f& position, Point2f& velocity)
{
    position = start;
    velocity = {-startVelocity.x, -startVelocity.y};
}

// The room's safety net: a particle that the exact tests let out of a closed
// room (it should not happen) although it started inside; endInside is
// insideWalls of where it ended.
inline bool leftTheRoom(const Wall* walls, std::size_t roomEdges, Point2f start, bool endInside)
{
    return !endInside && insideWalls(walls, roomEdges, start);
}

} // namespace Talvine::Kernels
