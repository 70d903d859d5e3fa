// The sweep of turning walls: after the walls turned, each particle that a
// wall passed over is put back just inside it, all fields of a room in one
// launch over the arrays of their update (lane_update.h), alone or after the
// update in the same launch. Seen from the walls, the particle moved
// backwards along the turn, so the sweep finds the wall that passed it with
// the update's own crossing test (nearestCrossing) and keeps the particle in
// the room with its safety net (insideWalls, nearAWall).
#pragma once

#include "geometry/geometry.h"
#include "kernels/kernel_arithmetic.h"
#include "kernels/lane_update.h"
#include "kernels/particle_update.h"
#include "talvineCL.h"
#include "geometry/wall_grid.h"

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
    WallGridView oldGrid;  // the old walls each move can reach; without cells, every wall
    Point2f center;
    float sine;
    float cosine;
    bool hasInterior;       // the new walls enclose a point that the host found:
    Point2f interior;       // one inside them by insideWalls
    float freeSpeed;        // of particles outside glass
    std::size_t glassFirst; // the glass's walls, body after body, in both lists
    std::size_t glassEnd;
};

// After the walls turned: a particle that a wall passed over is put
// sweepOffset px inside that wall, on the side it was on, and its velocity,
// if its step heads out through the wall, is mirrored about it. Seen from the
// walls, the particle moved from p to p turned backwards (`move`); the first
// old wall that this move crosses (`hit`) is the one that passed it, and the
// particle rides on from where it met that wall, turned with the walls. Where
// rounding keeps that point from the wall's side, the particle stays at p for
// the safety net. An absorber that passes over a particle stops it. Glass
// pushes nothing; the sweep passes over it (takeMedium).
inline void rideOnWall(const TurnedWalls& turn, Hit hit, float timeStep, Point2f& position, Point2f& velocity)
{
    const Wall& old = *hit.wall;
    const Wall& turned = turn.newWalls[hit.wall - turn.oldWalls];
    const int side = comingSide(hit.denominator);
    const Point2f met{old.start.x + hit.wallParam * old.vector.x, old.start.y + hit.wallParam * old.vector.y};
    const Point2f metTurned = Geometry::turnedAbout(met, turn.center, turn.sine, turn.cosine);
    const bool placed = placedBeside(turned, metTurned, side, sweepOffset, position);
    if (turned.absorbs != 0)
        velocity = {0.0f, 0.0f};
    if (!placed || turned.absorbs != 0)
        return;
    const float toSide = side > 0 ? 1.0f : -1.0f;
    const Point2f inward{toSide * -turned.vector.y / turned.length, toSide * turned.vector.x / turned.length};
    // The way the particle moves: along its velocity, or against it while time runs backwards.
    const float across = inward.x * velocity.x + inward.y * velocity.y;
    if ((timeStep < 0.0f ? -across : across) < 0.0f)
        velocity = bounceOff(turned.start, turned.vector, turned.length, hit.wallParam, velocity).velocity;
}

// The first of the points from `from` towards `to` (1/2^24 of the way, 1/2^23,
// ... the whole way) that insideWalls puts inside the walls; `to` lies inside them.
inline Point2f firstInsideTowards(const Wall* walls, std::size_t edges, Point2f from, Point2f to)
{
    constexpr int halvings = 24;
    float fraction = 1.0f / 16777216.0f; // 2^-24
    for (int k = 0; k < halvings; ++k, fraction *= 2.0f) {
        const Point2f p{from.x + (to.x - from.x) * fraction, from.y + (to.y - from.y) * fraction};
        if (insideWalls(walls, edges, p))
            return p;
    }
    return to;
}

// The sweep's safety net: a particle that was inside the old walls at p and
// is not inside the new ones (newInside is insideWalls of position) turns
// with the walls and keeps its place among them. Where rounding puts that
// place outside the new walls, it goes the least way towards the host's point
// inside them that brings it inside. One that left by more than rounding is
// counted.
inline void keepInTurnedRoom(const TurnedWalls& turn, Point2f p, bool newInside, Point2f& position,
                             std::int32_t& rescues)
{
    if (newInside || !insideWalls(turn.oldWalls, turn.roomEdges, p))
        return;
    const Point2f riding = Geometry::turnedAbout(p, turn.center, turn.sine, turn.cosine);
    position = riding;
    if (insideWalls(turn.newWalls, turn.roomEdges, riding))
        return;
    if (!nearAWall(turn.newWalls, turn.roomEdges, riding))
        rescues += 1;
    if (turn.hasInterior)
        position = firstInsideTowards(turn.newWalls, turn.roomEdges, riding, turn.interior);
}

