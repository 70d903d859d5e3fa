// The arithmetic that every update kernel shares: the reference passes
// (reference_kernels.h), the scalar fused update of one particle
// (particle_update.h), the 8-lane update (lane_update.h) and the sweep of
// turning walls (sweep_kernel.h) are all built from these functions, in the
// same order, so that they give the same bits.
//
//   reference step                    shared arithmetic
//   predictSteps                      advanced, stepFrom
//   intersectWall + keepNearestHit    crossesWall (the one crossing test), crossingOf
//   bounceParticles                   bounceOff, placedAfterBounce
//   keepNearestOtherHit               leavesRoom, sameWall
//   keepStepIntoRoom                  bouncesIntoRoom
//   moveAlongVelocity                 advanced
//   keepInRoom                        leftTheRoom, nearAWall, turnBack
//
// The library is compiled with IEEE evaluation (no contraction, no
// reassociation): the comparisons are written so that a NaN fails them, and a
// NaN point lies on no side of a line (orientation gives 0), so meets no wall.
#pragma once

#include "geometry/geometry.h"
#include "kernels/bounce_log.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <cstddef>
#include <cstdint>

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
// Distance in pixels between the crossing point and a bounced particle, on
// the side its step came from. Below a float's resolution at x >= 1024, so
// that placedBeside doubles it where it rounds onto or past the wall.
inline constexpr float bounceOffset = 1e-4f;
// How often placedBeside doubles an offset that rounds onto or past the wall
// (up to 2^12 times it: 0.4 px for a bounce, past a float's spacing below 2^21).
inline constexpr int placementDoublings = 12;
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
    // The side of the wall that particles are kept on, as the room's
    // orientation gives it (see leavesRoom): of the room for its walls, the
    // opposite of a closed body's for the body's, 0 where none is.
    float orientation = 0.0f;
    // int32 flags, as the lane loops read them.
    std::int32_t absorbs = 0;        // a particle whose step meets it stops there
    std::int32_t twoSided = 0;       // an open chain's or glass's, met from either side
    std::int32_t smooth = 0;         // mirrors about the normal between startNormal and endNormal
    Point2f startNormal{0.0f, 0.0f}; // unit normals at its corners, on the side of (-vector.y, vector.x)
    Point2f endNormal{0.0f, 0.0f};
    // Glass: its index at 550 nm and dispersion (refractiveIndexAt), and the
    // side of its line (as orientation() gives it) that the glass's outside lies on.
    std::int32_t glass = 0;
    float index = 1.0f;
    float dispersion = 0.0f;
    std::int32_t outside = 0;
    // The walls of its glass body in the wall list: [bodyFirst, bodyEnd).
    std::int32_t bodyFirst = 0;
    std::int32_t bodyEnd = 0;
};

// What the light of a particle is to glass: its wavelength, and the speed it
// flies at outside glass (freeSpeed / n inside glass of index n).
struct Light {
    float wavelength;
    float freeSpeed;
};

// The wavelength of particle i of a field of `count` whose particles have
// `wavelength`, or, for a spectrum, each its own.
inline float wavelengthOfParticle(float wavelength, std::int32_t spectrum, std::size_t i, std::size_t count)
{
    return spectrum != 0 ? spectrumWavelength(i, count) : wavelength;
}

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

// Whether p lies inside the glass body of a glass wall, by the even-odd rule
// over the body's walls.
inline bool insideGlassOf(const Wall* walls, const Wall& wall, Point2f p)
{
    return insideWalls(walls + wall.bodyFirst, static_cast<std::size_t>(wall.bodyEnd - wall.bodyFirst), p);
}

// The glass body, among those whose walls run from glassFirst to glassEnd in
// the list, that p lies inside: the first wall of its body, or null.
inline const Wall* glassAround(const Wall* walls, std::size_t glassFirst, std::size_t glassEnd, Point2f p)
{
    for (std::size_t k = glassFirst; k < glassEnd; k = static_cast<std::size_t>(walls[k].bodyEnd))
        if (insideGlassOf(walls, walls[k], p))
            return &walls[k];
    return nullptr;
}

// Where a coordinate is after one step of the given time.
inline float advanced(float position, float velocity, float timeStep) { return position + velocity * timeStep; }

