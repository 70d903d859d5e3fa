// The help panel: the keys, the state of the run, the particle count and the
// device, drawn sharp in the window's top-right corner over the finished picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Talvine {

struct RunState {
    bool paused = false;
    bool timeReversed = false;
    bool rotating = false;
    bool clockwise = true;
    bool blurOn = true;
    bool showWalls = true;
    std::int64_t particles = 0;
    // Empty until the first update has made the device queue.
    std::string device;
};

// The panel's lines, top to bottom.
std::vector<std::string> helpLines(const RunState& state);

// Draws the panel into the current target, right-aligned to a window of the given width.
void drawHelpOverlay(const RunState& state, int windowWidth);

} // namespace Talvine
