// Each device kernel launched on its own over small tables of particles: the
// swept wall test, the nearest-crossing choice, the bounce and the movement step.
#include "col_code.h"
#include "device/device.h"
#include "kernels/reference_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Talvine::Point2f;
using Talvine::Device::FloatBuffer;
using Talvine::Device::Memory;
namespace Kernels = Talvine::Kernels;

// Launches the device kernels one at a time on small arrays and compares what they leave behind
// with figures worked out by hand. Each test fills DeviceFloats from host vectors, hands their
// pointers to a kernel through run, and reads the results back with values. Points and vectors lie
// as x, y pairs, so particle i has elements 2i and 2i + 1, while parameters and speeds have one
// element per particle. Many output arrays start as NaN or another value that no right result has,
// so an element the kernel skipped shows up. One test chains intersectWall into keepNearestHit;
// the others supply the earlier kernels' results themselves.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Arrays and kernels all use this one queue: device memory belongs to a queue's context, and a
// kernel from another context could not use the pointers.
sycl::queue& queue() { return Talvine::ParticleField::ColCode::q_shared(); }

// A device array of floats filled from, and read back into, host vectors.
class DeviceFloats {
public:
    // The copy is waited for, so `values` may be a temporary that is gone once the constructor
    // returns, as in most of the tests.
    explicit DeviceFloats(const std::vector<float>& values)
        : buffer(queue(), Memory::device, values.size(), "test array"), count(values.size())
    {
        Talvine::Device::copyAndWait(queue(), buffer.get(), values.data(), buffer.bytes());
    }

    // The const covers the handle and not the floats: kernels write through this pointer into
    // arrays the tests declare const.
    float* get() const { return buffer.get(); }

    // Takes a fresh host copy on each call, so it shows the array as of that moment and has to be
    // called after the kernel ran.
    std::vector<float> values() const
    {
        std::vector<float> result(count);
        Talvine::Device::copyAndWait(queue(), result.data(), buffer.get(), buffer.bytes());
        return result;
    }

private:
    FloatBuffer buffer;
    std::size_t count;
};

// Returns once the kernel has finished, so a second run may use the results of the first, and
// values() reads finished data.
template <typename Kernel>
void run(std::size_t workItems, const Kernel& kernel)
{
    Talvine::Device::runAndWait(queue(), workItems, kernel);
}

TEST(PredictSteps, PredictsEveryCoordinateAndItsStep)
{
    const DeviceFloats velocity({90.0f, -45.0f, 0.0f, 3.0f});
    const DeviceFloats timeStep({-0.5f, -0.5f}); // each particle's
    const DeviceFloats position({8.0f, 4.0f, 1.0f, 2.0f});
    const DeviceFloats predicted(std::vector<float>(4, nan));
    const DeviceFloats displacement(std::vector<float>(4, nan));

    run(4, Kernels::predictSteps{velocity.get(), timeStep.get(), position.get(), predicted.get(), displacement.get()});

    EXPECT_EQ(predicted.values(), (std::vector<float>{-37.0f, 26.5f, 1.0f, 0.5f}));
    EXPECT_EQ(displacement.values(), (std::vector<float>{-45.0f, 22.5f, 0.0f, -1.5f}));
}

// The crossing point is wallStart + t * wallVector and also position + u * step. Both parameters
// refer to the endless lines, so they may lie outside 0 to 1: a wall along x from 0 to 10 and a
// step of (0, 1) from (20, -3) give t = 2 and u = 3.
struct WallCase {
    std::string name;
    Point2f wallStart;
    Point2f wallVector;
    Point2f position;
    Point2f step;
    bool crossingPoint; // false: t = u = -1
    float t;
    float u;
};

class IntersectWall : public testing::TestWithParam<WallCase> {};

