// Click rings go through Room::initField like the sources of the particles
// file, with a fading rule those sources do not carry.
#include "click_rings.h"

namespace Talvine {

ClickRings::ClickRings() : colours(colorNames()) {}

Room::fieldInfo ClickRings::nextRing(Point2f at)
{
    Room::fieldInfo ring;
    ring.count = particlesPerRing;
    ring.x = at.x;
    ring.y = at.y;
    ring.angleStart = 0.0f;
    ring.angleEnd = 360.0f;
    ring.decayPeriod = fadingSeconds;
    ring.decayFraction = fadePerUpdate;
    ring.color = colours.empty() ? std::string() : colours[next];
    next = colours.empty() ? 0 : (next + 1) % colours.size();
    return ring;
}

bool ClickRings::emitAt(Room& room, Point2f at)
{
    if (!room.contains(at)) {
        return false;
    }
    room.initField(nextRing(at));
    return true;
}

} // namespace Talvine
