// The three writings of a field update side by side: the scalar update of one
// particle, the 8-lane update of a block and the reference passes, plus the
// library's fused pass on its device, give the same bits on the cases where
// their shortcuts decide: crossings at the ends of both ranges, steps at the
// parallel bound, NaN, signed zeros, infinities, blocks the particles do not
// fill, and bodies of every kind in the room; and in a room with a wall grid,
// steps that just reach, or cross into, cells that hold walls.
#include "col_code.h"
#include "device/device_walls.h"
#include "kernels/lane_update.h"
#include "geometry/wall_grid.h"
#include "passes/passes.h"
#include "room_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace Talvine {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct Particle {
    Point2f position;
    Point2f velocity;
};

struct TwinCase {
    std::string name;
    PointList corners;
    std::vector<Particle> particles;
    float timeStep = 1.0f;
    std::vector<Body> bodies = {};
    bool smooth = false;
    std::string color = "white";

    Scenery scenery() const { return {corners, smooth, bodies}; }
    std::int32_t spectrum() const { return color == "spectrum" ? 1 : 0; }
};

void PrintTo(const TwinCase& c, std::ostream* out) { *out << c.name; }

// One wall from (0, 0) to (10, 0), enclosing nothing.
const PointList oneWall{{0, 0}, {10, 0}};
// A square, closed, running anticlockwise with y up.
const PointList square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
// A thin wedge whose tip a fast particle cannot leave within the bounces one update allows.
const PointList wedge{{0, 0}, {100, 1}, {100, -1}, {0, 0}};
// Wall from (-1, 0) to (1, 0), and a unit step across its middle at a slope of `sine`.
const PointList shortWall{{-1, 0}, {1, 0}};

Particle shallowStep(float sine) { return {{-0.5f, -0.5f * sine}, {1.0f, sine}}; }

// A room of 40 x 40 with a diamond obstacle in its middle.
const PointList largeSquare{{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}};
const Body diamond{Surface::mirror, true, false, {{20, 15}, {25, 20}, {20, 25}, {15, 20}, {20, 15}}};
// A disc of twelve walls: with the room's four, enough walls for the fused pass's grid.
Body disc(Surface surface, bool smooth)
{
    PointList corners;
    for (int k = 0; k <= 12; ++k) {
        const double angle = 2.0 * 3.14159265358979 * (k % 12) / 12.0;
        corners.push_back(
            {static_cast<float>(20.0 + 6.0 * std::cos(angle)), static_cast<float>(20.0 + 6.0 * std::sin(angle))});
    }
    return {surface, true, smooth, corners};
}
const Body chain{Surface::mirror, false, false, {{-1, 0}, {1, 0}}};
const Body glassBlock{Surface::glass, true, false, {{15, 15}, {25, 15}, {25, 25}, {15, 25}, {15, 15}}, 1.5f, 20000.0f};
const Body absorberChain{Surface::absorber, false, false, {{10, 5}, {30, 5}}};

struct Updated {
    PointList positions;
    PointList velocities;
    std::int64_t rescues = 0;
};

Updated start(const TwinCase& c)
{
    Updated field;
    for (const Particle& p : c.particles) {
        field.positions.push_back(p.position);
        field.velocities.push_back(p.velocity);
    }
    return field;
}

// Every step tested against every wall, or through the grid of the walls.
enum class Walls { every, throughGrid };

Updated byScalar(const TwinCase& c, Walls through = Walls::every)
{
    const WallList walls = wallListOf(c.scenery());
    const WallGrid grid = gridOf(walls);
    Kernels::RoomWalls room = roomWallsOf(walls.walls.data(), walls);
    if (through == Walls::throughGrid)
        room.grid = grid.view();
    Updated field = start(c);
    for (std::size_t i = 0; i < field.positions.size(); ++i) {
        std::int32_t rescues = 0;
        const float wavelength =
            Kernels::wavelengthOfParticle(wavelengthOf(c.color), c.spectrum(), i, field.positions.size());
        Kernels::updateParticle(room, c.timeStep, wavelength, field.positions[i], field.velocities[i], rescues);
        field.rescues += rescues;
    }
    return field;
}

