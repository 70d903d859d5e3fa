// The device kernels of a field update. The reference passes launch the four
// steps of the collision pass, the repeated-bounce steps and the movement step
// one by one; the fused kernel does the whole update in one launch, each of
// its work-items for a block of particles. Both are built from the same inline
// arithmetic below, in the same order, so that they give the same bits. Each
// kernel is a function object launched over a range<1>; a work-item touches
// only its own particles' (or coordinates') elements.
//
// The library is compiled with IEEE evaluation (no contraction, no
// reassociation): the range tests are written so that a NaN fails them.
#pragma once

#include "geometry.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <array>
#include <cstddef>
#include <cstdint>

namespace Talvine::Kernels {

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
        edges, [walls](std::size_t k) { return Geometry::Edge{walls[k].start, walls[k].end}; }, p);
}

// --- Arithmetic shared by the reference kernels and the fused kernel ---

// Where a coordinate is after one step of the given time.
inline float advanced(float position, float velocity, float timeStep)
{
    return position + velocity * timeStep;
}

// The step of this update: the predicted position minus the current one, so
// that it carries the rounding of the prediction.
inline Point2f stepOf(Point2f position, Point2f velocity, float timeStep)
{
    return {advanced(position.x, velocity.x, timeStep) - position.x,
            advanced(position.y, velocity.y, timeStep) - position.y};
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

// cross(r, wall), the numerator of u.
inline float stepNumerator(Point2f r, Point2f wallVector)
{
    return r.x * wallVector.y - r.y * wallVector.x;
}

// u along the step of the crossing point, with r = position - wallStart.
inline float stepParamOf(Point2f r, Point2f wallVector, float denominator)
{
    return stepNumerator(r, wallVector) / denominator;
}

// The quotient numerator / denominator is at most -1 or at least 2, so its
// rounded value is outside [0, 1] too: the division can be skipped.
inline bool clearlyOffTheStep(float numerator, float denominator)
{
    const float magnitude = sycl::fabs(numerator);
    const float below = sycl::fabs(denominator);
    return (numerator < 0.0f) != (denominator < 0.0f) ? magnitude >= below : magnitude >= 2.0f * below;
}

// Both ends of both ranges count; written as "inside" so that a NaN fails.
// Both comparisons are made (&, not &&), which keeps a lane loop free of branches.
inline bool withinUnit(float parameter)
{
    return (parameter >= 0.0f) & (parameter <= 1.0f);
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

// --- The reference passes: the collision pass's four steps ---

// Range 2n, one work-item per coordinate: the predicted coordinate after this
// update and the step that leads there.
struct predictSteps {
    const float* velocityCopy;
    const float* timeStep;
    const float* positionCopy;
    float* predicted;
    float* displacement;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t k = id[0];
        predicted[k] = advanced(positionCopy[k], velocityCopy[k], timeStep[0]);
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
        const Point2f step{displacement[2 * i], displacement[2 * i + 1]};
        const float den = crossDenominator(wallVector, step);
        crossDenom[i] = den;
        if (crossesLine(den, sycl::hypot(wallVector.x, wallVector.y), sycl::hypot(step.x, step.y))) {
            const Point2f r{positionCopy[2 * i] - wallStart.x, positionCopy[2 * i + 1] - wallStart.y};
            wallParam[i] = wallParamOf(r, step, crossDenom[i]);
            stepParam[i] = stepParamOf(r, wallVector, crossDenom[i]);
        } else {
            wallParam[i] = noCrossingPoint;
            stepParam[i] = noCrossingPoint;
        }
    }
};

// Range n: records the current wall's crossing if it lies on both the wall and
// the step (ends included) and is strictly nearer than the one recorded, so on
// equal u the wall visited first stays.
struct keepNearestHit {
    Point2f wallStart;
    Point2f wallVector;
    const float* wallParam;
    const float* stepParam;
    float* nearestStep;
    float* nearestWallParam;
    float* nearestWallStart;
    float* nearestWallVector;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t i = id[0];
        const float t = wallParam[i];
        const float u = stepParam[i];
        if (!withinUnit(t) || !withinUnit(u))
            return;
        if (u < nearestStep[i]) {
            nearestStep[i] = u;
            nearestWallParam[i] = t;
            nearestWallStart[2 * i] = wallStart.x;
            nearestWallStart[2 * i + 1] = wallStart.y;
            nearestWallVector[2 * i] = wallVector.x;
            nearestWallVector[2 * i + 1] = wallVector.y;
        }
    }
};

