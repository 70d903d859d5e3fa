// talvineCL: start-up, the frame loop with its keys, and an orderly shutdown.
#include "render.h"
#include "talvineCL.h"

#include <raylib-cpp.hpp>
#include <raylib.h>

#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <string_view>

const std::string roomName = "rooms/load.room";
const std::string partName = "particles/load.prtc";

namespace {

constexpr int windowWidth = 1920;
constexpr int windowHeight = 1080;
constexpr int targetFps = 60;
constexpr float initialRotationStep = 0.05f; // degrees per simulated frame

struct LoopState {
    bool blurOn = true;
    bool showWalls = true;
    bool showFps = false;
    bool rotating = false;
    bool paused = false;
    float rotationStep = initialRotationStep;
};

// "--rotate" or "-r", exactly, anywhere on the command line.
bool wantsRotation(std::span<char*> args)
{
    for (const std::string_view arg : args) {
        if (arg == "--rotate" || arg == "-r") {
            return true;
        }
    }
    return false;
}

// Each key acts once per press, at once, in this order.
void handleKeys(LoopState& state, Talvine::Room& room)
{
    if (IsKeyPressed(KEY_R)) {
        state.rotating = !state.rotating;
    }
    if (IsKeyPressed(KEY_L)) {
        state.showWalls = !state.showWalls;
    }
    if (IsKeyPressed(KEY_F)) {
        state.showFps = !state.showFps;
    }
    if (IsKeyPressed(KEY_D)) {
        state.rotationStep = -state.rotationStep;
    }
    if (IsKeyPressed(KEY_B)) {
        state.blurOn = !state.blurOn;
    }
    if (IsKeyPressed(KEY_SPACE)) {
        state.paused = !state.paused;
    }
    if (IsKeyPressed(KEY_T)) {
        room.reverseInterval();
    }
}

// One simulated frame: fields move against the walls as they stand, then the walls turn.
void stepSimulation(const LoopState& state, Talvine::Room& room)
{
    if (state.paused) {
        return;
    }
    room.updateFields();
    if (state.rotating) {
        room.rotateRoom(state.rotationStep);
    }
}

// Resources are owned by locals declared in acquisition order, so they are
// released in reverse order however the run ends.
int run(std::span<char*> args)
{
    const bool rotating = wantsRotation(args);

    Talvine::Room room(windowWidth, windowHeight, targetFps);
    std::cout << "ok-1" << std::endl;
    room.loadRoom(roomName);
    room.loadParticles(partName);
    room.addFields();
    if (!room.getSources().empty() && room.getFieldCount() == 0) {
        return 1; // not one source could be made into a field, and addFields said why
    }
    Talvine::PointList wallPoints = room.getCorners();

    raylib::Window window(windowWidth, windowHeight, "talvineCL", 0, LOG_ALL);
    SetTargetFPS(targetFps);
    Talvine::RenderResources render;

    LoopState state;
    state.rotating = rotating;
    while (!WindowShouldClose()) {
        handleKeys(state, room);
        stepSimulation(state, room);
        wallPoints = room.getCorners();
        render.drawFrame(room, wallPoints, state.blurOn, state.showWalls, state.showFps);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(std::span<char*>(argv, static_cast<std::size_t>(argc)));
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "error: " << error.what() << std::endl;
        return 1;
    }
}