Updated byLanes(const TwinCase& c, Walls through = Walls::every)
{
    const WallList walls = wallListOf(c.scenery());
    const WallGrid grid = gridOf(walls);
    Kernels::RoomWalls room = roomWallsOf(walls.walls.data(), walls);
    if (through == Walls::throughGrid)
        room.grid = grid.view();
    Updated field = start(c);
    std::vector<std::int32_t> rescues(field.positions.size(), 0);
    // Read and written in place, as a pass whose next set is its current one.
    const Kernels::FieldParticles particles{field.positions.data(),
                                            field.velocities.data(),
                                            field.positions.data(),
                                            field.velocities.data(),
                                            rescues.data(),
                                            field.positions.size(),
                                            c.timeStep,
                                            wavelengthOf(c.color),
                                            c.spectrum()};
    for (std::size_t block = 0; block < Kernels::blocksOf(particles.count); ++block)
        Kernels::updateBlock(room, particles, block);
    for (const std::int32_t count : rescues)
        field.rescues += count;
    return field;
}

Updated byPasses(const TwinCase& c, Passes passes, Lanes lanes = Lanes::wide)
{
    ParticleField field;
    for (const Particle& p : c.particles)
        field.addParticle(p.position.x, p.position.y, p.velocity.x, p.velocity.y);
    field.setInterval(c.timeStep);
    field.setColor(c.color);
    usePasses(passes);
    useLanes(lanes);
    field.updateFieldIn(c.scenery());
    usePasses(Passes::fused);
    useLanes(Lanes::wide);
    return {field.getPositions(), field.getVelocities(), ParticleField::ColCode::of(field).rescueCount()};
}

::testing::AssertionResult same(const Updated& expected, const Updated& actual)
{
    for (std::size_t i = 0; i < expected.positions.size(); ++i) {
        if (!Testing::sameBits({expected.positions[i]}, {actual.positions[i]}) ||
            !Testing::sameBits({expected.velocities[i]}, {actual.velocities[i]}))
            return ::testing::AssertionFailure()
                   << "particle " << i << ": expected (" << expected.positions[i].x << ", " << expected.positions[i].y
                   << ") moving (" << expected.velocities[i].x << ", " << expected.velocities[i].y << "), got ("
                   << actual.positions[i].x << ", " << actual.positions[i].y << ") moving (" << actual.velocities[i].x
                   << ", " << actual.velocities[i].y << ")";
    }
    if (expected.rescues != actual.rescues)
        return ::testing::AssertionFailure() << "rescued " << actual.rescues << " instead of " << expected.rescues;
    return ::testing::AssertionSuccess();
}

class UpdateTwins : public ::testing::TestWithParam<TwinCase> {};

TEST_P(UpdateTwins, ScalarLanesAndReferenceGiveTheSameBits)
{
    const TwinCase& c = GetParam();
    const Updated reference = byPasses(c, Passes::reference);
    EXPECT_TRUE(same(reference, byScalar(c))) << "scalar";
    EXPECT_TRUE(same(reference, byLanes(c))) << "8 lanes";
    EXPECT_TRUE(same(reference, byPasses(c, Passes::fused))) << "fused pass";
}

