// The simulation's share of a frame: the updates the speed gives, none while
// paused or editing, each moving the fields and then turning the walls.
#pragma once

#include "loop_state.h"
#include "talvineCL.h"

#include <future>

namespace Talvine {

// Makes the given number of updates now, whatever the pause, and counts their time.
void makeUpdates(LoopState& state, Room& room, int updates);

// The updates of one frame at the current speed; none while paused or editing.
void advanceFrame(LoopState& state, Room& room);

// A frame's updates made on a thread of their own while the picture of the
// room as it stood before them is drawn, so that a frame costs the longer of
// the two rather than their sum. They are the same updates in the same order
// as advanceFrame's; nothing may read or change the room or the loop's state
// between start and finish.
class UpdatesWhileDrawing {
public:
    UpdatesWhileDrawing() = default;
    UpdatesWhileDrawing(const UpdatesWhileDrawing&) = delete;
    UpdatesWhileDrawing& operator=(const UpdatesWhileDrawing&) = delete;
    // Waits for updates still running, whatever the reason the frame loop ends.
    ~UpdatesWhileDrawing();

    // Starts advanceFrame(state, room); both must outlive finish.
    void start(LoopState& state, Room& room);
    // Waits for the updates started last, if any; throws what they threw.
    void finish();

private:
    std::future<void> running;
};

} // namespace Talvine
