// The light look's automatic exposure: it follows how bright the lit pixels
// of each frame are, slowly and with a dead band, so that a still picture
// keeps one exposure and a frame's few bright pixels make it not flicker.
// Under long exposure it follows the light kept from the frames before too.
#pragma once

#include <cstdint>

namespace Talvine {

class AutomaticExposure {
public:
    // Follows the frame whose lit pixels are counted in `bins`, as
    // ParticleImage::getLightBins gives them; a frame with none changes
    // nothing. `lightKept` says that the light holds a share of the frames
    // before (long exposure), whose densest part then decides, as a broad
    // patch of it shows once the bloom grew its light `broadGain` times.
    void follow(const std::uint32_t* bins, bool lightKept = false, float broadGain = 1.0f);
    // The exposure in force: the automatic one (1 before any lit frame), times
    // 2 to the power of the stops the user added.
    float withStops(float stops) const;

private:
    float exposure = 0.0f; // 0 until the first lit frame
};

} // namespace Talvine
