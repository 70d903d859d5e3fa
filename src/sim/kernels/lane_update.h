// The fused update over blocks of eight particles, one block per work-item:
// the first wall test of their steps runs on all eight lanes at once, as plain
// loops over lanes that the compiler turns into vector instructions, and so
// does the inside test of where they ended; the few that bounce go on one by
// one through the scalar functions of particle_update.h. The same bits as
// updateParticle there, and as the reference passes:
//
//   reference step                    8 lanes
//   predictSteps                      stepFrom per lane
//   intersectWall + keepNearestHit    crossAnyWall (all lanes, exact), then nearestCrossing (lanes that cross);
//                                     with a grid, wallFreeSteps (all lanes), then nearestCrossing of the cells
//                                     of each step that reaches a cell with walls
//   bounceParticles, keepStepIntoRoom,
//   keepNearestOtherHit (rounds)      moveFrom per lane (bounceUntilClear)
//   moveAlongVelocity                 moveFrom per lane
//   keepInRoom                        insideWallsOnLanes (all lanes), then settleInRoom per lane;
//                                     with a grid, insideRoom where a particle may have left
#pragma once

#include "kernels/kernel_arithmetic.h"
#include "kernels/particle_update.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <array>
#include <cstddef>
#include <cstdint>

namespace Talvine::Kernels {

// Particles one work-item of the fused update moves.
inline constexpr std::size_t lanes = 8;

inline std::size_t blocksOf(std::size_t particles) { return (particles + lanes - 1) / lanes; }

// The wavelength of each lane's particle.
using Wavelengths = std::array<float, lanes>;

// One field's particles on the device: a pass reads them from one set and
// writes them to the next, which may be the same arrays.
struct FieldParticles {
    const Point2f* positions;
    const Point2f* velocities;
    Point2f* nextPositions;
    Point2f* nextVelocities;
    std::int32_t* rescues;
    std::size_t count;
    float timeStep;
    float wavelength = glassWavelength; // nm, of every particle but a spectrum's
    std::int32_t spectrum = 0;          // particle i's wavelength is spectrumWavelength(i, count)

    // The wavelength of particle i.
    float wavelengthOf(std::size_t i) const { return wavelengthOfParticle(wavelength, spectrum, i, count); }

