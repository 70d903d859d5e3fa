// The reference passes' kernels: each step of a field update launched on its
// own, over lists of floats (x0, y0, x1, y1, ...), its results kept in
// buffers for the next. The fused update does the same arithmetic in one
// launch; this is where each step went:
//
//   reference step                    scalar (particle_update.h)       8 lanes (lane_update.h)
//   predictSteps                      stepFrom                         stepFrom per lane
//   intersectWall + keepNearestHit    nearestCrossing                  crossAnyWall, then nearestCrossing
//   bounceParticles                   bounceUntilClear, round 0        the same, per lane
//   keepStepIntoRoom                  bounceUntilClear, round 0        the same, per lane
//   keepNearestOtherHit (rounds)      bounceUntilClear, later rounds   the same, per lane
//   moveAlongVelocity                 moveFrom                         the same, per lane
//   keepInRoom                        settleInRoom                     insideWallsOnLanes, settleInRoom
//
// Each kernel is a function object launched over a range<1>; a work-item
// touches only its own particles' (or coordinates') elements.
#pragma once

#include "kernels/kernel_arithmetic.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <cstddef>
#include <cstdint>

namespace Talvine::Kernels {

// Point i of a list of floats laid out x0, y0, x1, y1, ...
inline Point2f pointAt(const float* xy, std::size_t i) { return {xy[2 * i], xy[2 * i + 1]}; }

inline void storePoint(float* xy, std::size_t i, Point2f p)
{
    xy[2 * i] = p.x;
    xy[2 * i + 1] = p.y;
}

// --- The collision pass's four steps ---

// Range 2n, one work-item per coordinate: the predicted coordinate after the
// time its particle has left of this update (timeLeft, one per particle) and
// the step that leads there.
struct predictSteps {
    const float* velocityCopy;
    const float* timeLeft;
    const float* positionCopy;
    float* predicted;
    float* displacement;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t k = id[0];
        predicted[k] = advanced(positionCopy[k], velocityCopy[k], timeLeft[k / 2]);
        // The step carries the rounding of the addition above.
        displacement[k] = predicted[k] - positionCopy[k];
    }
};

// Range n: where particle i's step meets the line of one wall, as t along the
// wall and u along the step; -1 for both when they are (nearly) parallel or
// either has zero length.
struct intersectWall {
    Point2f wallStart;
    Point2f wallVector;
    const float* displacement;
    const float* positionCopy;
    float* crossDenom;
    float* wallParam;
    float* stepParam;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t i = id[0];
        const Point2f step = pointAt(displacement, i);
        const Crossing crossing = crossingOf(wallStart, wallVector, pointAt(positionCopy, i), step);
        const bool meets =
            crossesLine(crossing.denominator, sycl::hypot(wallVector.x, wallVector.y), sycl::hypot(step.x, step.y));
        crossDenom[i] = crossing.denominator;
        wallParam[i] = meets ? crossing.wallParam : noCrossingPoint;
        stepParam[i] = meets ? crossing.stepParam : noCrossingPoint;
    }
};

// Range n: records the current wall's crossing (and its index in the wall
// list) if the step crosses it (crossesWall, decided exactly) and it is
// strictly nearer than the one recorded, so on equal u the wall visited first
// stays. A step that meets a chain's or glass's wall without crossing it is
// marked stuck.
struct keepNearestHit {
    Point2f wallStart;
    Point2f wallEnd;
    Point2f wallVector;
    float wallIndex;
    std::int32_t twoSided;
    const float* positionCopy;
    const float* predicted;
    const float* displacement;
    const float* crossDenom;
    const float* wallParam;
    const float* stepParam;
    float* nearestStep;
    float* nearestWallParam;
    float* nearestWallStart;
    float* nearestWallEnd;
    float* nearestWallVector;
    float* nearestWall;
    float* stuck;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t i = id[0];
        const Point2f d = pointAt(displacement, i);
        const Step step{pointAt(positionCopy, i), pointAt(predicted, i), d};
        const auto stepLength = [d]() { return sycl::hypot(d.x, d.y); };
        const bool meets = meetsWall(wallStart, wallEnd, step.from, step.to);
        if (!crossesWall(meets, wallBetween(wallStart, wallEnd), crossDenom[i], stepLength)) {
            if (meets && twoSided != 0)
                stuck[i] = 1.0f;
            return;
        }
        const float u = stepParam[i];
        if (!(u < nearestStep[i]))
            return;
        nearestStep[i] = u;
        nearestWall[i] = wallIndex;
        nearestWallParam[i] = wallParam[i];
        storePoint(nearestWallStart, i, wallStart);
        storePoint(nearestWallEnd, i, wallEnd);
        storePoint(nearestWallVector, i, wallVector);
    }
};

// Range n: every particle with a recorded crossing meets that wall
// (meetWall): a mirror bounces it where placedAfterBounce says, 1e-4 px from
// the crossing point on the side its step came from, or, where that point is
// not on that side or, for a particle that started inside the room, not
// inside it, at the start of its step; a smooth mirror leaves it only the rest
// of its time (timeLeft); an absorber stops it; glass refracts it beyond the
// wall, at the speed there, with the rest of its time, or marks it stuck where
// it cannot be put there. The meetings with the room's own walls go into the
// log, but for the collision pass's meetings that keepStepIntoRoom undoes.
struct bounceParticles {
    const Wall* walls;
    std::size_t roomEdges;
    const float* startPositions;
    const float* displacement;
    const float* nearestStep;
    const float* nearestWall;
    const float* nearestWallParam;
    float* velocityCopy;
    float* positionCopy;
    float* timeLeft;
    float* stuck;
    // The field's light: its wavelength or spectrum over its `count` particles, and the speed outside glass.
    float wavelength;
    std::int32_t spectrum;
    std::size_t count;
    float freeSpeed;
    BounceLog log;
    std::int32_t collisionPass; // 1 in the collision pass, 0 in the rounds after it