inline Point2f advanced(Point2f position, Point2f velocity, float timeStep)
{
    return {advanced(position.x, velocity.x, timeStep), advanced(position.y, velocity.y, timeStep)};
}

// A straight move from one point to another, with the difference of the two.
struct Step {
    Point2f from;
    Point2f to;
    Point2f vector; // to - from, rounded
};

inline Step stepBetween(Point2f from, Point2f to) { return {from, to, {to.x - from.x, to.y - from.y}}; }

// The step of this update: to the predicted position, its vector the predicted
// position minus the current one, so that it carries the rounding of the prediction.
inline Step stepFrom(Point2f position, Point2f velocity, float timeStep)
{
    return stepBetween(position, advanced(position, velocity, timeStep));
}

inline Point2f stepOf(Point2f position, Point2f velocity, float timeStep)
{
    return stepFrom(position, velocity, timeStep).vector;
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

// The sides of a line that a point lies on, as int32 flags, the width of the
// lane loops' floats: both 0 for a point on the line, or for one so near it
// that a rounded test cannot tell.
struct Sides {
    std::int32_t positive;
    std::int32_t negative;
};

// The sides of the sign orientation() gives.
inline Sides sidesOf(int orientation) { return {orientation > 0, orientation < 0}; }

inline std::int32_t onTheLine(Sides p) { return 1 - (p.positive | p.negative); }

// Whether a segment whose ends lie on these sides of a line reaches the line:
// its ends are not both strictly on one side.
inline std::int32_t reachesLine(Sides from, Sides to)
{
    return 1 - ((from.positive & to.positive) | (from.negative & to.negative));
}

// Whether the segment from p to q meets the wall's segment, ends included,
// decided exactly with the predicate of the inside test (orientation.h): the
// ends of each lie on different sides of the other's line, or on it. So a step
// from inside the room to outside it always meets a wall, even through a
// corner, where the rounded parameters along wall and step may both fall just
// outside their ranges. A step along the wall's own line meets it nowhere, as
// a parallel one.
inline bool meetsWall(Point2f wallStart, Point2f wallEnd, Point2f p, Point2f q)
{
    using Geometry::orientation;
    const Sides fromSide = sidesOf(orientation(wallStart, wallEnd, p));
    const Sides toSide = sidesOf(orientation(wallStart, wallEnd, q));
    if (reachesLine(fromSide, toSide) == 0 || (onTheLine(fromSide) & onTheLine(toSide)) != 0)
        return false;
    return reachesLine(sidesOf(orientation(p, q, wallStart)), sidesOf(orientation(p, q, wallEnd))) != 0;
}

// The one test of whether a step (of length stepLength(), and cross(wall,
// step) `denominator`) crosses a wall, given whether the two meet (meetsWall):
// they meet, and are not (nearly) parallel. The crossing's parameters
// (crossingOf) only order the crossings of a step.
template <typename StepLength>
bool crossesWall(bool meets, const Wall& wall, float denominator, const StepLength& stepLength)
{
    // Most walls are told apart by where they meet the step: the length only for the rest.
    return meets && crossesLine(denominator, wall.length, stepLength());
}

struct Bounce {
    Point2f normal; // unit wall normal turned against the velocity
    float normalSpeed;
    Point2f velocity;
    Point2f hit; // the crossing point at wallParam
};

// The velocity mirrored about the wall, and the crossing point at wallParam.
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
    const Point2f hit{wallStart.x + wallParam * wallVector.x, wallStart.y + wallParam * wallVector.y};
    return {{nx, ny}, s, mirrored, hit};
}

// The side of a wall's line (the sign orientation() gives) that a step
// crossing it comes from, by the sign of cross(wall, step): the side of its
// start, or for a start on the line the side the step leaves.
inline int comingSide(float denominator) { return denominator > 0.0f ? -1 : 1; }