// Range n: mirrors the velocity of every particle with a recorded crossing about
// that wall and puts the particle 1e-4 px from the crossing point, on the side
// its old velocity was heading to.
struct bounceParticles {
    const float* nearestStep;
    const float* nearestWallVector;
    const float* nearestWallStart;
    const float* nearestWallParam;
    float* bounceNormal;
    float* normalSpeed;
    float* velocityCopy;
    float* positionCopy;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t i = id[0];
        if (!(nearestStep[i] < noCrossing))
            return;
        const Point2f wall{nearestWallVector[2 * i], nearestWallVector[2 * i + 1]};
        const Bounce bounce =
            bounceOff({nearestWallStart[2 * i], nearestWallStart[2 * i + 1]}, wall, sycl::hypot(wall.x, wall.y),
                      nearestWallParam[i], {velocityCopy[2 * i], velocityCopy[2 * i + 1]});
        bounceNormal[2 * i] = bounce.normal.x;
        bounceNormal[2 * i + 1] = bounce.normal.y;
        normalSpeed[i] = bounce.normalSpeed;
        velocityCopy[2 * i] = bounce.velocity.x;
        velocityCopy[2 * i + 1] = bounce.velocity.y;
        positionCopy[2 * i] = bounce.position.x;
        positionCopy[2 * i + 1] = bounce.position.y;
    }
};

// --- The reference passes: the repeated bounce and the room's safety net ---

// Range n: keepNearestHit for the step a particle takes after bouncing, tested
// against every wall but the one it bounced off (it starts 1e-4 px beyond that
// wall and crosses back over it), and in a closed room only for crossings out
// of it. Particles that did not bounce are skipped.
struct keepNearestOtherHit {
    keepNearestHit keep;
    float orientation;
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
        if (sameWall(keep.wallStart, keep.wallVector, {lastWallStart[2 * i], lastWallStart[2 * i + 1]},
                     {lastWallVector[2 * i], lastWallVector[2 * i + 1]}))
            return;
        keep(id);
    }
};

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
inline bool bouncesIntoRoom(const Wall* walls, std::size_t roomEdges, float orientation, Point2f start,
                            Point2f step, Point2f wallVector)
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

// Range n, after the collision pass: undoes the bounce of each particle that
// bouncesIntoRoom says was moving into the room from a wall it lay on.
struct keepStepIntoRoom {
    const Wall* walls;
    std::size_t roomEdges;
    float orientation;
    float timeStep;
    const float* nearestStep;
    const float* nearestWallVector;
    const float* startPositions;
    const float* startVelocities;
    float* positionCopy;
    float* velocityCopy;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t i = id[0];
        if (!(nearestStep[i] < noCrossing))
            return;
        const Point2f start{startPositions[2 * i], startPositions[2 * i + 1]};
        const Point2f velocity{startVelocities[2 * i], startVelocities[2 * i + 1]};
        if (!bouncesIntoRoom(walls, roomEdges, orientation, start, stepOf(start, velocity, timeStep),
                             {nearestWallVector[2 * i], nearestWallVector[2 * i + 1]}))
            return;
        positionCopy[2 * i] = start.x;
        positionCopy[2 * i + 1] = start.y;
        velocityCopy[2 * i] = velocity.x;
        velocityCopy[2 * i + 1] = velocity.y;
    }
};