    // The wavelengths of the `filled` particles of a block from particle `first` on.
    Wavelengths wavelengthsFrom(std::size_t first, std::size_t filled) const
    {
        Wavelengths wavelengths{};
        for (std::size_t lane = 0; lane < filled; ++lane)
            wavelengths[lane] = wavelengthOf(first + lane);
        return wavelengths;
    }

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

// The sides of a line that the rounded formula decides for a point: both 0
// where it cannot tell (orientation.h).
inline Sides roundedSides(Point2f a, Point2f b, Point2f p)
{
    const Geometry::RoundedDeterminant side = Geometry::roundedDeterminant(a, b, p);
    return {side.positive(), side.negative()};
}

// The lanes whose meeting with the wall the rounded sides left undecided, each
// decided exactly on its own, apart from the lane loop so that its rare code
// does not keep that loop from being vectorized.
[[gnu::noinline]] inline void addUndecidedMeetings(const Wall& wall, const LanePoints& from, const LanePoints& to,
                                                   const std::array<std::int32_t, lanes>& undecided,
                                                   std::array<std::int32_t, lanes>& crosses)
{
    for (std::size_t lane = 0; lane < lanes; ++lane)
        if (undecided[lane] != 0)
            crosses[lane] |= static_cast<std::int32_t>(meetsWall(wall.start, wall.end, from[lane], to[lane]));
}

// For every lane at once: whether its step, from `from` to `to` with the
// vector `step`, crosses any wall, that is whether nearestCrossing (with no
// wall excluded) finds a crossing for it, or meets a chain's wall. The sides of meetsWall are taken on
// all lanes from the rounded formula, first of the wall's line, which most
// steps lie wholly on one side of; a lane it leaves undecided is decided
// exactly on its own.
inline std::array<std::int32_t, lanes> crossAnyWall(const Wall* walls, std::size_t wallCount, const LanePoints& from,
                                                    const LanePoints& to, const LanePoints& step)
{
    std::array<float, lanes> stepLength{};
    for (std::size_t lane = 0; lane < lanes; ++lane)
        stepLength[lane] = sycl::hypot(step.x[lane], step.y[lane]);
    // int32 flags: the compilers keep them in vector registers beside the floats.
    std::array<std::int32_t, lanes> crosses{};
    for (std::size_t k = 0; k < wallCount; ++k) {
        const Wall wall = walls[k];
        std::array<std::int32_t, lanes> fromDecided{};
        std::array<std::int32_t, lanes> toDecided{};
        std::int32_t anyStraddles = 0;
        std::array<std::int32_t, lanes> straddles{};
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            const Sides fromSide = roundedSides(wall.start, wall.end, from[lane]);
            const Sides toSide = roundedSides(wall.start, wall.end, to[lane]);
            // Both ends strictly on one side of the wall's line: the step cannot meet the wall.
            straddles[lane] = reachesLine(fromSide, toSide);
            fromDecided[lane] = fromSide.positive | fromSide.negative;
            toDecided[lane] = toSide.positive | toSide.negative;
            anyStraddles |= straddles[lane];
        }
        if (anyStraddles == 0)
            continue;
        std::array<std::int32_t, lanes> undecided{};
        std::int32_t anyUndecided = 0;
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            const std::int32_t meetsLine =
                crossesLine(crossDenominator(wall.vector, step[lane]), wall.length, stepLength[lane]);
            const Sides wallStartSide = roundedSides(from[lane], to[lane], wall.start);
            const Sides wallEndSide = roundedSides(from[lane], to[lane], wall.end);
            // Where no end lies on the other's line, the two meet where each reaches the other's line, as
            // meetsWall has it.
            const std::int32_t decided = fromDecided[lane] & toDecided[lane] &
                                         (wallStartSide.positive | wallStartSide.negative) &
                                         (wallEndSide.positive | wallEndSide.negative);
            // A chain's wall is looked at wherever the step meets it: slipping past it nearly parallel sticks too.
            const std::int32_t possible =
                (meetsLine | wall.twoSided) & straddles[lane] & reachesLine(wallStartSide, wallEndSide);
            crosses[lane] |= possible & decided;
            undecided[lane] = possible & (1 - decided);
            anyUndecided |= undecided[lane];
        }
        if (anyUndecided != 0)
            addUndecidedMeetings(wall, from, to, undecided, crosses);
    }
    return crosses;
}

// The lanes whose side of the edge the rounded formula left undecided, each
// decided exactly: their ray crossings, which the lane loop left out. Apart
// from the lane loop, so that its rare code does not keep that loop from
// being vectorized.
[[gnu::noinline]] inline void addUndecidedCrossings(Geometry::Edge edge, const LanePoints& p,
                                                    std::array<std::int32_t, lanes>& inside)
{
    for (std::size_t lane = 0; lane < lanes; ++lane)
        if (Geometry::roundedOrientation(edge.from, edge.to, p[lane]) == 0)
            inside[lane] ^= static_cast<std::int32_t>(Geometry::rayCrosses(edge, p[lane]));
}

// insideWalls of each lane's point, for every lane at once. The side of each
// wall is taken on all lanes from the rounded formula; the rare lane level with
// the wall that it leaves undecided is decided exactly on its own.
inline std::array<std::int32_t, lanes> insideWallsOnLanes(const Wall* walls, std::size_t edges, const LanePoints& p)
{
    std::array<std::int32_t, lanes> inside{};
    for (std::size_t k = 0; k < edges; ++k) {
        const Geometry::Edge edge{walls[k].start, walls[k].end};
        // int32 flags throughout, the floats' width, so that the lane loop stays in vector registers.
        std::int32_t undecided = 0;
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            const Sides side = roundedSides(edge.from, edge.to, p[lane]);
            inside[lane] ^= Geometry::rayCrossesOnSide(edge, p[lane], side.positive, side.negative);
            undecided |= Geometry::spansHeight(edge, p[lane]) & onTheLine(side);
        }
        if (undecided != 0)
            addUndecidedCrossings(edge, p, inside);
    }
    return inside;
}