const float justBelowZero = std::nextafter(0.0f, -1.0f);
const float justAboveTen = std::nextafter(10.0f, 11.0f);
const float justBelowOne = std::nextafter(1.0f, 0.0f);

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateTwins,
    ::testing::Values(
        // u = 0 and u = 1: the step starts on the wall, or ends on it; and just short of it.
        TwinCase{"StepStartsOnTheWall", oneWall, {{{5, 0}, {0, 1}}}},
        TwinCase{"StepEndsOnTheWall", oneWall, {{{5, -1}, {0, 1}}}},
        TwinCase{"StepEndsJustShortOfTheWall", oneWall, {{{5, -1}, {0, justBelowOne}}}},
        // t = 0 and t = 1: crossings at the wall's ends, and just past them.
        TwinCase{"CrossesAtTheWallsStart", oneWall, {{{0, -1}, {0, 2}}}},
        TwinCase{"CrossesAtTheWallsEnd", oneWall, {{{10, -1}, {0, 2}}}},
        TwinCase{"CrossesJustPastTheWallsEnd", oneWall, {{{justAboveTen, -1}, {0, 2}}}},
        // t rounds to -0 here, which still counts as the wall's start.
        TwinCase{"CrossesJustBeforeTheWallsStart", oneWall, {{{justBelowZero, -1}, {0, 2}}}},
        // The parallel bound: at it, just below and just above.
        TwinCase{"SineAtTheParallelBound", shortWall, {shallowStep(1e-5f)}},
        TwinCase{"SineBelowTheParallelBound", shortWall, {shallowStep(0.5e-5f)}},
        TwinCase{"SineJustAboveTheParallelBound", shortWall, {shallowStep(1.0001e-5f)}},
        TwinCase{"StepAlongTheWallsLine", oneWall, {{{2, 0}, {3, 0}}}},
        TwinCase{"ZeroLengthWall", {{3, 3}, {3, 3}}, {{{3, 2}, {0, 2}}}},
        // Signed zeros and steps of no length.
        TwinCase{"NegativeZeroPosition", oneWall, {{{-0.0f, -1}, {0, 2}}, {{5, -0.0f}, {0, 1}}}},
        TwinCase{"StepOfNoLength", oneWall, {{{5, 0}, {0, 0}}, {{5, 0}, {-0.0f, -0.0f}}}},
        TwinCase{"NegativeTimeStep", oneWall, {{{5, 1}, {0, 2}}, {{5, 0}, {0, 1}}}, -1.0f},
        // NaN and infinities in positions and velocities.
        TwinCase{"NanVelocity", square, {{{5, 5}, {nan, 1}}, {{5, 5}, {1, nan}}}},
        TwinCase{"NanPosition", square, {{{nan, 5}, {1, 1}}, {{5, nan}, {1, 1}}}},
        TwinCase{"InfiniteVelocity", square, {{{5, 5}, {inf, 0}}, {{5, 5}, {0, -inf}}, {{0, 5}, {-inf, inf}}}},
        TwinCase{"InfinitePosition", square, {{{inf, 5}, {-1, 0}}, {{5, -inf}, {0, 1}}}},
        // A closed room: corners, a wall the particle lies on heading in, a step from outside, a stuck one.
        TwinCase{"IntoACorner", square, {{{0.5f, 0.5f}, {-1, -1}}, {{9.5f, 9.75f}, {1, 0.5f}}}},
        TwinCase{"OnAWallHeadingIn", square, {{{5, 0}, {0, 1}}, {{0, 5}, {1, 0}}}},
        TwinCase{"FromOutsideIn", square, {{{5, -0.5f}, {0, 1}}}},
        TwinCase{"StuckInTheWedgesTip", wedge, {{{90, 0}, {-100, 0.5f}}, {{50, 0}, {-60, -0.1f}}}},
        // Blocks the particles do not fill, and one more than a block.
        TwinCase{"OneParticleInItsBlock", square, {{{5, 5}, {4.9f, 0}}}},
        TwinCase{"SevenInABlock",
                 square,
                 {{{1, 1}, {-1.5f, 0}},
                  {{2, 2}, {0, -2.5f}},
                  {{9, 9}, {1.5f, 1.5f}},
                  {{5, 5}, {0, 0}},
                  {{0, 0}, {1, 1}},
                  {{10, 10}, {-1, 0}},
                  {{3, 9.5f}, {0.25f, 1}}}},
        TwinCase{"NineInTwoBlocks",
                 square,
                 {{{1, 1}, {-1.5f, 0}},
                  {{2, 2}, {0, -2.5f}},
                  {{9, 9}, {1.5f, 1.5f}},
                  {{5, 5}, {0, 0}},
                  {{0, 0}, {1, 1}},
                  {{10, 10}, {-1, 0}},
                  {{3, 9.5f}, {0.25f, 1}},
                  {{8, 0.5f}, {2, -1}},
                  {{0.5f, 8}, {-1, 2}}}},
        // Bodies: off an obstacle, into its corner, off a smooth wall, into an absorber, both sides of a chain.
        TwinCase{"OffAnObstacle",
                 largeSquare,
                 {{{20, 12}, {0, 4}}, {{12, 20}, {4, 0.5f}}, {{24, 24}, {-2, -2}}},
                 1.0f,
                 {diamond}},
        TwinCase{"OffADisc",
                 largeSquare,
                 {{{20, 12}, {0, 4}}, {{12, 21}, {4, 0.5f}}, {{27, 27}, {-3, -2}}, {{20, 20}, {1, 0}}},
                 1.0f,
                 {disc(Surface::mirror, false)}},
        TwinCase{"OffASmoothDisc",
                 largeSquare,
                 {{{20, 12}, {0, 4}}, {{12, 21}, {4, 0.5f}}, {{27, 27}, {-3, -2}}, {{14.5f, 19}, {-1, 0.2f}}},
                 1.0f,
                 {disc(Surface::mirror, true)}},
        TwinCase{
            "OffASmoothRoom", square, {{{5, 9}, {0.5f, 3}}, {{9, 2}, {2, -0.3f}}, {{1, 1}, {-2, -1}}}, 1.0f, {}, true},
        TwinCase{"IntoAnAbsorber",
                 largeSquare,
                 {{{20, 3}, {0, 4}}, {{20, 7}, {0, -4}}, {{15, 8}, {1, -4}}},
                 1.0f,
                 {absorberChain, disc(Surface::absorber, false)}},
        TwinCase{"BothSidesOfAChain", oneWall, {{{0, -0.5f}, {0, 1}}, {{0, 0.5f}, {0, -1}}}, 1.0f, {chain}},
        TwinCase{"SlipsPastAChain", oneWall, {shallowStep(0.5e-5f)}, 1.0f, {chain}},
        // Glass: in, out, totally reflected inside, a smooth lens and a spectrum's wavelengths.
        TwinCase{"IntoGlass",
                 largeSquare,
                 {{{20, 14}, {0.5f, 2}}, {{14, 20}, {2, -1}}, {{26, 26}, {-2, -1.5f}}},
                 1.0f,
                 {glassBlock},
                 false,
                 "blue"},
        TwinCase{"OutOfGlassOrBackInto",
                 largeSquare,
                 {{{20, 16}, {0.3f, -1.5f}}, {{16, 20}, {-1.2f, 1.3f}}, {{24, 24}, {0.5f, 0.5f}}},
                 1.0f,
                 {glassBlock}},
        TwinCase{"ThroughASmoothLens",
                 largeSquare,
                 {{{10, 20}, {4, 0.1f}}, {{10, 18}, {4, 0}}, {{10, 23}, {4, -0.5f}}},
                 1.0f,
                 {[] {
                     Body lens = disc(Surface::glass, true);
                     lens.index = 1.5f;
                     return lens;
                 }()},
                 false,
                 "spectrum"}),
    [](const ::testing::TestParamInfo<TwinCase>& caseInfo) { return caseInfo.param.name; });