// The point `offset` px from `from` across the wall's line to `side`, the
// offset doubled (placementDoublings times at most) while rounding puts it on
// the line or past it. Returns whether the point lies exactly on that side.
inline bool placedBeside(const Wall& wall, Point2f from, int side, float offset, Point2f& placed)
{
    const Point2f normal{-wall.vector.y / wall.length, wall.vector.x / wall.length};
    float distance = side > 0 ? offset : -offset;
    for (int doubling = 0; doubling <= placementDoublings; ++doubling, distance *= 2.0f) {
        const Point2f candidate{from.x + normal.x * distance, from.y + normal.y * distance};
        if (Geometry::orientation(wall.start, wall.end, candidate) == side) {
            placed = candidate;
            return true;
        }
    }
    return false;
}

// Where a particle bounced at `hit` off the wall (crossed with cross(wall,
// step) `denominator`) from `from`, the start of its step, goes on: bounceOffset
// px from the crossing point on the side its step came from, where that lies
// exactly on that side and, for a particle kept in a room (startedInside(): it
// started inside a closed room), inside the room by insideRoom. Near a corner
// that point can lie beyond the other wall; there, and wherever rounding keeps
// it from that side, the particle stays at the start of its step, which lay
// inside, and goes on from there with its mirrored velocity. startedInside is
// asked only for a point outside the room. Returns whether the particle went
// to the crossing point rather than staying at `from`.
template <typename StartedInside, typename InsideRoom>
bool placedAfterBounce(const Wall& wall, Point2f hit, float denominator, Point2f from,
                       const StartedInside& startedInside, const InsideRoom& insideRoom, Point2f& placed)
{
    if (placedBeside(wall, hit, comingSide(denominator), bounceOffset, placed) &&
        (insideRoom(placed) || !startedInside()))
        return true;
    placed = from;
    return false;
}

// The unit normal of a smooth wall at t along it: its corners' normals mixed
// linearly and scaled to unit length.
inline Point2f smoothNormalAt(const Wall& wall, float wallParam)
{
    const Point2f mixed{wall.startNormal.x + wallParam * (wall.endNormal.x - wall.startNormal.x),
                        wall.startNormal.y + wallParam * (wall.endNormal.y - wall.startNormal.y)};
    const float length = sycl::hypot(mixed.x, mixed.y);
    return {mixed.x / length, mixed.y / length};
}

// The velocity mirrored off a smooth wall at t about its normal there, or,
// where that would send the particle on through the flat wall (or the normal
// is not a number), the flat bounce's.
inline Point2f smoothlyMirrored(const Wall& wall, float wallParam, Point2f velocity, const Bounce& flat)
{
    const Point2f normal = smoothNormalAt(wall, wallParam);
    const float s = normal.x * velocity.x + normal.y * velocity.y;
    const Point2f mirrored{velocity.x - (s * 2.0f) * normal.x, velocity.y - (s * 2.0f) * normal.y};
    // flat.normal points back to the side the particle came from.
    const float away = flat.normal.x * mirrored.x + flat.normal.y * mirrored.y;
    return away > 0.0f ? mirrored : flat.velocity;
}

// What is left of a step's time after it went `stepParam` of the way.
inline float timeAfter(float timeLeft, float stepParam) { return timeLeft * (1.0f - stepParam); }

// Where light goes at glass: the velocity of the refracted particle, or,
// beyond the critical angle, none (it reflects wholly).
struct Refraction {
    bool total;
    Point2f velocity;
};