TEST_P(IntersectWall, FindsTheCrossingPointOrReportsNone)
{
    const WallCase& c = GetParam();
    const DeviceFloats displacement({c.step.x, c.step.y});
    const DeviceFloats position({c.position.x, c.position.y});
    // NaN passes neither EXPECT_NEAR nor EXPECT_EQ, so a result the kernel did not write fails in
    // both branches below.
    const DeviceFloats crossDenom({nan});
    const DeviceFloats wallParam({nan});
    const DeviceFloats stepParam({nan});

    run(1, Kernels::intersectWall{c.wallStart, c.wallVector, displacement.get(), position.get(), crossDenom.get(),
                                  wallParam.get(), stepParam.get()});

    const float t = wallParam.values()[0];
    const float u = stepParam.values()[0];
    if (c.crossingPoint) {
        EXPECT_NEAR(t, c.t, 1e-5f);
        EXPECT_NEAR(u, c.u, 1e-5f);
    } else {
        EXPECT_EQ(t, -1.0f);
        EXPECT_EQ(u, -1.0f);
    }
    const float expectedDen = c.wallVector.x * c.step.y - c.wallVector.y * c.step.x;
    // NaN equals nothing, itself included, so the "NanStep" case needs a check of its own.
    if (std::isnan(expectedDen))
        EXPECT_TRUE(std::isnan(crossDenom.values()[0]));
    else
        EXPECT_FLOAT_EQ(crossDenom.values()[0], expectedDen);
}

// Wall from (-1, 0) to (1, 0) and a unit step across it at a slope of `sine`.
WallCase shallowStep(std::string name, float sine, bool crossingPoint)
{
    // Starting half a step before the origin puts the crossing at (0, 0), the middle of both the
    // wall and the step, so t = u = 0.5 at any slope. For slopes as small as 1e-5 the step's
    // length is 1 in float, and slope and sine are the same.
    return {std::move(name), {-1, 0}, {2, 0}, {-0.5f, -0.5f * sine}, {1, sine}, crossingPoint, 0.5f, 0.5f};
}

// The last three cases fix the limit for nearly parallel steps: a sine of exactly 1e-5 still
// counts as parallel, and one slightly above it gives a crossing.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntersectWall,
    testing::Values(WallCase{"Perpendicular", {0, 0}, {10, 0}, {5, -1}, {0, 2}, true, 0.5f, 0.5f},
                    WallCase{"CrossingBeyondBothEnds", {0, 0}, {10, 0}, {20, -3}, {0, 1}, true, 2.0f, 3.0f},
                    WallCase{"Parallel", {0, 0}, {10, 0}, {0, 1}, {1, 0}, false, 0, 0},
                    WallCase{"OnTheWallsOwnLine", {0, 0}, {10, 0}, {2, 0}, {3, 0}, false, 0, 0},
                    WallCase{"ZeroStep", {0, 0}, {10, 0}, {5, -1}, {0, 0}, false, 0, 0},
                    WallCase{"ZeroLengthWall", {3, 3}, {0, 0}, {5, -1}, {0, 2}, false, 0, 0},
                    WallCase{"NanStep", {0, 0}, {10, 0}, {5, -1}, {nan, 2}, false, 0, 0},
                    shallowStep("SineAtThreshold", 1e-5f, false), shallowStep("SineBelowThreshold", 0.5e-5f, false),
                    shallowStep("SineJustAboveThreshold", 1.0001e-5f, true)),
    [](const testing::TestParamInfo<WallCase>& caseInfo) { return caseInfo.param.name; });

struct HitCase {
    std::string name;
    Point2f position;
    Point2f predicted;
    bool recorded;
};

// The floats next to 0 and 10, so that hit and miss differ by the smallest possible amount. The
// wall parameter cannot tell them apart: a tenth of the smallest float rounds to zero, the same t
// as at the wall's start.
const float justBelowZero = std::nextafter(0.0f, -1.0f);
const float justAboveZero = std::nextafter(0.0f, 1.0f);
const float justAboveTen = std::nextafter(10.0f, 11.0f);

