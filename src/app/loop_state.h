// What the frame loop keeps from one frame to the next: the switches of the
// keys, the pace of simulated time and the name of the device the particles run on.
#pragma once

#include "phase_map.h"
#include "ray_trail.h"
#include "render.h"
#include "scene_list.h"
#include "time_control.h"

#include <optional>
#include <string>

namespace Talvine {

inline constexpr float initialRotationStep = 0.05f; // degrees per simulated frame

struct LoopState {
    bool blurOn = true;
    bool showWalls = true;
    bool showFps = false;
    bool rotating = false;
    bool paused = false;
    bool showHelp = false;
    // F12 went down: the next frame's picture is saved as a screenshot.
    bool screenshotAsked = false;
    // While editing the simulation holds still.
    bool editing = false;
    TimeControl time;
    // The scene on show as it was loaded or last saved, if the run shows one,
    // and whether it has changed since.
    std::optional<SceneFiles> scene;
    bool unsavedChanges = false;
    // Esc has asked to end the run.
    bool quit = false;
    Look look = Look::solid;
    // The light look's exposure: stops added to the automatic one, and the
    // exposure in force at the last frame.
    float exposureStops = 0.0f;
    float exposure = 1.0f;
    bool longExposure = false;
    // Set when the clouds start again from their sources, so that the light
    // of the frames before is forgotten.
    bool cloudsRestarted = false;
    float rotationStep = initialRotationStep;
    // The single ray, if one is flying, which the updates move.
    SingleRay ray;
    // G out of editing: the boundary map of the room's walls, which the updates fill while it shows.
    bool showPhaseSpace = false;
    PhaseMap phaseMap;
    // Known once the first update with a field has made the device queue.
    std::optional<std::string> deviceName;
};

} // namespace Talvine
