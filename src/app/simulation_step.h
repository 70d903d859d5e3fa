// The simulation's share of a frame: the updates the speed gives, none while
// paused or editing, each moving the fields and then turning the walls.
#pragma once

#include "loop_state.h"
#include "talvineCL.h"

namespace Talvine {

// Makes the given number of updates now, whatever the pause, and counts their time.
void makeUpdates(LoopState& state, Room& room, int updates);

// The updates of one frame at the current speed; none while paused or editing.
void advanceFrame(LoopState& state, Room& room);

} // namespace Talvine
