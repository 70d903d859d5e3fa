// Each device kernel launched on its own over small tables of particles: the
// swept wall test, the nearest-crossing choice, the bounce and the movement step.
#include "col_code.h"
#include "device.h"
#include "reference_kernels.h"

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

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

sycl::queue& queue() { return Talvine::ParticleField::ColCode::q_shared(); }

// A device array of floats filled from, and read back into, host vectors.
class DeviceFloats {
public:
    explicit DeviceFloats(const std::vector<float>& values)
        : buffer(queue(), Memory::device, values.size(), "test array"), count(values.size())
    {
        Talvine::Device::copyAndWait(queue(), buffer.get(), values.data(), buffer.bytes());
    }

    float* get() const { return buffer.get(); }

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

template <typename Kernel>
void run(std::size_t workItems, const Kernel& kernel)
{
    Talvine::Device::runAndWait(queue(), workItems, kernel);
}

TEST(PredictSteps, PredictsEveryCoordinateAndItsStep)
{
    const DeviceFloats velocity({90.0f, -45.0f, 0.0f, 3.0f});
    const DeviceFloats timeStep({-0.5f});
    const DeviceFloats position({8.0f, 4.0f, 1.0f, 2.0f});
    const DeviceFloats predicted(std::vector<float>(4, nan));
    const DeviceFloats displacement(std::vector<float>(4, nan));

    run(4, Kernels::predictSteps{velocity.get(), timeStep.get(), position.get(), predicted.get(), displacement.get()});

    EXPECT_EQ(predicted.values(), (std::vector<float>{-37.0f, 26.5f, 1.0f, 0.5f}));
    EXPECT_EQ(displacement.values(), (std::vector<float>{-45.0f, 22.5f, 0.0f, -1.5f}));
}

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
    if (std::isnan(expectedDen))
        EXPECT_TRUE(std::isnan(crossDenom.values()[0]));
    else
        EXPECT_FLOAT_EQ(crossDenom.values()[0], expectedDen);
}

// Wall from (-1, 0) to (1, 0) and a unit step across it at a slope of `sine`.
WallCase shallowStep(std::string name, float sine, bool crossingPoint)
{
    return {std::move(name), {-1, 0}, {2, 0}, {-0.5f, -0.5f * sine}, {1, sine}, crossingPoint, 0.5f, 0.5f};
}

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
    float t;
    float u;
    bool recorded;
};

const float justBelowZero = std::nextafter(0.0f, -1.0f);
const float justAboveOne = std::nextafter(1.0f, 2.0f);

TEST(KeepNearestHit, RecordsOnlyCrossingsWithinWallAndStepEndsIncluded)
{
    const std::vector<HitCase> cases{
        {"inside", 0.5f, 0.5f, true},
        {"t at wall start", 0.0f, 0.5f, true},
        {"t at wall end", 1.0f, 0.5f, true},
        {"u at position", 0.5f, 0.0f, true},
        {"u at predicted position", 0.5f, 1.0f, true},
        {"t just before wall start", justBelowZero, 0.5f, false},
        {"t just past wall end", justAboveOne, 0.5f, false},
        {"u just behind position", 0.5f, justBelowZero, false},
        {"u just past predicted position", 0.5f, justAboveOne, false},
        {"no crossing point", -1.0f, -1.0f, false},
        {"NaN t", nan, 0.5f, false},
        {"NaN u", 0.5f, nan, false},
    };
    std::vector<float> t;
    std::vector<float> u;
    for (const HitCase& c : cases) {
        t.push_back(c.t);
        u.push_back(c.u);
    }
    const std::size_t n = cases.size();
    const DeviceFloats wallParam(t);
    const DeviceFloats stepParam(u);
    const DeviceFloats nearestStep(std::vector<float>(n, Kernels::noCrossing));
    const DeviceFloats nearestWallParam(std::vector<float>(n, 7.0f));
    const DeviceFloats nearestWallStart(std::vector<float>(2 * n, 7.0f));
    const DeviceFloats nearestWallVector(std::vector<float>(2 * n, 7.0f));
    const Point2f wallStart{1, 2};
    const Point2f wallVector{3, 4};

    run(n, Kernels::keepNearestHit{wallStart, wallVector, wallParam.get(), stepParam.get(), nearestStep.get(),
                                   nearestWallParam.get(), nearestWallStart.get(), nearestWallVector.get()});

    const auto step = nearestStep.values();
    const auto param = nearestWallParam.values();
    const auto starts = nearestWallStart.values();
    const auto vectors = nearestWallVector.values();
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].name);
        if (cases[i].recorded) {
            EXPECT_EQ(step[i], cases[i].u);
            EXPECT_EQ(param[i], cases[i].t);
            EXPECT_EQ(starts[2 * i], wallStart.x);
            EXPECT_EQ(starts[2 * i + 1], wallStart.y);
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
    // Particle 0 meets the second wall at the same u, particle 1 nearer, particle 2 farther.
    const DeviceFloats wallParam({0.25f, 0.25f, 0.25f});
    const DeviceFloats firstStepParam({0.5f, 0.5f, 0.5f});
    const DeviceFloats secondStepParam({0.5f, 0.25f, 0.75f});
    const DeviceFloats nearestStep(std::vector<float>(3, Kernels::noCrossing));
    const DeviceFloats nearestWallParam(std::vector<float>(3, 0.0f));
    const DeviceFloats nearestWallStart(std::vector<float>(6, 0.0f));
    const DeviceFloats nearestWallVector(std::vector<float>(6, 0.0f));
    const auto visit = [&](Point2f wallStart, const DeviceFloats& stepParam) {
        run(3, Kernels::keepNearestHit{wallStart,
                                       {1, 0},
                                       wallParam.get(),
                                       stepParam.get(),
                                       nearestStep.get(),
                                       nearestWallParam.get(),
                                       nearestWallStart.get(),
                                       nearestWallVector.get()});
    };

    visit({1, 1}, firstStepParam);
    visit({2, 2}, secondStepParam);

    EXPECT_EQ(nearestStep.values(), (std::vector<float>{0.5f, 0.25f, 0.5f}));
    EXPECT_EQ(nearestWallStart.values(), (std::vector<float>{1, 1, 2, 2, 1, 1}));
}