// Range n, after the movement pass: a particle still crossing a wall after its
// last bounce (stuckStep holds a crossing), or one that left the room, stays
// where it started the update and turns back. One that left the room by more
// than the step test's rounding is a fault the safety net counts.
struct keepInRoom {
    const Wall* walls;
    std::size_t roomEdges;
    const float* startPositions;
    const float* startVelocities;
    const float* stuckStep;
    float* positionCopy;
    float* velocityCopy;
    std::int32_t* rescues;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t i = id[0];
        const Point2f start{startPositions[2 * i], startPositions[2 * i + 1]};
        const Point2f end{positionCopy[2 * i], positionCopy[2 * i + 1]};
        const bool stuck = stuckStep[i] < noCrossing;
        const bool left = !stuck && leftTheRoom(walls, roomEdges, start, insideWalls(walls, roomEdges, end));
        if (!stuck && !left)
            return;
        const bool rescued = left && !nearAWall(walls, roomEdges, end);
        Point2f position;
        Point2f velocity;
        turnBack(start, {startVelocities[2 * i], startVelocities[2 * i + 1]}, position, velocity);
        positionCopy[2 * i] = position.x;
        positionCopy[2 * i + 1] = position.y;
        velocityCopy[2 * i] = velocity.x;
        velocityCopy[2 * i + 1] = velocity.y;
        if (rescued)
            rescues[i] += 1;
    }
};

// Range 2n, one work-item per coordinate: one Euler step of the movement pass.
struct moveAlongVelocity {
    const float* velocityCopy;
    const float* timeStep;
    float* positionCopy;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t k = id[0];
        positionCopy[k] = advanced(positionCopy[k], velocityCopy[k], timeStep[0]);
    }
};

// --- The fused pass ---

// crossesLine for one step against many walls, with the step's hypot taken
// only when a wall needs it. Half and twice the step's longer component bound
// its length (hypot within 4 ulp, as SYCL allows, stays between them), and
// rounding keeps the bound's order, so the answer is crossesLine's whenever
// the denominator lies outside the band between the two bounds.
class StepLength {
public:
    explicit StepLength(Point2f step_) : step(step_)
    {
        const float x = sycl::fabs(step.x);
        const float y = sycl::fabs(step.y);
        longer = x > y ? x : y;
    }

    bool crossesLine(float denominator, float wallLength) const
    {
        const float scaled = wallLength * parallelSine;
        const float size = sycl::fabs(denominator);
        if (size > scaled * (2.0f * longer))
            return true;
        if (!(size > scaled * (0.5f * longer)))
            return false;
        if (length < 0.0f)
            length = sycl::hypot(step.x, step.y);
        return Kernels::crossesLine(denominator, wallLength, length);
    }

private:
    Point2f step;
    float longer;
    mutable float length = -1.0f; // not taken yet
};

struct Hit {
    const Wall* wall; // null: the step crosses no wall
    float wallParam;
    float stepParam;
};

// The wall whose crossing lies on both wall and step nearest along the step
// (the first in the list on equal u). After a bounce, off the wall `excluded`,
// only crossings out of the room count and that wall is skipped.
inline Hit nearestCrossing(const Wall* walls, std::size_t wallCount, Point2f position, Point2f step,
                           const Wall* excluded, float orientation)
{
    const StepLength stepLength(step);
    Hit nearest{nullptr, 0.0f, noCrossing};
    for (std::size_t k = 0; k < wallCount; ++k) {
        const Wall& wall = walls[k];
        const float den = crossDenominator(wall.vector, step);
        if (!stepLength.crossesLine(den, wall.length))
            continue;
        const Point2f r{position.x - wall.start.x, position.y - wall.start.y};
        // u first: it rejects almost every wall, mostly without a division, and t is then not needed.
        const float numerator = stepNumerator(r, wall.vector);
        if (clearlyOffTheStep(numerator, den))
            continue;
        const float u = numerator / den;
        if (!withinUnit(u) || !(u < nearest.stepParam))
            continue;
        const float t = wallParamOf(r, step, den);
        if (!withinUnit(t))
            continue;
        if (excluded != nullptr && (!leavesRoom(den, orientation) ||
                                    sameWall(wall.start, wall.vector, excluded->start, excluded->vector)))
            continue;
        nearest = {&wall, t, u};
    }
    return nearest;
}

// --- The fused pass over blocks of particles ---

// Particles one work-item of the fused pass updates. The first wall test of
// their steps runs on all of them at once, as plain loops over lanes that the
// compiler turns into vector instructions; the few that bounce go on one by one.
inline constexpr std::size_t lanes = 8;