// The wall from (0, 0) to (10, 0): intersectWall, then keepNearestHit, which
// decides exactly whether the step meets the wall, ends included.
TEST(KeepNearestHit, RecordsOnlyStepsThatMeetTheWallEndsIncluded)
{
    const std::vector<HitCase> cases{
        {"across", {5, -1}, {5, 1}, true},
        {"through the wall's start", {0, -1}, {0, 1}, true},
        {"through the wall's end", {10, -1}, {10, 1}, true},
        {"from a point on the wall", {5, 0}, {5, 1}, true},
        {"to a point on the wall", {5, -1}, {5, 0}, true},
        {"just before the wall's start", {justBelowZero, -1}, {justBelowZero, 1}, false},
        {"just past the wall's end", {justAboveTen, -1}, {justAboveTen, 1}, false},
        {"stopping just short", {5, -1}, {5, justBelowZero}, false},
        {"from just beyond", {5, justAboveZero}, {5, 1}, false},
        {"along the wall's own line", {2, 0}, {3, 0}, false},
        {"NaN position", {nan, -1}, {5, 1}, false},
    };
    std::vector<float> positions;
    std::vector<float> predictions;
    std::vector<float> steps;
    for (const HitCase& c : cases) {
        positions.insert(positions.end(), {c.position.x, c.position.y});
        predictions.insert(predictions.end(), {c.predicted.x, c.predicted.y});
        steps.insert(steps.end(), {c.predicted.x - c.position.x, c.predicted.y - c.position.y});
    }
    const std::size_t n = cases.size();
    const DeviceFloats positionCopy(positions);
    const DeviceFloats predicted(predictions);
    const DeviceFloats displacement(steps);
    const DeviceFloats crossDenom(std::vector<float>(n, nan));
    const DeviceFloats wallParam(std::vector<float>(n, nan));
    const DeviceFloats stepParam(std::vector<float>(n, nan));
    const DeviceFloats nearestStep(std::vector<float>(n, Kernels::noCrossing));
    const DeviceFloats nearestWallParam(std::vector<float>(n, 7.0f));
    const DeviceFloats nearestWallStart(std::vector<float>(2 * n, 7.0f));
    const DeviceFloats nearestWallEnd(std::vector<float>(2 * n, 7.0f));
    const DeviceFloats nearestWallVector(std::vector<float>(2 * n, 7.0f));
    const DeviceFloats nearestWall(std::vector<float>(n, 7.0f));
    const DeviceFloats slipsPast(std::vector<float>(n, 0.0f));
    const Point2f wallStart{0, 0};
    const Point2f wallEnd{10, 0};
    const Point2f wallVector{10, 0};

    run(n, Kernels::intersectWall{wallStart, wallVector, displacement.get(), positionCopy.get(), crossDenom.get(),
                                  wallParam.get(), stepParam.get()});
    run(n, Kernels::keepNearestHit{wallStart, wallEnd, wallVector, 3.0f, 0, positionCopy.get(), predicted.get(),
                                   displacement.get(), crossDenom.get(), wallParam.get(), stepParam.get(),
                                   nearestStep.get(), nearestWallParam.get(), nearestWallStart.get(),
                                   nearestWallEnd.get(), nearestWallVector.get(), nearestWall.get(), slipsPast.get()});

    const auto step = nearestStep.values();
    const auto param = nearestWallParam.values();
    const auto u = stepParam.values();
    const auto t = wallParam.values();
    const auto starts = nearestWallStart.values();
    const auto ends = nearestWallEnd.values();
    const auto vectors = nearestWallVector.values();
    const auto indices = nearestWall.values();
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(slipsPast.values()[i], 0.0f);
        EXPECT_EQ(indices[i], cases[i].recorded ? 3.0f : 7.0f);
        if (cases[i].recorded) {
            EXPECT_EQ(step[i], u[i]);
            EXPECT_EQ(param[i], t[i]);
            EXPECT_EQ(starts[2 * i], wallStart.x);
            EXPECT_EQ(starts[2 * i + 1], wallStart.y);
            EXPECT_EQ(ends[2 * i], wallEnd.x);
            EXPECT_EQ(ends[2 * i + 1], wallEnd.y);
            EXPECT_EQ(vectors[2 * i], wallVector.x);
            EXPECT_EQ(vectors[2 * i + 1], wallVector.y);
        } else {
            EXPECT_EQ(step[i], Kernels::noCrossing);
            EXPECT_EQ(param[i], 7.0f);
            EXPECT_EQ(starts[2 * i], 7.0f);
            EXPECT_EQ(vectors[2 * i + 1], 7.0f);
        }
    }
}