// The refraction at t along a glass wall of a particle moving at `velocity`
// (along it, or against it while time runs backwards) from the side of the
// wall's line `fromSide`, by Snell's law about the wall's normal there (the
// smooth one where the wall is smooth, unless that would send the particle
// back to the side it came from): into the glass, or out of it, at the speed
// of the medium beyond.
inline Refraction refractedAt(const Wall& wall, float wallParam, int fromSide, Point2f velocity, float timeStep,
                              const Light& light, const Bounce& flat)
{
    const float speed = sycl::hypot(velocity.x, velocity.y);
    const float along = timeStep < 0.0f ? -1.0f : 1.0f;
    // The way the particle moves, and normals against it.
    const Point2f way{along * velocity.x / speed, along * velocity.y / speed};
    const Point2f flatNormal{along * flat.normal.x, along * flat.normal.y};
    const float glassIndex = refractiveIndexAt(wall.index, wall.dispersion, light.wavelength);
    const bool entering = fromSide == wall.outside;
    const float eta = entering ? 1.0f / glassIndex : glassIndex;
    const float speedBeyond = entering ? light.freeSpeed / glassIndex : light.freeSpeed;
    const auto refract = [&](Point2f normal, Point2f& beyond) {
        const float cosine = -(normal.x * way.x + normal.y * way.y);
        const float k = 1.0f - (eta * eta) * (1.0f - cosine * cosine);
        if (!(k >= 0.0f))
            return false;
        const float towardsNormal = eta * cosine - sycl::sqrt(k);
        beyond = {eta * way.x + towardsNormal * normal.x, eta * way.y + towardsNormal * normal.y};
        return true;
    };
    Point2f beyond{0.0f, 0.0f};
    bool passes = false;
    if (wall.smooth != 0) {
        Point2f normal = smoothNormalAt(wall, wallParam);
        if (normal.x * way.x + normal.y * way.y > 0.0f)
            normal = {-normal.x, -normal.y};
        // Beyond the wall means against the flat normal, which points back where the particle came from.
        passes = refract(normal, beyond) && beyond.x * flatNormal.x + beyond.y * flatNormal.y < 0.0f;
    }
    if (!passes && !refract(flatNormal, beyond))
        return {true, velocity};
    const float scale = along * speedBeyond;
    return {false, {beyond.x * scale, beyond.y * scale}};
}

// Where a particle refracted at `hit` across a glass wall, coming from the side
// `fromSide` of its line, goes on: bounceOffset px beyond the wall, where that
// lies exactly beyond its line and, by the glass body's own inside test, in
// the glass or out of it as the particle went. Near a corner of the glass that
// point can lie beyond the corner's other wall; there the particle goes as far
// along its new way instead (the distance doubled, placementDoublings times at
// most, while rounding keeps it short). Returns whether it was placed.
inline bool placedBeyondGlass(const Wall* walls, const Wall& wall, Point2f hit, int fromSide, Point2f velocity,
                              float timeStep, Point2f& placed)
{
    const bool into = fromSide == wall.outside;
    if (placedBeside(wall, hit, -fromSide, bounceOffset, placed) && insideGlassOf(walls, wall, placed) == into)
        return true;
    const float speed = sycl::hypot(velocity.x, velocity.y);
    const float along = timeStep < 0.0f ? -1.0f : 1.0f;
    const Point2f way{along * velocity.x / speed, along * velocity.y / speed};
    float distance = bounceOffset;
    for (int doubling = 0; doubling <= placementDoublings; ++doubling, distance *= 2.0f) {
        const Point2f candidate{hit.x + way.x * distance, hit.y + way.y * distance};
        if (Geometry::orientation(wall.start, wall.end, candidate) == -fromSide &&
            insideGlassOf(walls, wall, candidate) == into) {
            placed = candidate;
            return true;
        }
    }
    return false;
}

// Appends to the log, if it records, the meeting at t along a wall of the
// room's own of a particle moving at `velocity` over timeStep: the wall's
// place in the room, t, and the sine to its normal there (the smooth one on a
// smooth wall). A meeting past the log's capacity is only counted.
inline void recordBounce(const BounceLog& log, const Wall* walls, const Wall& wall, float wallParam, Point2f velocity,
                         float timeStep)
{
    const auto index = static_cast<std::size_t>(&wall - walls);
    if (log.records == nullptr || index >= log.roomWalls)
        return;
    const Point2f normal = wall.smooth != 0 ? smoothNormalAt(wall, wallParam)
                                            : Point2f{-wall.vector.y / wall.length, wall.vector.x / wall.length};
    const std::uint32_t slot = sycl::atomic_ref<std::uint32_t, sycl::memory_order::relaxed, sycl::memory_scope::device,
                                                sycl::access::address_space::global_space>(*log.met)
                                   .fetch_add(std::uint32_t{1});
    if (slot < log.capacity)
        log.records[slot] = {static_cast<std::int32_t>(index), wallParam, sineToNormal(normal, velocity, timeStep)};
}