inline std::size_t blocksOf(std::size_t particles) { return (particles + lanes - 1) / lanes; }

// The walls of an update as the fused pass reads them.
struct RoomWalls {
    const Wall* walls;
    std::size_t wallCount;
    std::size_t roomEdges; // wallCount in a closed room, 0 otherwise
    float orientation;     // of the room, 0 when the walls enclose none
};

// One field's particles on the device.
struct FieldParticles {
    Point2f* positions;
    Point2f* velocities;
    std::int32_t* rescues;
    std::size_t count;
    float timeStep;

    bool operator==(const FieldParticles&) const = default;
};

// A point per lane, the coordinates apart so that each lane loop reads whole vectors.
struct LanePoints {
    std::array<float, lanes> x{};
    std::array<float, lanes> y{};

    Point2f operator[](std::size_t lane) const { return {x[lane], y[lane]}; }
    void set(std::size_t lane, Point2f p)
    {
        x[lane] = p.x;
        y[lane] = p.y;
    }
};

// For every lane at once: whether its step crosses any wall, that is whether
// nearestCrossing (with no wall excluded) finds a crossing for it. The lane
// loop is free of branches: each lane forms both quotients for every wall,
// where nearestCrossing skips those that clearlyOffTheStep puts outside
// [0, 1] anyway, and the step's length is taken once per lane, with which
// crossesLine gives StepLength's answer.
inline std::array<std::int32_t, lanes> crossAnyWall(const Wall* walls, std::size_t wallCount,
                                                    const LanePoints& position, const LanePoints& step)
{
    std::array<float, lanes> stepLength{};
    for (std::size_t lane = 0; lane < lanes; ++lane)
        stepLength[lane] = sycl::hypot(step.x[lane], step.y[lane]);
    // int32 flags: the compilers keep them in vector registers beside the floats.
    std::array<std::int32_t, lanes> crosses{};
    for (std::size_t k = 0; k < wallCount; ++k) {
        const Wall wall = walls[k];
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            const Point2f s = step[lane];
            const float den = crossDenominator(wall.vector, s);
            const Point2f r{position.x[lane] - wall.start.x, position.y[lane] - wall.start.y};
            const bool crossing = crossesLine(den, wall.length, stepLength[lane]);
            const bool onStep = withinUnit(stepParamOf(r, wall.vector, den));
            const bool onWall = withinUnit(wallParamOf(r, s, den));
            crosses[lane] |= crossing & onStep & onWall;
        }
    }
    return crosses;
}

// insideWalls of each lane's point, for every lane at once.
inline std::array<std::int32_t, lanes> insideWallsOnLanes(const Wall* walls, std::size_t edges, const LanePoints& p)
{
    std::array<double, lanes> x{};
    std::array<double, lanes> y{};
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        x[lane] = p.x[lane];
        y[lane] = p.y[lane];
    }
    std::array<std::int32_t, lanes> inside{};
    for (std::size_t k = 0; k < edges; ++k) {
        const Geometry::Edge edge{walls[k].start, walls[k].end};
        for (std::size_t lane = 0; lane < lanes; ++lane)
            inside[lane] ^= Geometry::rayCrosses(edge, x[lane], y[lane]);
    }
    return inside;
}

// From the nearest crossing `hit` of the step a particle takes from start:
// bounce (unless bouncesIntoRoom lets it through), and again while the new
// step crosses another wall, up to maxBounces bounces. Returns whether the
// step still crosses a wall after the last one.
inline bool bounceUntilClear(const RoomWalls& room, float timeStep, Hit hit, Point2f start, Point2f& position,
                             Point2f& velocity)
{
    // Round 0 is the collision pass; each later round tests the step after a bounce.
    for (int round = 0; hit.wall != nullptr; ++round) {
        if (round == maxBounces)
            return true;
        if (round > 0 || !bouncesIntoRoom(room.walls, room.roomEdges, room.orientation, start,
                                          stepOf(position, velocity, timeStep), hit.wall->vector)) {
            const Bounce bounce = bounceOff(hit.wall->start, hit.wall->vector, hit.wall->length, hit.wallParam, velocity);
            position = bounce.position;
            velocity = bounce.velocity;
        }
        const Wall* const bouncedOff = hit.wall;
        hit = nearestCrossing(room.walls, room.wallCount, position, stepOf(position, velocity, timeStep), bouncedOff,
                              room.orientation);
    }
    return false;
}