// A block of eight particles of a field: where the block starts in the
// field, how many particles it holds (the last block of a field may hold
// fewer: its lanes past the field's end hold particles at rest at (0, 0),
// which cross nothing and are not stored), and their positions and
// velocities. The update and the sweep each take a block and give the block
// after them, so that a launch loads a block once, runs one or both, and
// stores it once.
struct ParticleBlock {
    std::size_t first;
    std::size_t count;
    LanePoints position;
    LanePoints velocity;

    // The same particles, before any has moved: their lanes still to be set.
    ParticleBlock emptied() const { return {first, count, {}, {}}; }

    // Where the block's particles went, into the field's next set.
    void store(const FieldParticles& field) const
    {
        for (std::size_t lane = 0; lane < count; ++lane) {
            field.nextPositions[first + lane] = position[lane];
            field.nextVelocities[first + lane] = velocity[lane];
        }
    }
};

inline ParticleBlock loadBlock(const FieldParticles& field, std::size_t block)
{
    const std::size_t first = block * lanes;
    ParticleBlock particles{first, field.count - first < lanes ? field.count - first : lanes, {}, {}};
    for (std::size_t lane = 0; lane < particles.count; ++lane) {
        particles.position.set(lane, field.positions[first + lane]);
        particles.velocity.set(lane, field.velocities[first + lane]);
    }
    return particles;
}

// For every lane at once: whether its step, from `from` with the vector
// `step`, reaches only cells of the grid that list no wall (noWallLookOf,
// listsNoWall), so that it meets none and needs no wall test.
inline std::array<std::int32_t, lanes> wallFreeSteps(const WallGridView& grid, const LanePoints& from,
                                                     const LanePoints& step)
{
    // Where to look first, then the look, in two loops and a list for each
    // part of the looks: the compilers vectorize each loop, but not the two in one.
    std::array<std::int32_t, lanes> inTwoRows{};
    std::array<std::int32_t, lanes> firstRowStart{};
    std::array<std::int32_t, lanes> firstRowEnd{};
    std::array<std::int32_t, lanes> lastRowStart{};
    std::array<std::int32_t, lanes> lastRowEnd{};
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        const NoWallLook look = noWallLookOf(grid, from[lane], step[lane]);
        inTwoRows[lane] = look.inTwoRows;
        firstRowStart[lane] = look.firstRowStart;
        firstRowEnd[lane] = look.firstRowEnd;
        lastRowStart[lane] = look.lastRowStart;
        lastRowEnd[lane] = look.lastRowEnd;
    }
    std::array<std::int32_t, lanes> free{};
    for (std::size_t lane = 0; lane < lanes; ++lane)
        free[lane] = listsNoWall(
            grid, {inTwoRows[lane], firstRowStart[lane], firstRowEnd[lane], lastRowStart[lane], lastRowEnd[lane]});
    return free;
}

// A block's particles after their bounces and moves, with insideWalls of where
// each ended (or true where it cannot have left the room).
struct MovedLanes {
    std::array<Moved, lanes> moved{};
    std::array<std::int32_t, lanes> endInside{};
};

// Without a grid: the first wall test and the inside test over every wall, on all lanes at once.
inline MovedLanes moveAgainstEveryWall(const RoomWalls& room, float timeStep, const Wavelengths& wavelength,
                                       std::size_t count, const LanePoints& start, const LanePoints& startVelocity,
                                       const LanePoints& predicted, const LanePoints& step)
{
    const std::array<std::int32_t, lanes> crosses = crossAnyWall(room.walls, room.wallCount, start, predicted, step);
    MovedLanes result;
    LanePoints end;
    for (std::size_t lane = 0; lane < count; ++lane) {
        // The few steps that cross a wall find the nearest one on their own.
        const Hit hit =
            crosses[lane] != 0 ? nearestCrossing(room, {start[lane], predicted[lane], step[lane]}, nullptr) : noHit;
        result.moved[lane] = moveFrom(room, timeStep, wavelength[lane], start[lane], startVelocity[lane], hit);
        end.set(lane, result.moved[lane].position);
    }
    result.endInside = insideWallsOnLanes(room.walls, room.roomEdges, end);
    return result;
}