// A block's particles after the sweep, before its safety net: where each
// ended, with its velocity, insideWalls of the new walls where it ended (or
// true where no wall came near it), and whether its move reached any wall.
struct SweptLanes {
    LanePoints end;
    LanePoints velocity;
    std::array<std::int32_t, lanes> newInside{};
    std::array<std::int32_t, lanes> nearWalls{};
};

// The walls that forEach visits but glass's: those a turning wall pushes particles with.
template <typename ForEach>
auto pushingWalls(const Wall* walls, const ForEach& forEach)
{
    return [walls, &forEach](const auto& visit) {
        forEach([&](std::size_t k) {
            if (walls[k].glass == 0)
                visit(k);
        });
    };
}

// Turning glass pushes nothing: a particle near glass after the turn takes
// the speed of the medium it now lies in, by the inside test of the turned
// glass, and keeps its way. A particle at rest stays at rest.
inline void takeMedium(const TurnedWalls& turn, float wavelength, Point2f position, Point2f& velocity)
{
    const float speed = sycl::hypot(velocity.x, velocity.y);
    if (!(speed > 0.0f))
        return;
    const Wall* const glass = glassAround(turn.newWalls, turn.glassFirst, turn.glassEnd, position);
    const float speedNow = glass == nullptr
                               ? turn.freeSpeed
                               : turn.freeSpeed / refractiveIndexAt(glass->index, glass->dispersion, wavelength);
    velocity = {velocity.x / speed * speedNow, velocity.y / speed * speedNow};
}

// Without a grid: the first wall test of the moves and the inside test over
// every wall, on all lanes at once (crossAnyWall, insideWallsOnLanes); only
// the few that a wall passed look for it one by one.
inline SweptLanes sweepAgainstEveryWall(const TurnedWalls& turn, float timeStep, std::size_t count,
                                        const LanePoints& start, const LanePoints& relative, const LanePoints& move,
                                        SweptLanes swept)
{
    const std::array<std::int32_t, lanes> crosses = crossAnyWall(turn.oldWalls, turn.wallCount, start, relative, move);
    const auto everyWall = [&turn](const auto& visit) {
        for (std::size_t k = 0; k < turn.wallCount; ++k)
            visit(k);
    };
    for (std::size_t lane = 0; lane < count; ++lane) {
        swept.nearWalls[lane] = 1;
        if (crosses[lane] == 0)
            continue;
        const Hit hit = nearestAmong(turn.oldWalls, pushingWalls(turn.oldWalls, everyWall),
                                     {start[lane], relative[lane], move[lane]}, nullptr);
        if (hit.wall == nullptr)
            continue;
        Point2f position = start[lane];
        Point2f velocity = swept.velocity[lane];
        rideOnWall(turn, hit, timeStep, position, velocity);
        swept.end.set(lane, position);
        swept.velocity.set(lane, velocity);
    }
    swept.newInside = insideWallsOnLanes(turn.newWalls, turn.roomEdges, swept.end);
    return swept;
}

// How far from the old walls a particle's place among them, seen from the
// walls after the turn, may lie and still change sides by the rounding of the
// turn: a few float spacings at its coordinates, and reachTolerance.
inline float turnRounding(Point2f p) { return reachTolerance + 4.8e-7f * (sycl::fabs(p.x) + sycl::fabs(p.y)); }