// The whole update of the particles of one block of a field: predict their
// steps, find the nearest crossed wall, bounce, test the new step again (up to
// maxBounces bounces), move, and keep them in the room. The same arithmetic in
// the same order as the reference passes. Lanes past the end of the field
// hold particles at rest, which cross nothing and are not stored.
inline void updateBlock(const RoomWalls& room, const FieldParticles& field, std::size_t block)
{
    const std::size_t first = block * lanes;
    const std::size_t count = field.count - first < lanes ? field.count - first : lanes;
    LanePoints start;
    LanePoints startVelocity;
    LanePoints step;
    for (std::size_t lane = 0; lane < count; ++lane) {
        start.set(lane, field.positions[first + lane]);
        startVelocity.set(lane, field.velocities[first + lane]);
    }
    for (std::size_t lane = 0; lane < lanes; ++lane)
        step.set(lane, stepOf(start[lane], startVelocity[lane], field.timeStep));
    const std::array<std::int32_t, lanes> crosses = crossAnyWall(room.walls, room.wallCount, start, step);

    LanePoints end;
    LanePoints velocity = startVelocity;
    std::array<bool, lanes> stuck{};
    for (std::size_t lane = 0; lane < count; ++lane) {
        Point2f position = start[lane];
        Point2f v = startVelocity[lane];
        // The few steps that cross a wall find the nearest one on their own.
        const Hit hit = crosses[lane] != 0 ? nearestCrossing(room.walls, room.wallCount, position, step[lane], nullptr,
                                                             room.orientation)
                                           : Hit{nullptr, 0.0f, noCrossing};
        stuck[lane] = bounceUntilClear(room, field.timeStep, hit, start[lane], position, v);
        end.set(lane, {advanced(position.x, v.x, field.timeStep), advanced(position.y, v.y, field.timeStep)});
        velocity.set(lane, v);
    }

    const std::array<std::int32_t, lanes> endInside = insideWallsOnLanes(room.walls, room.roomEdges, end);
    for (std::size_t lane = 0; lane < count; ++lane) {
        Point2f position = end[lane];
        Point2f v = velocity[lane];
        const bool left = !stuck[lane] && leftTheRoom(room.walls, room.roomEdges, start[lane], endInside[lane] != 0);
        const bool rescued = left && !nearAWall(room.walls, room.roomEdges, position);
        if (stuck[lane] || left)
            turnBack(start[lane], startVelocity[lane], position, v);
        if (rescued)
            field.rescues[first + lane] += 1;
        field.positions[first + lane] = position;
        field.velocities[first + lane] = v;
    }
}

// Range blocksOf(field.count): one field's update, a block of particles per work-item.
struct updateParticles {
    RoomWalls room;
    FieldParticles field;

    void operator()(sycl::id<1> id) const { updateBlock(room, field, id[0]); }
};

// One field of a room-wide launch: its particles and the first of its blocks.
struct FieldBlocks {
    FieldParticles particles;
    std::size_t firstBlock;

    bool operator==(const FieldBlocks&) const = default;
};

// Range: the blocks of all fields of a room, one after another: the update of
// every field in one launch. `fields` lists the fields that have particles in
// the order of their blocks.
struct updateFields {
    RoomWalls room;
    const FieldBlocks* fields;
    std::size_t fieldCount;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t block = id[0];
        // The last field whose blocks start at or before this one.
        std::size_t low = 0;
        std::size_t high = fieldCount;
        while (high - low > 1) {
            const std::size_t middle = low + (high - low) / 2;
            if (fields[middle].firstBlock <= block)
                low = middle;
            else
                high = middle;
        }
        updateBlock(room, fields[low].particles, block - fields[low].firstBlock);
    }
};

// --- The sweep of turning walls ---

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