// A particle whose step met a wall at the crossing (`wallParam` along the
// wall, `stepParam` along the step, cross(wall, step) `denominator`), from
// `position`, its step's start, with `timeLeft` of its update still to go:
// a mirror bounces it (placedAfterBounce); a smooth mirror about its normal
// there, and the particle, at the crossing, has only the rest of its step's
// time left; an absorber stops it there, at rest. Glass refracts it
// (refractedAt) to bounceOffset px beyond the crossing point, exactly on the
// far side, and it flies the rest of its step's time at the new speed; beyond
// the critical angle, glass mirrors it like a mirror that keeps the rest of
// the step's time. Returns false for a particle that cannot be put beyond
// the glass (rounding keeps it from the far side, or from the room there):
// it stays at `position`, unchanged, and is stuck. A meeting with the room's
// own walls goes into the log (recordBounce), which changes nothing else.
template <typename StartedInside, typename InsideRoom>
bool meetWall(const Wall* walls, const Wall& wall, float wallParam, float stepParam, float denominator,
              const Light& light, const StartedInside& startedInside, const InsideRoom& insideRoom,
              const BounceLog& log, Point2f& position, Point2f& velocity, float& timeLeft)
{
    recordBounce(log, walls, wall, wallParam, velocity, timeLeft);
    const Bounce bounce = bounceOff(wall.start, wall.vector, wall.length, wallParam, velocity);
    if (wall.glass != 0) {
        const Refraction refraction =
            refractedAt(wall, wallParam, comingSide(denominator), velocity, timeLeft, light, bounce);
        if (!refraction.total) {
            Point2f beyond;
            if (!placedBeyondGlass(walls, wall, bounce.hit, comingSide(denominator), refraction.velocity, timeLeft,
                                   beyond) ||
                (!insideRoom(beyond) && startedInside()))
                return false;
            position = beyond;
            velocity = refraction.velocity;
            timeLeft = timeAfter(timeLeft, stepParam);
            return true;
        }
    }
    Point2f placed;
    const bool atCrossing =
        placedAfterBounce(wall, bounce.hit, denominator, position, startedInside, insideRoom, placed);
    position = placed;
    if (wall.absorbs != 0)
        velocity = {0.0f, 0.0f};
    else
        velocity = wall.smooth != 0 ? smoothlyMirrored(wall, wallParam, velocity, bounce) : bounce.velocity;
    if (atCrossing && (wall.smooth != 0 || wall.glass != 0))
        timeLeft = timeAfter(timeLeft, stepParam);
    return true;
}

// A crossing that a step after a bounce must be tested for: one out of the
// room (cross(wall, step) against the room's orientation), or any crossing when
// the walls enclose no room. A step that starts inside the room and ends outside
// it crosses a wall outwards first.
inline bool leavesRoom(float denominator, float orientation)
{
    return orientation == 0.0f || denominator * orientation < 0.0f;
}

inline bool sameWall(Point2f startA, Point2f vectorA, Point2f startB, Point2f vectorB)
{
    return startA.x == startB.x && startA.y == startB.y && vectorA.x == vectorB.x && vectorA.y == vectorB.y;
}

// p lies within `tolerance` of the wall (of the segment, ends included).
inline bool nearWall(const Wall& wall, Point2f p, float tolerance)
{
    const Point2f r{p.x - wall.start.x, p.y - wall.start.y};
    const float across = (wall.vector.x * r.y - wall.vector.y * r.x) / wall.length;
    const float along = (wall.vector.x * r.x + wall.vector.y * r.y) / wall.length;
    return sycl::fabs(across) <= tolerance && along >= -tolerance && along <= wall.length + tolerance;
}

// p lies within reachTolerance of one of the walls.
inline bool nearAWall(const Wall* walls, std::size_t wallCount, Point2f p)
{
    for (std::size_t k = 0; k < wallCount; ++k)
        if (nearWall(walls[k], p, reachTolerance))
            return true;
    return false;
}

// The collision pass counts a particle lying on a wall (u = 0) as crossing it
// whichever way it moves, and bounces it: one inside a closed room
// (startedInside(), asked last) that is moving into the room would be sent out
// through the wall. Its step is not bounced but tested again like a step after
// a bounce off that wall.
template <typename StartedInside>
bool bouncesIntoRoom(float orientation, Point2f step, Point2f wallVector, const StartedInside& startedInside)
{
    return orientation != 0.0f && !leavesRoom(crossDenominator(wallVector, step), orientation) && startedInside();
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