// --- Through a room's wall grid ---

// A square room of 1,000 px whose eight walls (two along each side) are enough for the fused pass's grid.
const PointList gridRoom{{0, 0},      {500, 0},  {1000, 0}, {1000, 500}, {1000, 1000},
                         {500, 1000}, {0, 1000}, {0, 500},  {0, 0}};

// Where four cells of the room's grid meet, in its middle: the least x and y
// of cell (16, 16). Bodies inside the room leave the grid's cells as they are.
Point2f cellCorner()
{
    const WallGridView grid = gridOf(wallListOf(Scenery{gridRoom, false, {}})).view();
    return {grid.origin.x + 16.0f * grid.cellSize, grid.origin.y + 16.0f * grid.cellSize};
}

// Walls just across the borders of cell (15, 16), the corner's upper left (y
// down), which holds none: a short chain in the cell right of it, another in
// the cell below it, and a small glass square in the cell diagonally beyond
// the corner, each a third of a pixel or more from the borders, beyond the
// margin the grid lists a wall of two pixels with.
std::vector<Body> bodiesAround(Point2f corner)
{
    const auto at = [corner](float x, float y) { return Point2f{corner.x + x, corner.y + y}; };
    return {Body{Surface::mirror, false, false, {at(0.3f, -20), at(0.3f, -18)}},
            Body{Surface::mirror, false, false, {at(-20, 0.3f), at(-18, 0.3f)}},
            Body{Surface::glass,
                 true,
                 false,
                 {at(0.4f, 0.4f), at(2.4f, 0.4f), at(2.4f, 2.4f), at(0.4f, 2.4f), at(0.4f, 0.4f)},
                 1.5f,
                 20000.0f}};
}

struct GridStep {
    Particle particle;
    bool meetsAWall; // its step meets a chain or the glass, which changes its velocity
};

struct GridCase {
    std::string name;
    std::vector<GridStep> steps;

    TwinCase twin() const
    {
        TwinCase c{name, gridRoom, {}, 1.0f, bodiesAround(cellCorner())};
        for (const GridStep& step : steps)
            c.particles.push_back(step.particle);
        return c;
    }
};

void PrintTo(const GridCase& c, std::ostream* out) { *out << c.name; }

// Steps about the corner where the cells meet, from (x, y) relative to it, by (vx, vy) in one update.
GridStep stepNearCorner(float x, float y, float vx, float vy, bool meets)
{
    const Point2f corner = cellCorner();
    return {{{corner.x + x, corner.y + y}, {vx, vy}}, meets};
}