// Through the old walls' grid: a particle whose move meets no old wall keeps
// its side of the walls, unless rounding can change it: only where it ends
// near an old wall, or where its move met one (crossing it, or nearly parallel
// to it, which the crossing test passes over although the wall passed the
// particle), is the inside test of the new walls needed. A move that reaches
// no cell that lists a wall meets neither case (wallFreeSteps tells on all
// lanes at once which do not, anyWallIn each other).
inline SweptLanes sweepThroughGrid(const TurnedWalls& turn, float timeStep, std::size_t count, const LanePoints& start,
                                   const LanePoints& relative, const LanePoints& move, SweptLanes swept)
{
    const std::array<std::int32_t, lanes> free = wallFreeSteps(turn.oldGrid, start, move);
    for (std::size_t lane = 0; lane < count; ++lane) {
        swept.newInside[lane] = 1;
        if (free[lane] != 0)
            continue;
        const CellSpan span = cellsReached(turn.oldGrid, start[lane], move[lane]);
        if (!anyWallIn(turn.oldGrid, span))
            continue;
        swept.nearWalls[lane] = 1;
        const auto everyCellWall = [&](const auto& visit) { forEachWallIn(turn.oldGrid, span, visit); };
        const auto inCells = pushingWalls(turn.oldWalls, everyCellWall);
        const Hit hit = nearestAmong(turn.oldWalls, inCells, {start[lane], relative[lane], move[lane]}, nullptr);
        Point2f position = start[lane];
        Point2f velocity = swept.velocity[lane];
        bool sideInDoubt = mayHaveLeft(hit);
        if (hit.wall != nullptr) {
            rideOnWall(turn, hit, timeStep, position, velocity);
            swept.velocity.set(lane, velocity);
        } else {
            const float tolerance = turnRounding(relative[lane]);
            inCells([&](std::size_t k) { sideInDoubt |= nearWall(turn.oldWalls[k], relative[lane], tolerance); });
        }
        swept.end.set(lane, position);
        if (sideInDoubt)
            swept.newInside[lane] = insideWalls(turn.newWalls, turn.roomEdges, position);
    }
    return swept;
}

// The sweep of the particles of a block of the field, then its safety net,
// and the medium of those near glass.
inline ParticleBlock sweptLanes(const TurnedWalls& turn, const FieldParticles& field, const ParticleBlock& start)
{
    LanePoints relative;
    LanePoints move;
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        const Point2f p = start.position[lane];
        const Step laneMove = stepBetween(p, Geometry::turnedAbout(p, turn.center, -turn.sine, turn.cosine));
        relative.set(lane, laneMove.to);
        move.set(lane, laneMove.vector);
    }
    SweptLanes swept;
    swept.end = start.position;
    swept.velocity = start.velocity;
    const Wavelengths wavelength = field.wavelengthsFrom(start.first, start.count);
    swept = turn.oldGrid.columns == 0
                ? sweepAgainstEveryWall(turn, field.timeStep, start.count, start.position, relative, move, swept)
                : sweepThroughGrid(turn, field.timeStep, start.count, start.position, relative, move, swept);
    ParticleBlock after = start.emptied();
    for (std::size_t lane = 0; lane < start.count; ++lane) {
        Point2f position = swept.end[lane];
        Point2f velocity = swept.velocity[lane];
        keepInTurnedRoom(turn, start.position[lane], swept.newInside[lane] != 0, position,
                         field.rescues[start.first + lane]);
        if (turn.glassEnd > turn.glassFirst && swept.nearWalls[lane] != 0)
            takeMedium(turn, wavelength[lane], position, velocity);
        after.position.set(lane, position);
        after.velocity.set(lane, velocity);
    }
    return after;
}

// The sweep of one block of a field, from its current set into its next.
inline void sweepBlock(const TurnedWalls& turn, const FieldParticles& field, std::size_t block)
{
    sweptLanes(turn, field, loadBlock(field, block)).store(field);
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

// Range: the blocks of all fields of a room, one after another: the update
// of every field against the walls before the turn and the sweep of the
// turned walls over it, in one launch. Each block is loaded once and stored
// once, with the bits of updateFields and then sweepFields.
struct updateAndSweepFields {
    RoomWalls room; // the walls before the turn
    TurnedWalls turn;
    const FieldBlocks* fields;
    std::size_t fieldCount;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t block = id[0];
        const FieldBlocks& field = fieldOfBlock(fields, fieldCount, block);
        const FieldParticles& particles = field.particles;
        const ParticleBlock start = loadBlock(particles, block - field.firstBlock);
        sweptLanes(turn, particles, updatedLanes(room, particles, start)).store(particles);
    }
};

} // namespace Talvine::Kernels
