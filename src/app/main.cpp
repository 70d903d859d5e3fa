// talvineCL: start-up, the frame loop with its keys, and an orderly shutdown.
#include "command_line.h"
#include "data_files.h"
#include "frame_times.h"
#include "help_overlay.h"
#include "key_table.h"
#include "loop_state.h"
#include "recorder.h"
#include "scene_list.h"
#include "scene_view.h"
#include "screenshot_saver.h"
#include "shell.h"
#include "simulation_step.h"
#include "render.h"
#include "test_events.h"
#include "talvineCL.h"

#include <raylib-cpp.hpp>
#include <raylib.h>
#include <rlgl.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

const std::string roomName = "rooms/load.room";
const std::string partName = "particles/load.prtc";

namespace {

using Talvine::LoopState;

// The picture on the window now, owned until it goes out of scope.
class ShownPicture {
public:
    ShownPicture() : image(LoadImageFromScreen()) {}
    ~ShownPicture() { UnloadImage(image); }
    ShownPicture(const ShownPicture&) = delete;
    ShownPicture& operator=(const ShownPicture&) = delete;

    int width() const { return image.width; }
    int height() const { return image.height; }
    std::span<const std::uint8_t> rgba() const
    {
        return {static_cast<const std::uint8_t*>(image.data),
                static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4};
    }

private:
    Image image;
};

// Hands the frame just drawn to the recording, which starts with the first
// frame, at the size the window really has.
void recordFrame(std::optional<Talvine::Recorder>& recorder, const std::string& path)
{
    rlDrawRenderBatchActive();
    const ShownPicture shown;
    if (shown.rgba().data() == nullptr) {
        throw std::runtime_error("recording stopped: the window's picture could not be read");
    }
    if (!recorder) {
        recorder.emplace(path, shown.width(), shown.height(), Talvine::frameRate);
    }
    recorder->addFrame(shown.rgba());
}

bool runIsOver(const Talvine::Options& options, const LoopState& state, std::int64_t framesShown)
{
    return WindowShouldClose() || state.quit || (options.frames && framesShown >= *options.frames);
}

// What to try when the runtime has no device of the kind asked for.
std::string otherDevices(Talvine::DeviceKind missing)
{
    switch (missing) {
    case Talvine::DeviceKind::gpu:
        return "run with --device cpu, or --device any for whatever device there is";
    case Talvine::DeviceKind::cpu:
        return "run with --device any for whatever device there is";
    case Talvine::DeviceKind::any:
        break;
    }
    return "no device of any kind was found (--device cpu and --device any find none either)";
}

// Resources are owned by locals declared in acquisition order, so they are
// released in reverse order however the run ends.
int run(const Talvine::Options& options, const Talvine::SceneFolders& folders,
        const std::optional<Talvine::SceneFiles>& chosen)
{
    if (options.device) {
        Talvine::chooseDevice(*options.device);
    }

    Talvine::Room room(Talvine::sceneWidth, Talvine::sceneHeight, Talvine::frameRate);
    std::cout << "ok-1" << std::endl;
    room.loadRoom(chosen ? chosen->roomPath : Talvine::findDataFile(options.roomPath));
    room.loadParticles(chosen ? chosen->particlesPath : Talvine::findDataFile(options.particlesPath));
    Talvine::Room loaded = room;
    room.addFields();
    if (!room.getSources().empty() && room.getFieldCount() == 0) {
        return 1; // not one source could be made into a field, and addFields said why
    }
    Talvine::Scenery scenery = room.getScenery();

    // The simulation stays in scene pixels whatever the window's size.
    const Talvine::WindowSize scene{Talvine::sceneWidth, Talvine::sceneHeight};
    const Talvine::WindowSize shown = options.window.value_or(scene);
    const Talvine::SceneView view(shown, scene);

    Talvine::startDeviceRuntime(); // before the window's OpenGL driver loads
    raylib::Window window(shown.width, shown.height, "talvineCL", 0, LOG_ALL);
    // Esc is the shell's key: it asks before a changed scene is lost.
    SetExitKey(KEY_NULL);
    SetTargetFPS(options.framesPerSecond);
    Talvine::RenderResources render(view.box());

    LoopState state;
    state.rotating = options.rotating;
    state.look = options.light ? Talvine::Look::light : Talvine::Look::solid;
    state.longExposure = options.longExposure;
    state.showPhaseSpace = options.phaseSpace;
    state.scene = chosen;
    if (options.speedPower) {
        state.time.setSpeedPower(*options.speedPower);
    }
    Talvine::Shell shell(room, state, view, std::move(loaded), folders);
    std::optional<Talvine::Recorder> recorder;
    // Timed phases follow each other, each timed alone. Otherwise the next
    // frame's updates run while a frame is drawn, from the moment its picture
    // has taken the particles: the frame costs the longer of the two, not
    // their sum. The first frame's updates come before the loop, so that every
    // frame shows the room after its own updates, as the phases' order does;
    // keys then act from the next frame's updates on, as if pressed a frame later.
    const bool updatesWhileDrawing = !options.phases;
    Talvine::UpdatesWhileDrawing updates;
    const auto drawOnTop = [&] {
        updates.finish();
        shell.drawOnTop(shown.width, shown.height);
        if (state.showHelp) {
            Talvine::drawHelpOverlay(state, room, shown.width, shown.height);
        }
        if (options.recordPath) {
            recordFrame(recorder, *options.recordPath);
        }
    };

    Talvine::FrameTimes frameTimes;
    if (options.phases) {
        frameTimes.timePhases();
        render.timePhasesWith(frameTimes);
    }
    Talvine::TestEvents testEvents;
    std::int64_t framesShown = 0;
    if (updatesWhileDrawing && !runIsOver(options, state, framesShown)) {
        Talvine::advanceFrame(state, room);
    }
    while (!runIsOver(options, state, framesShown)) {
        Talvine::handleKeys({state, room, shell});
        shell.handlePointer();
        testEvents.inputsHandled();
        if (!updatesWhileDrawing) {
            Talvine::advanceFrame(state, room);
            frameTimes.phaseDone(Talvine::FramePhase::update);
        }
        scenery = room.getScenery();
        const bool lastFrame = options.frames && framesShown + 1 == *options.frames;
        const bool lastShot = options.shotPath && lastFrame;
        const bool screenshot = std::exchange(state.screenshotAsked, false);
        if (lastShot || screenshot) {
            render.keepNextPicture();
        }
        render.setExposureStops(state.exposureStops);
        render.setLongExposure(state.longExposure);
        if (std::exchange(state.cloudsRestarted, false)) {
            render.forgetLight();
        }
        shell.keepRayForFrame();
        {
            // This run's own F12 screenshot is the whole scene, saved below without overwriting.
            const Talvine::RaylibScreenshotTurnedAway turnedAway;
            render.drawFrame(room, scenery, state.blurOn, state.showWalls, state.showFps, state.look, drawOnTop, [&] {
                if (updatesWhileDrawing && !lastFrame) {
                    updates.start(state, room);
                }
            });
        }
        state.exposure = render.getExposure();
        shell.endFrame();
        frameTimes.frameShown();
        ++framesShown;
        if (screenshot) {
            shell.saveScreenshot(render);
        }
        if (lastShot && !render.savePicture(*options.shotPath)) {
            throw std::runtime_error("the picture could not be saved to " + *options.shotPath);
        }
        testEvents.frameShown(framesShown, shell.footLine());
    }
    if (options.stats) {
        std::cout << frameTimes.summary() << std::endl;
    }
    if (options.phases) {
        std::cout << frameTimes.phaseSummary() << std::endl;
    }
    if (recorder) {
        recorder->finish();
        std::cout << "recorded " << recorder->framesWritten() << " frames to " << recorder->path() << std::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv, argv + argc);
    Talvine::Options options;
    try {
        options = Talvine::parseCommandLine(args, roomName, partName);
    } catch (const Talvine::CommandLineError& error) {
        std::cerr << "talvineCL: " << error.what() << std::endl;
        return 1;
    }
    if (options.showHelp) {
        std::cout << Talvine::helpText();
        return 0;
    }
    if (options.showVersion) {
        std::cout << "talvineCL " << TALVINE_VERSION << std::endl;
        return 0;
    }
    const Talvine::SceneFolders folders = Talvine::sceneFoldersOf(std::filesystem::current_path());
    const std::vector<Talvine::SceneFiles> scenes = Talvine::listScenes(folders);
    if (options.listScenes) {
        std::cout << Talvine::sceneListing(scenes) << std::flush;
        return 0;
    }
    if (const std::optional<std::string> missing = Talvine::missingChoice(options, scenes, folders)) {
        std::cerr << "talvineCL: " << *missing << std::endl;
        return 1;
    }
    for (const std::string& warning : options.warnings) {
        std::cerr << "talvineCL: warning: " << warning << std::endl;
    }
    // A SYCL device built on OpenMP (a CPU device) keeps its idle threads
    // spinning long after each update by default, on the cores that draw the
    // frame; sleeping at once halves a frame on two cores but costs every
    // launch a wake-up, most of a small room's update. LLVM's OpenMP spins
    // for a millisecond first, so that a frame's launches, which come
    // together, find their threads awake. A policy the user set stays.
    setenv("OMP_WAIT_POLICY", "passive", 0);
    setenv("KMP_BLOCKTIME", "1", 0);

    try {
        return run(options, folders, Talvine::chosenScene(options, scenes, folders.shippedDir));
    } catch (const Talvine::NoDevice& error) {
        std::cout.flush();
        std::cerr << "error: " << error.what() << "; " << otherDevices(error.kind()) << std::endl;
        return 1;
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "error: " << error.what() << std::endl;
        return 1;
    }
}
