// The help panel: the keys, the state of the run, the particle count and the
// device, drawn sharp in the window's top-right corner over the finished picture.
#pragma once

#include "loop_state.h"
#include "talvineCL.h"

#include <string>
#include <vector>

namespace Talvine {

// The panel's lines, top to bottom, for the loop's state and the room as they are.
std::vector<std::string> helpLines(const LoopState& state, const Room& room);

// Draws the panel into the current target, right-aligned to a window of the given width.
void drawHelpOverlay(const LoopState& state, const Room& room, int windowWidth);

} // namespace Talvine