struct BounceCase {
    std::string name;
    float nearestStep;
    Point2f wallStart;
    Point2f wallVector;
    float wallParam;
    Point2f velocity;
    Point2f position;
    Point2f expectedVelocity;
    Point2f expectedPosition;
};

TEST(BounceParticles, ReflectsAboutTheRecordedWallAndStepsPastTheCrossing)
{
    constexpr float offset = Kernels::bounceOffset;
    const float diagonal = std::sqrt(0.5f);
    const std::vector<BounceCase> cases{
        // Head-on from above the wall y = 0: reversed, left 1e-4 below it.
        {"head-on", 0.5f, {0, 0}, {10, 0}, 0.5f, {0, 2}, {5, -1}, {0, -2}, {5, offset}},
        // The same wall met while the velocity points away (negative time step): placed on the side it came from.
        {"moving away", 0.5f, {0, 0}, {10, 0}, 0.5f, {0, -2}, {5, -1}, {0, 2}, {5, -offset}},
        // Oblique hit on the wall x = 10 listed downwards: only the crossing component turns.
        {"oblique", 0.25f, {10, 10}, {0, -10}, 0.5f, {3, 4}, {9, 4}, {-3, 4}, {10 + offset, 5}},
        // A diagonal wall: the velocity along the normal turns, the speed stays.
        {"diagonal",
         0.0f,
         {0, 0},
         {4, 4},
         0.25f,
         {2, 0},
         {1, 1},
         {0, 2},
         {1 + offset * diagonal, 1 - offset * diagonal}},
        {"no crossing", Kernels::noCrossing, {0, 0}, {10, 0}, 0.5f, {0, 2}, {5, -1}, {0, 2}, {5, -1}},
        {"NaN step", nan, {0, 0}, {10, 0}, 0.5f, {0, 2}, {5, -1}, {0, 2}, {5, -1}},
    };
    std::vector<float> step, starts, vectors, param, velocity, position;
    for (const BounceCase& c : cases) {
        step.push_back(c.nearestStep);
        starts.insert(starts.end(), {c.wallStart.x, c.wallStart.y});
        vectors.insert(vectors.end(), {c.wallVector.x, c.wallVector.y});
        param.push_back(c.wallParam);
        velocity.insert(velocity.end(), {c.velocity.x, c.velocity.y});
        position.insert(position.end(), {c.position.x, c.position.y});
    }
    const std::size_t n = cases.size();
    const DeviceFloats nearestStep(step);
    const DeviceFloats nearestWallVector(vectors);
    const DeviceFloats nearestWallStart(starts);
    const DeviceFloats nearestWallParam(param);
    const DeviceFloats bounceNormal(std::vector<float>(2 * n, 0.0f));
    const DeviceFloats normalSpeed(std::vector<float>(n, 0.0f));
    const DeviceFloats velocityCopy(velocity);
    const DeviceFloats positionCopy(position);

    run(n, Kernels::bounceParticles{nearestStep.get(), nearestWallVector.get(), nearestWallStart.get(),
                                    nearestWallParam.get(), bounceNormal.get(), normalSpeed.get(), velocityCopy.get(),
                                    positionCopy.get()});

    const auto v = velocityCopy.values();
    const auto p = positionCopy.values();
    const auto normal = bounceNormal.values();
    const auto speed = normalSpeed.values();
    for (std::size_t i = 0; i < n; ++i) {
        const BounceCase& c = cases[i];
        SCOPED_TRACE(c.name);
        if (c.nearestStep < Kernels::noCrossing) {
            EXPECT_NEAR(v[2 * i], c.expectedVelocity.x, 1e-5f);
            EXPECT_NEAR(v[2 * i + 1], c.expectedVelocity.y, 1e-5f);
            EXPECT_NEAR(p[2 * i], c.expectedPosition.x, 1e-6f);
            EXPECT_NEAR(p[2 * i + 1], c.expectedPosition.y, 1e-6f);
            // The stored normal is a unit vector against the old velocity.
            EXPECT_NEAR(std::hypot(normal[2 * i], normal[2 * i + 1]), 1.0f, 1e-6f);
            EXPECT_LE(speed[i], 0.0f);
            EXPECT_NEAR(speed[i], normal[2 * i] * c.velocity.x + normal[2 * i + 1] * c.velocity.y, 1e-5f);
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
    const DeviceFloats timeStep({1.0f / 60.0f});
    const DeviceFloats position({8.0f, 4.0f, 1.0f, 2.0f});

    run(4, Kernels::moveAlongVelocity{velocity.get(), timeStep.get(), position.get()});

    EXPECT_EQ(position.values(), (std::vector<float>{9.5f, 3.25f, 0.9f, 2.0f}));
    EXPECT_EQ(velocity.values(), (std::vector<float>{90.0f, -45.0f, -6.0f, 0.0f}));
}

} // namespace