std::vector<GridCase> gridCases()
{
    const Point2f corner = cellCorner();
    const float justLeft = std::nextafter(corner.x, -inf);
    const float justAbove = std::nextafter(corner.y, -inf);
    std::vector<GridCase> cases{
        {"IntoTheCellsOfChains",
         {stepNearCorner(-0.5f, -19, 1.5f, 0, true), stepNearCorner(-1.1f, -19, 1.5f, 0, true),
          stepNearCorner(-1, -19, 1, 0, false), stepNearCorner(1, -19, -1, 0, true),
          stepNearCorner(-19, -0.5f, 0, 1.5f, true), stepNearCorner(-19, -1, 0, 0.9f, false)}},
        {"FromACellBorder",
         {stepNearCorner(0, -19, 1, 0, true),
          stepNearCorner(0, -19, -1, 0, false),
          stepNearCorner(-19, 0, 0, 1, true),
          stepNearCorner(-19, 0, 0, -1, false),
          {{{justLeft, corner.y - 19}, {1, 0}}, true},
          {{{corner.x - 19, justAbove}, {0, 1}}, true},
          {{{justLeft, corner.y - 19}, {-1, 0}}, false}}},
        {"ThroughACellCorner",
         {stepNearCorner(-0.6f, -0.6f, 1.5f, 1.6f, true),
          stepNearCorner(0, 0, 1, 1.1f, true),
          {{{justLeft, justAbove}, {1, 1.1f}}, true},
          stepNearCorner(-0.05f, -0.05f, -1, -1, false),
          stepNearCorner(0.1f, -0.5f, -0.5f, 1, false)}},
        {"OutOfGlassAcrossABorder",
         {stepNearCorner(1.4f, 1.4f, -1.5f, 0, true), stepNearCorner(1.4f, 1.4f, -1.2f, -1.4f, true)}},
        {"OverMoreThanTwoRowsOrColumns",
         {stepNearCorner(-19, -40, 0, 50, true), stepNearCorner(-40, -19, 45, 0, true),
          stepNearCorner(-30, -30, 40, 41, true)}},
    };
    // A whole block and one more in the cell without walls, every lane's step wall-free.
    GridCase free{"AllInACellWithoutWalls", {}};
    for (int i = 0; i < 9; ++i)
        free.steps.push_back(stepNearCorner(-16.0f + static_cast<float>(i), -8.0f - static_cast<float>(i), 1.5f,
                                            -0.25f * static_cast<float>(i), false));
    cases.push_back(free);
    return cases;
}

TEST(GridTwins, TheCellWithoutWallsBordersCellsWithWalls)
{
    const WallList walls = wallListOf(Scenery{gridRoom, false, bodiesAround(cellCorner())});
    const WallGrid grid = gridOf(walls);
    const WallGridView view = grid.view();
    ASSERT_EQ(view.origin.x, gridOf(wallListOf(Scenery{gridRoom, false, {}})).view().origin.x);
    ASSERT_GE(walls.walls.size(), 8u);
    const auto wallsInCell = [&](std::int32_t column, std::int32_t row) {
        const std::size_t cell = static_cast<std::size_t>(row * view.columns + column);
        return grid.cellStarts()[cell + 1] - grid.cellStarts()[cell];
    };
    EXPECT_EQ(wallsInCell(15, 15), 0u);
    EXPECT_EQ(wallsInCell(16, 15), 1u); // the chain right of it
    EXPECT_EQ(wallsInCell(15, 16), 1u); // the chain below it
    EXPECT_EQ(wallsInCell(16, 16), 4u); // the glass
}

class GridTwins : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridTwins, LanesThroughTheGridGiveTheBitsOfEveryOtherWay)
{
    const TwinCase c = GetParam().twin();
    const Updated reference = byPasses(c, Passes::reference);
    EXPECT_TRUE(same(reference, byScalar(c))) << "scalar, every wall";
    EXPECT_TRUE(same(reference, byScalar(c, Walls::throughGrid))) << "scalar, through the grid";
    EXPECT_TRUE(same(reference, byLanes(c, Walls::throughGrid))) << "8 lanes, through the grid";
    EXPECT_TRUE(same(reference, byPasses(c, Passes::fused, Lanes::plain))) << "fused pass, plain lanes";
    if (wideLanesAvailable()) {
        EXPECT_TRUE(same(reference, byPasses(c, Passes::fused, Lanes::wide))) << "fused pass, wide lanes";
    }
    // Each step meant to meet a wall does, and only those.
    const std::vector<GridStep>& steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(!Testing::sameBits({reference.velocities[i]}, {steps[i].particle.velocity}), steps[i].meetsAWall)
            << "particle " << i;
}

INSTANTIATE_TEST_SUITE_P(Steps, GridTwins, ::testing::ValuesIn(gridCases()),
                         [](const ::testing::TestParamInfo<GridCase>& caseInfo) { return caseInfo.param.name; });

} // namespace
} // namespace Talvine
