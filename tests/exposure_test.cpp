// The light look's automatic exposure: where it starts, how the heaviest
// share of the lit pixels is left out, how it follows a changed picture and
// holds still on an unchanged one, its bounds, and how kept light's densest
// pixels hold it down.
#include "exposure.h"

#include "talvineCL.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace {

using Bins = std::array<std::uint32_t, Talvine::ParticleImage::lightBins>;

// Bin 4 (e + 8) + q holds the weights from 2^e (1 + q / 4) up to its top.
constexpr int loneParticleBin = 32;     // weight 1, up to 1.25
constexpr int sixteenParticlesBin = 48; // weight 16, up to 20
constexpr int faintTrailBin = 16;       // weight 1/16, up to 5/64
constexpr int denseFoldBin = 80;        // weight 4096, up to 5120

Bins binsOf(std::initializer_list<std::pair<int, std::uint32_t>> counts)
{
    Bins bins{};
    for (const auto& [bin, count] : counts) {
        bins[static_cast<std::size_t>(bin)] = count;
    }
    return bins;
}

TEST(AutomaticExposure, StartsAtOneAndTakesTheFirstLitFrameWhole)
{
    Talvine::AutomaticExposure exposure;
    EXPECT_FLOAT_EQ(exposure.withStops(0.0f), 1.0f);
    exposure.follow(Bins{}.data());
    EXPECT_FLOAT_EQ(exposure.withStops(0.0f), 1.0f) << "a frame without light moved it";

    const Bins lone = binsOf({{loneParticleBin, 100}});
    exposure.follow(lone.data());
    EXPECT_FLOAT_EQ(exposure.withStops(0.0f), 6.0f / 1.25f);
    EXPECT_FLOAT_EQ(exposure.withStops(1.0f), 12.0f / 1.25f);
    EXPECT_FLOAT_EQ(exposure.withStops(-2.0f), 1.5f / 1.25f);
}

TEST(AutomaticExposure, LeavesOutTheHeaviestHalfOfTheLitPixels)
{
    struct Case {
        std::uint32_t lone;
        std::uint32_t heavy;
        float exposure;
    };
    for (const Case& c : {Case{50, 50, 6.0f / 1.25f}, Case{49, 51, 6.0f / 20.0f}}) {
        Talvine::AutomaticExposure exposure;
        const Bins bins = binsOf({{loneParticleBin, c.lone}, {sixteenParticlesBin, c.heavy}});
        exposure.follow(bins.data());
        EXPECT_FLOAT_EQ(exposure.withStops(0.0f), c.exposure) << c.lone << " lone, " << c.heavy << " heavy";
    }
}

TEST(AutomaticExposure, FollowsAChangedPictureByAFifthOfTheStopsAFrameAndHoldsStillOnceNear)
{
    Talvine::AutomaticExposure exposure;
    const Bins lone = binsOf({{loneParticleBin, 100}});
    exposure.follow(lone.data());
    exposure.follow(lone.data());
    EXPECT_FLOAT_EQ(exposure.withStops(0.0f), 6.0f / 1.25f) << "an unchanged picture moved it";

    // Sixteen times the weight asks for four stops less.
    const Bins crowd = binsOf({{sixteenParticlesBin, 100}});
    exposure.follow(crowd.data());
    EXPECT_NEAR(std::log2(exposure.withStops(0.0f) * 1.25f / 6.0f), -0.8f, 1e-5f);
    for (int frame = 0; frame < 100; ++frame) {
        exposure.follow(crowd.data());
    }
    const float settled = exposure.withStops(0.0f);
    EXPECT_LE(std::abs(std::log2(settled * 20.0f / 6.0f)), 0.125f)
        << "not within the dead band of what the picture asks";
    exposure.follow(crowd.data());
    EXPECT_EQ(exposure.withStops(0.0f), settled) << "a still picture changes its exposure";
}

TEST(AutomaticExposure, StaysWithinItsBounds)
{
    struct Case {
        int bin;
        float exposure;
    };
    for (const Case& c : {Case{0, 128.0f}, Case{Talvine::ParticleImage::lightBins - 1, 1.0f / 256.0f}}) {
        Talvine::AutomaticExposure exposure;
        const Bins bins = binsOf({{c.bin, 10}});
        exposure.follow(bins.data());
        EXPECT_FLOAT_EQ(exposure.withStops(0.0f), c.exposure) << "bin " << c.bin;
    }
}

// Kept light (long exposure) is mostly faint trails: the exposure their
// typical pixel asks for would show the densest pixels at the top of the
// shoulder. Kept light is exposed to show its heaviest 0.2 %, as a broad patch
// of them shows once the bloom grew it (by `gain`), at 0.9 of their colour,
// x / (1 + x) with x = sqrt(exposure * weight * gain), below the least
// exposure if need be.
TEST(AutomaticExposure, KeptLightIsExposedForItsDensestPixelsBelowTheLeastBoundIfNeedBe)
{
    const float x = 0.9f / (1.0f - 0.9f);
    struct Case {
        const char* what;
        bool kept;
        float gain;
        Bins bins;
        float exposure;
    };
    for (const Case& c : {
             Case{"trails and a dense fold, kept", true, 1.0f, binsOf({{faintTrailBin, 9000}, {denseFoldBin, 100}}),
                  x * x / 5120.0f},
             Case{"the same, with a bloom that grows light three times", true, 3.0f,
                  binsOf({{faintTrailBin, 9000}, {denseFoldBin, 100}}), x * x / (3.0f * 5120.0f)},
             Case{"the same, not kept: the trails decide, bloom or not", false, 3.0f,
                  binsOf({{faintTrailBin, 9000}, {denseFoldBin, 100}}), 6.0f * 64.0f / 5.0f},
             Case{"a fold of fewer than 0.2 % of the lit pixels, kept", true, 1.0f,
                  binsOf({{faintTrailBin, 9000}, {sixteenParticlesBin, 100}, {denseFoldBin, 10}}), x * x / 20.0f},
             Case{"lone particles, kept", true, 1.0f, binsOf({{loneParticleBin, 100}}), x * x / 1.25f},
         }) {
        Talvine::AutomaticExposure exposure;
        exposure.follow(c.bins.data(), c.kept, c.gain);
        EXPECT_FLOAT_EQ(exposure.withStops(0.0f), c.exposure) << c.what;
        EXPECT_FLOAT_EQ(exposure.withStops(-4.0f), c.exposure / 16.0f) << c.what;
    }
}

} // namespace
