// One update is the same at every speed: the fields move against the walls as
// they stand, then the walls turn, in one launch unless something looks in
// between.
#include "simulation_step.h"

#include <raylib.h>

namespace Talvine {

namespace {

// The device queue is made by the first update that moves a field; its device
// is named in raylib's log once, right then. Asking earlier would make the
// queue in runs that never need one.
void noteDevice(LoopState& state, bool queueMade)
{
    if (state.deviceName || !queueMade) {
        return;
    }
    state.deviceName = deviceName();
    TraceLog(LOG_INFO, "SYCL: Particles run on device: %s", state.deviceName->c_str());
}

// Whether anything reads the room between an update and the turn after it:
// the phase space takes each update's bounces with the walls they met, and
// the single ray sees its bounce in the update apart from its push by a wall.
bool readBeforeTheTurn(const LoopState& state) { return state.showPhaseSpace || state.ray.trail().has_value(); }

// One update, and the turn of the walls after it while the room turns: in one
// launch where nothing reads the room in between.
void updateOnce(LoopState& state, Room& room)
{
    if (state.rotating && !readBeforeTheTurn(state)) {
        room.updateAndRotate(state.rotationStep);
        return;
    }
    room.updateFields();
    if (state.showPhaseSpace) {
        state.phaseMap.add(room.getCorners(), room.getWallBounces());
    }
    state.ray.follow(room);
    if (state.rotating) {
        room.rotateRoom(state.rotationStep);
        state.ray.follow(room);
    }
}

} // namespace

void makeUpdates(LoopState& state, Room& room, int updates)
{
    room.recordWallBounces(state.showPhaseSpace);
    for (int i = 0; i < updates; ++i) {
        const bool anyField = room.getFieldCount() > 0;
        updateOnce(state, room);
        noteDevice(state, anyField);
    }
    state.time.countUpdates(updates, Room::interval < 0.0f);
}

void advanceFrame(LoopState& state, Room& room)
{
    if (state.paused || state.editing) {
        return;
    }
    makeUpdates(state, room, state.time.updatesForFrame());
}

UpdatesWhileDrawing::~UpdatesWhileDrawing()
{
    if (running.valid()) {
        running.wait();
    }
}

void UpdatesWhileDrawing::start(LoopState& state, Room& room)
{
    finish();
    running = std::async(std::launch::async, [&state, &room] { advanceFrame(state, room); });
}

void UpdatesWhileDrawing::finish()
{
    if (running.valid()) {
        running.get();
    }
}

} // namespace Talvine
