// Rings emitted by mouse clicks: each a fixed number of particles flying out
// over the full circle from the point clicked, each the next colour of the
// table, fading away over a few seconds.
#pragma once

#include "talvineCL.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Talvine {

class ClickRings {
public:
    static constexpr std::int32_t particlesPerRing = 3000;
    // The field's fade takes whole steps of alpha, so 1.5/255 falls by 1 per
    // update: 255 updates, 4.25 s at 60 frames per second.
    static constexpr float fadePerUpdate = 1.5f / 255.0f;
    // Fading runs while the field's clock is within this many seconds, longer than the fade.
    static constexpr float fadingSeconds = 6.0f;

    ClickRings();

    // The source of the next ring at a point; each call takes the next colour.
    Room::fieldInfo nextRing(Point2f at);
    // Emits the next ring at a scene point inside the room; a point outside it
    // emits nothing and leaves the colour for the next ring. True if emitted.
    bool emitAt(Room& room, Point2f at);

private:
    std::vector<std::string> colours;
    std::size_t next = 0;
};

} // namespace Talvine