    void operator()(sycl::id<1> id) const
    {
        const std::size_t i = id[0];
        if (!(nearestStep[i] < noCrossing))
            return;
        const Wall& wall = walls[static_cast<std::size_t>(nearestWall[i])];
        const Light light{wavelengthOfParticle(wavelength, spectrum, i, count), freeSpeed};
        const auto startedInside = [this, i]() { return insideWalls(walls, roomEdges, pointAt(startPositions, i)); };
        const auto inside = [this](Point2f p) { return insideWalls(walls, roomEdges, p); };
        Point2f position = pointAt(positionCopy, i);
        Point2f velocity = pointAt(velocityCopy, i);
        const bool undone =
            collisionPass != 0 &&
            bouncesIntoRoom(wall.orientation, stepOf(position, velocity, timeLeft[i]), wall.vector, startedInside);
        if (!meetWall(walls, wall, nearestWallParam[i], nearestStep[i],
                      crossDenominator(wall.vector, pointAt(displacement, i)), light, startedInside, inside,
                      undone ? BounceLog{} : log, position, velocity, timeLeft[i]))
            stuck[i] = 1.0f;
        storePoint(velocityCopy, i, velocity);
        storePoint(positionCopy, i, position);
    }
};

// --- The repeated bounce and the room's safety net ---

// Range n: keepNearestHit for the step a particle takes after bouncing, tested
// against every wall but the one it bounced off, and for a wall that bounds
// the room (orientation not 0) only for crossings out of it. Particles that
// did not bounce are skipped.
struct keepNearestOtherHit {
    keepNearestHit keep;
    float orientation; // the wall's
    const float* crossDenom;
    const float* lastStep;
    const float* lastWallStart;
    const float* lastWallVector;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t i = id[0];
        if (!(lastStep[i] < noCrossing))
            return;
        if (!leavesRoom(crossDenom[i], orientation))
            return;
        if (sameWall(keep.wallStart, keep.wallVector, pointAt(lastWallStart, i), pointAt(lastWallVector, i)))
            return;
        keep(id);
    }
};

// Range n, after the collision pass: undoes the meeting of each particle that
// bouncesIntoRoom says was moving into the room from a wall it lay on.
struct keepStepIntoRoom {
    const Wall* walls;
    std::size_t roomEdges;
    float timeStep;
    const float* nearestStep;
    const float* nearestWall;
    const float* startPositions;
    const float* startVelocities;
    float* positionCopy;
    float* velocityCopy;
    float* timeLeft;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t i = id[0];
        if (!(nearestStep[i] < noCrossing))
            return;
        const Wall& wall = walls[static_cast<std::size_t>(nearestWall[i])];
        const Point2f start = pointAt(startPositions, i);
        const Point2f velocity = pointAt(startVelocities, i);
        const auto startedInside = [this, start]() { return insideWalls(walls, roomEdges, start); };
        if (!bouncesIntoRoom(wall.orientation, stepOf(start, velocity, timeStep), wall.vector, startedInside))
            return;
        storePoint(positionCopy, i, start);
        storePoint(velocityCopy, i, velocity);
        timeLeft[i] = timeStep;
    }
};

// Range n, after the movement pass: a particle still crossing a wall after its
// last bounce (stuckStep holds a crossing) or stuck otherwise (a step of it
// slipped past a chain's or glass's wall, or it could not be put beyond
// glass), or one that left the room, stays where it started the update and
// turns back. One that left the room by more than the step test's
// rounding is a fault the safety net counts.
struct keepInRoom {
    const Wall* walls;
    std::size_t roomEdges;
    const float* startPositions;
    const float* startVelocities;
    const float* stuckStep;
    const float* stuckOtherwise;
    float* positionCopy;
    float* velocityCopy;
    std::int32_t* rescues;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t i = id[0];
        const Point2f start = pointAt(startPositions, i);
        const Point2f end = pointAt(positionCopy, i);
        const bool stuck = stuckStep[i] < noCrossing || stuckOtherwise[i] != 0.0f;
        const bool left = !stuck && leftTheRoom(walls, roomEdges, start, insideWalls(walls, roomEdges, end));
        if (!stuck && !left)
            return;
        const bool rescued = left && !nearAWall(walls, roomEdges, end);
        Point2f position;
        Point2f velocity;
        turnBack(start, pointAt(startVelocities, i), position, velocity);
        storePoint(positionCopy, i, position);
        storePoint(velocityCopy, i, velocity);
        if (rescued)
            rescues[i] += 1;
    }
};

// Range 2n, one work-item per coordinate: one Euler step of the movement
// pass, over the time its particle has left (timeLeft, one per particle).
struct moveAlongVelocity {
    const float* velocityCopy;
    const float* timeLeft;
    float* positionCopy;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t k = id[0];
        positionCopy[k] = advanced(positionCopy[k], velocityCopy[k], timeLeft[k / 2]);
    }
};

} // namespace Talvine::Kernels