TEST(KeepNearestHit, ReplacesOnlyStrictlyNearerCrossings)
{
    // Each particle's step from (1.5, 0) up to (1.5, 4) meets both walls, y = 1
    // and y = 2; particle 0 at the same recorded u, particle 1 nearer on the
    // second, particle 2 farther.
    const DeviceFloats positionCopy({1.5f, 0, 1.5f, 0, 1.5f, 0});
    const DeviceFloats predicted({1.5f, 4, 1.5f, 4, 1.5f, 4});
    const DeviceFloats displacement({0, 4, 0, 4, 0, 4});
    const DeviceFloats crossDenom({4, 4, 4});
    const DeviceFloats wallParam({0.25f, 0.25f, 0.25f});
    const DeviceFloats firstStepParam({0.5f, 0.5f, 0.5f});
    const DeviceFloats secondStepParam({0.5f, 0.25f, 0.75f});
    const DeviceFloats nearestStep(std::vector<float>(3, Kernels::noCrossing));
    const DeviceFloats nearestWallParam(std::vector<float>(3, 0.0f));
    const DeviceFloats nearestWallStart(std::vector<float>(6, 0.0f));
    const DeviceFloats nearestWallEnd(std::vector<float>(6, 0.0f));
    const DeviceFloats nearestWallVector(std::vector<float>(6, 0.0f));
    const DeviceFloats nearestWall(std::vector<float>(3, 0.0f));
    const DeviceFloats slipsPast(std::vector<float>(3, 0.0f));
    const auto visit = [&](Point2f wallStart, const DeviceFloats& stepParam) {
        run(3, Kernels::keepNearestHit{wallStart,
                                       {wallStart.x + 1, wallStart.y},
                                       {1, 0},
                                       wallStart.y,
                                       0,
                                       positionCopy.get(),
                                       predicted.get(),
                                       displacement.get(),
                                       crossDenom.get(),
                                       wallParam.get(),
                                       stepParam.get(),
                                       nearestStep.get(),
                                       nearestWallParam.get(),
                                       nearestWallStart.get(),
                                       nearestWallEnd.get(),
                                       nearestWallVector.get(),
                                       nearestWall.get(),
                                       slipsPast.get()});
    };

    visit({1, 1}, firstStepParam);
    visit({1, 2}, secondStepParam);

    EXPECT_EQ(nearestStep.values(), (std::vector<float>{0.5f, 0.25f, 0.5f}));
    EXPECT_EQ(nearestWallStart.values(), (std::vector<float>{1, 1, 1, 2, 1, 1}));
}

// nearestStep, the wall and wallParam stand for what keepNearestHit would have recorded. `step` is
// given apart from the velocity because the two can point in opposite directions, and it is the
// step that decides on which side of the wall the particle ends.
struct BounceCase {
    std::string name;
    float nearestStep;
    Point2f wallStart;
    Point2f wallVector;
    float wallParam;
    Point2f velocity;
    Point2f position;
    Point2f step;
    Point2f expectedVelocity;
    Point2f expectedPosition;
};