// Through the grid: a step that reaches only cells without walls
// (wallFreeSteps, on all lanes at once) moves the whole way, as moveFrom
// moves a step that crosses no wall, and stays inside the room; each other
// step is tested against the walls of its cells, and the inside test made
// only where the particle may have left the room, as updateParticle does.
inline MovedLanes moveThroughGrid(const RoomWalls& room, float timeStep, const Wavelengths& wavelength,
                                  std::size_t count, const LanePoints& start, const LanePoints& startVelocity,
                                  const LanePoints& predicted, const LanePoints& step)
{
    const std::array<std::int32_t, lanes> free = wallFreeSteps(room.grid, start, step);
    MovedLanes result;
    for (std::size_t lane = 0; lane < count; ++lane) {
        if (free[lane] != 0) {
            result.moved[lane] = {predicted[lane], startVelocity[lane], false};
            result.endInside[lane] = 1;
            continue;
        }
        const Hit hit = nearestCrossing(room, {start[lane], predicted[lane], step[lane]}, nullptr);
        result.moved[lane] = moveFrom(room, timeStep, wavelength[lane], start[lane], startVelocity[lane], hit);
        result.endInside[lane] = !mayHaveLeft(hit) || insideRoom(room, result.moved[lane].position);
    }
    return result;
}

// updateParticle for the particles of a block of the field.
inline ParticleBlock updatedLanes(const RoomWalls& room, const FieldParticles& field, const ParticleBlock& start)
{
    LanePoints predicted;
    LanePoints step;
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        const Step laneStep = stepFrom(start.position[lane], start.velocity[lane], field.timeStep);
        predicted.set(lane, laneStep.to);
        step.set(lane, laneStep.vector);
    }
    const Wavelengths wavelength = field.wavelengthsFrom(start.first, start.count);
    MovedLanes lanesMoved = room.grid.columns == 0
                                ? moveAgainstEveryWall(room, field.timeStep, wavelength, start.count, start.position,
                                                       start.velocity, predicted, step)
                                : moveThroughGrid(room, field.timeStep, wavelength, start.count, start.position,
                                                  start.velocity, predicted, step);
    ParticleBlock updated = start.emptied();
    for (std::size_t lane = 0; lane < start.count; ++lane) {
        Moved& moved = lanesMoved.moved[lane];
        settleInRoom(room, start.position[lane], start.velocity[lane], lanesMoved.endInside[lane] != 0, moved,
                     field.rescues[start.first + lane]);
        updated.position.set(lane, moved.position);
        updated.velocity.set(lane, moved.velocity);
    }
    return updated;
}

// The update of one block of a field, from its current set into its next.
inline void updateBlock(const RoomWalls& room, const FieldParticles& field, std::size_t block)
{
    updatedLanes(room, field, loadBlock(field, block)).store(field);
}

// One field of a room-wide launch: its particles and the first of its blocks.
struct FieldBlocks {
    FieldParticles particles;
    std::size_t firstBlock;

    bool operator==(const FieldBlocks&) const = default;
};

// The field of a room-wide launch that a block belongs to: the last whose
// blocks start at or before it. `fields` lists the fields that have particles
// in the order of their blocks.
inline const FieldBlocks& fieldOfBlock(const FieldBlocks* fields, std::size_t fieldCount, std::size_t block)
{
    return lastStartingAtOrBefore(fields, fieldCount, block, &FieldBlocks::firstBlock);
}

// Range: the blocks of all fields of a room, one after another: the update of
// every field in one launch.
struct updateFields {
    RoomWalls room;
    const FieldBlocks* fields;
    std::size_t fieldCount;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t block = id[0];
        const FieldBlocks& field = fieldOfBlock(fields, fieldCount, block);
        updateBlock(room, field.particles, block - field.firstBlock);
    }
};

} // namespace Talvine::Kernels
