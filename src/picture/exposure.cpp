#include "exposure.h"

#include "talvineCL.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Talvine {

namespace {

// The typical lit pixel, heavier than half of them, goes high on the
// shoulder (ParticleImage::showLight: x = sqrt 6 gives 0.71 of its colour),
// so that a thin line, whose light the pixels around each particle share,
// shines out, and folds ten and a hundred times denser at 0.89 and 0.96 of
// their colour, their bloom around them. It stays where a lone particle's
// whole light shows between 0.06 and 0.92 of its colour (15 to 234 of 255):
// visible on the black, and in a crowd of hundreds of thousands the rings and
// their folds still stand apart.
constexpr double brightestShare = 0.5;
constexpr float shoulderLight = 6.0f;
constexpr float leastExposure = 1.0f / 256.0f;
constexpr float mostExposure = 128.0f;
// It moves this share of the way to what the picture asks for a frame, in
// stops, and not at all while it lies within the dead band of it.
constexpr float followedShare = 0.2f;
constexpr float deadBand = 0.125f;

// Long exposure lays the light of the frames before over the room in broad
// bands that fade where particles passed: the typical lit pixel is then one
// of a faint trail, and the exposure it asks for leaves the densest folds,
// broad now, high on the shoulder, flat patches of their full colour. Kept
// light is exposed for its densest part instead: the heaviest 0.2 % of the
// lit pixels, as a broad patch of them shows with its bloom, show at 0.9 of
// their colour, so that a denser patch still shines brighter and the trails
// fade below them. Kept light is many frames' worth, and its exposure is not
// held within the least and the most.
constexpr double heaviestKeptShare = 0.002;
constexpr float heaviestKeptShown = 0.9f;

// The weight of all but the heaviest `share` of the lit pixels, at the top of
// its bin; nothing when no pixel is lit.
std::optional<float> weightBelowHeaviest(const std::uint32_t* bins, double share)
{
    std::uint64_t lit = 0;
    for (int bin = 0; bin < ParticleImage::lightBins; ++bin) {
        lit += bins[bin];
    }
    if (lit == 0) {
        return std::nullopt;
    }
    const auto allowedAbove = static_cast<std::uint64_t>(static_cast<double>(lit) * share);
    std::uint64_t above = 0;
    int bin = ParticleImage::lightBins - 1;
    while (bin > 0 && above + bins[bin] <= allowedAbove) {
        above += bins[bin];
        --bin;
    }
    // Bin 4 (e + 8) + q ends at 2^e (1 + (q + 1) / 4).
    const int exponent = bin / 4 - 8;
    const int quarter = bin % 4;
    return std::ldexp(1.0f + static_cast<float>(quarter + 1) / 4.0f, exponent);
}

// The exposure that shows a pixel of this weight at `shown` of its colour:
// ParticleImage::showLight's x / (1 + x) = shown for x = sqrt(exposure * weight).
float exposureShowing(float weight, float shown)
{
    const float x = shown / (1.0f - shown);
    return x * x / weight;
}

} // namespace

void AutomaticExposure::follow(const std::uint32_t* bins, bool lightKept, float broadGain)
{
    const std::optional<float> heavy = weightBelowHeaviest(bins, lightKept ? heaviestKeptShare : brightestShare);
    if (!heavy) {
        return;
    }
    const float wanted = lightKept ? exposureShowing(*heavy * broadGain, heaviestKeptShown)
                                   : std::clamp(shoulderLight / *heavy, leastExposure, mostExposure);
    if (exposure == 0.0f) {
        exposure = wanted;
        return;
    }
    const float stopsAway = std::log2(wanted / exposure);
    if (std::abs(stopsAway) > deadBand) {
        exposure *= std::exp2(followedShare * stopsAway);
    }
}

float AutomaticExposure::withStops(float stops) const
{
    return (exposure == 0.0f ? 1.0f : exposure) * std::exp2(stops);
}

} // namespace Talvine