TEST(BounceParticles, ReflectsAboutTheRecordedWallAndStaysOnTheSideTheStepCameFrom)
{
    constexpr float offset = Kernels::bounceOffset;
    const float diagonal = std::sqrt(0.5f);
    const std::vector<BounceCase> cases{
        // Head-on from below the wall y = 0: reversed, left 1e-4 below it.
        {"head-on", 0.5f, {0, 0}, {10, 0}, 0.5f, {0, 2}, {5, -1}, {0, 2}, {0, -2}, {5, -offset}},
        // The same step while the velocity points away (negative time step): the same side.
        {"moving away", 0.5f, {0, 0}, {10, 0}, 0.5f, {0, -2}, {5, -1}, {0, 2}, {0, 2}, {5, -offset}},
        // Oblique hit on the wall x = 10 listed downwards: only the crossing component turns.
        {"oblique", 0.25f, {10, 10}, {0, -10}, 0.5f, {3, 4}, {9, 4}, {4, 4}, {-3, 4}, {10 - offset, 5}},
        // From a point on a diagonal wall: the velocity along the normal turns, the
        // speed stays, and the particle goes to the side its step leaves.
        {"diagonal",
         0.0f,
         {0, 0},
         {4, 4},
         0.25f,
         {2, 0},
         {1, 1},
         {1, 0},
         {0, 2},
         {1 - offset * diagonal, 1 + offset * diagonal}},
        {"no crossing", Kernels::noCrossing, {0, 0}, {10, 0}, 0.5f, {0, 2}, {5, -1}, {0, 2}, {0, 2}, {5, -1}},
        {"NaN step", nan, {0, 0}, {10, 0}, 0.5f, {0, 2}, {5, -1}, {0, 2}, {0, 2}, {5, -1}},
    };
    std::vector<float> step, indices, param, velocity, position, displacements;
    std::vector<Kernels::Wall> wallList;
    for (const BounceCase& c : cases) {
        step.push_back(c.nearestStep);
        indices.push_back(static_cast<float>(wallList.size()));
        wallList.push_back(
            Kernels::wallBetween(c.wallStart, {c.wallStart.x + c.wallVector.x, c.wallStart.y + c.wallVector.y}));
        param.push_back(c.wallParam);
        velocity.insert(velocity.end(), {c.velocity.x, c.velocity.y});
        position.insert(position.end(), {c.position.x, c.position.y});
        displacements.insert(displacements.end(), {c.step.x, c.step.y});
    }
    const std::size_t n = cases.size();
    const DeviceFloats nearestStep(step);
    const DeviceFloats nearestWall(indices);
    const DeviceFloats nearestWallParam(param);
    const DeviceFloats displacement(displacements);
    const DeviceFloats startPositions(position);
    const DeviceFloats velocityCopy(velocity);
    const DeviceFloats positionCopy(position);
    const DeviceFloats timeLeft(std::vector<float>(n, 1.0f / 60.0f));
    const DeviceFloats stuck(std::vector<float>(n, 0.0f));
    Talvine::Device::DeviceArray<Kernels::Wall> walls;
    walls.reserve(queue(), wallList.size(), "walls");
    Talvine::Device::copyAndWait(queue(), walls.get(), wallList.data(), wallList.size() * sizeof(Kernels::Wall));

    // No room: the walls of an open list.
    run(n, Kernels::bounceParticles{walls.get(),
                                    0,
                                    startPositions.get(),
                                    displacement.get(),
                                    nearestStep.get(),
                                    nearestWall.get(),
                                    nearestWallParam.get(),
                                    velocityCopy.get(),
                                    positionCopy.get(),
                                    timeLeft.get(),
                                    stuck.get(),
                                    Talvine::glassWavelength,
                                    0,
                                    n,
                                    90.0f,
                                    {},
                                    0});

    const auto v = velocityCopy.values();
    const auto p = positionCopy.values();
    for (std::size_t i = 0; i < n; ++i) {
        const BounceCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // A flat mirror keeps the whole update's time for the step after the bounce.
        EXPECT_EQ(timeLeft.values()[i], 1.0f / 60.0f);
        EXPECT_EQ(stuck.values()[i], 0.0f);
        if (c.nearestStep < Kernels::noCrossing) {
            EXPECT_NEAR(v[2 * i], c.expectedVelocity.x, 1e-5f);
            EXPECT_NEAR(v[2 * i + 1], c.expectedVelocity.y, 1e-5f);
            EXPECT_NEAR(p[2 * i], c.expectedPosition.x, 1e-6f);
            EXPECT_NEAR(p[2 * i + 1], c.expectedPosition.y, 1e-6f);
            // A mirror keeps the speed.
            EXPECT_NEAR(std::hypot(v[2 * i], v[2 * i + 1]), std::hypot(c.velocity.x, c.velocity.y), 1e-5f);
        } else {
            // Bit-for-bit untouched.
            EXPECT_EQ(v[2 * i], c.velocity.x);
            EXPECT_EQ(v[2 * i + 1], c.velocity.y);
            EXPECT_EQ(p[2 * i], c.position.x);
            EXPECT_EQ(p[2 * i + 1], c.position.y);
        }
    }
}

TEST(MoveAlongVelocity, TakesOneEulerStepPerCoordinate)
{
    const DeviceFloats velocity({90.0f, -45.0f, -6.0f, 0.0f});
    const DeviceFloats timeLeft({1.0f / 60.0f, 1.0f / 60.0f});
    const DeviceFloats position({8.0f, 4.0f, 1.0f, 2.0f});

    run(4, Kernels::moveAlongVelocity{velocity.get(), timeLeft.get(), position.get()});

    EXPECT_EQ(position.values(), (std::vector<float>{9.5f, 3.25f, 0.9f, 2.0f}));
    EXPECT_EQ(velocity.values(), (std::vector<float>{90.0f, -45.0f, -6.0f, 0.0f}));
}

} // namespace
