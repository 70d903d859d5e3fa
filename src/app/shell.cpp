// The shell's actions. Each says on screen what it did or why it did nothing.
#include "shell.h"

#include "editor_handles.h"
#include "scene_folder.h"
#include "scene_saver.h"
#include "screenshot_saver.h"
#include "simulation_step.h"
#include "source_values.h"

#include <raylib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <utility>

namespace Talvine {

namespace {

// A handle is under the pointer within this many window pixels.
constexpr float pickPixels = 12.0f;
// A source's count and two angles, typed, fit in this many characters.
constexpr std::size_t longestSourceLine = 48;

// The simulated time, continuing the frame-rate counter's line in its font, size and colour.
void drawTimeBesideCounter(double seconds)
{
    constexpr int counterFontSize = 20; // raylib's DrawFPS
    const int fps = GetFPS();
    const Color colour = fps < 15 ? RED : fps < 30 ? ORANGE : LIME;
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%2i FPS  ", fps);
    const int left = fpsCounterLeft + MeasureText(text.data(), counterFontSize);
    std::snprintf(text.data(), text.size(), "t = %.1f s", seconds);
    DrawText(text.data(), left, fpsCounterTop, counterFontSize, colour);
}

// The keyboard of this frame as a prompt takes it.
PromptKeys promptKeys()
{
    PromptKeys keys;
    for (int c = GetCharPressed(); c != 0; c = GetCharPressed()) {
        if (c > 0 && c < 128) {
            keys.typed += static_cast<char>(c);
        }
    }
    keys.enter = IsKeyPressed(KEY_ENTER) || IsKeyPressed(KEY_KP_ENTER);
    keys.escape = IsKeyPressed(KEY_ESCAPE);
    keys.backspace = IsKeyPressed(KEY_BACKSPACE);
    return keys;
}

} // namespace

Shell::Shell(Room& liveRoom, LoopState& loopState, SceneView sceneView, Room loadedRoom, SceneFolders sceneFolders)
    : room(liveRoom), state(loopState), view(std::move(sceneView)), loaded(std::move(loadedRoom)),
      folders(std::move(sceneFolders)), editor(pickPixels / view.windowScale())
{
}

std::optional<Point2f> Shell::pointerInScene() const
{
    const Vector2 cursor = GetMousePosition();
    return view.toScene({cursor.x, cursor.y});
}

void Shell::handleModalInput()
{
    // The pointer of this frame was the list's or the prompt's, whatever it did.
    pointerTaken = true;
    if (menu) {
        handleMenuInput();
        return;
    }
    if (prompt) {
        const Prompt::Outcome outcome = prompt->handle(promptKeys());
        if (outcome != Prompt::Outcome::open) {
            answered(outcome);
        }
    }
}

void Shell::handlePointer()
{
    if (std::exchange(pointerTaken, false) || takesKeys()) {
        return;
    }
    if (state.editing) {
        rayPress.reset();
        PointerInput input;
        input.cursor = pointerInScene();
        input.leftPressed = IsMouseButtonPressed(MOUSE_BUTTON_LEFT);
        input.leftDown = IsMouseButtonDown(MOUSE_BUTTON_LEFT);
        input.leftReleased = IsMouseButtonReleased(MOUSE_BUTTON_LEFT);
        input.rightPressed = IsMouseButtonPressed(MOUSE_BUTTON_RIGHT);
        input.wheel = GetMouseWheelMove();
        input.shift = IsKeyDown(KEY_LEFT_SHIFT) || IsKeyDown(KEY_RIGHT_SHIFT);
        editor.handlePointer(room, input, notice);
        if (const std::optional<std::string>& question = editor.question()) {
            ask(Asking::dropSources, Prompt::question(*question));
        }
        return;
    }
    if (state.showPhaseSpace && IsMouseButtonPressed(MOUSE_BUTTON_LEFT) && rayFromMap()) {
        return;
    }
    const bool shift = IsKeyDown(KEY_LEFT_SHIFT) || IsKeyDown(KEY_RIGHT_SHIFT);
    if (rayPress || (shift && IsMouseButtonPressed(MOUSE_BUTTON_LEFT))) {
        aimRay(shift);
        return;
    }
    // A left click inside the room emits a ring there.
    if (IsMouseButtonPressed(MOUSE_BUTTON_LEFT)) {
        if (const std::optional<Point2f> at = pointerInScene()) {
            rings.emitAt(room, *at);
        }
    }
}

void Shell::aimRay(bool shift)
{
    // A drag shorter than this many scene pixels gives no direction.
    constexpr float shortestAim = 4.0f;
    const std::optional<Point2f> at = pointerInScene();
    if (IsMouseButtonPressed(MOUSE_BUTTON_LEFT)) {
        rayPress = at;
        if (!at) {
            notice.say("a ray starts inside the room: Shift and drag from there");
        }
        return;
    }
    if (!IsMouseButtonReleased(MOUSE_BUTTON_LEFT)) {
        return;
    }
    const Point2f from = *std::exchange(rayPress, std::nullopt);
    const Point2f aim = at ? Point2f{at->x - from.x, at->y - from.y} : Point2f{0.0f, 0.0f};
    if (!shift || std::hypot(aim.x, aim.y) < shortestAim) {
        notice.say("a ray: hold Shift and drag from its start the way it goes");
        return;
    }
    if (!state.ray.launch(room, from, aim)) {
        notice.say("a ray starts inside the room, outside the bodies");
        return;
    }
    notice.say("a ray: Backspace clears it");
}

bool Shell::rayFromMap()
{
    const Vector2 cursor = GetMousePosition();
    const std::optional<PhasePoint> point = phasePointAt(phasePanelBox(view.window()), {cursor.x, cursor.y});
    if (!point) {
        return false;
    }
    const std::optional<RayStart> start = rayFromWalls(room, point->along, point->sine);
    if (!start || !state.ray.launch(room, start->at, start->way)) {
        notice.say("no ray starts there: the room's wall there lies against a body or outside");
        return true;
    }
    std::array<char, 96> text{};
    std::snprintf(text.data(), text.size(), "a ray from %.3f along the walls at sine %.2f: Backspace clears it",
                  static_cast<double>(point->along), static_cast<double>(point->sine));
    notice.say(text.data());
    return true;
}

void Shell::togglePhaseSpace()
{
    state.showPhaseSpace = !state.showPhaseSpace;
    notice.say(state.showPhaseSpace ? "phase space: where along the room's walls particles meet them, and the sine "
                                      "of their angle; a click there launches a ray"
                                    : "phase space off");
}

void Shell::keepRayForFrame() { shownRay = state.ray.trail() ? state.ray.trail()->polyline() : std::vector<Point2f>{}; }

void Shell::drawOnTop(int windowWidth, int windowHeight)
{
    for (std::size_t k = 1; k < shownRay.size(); ++k) {
        const Point2f a = view.toWindow(shownRay[k - 1]);
        const Point2f b = view.toWindow(shownRay[k]);
        DrawLineV({a.x, a.y}, {b.x, b.y}, rayColour);
    }
    if (state.showPhaseSpace) {
        phasePanel.draw(state.phaseMap, phasePanelBox(view.window()), state.ray.mapPoints());
    }
    if (state.showFps) {
        drawTimeBesideCounter(state.time.seconds(Room::interval));
    }
    if (state.editing) {
        drawEditorHandles(editor, room, view, pointerInScene());
        // Below the frame-rate line when it shows, so that neither hides the other.
        const int top = state.showFps ? fpsCounterTop + 28 : 10;
        DrawRectangle(10, top, MeasureText("EDITING", 20) + 16, 32, Color{16, 16, 24, 255});
        DrawText("EDITING", 18, top + 6, 20, Color{255, 200, 80, 255});
    }
    if (menu) {
        menu->draw();
    }
    if (prompt) {
        // The prompt at the foot, and the notice that went with it just above.
        drawFootLine(prompt->shown(), windowWidth, windowHeight, 0);
        if (notice.text() != prompt->shown()) {
            drawFootLine(notice.text(), windowWidth, windowHeight, 1);
        }
        return;
    }
    drawFootLine(notice.text(), windowWidth, windowHeight, 0);
}

std::string Shell::footLine() const { return prompt ? prompt->shown() : notice.text(); }

void Shell::endFrame()
{
    notice.tick();
    state.unsavedChanges = editor.unsaved();
}

void Shell::restartClouds()
{
    state.ray.forget();
    state.phaseMap.clear();
    room.clearFields();
    room.addFields();
    state.time.restart();
    state.cloudsRestarted = true;
}

void Shell::escape()
{
    if (state.editing && editor.cancel(notice)) {
        return;
    }
    if (mayLeave(Leave::quit, 0, "Esc again quits")) {
        state.quit = true;
    }
}

bool Shell::mayLeave(Leave leave, std::size_t which, const std::string& again)
{
    if (!editor.unsaved()) {
        return true;
    }
    // The question stands while its notice shows; another notice drops it.
    if (leaveAsked && leaveAsked->leave == leave && leaveAsked->which == which &&
        notice.text() == leaveAsked->question) {
        leaveAsked.reset();
        return true;
    }
    const std::string question = "unsaved changes: " + again + ", Ctrl+S saves";
    leaveAsked = LeaveAsked{leave, which, question};
    notice.say(question);
    return false;
}

void Shell::toggleEditing()
{
    state.editing = !state.editing;
    if (state.editing) {
        editor.begin();
        notice.say("editing: drag corners, bodies by their centre and sources, click a wall for a corner, drag from a "
                   "point for a source");
        return;
    }
    // The scene as edited is what a reset goes back to from now on.
    room.clearFields();
    loaded = room;
    restartClouds();
    notice.say("editing done: the clouds start again from their sources");
}

void Shell::reset()
{
    if (state.ray.clear(room)) {
        notice.say("ray cleared");
        return;
    }
    if (!state.editing) {
        // The corners as loaded or as last edited, not as turned since.
        room = loaded;
    }
    restartClouds();
    notice.say("reset: time 0");
}

void Shell::save()
{
    if (state.scene && state.scene->origin == SceneOrigin::user) {
        writeScene(state.scene->name);
        return;
    }
    const std::vector<SceneFiles> scenes = listScenes(folders);
    std::vector<std::string> names;
    for (const SceneFiles& scene : scenes) {
        names.push_back(scene.name);
    }
    askName(folders.userDir ? firstFreeSceneName(*folders.userDir, names).value_or("") : "");
}

void Shell::saveAs()
{
    if (state.scene && state.scene->origin == SceneOrigin::user) {
        askName(state.scene->name);
        return;
    }
    save();
}

void Shell::askName(const std::string& initial)
{
    if (!folders.userDir) {
        notice.say("could not save the scene: neither XDG_DATA_HOME nor HOME names a folder for your scenes");
        return;
    }
    ask(Asking::sceneName, Prompt::line("save as (Enter saves, Esc does not): ", initial, Prompt::Characters::sceneName,
                                        longestSceneName));
}

void Shell::ask(Asking about, Prompt question)
{
    asking = about;
    prompt = std::move(question);
    leaveAsked.reset();
}

void Shell::nameEntered(const std::string& name)
{
    if (const std::optional<std::string> flaw = sceneNameFlaw(name)) {
        notice.say(*flaw);
        askName(name);
        return;
    }
    nameToSave = name;
    if (sceneFileExists(*folders.userDir, name)) {
        ask(Asking::saveOver, Prompt::question("your scene " + name + " is there already: save over it? y or n"));
        return;
    }
    const std::vector<SceneFiles> scenes = listScenes(folders);
    if (const auto other = std::ranges::find(scenes, name, &SceneFiles::name); other != scenes.end()) {
        const std::string where =
            other->origin == SceneOrigin::shipped ? "shipped with the program" : "in the working directory";
        ask(Asking::saveOver,
            Prompt::question("the scene " + name + " " + where + " stays: save yours, shown in its place? y or n"));
        return;
    }
    writeScene(name);
}

void Shell::writeScene(const std::string& name)
{
    const SaveOutcome outcome = saveScene(room, *folders.userDir, name);
    if (outcome.saved) {
        std::cout << outcome.message << std::endl;
        state.scene = SceneFiles{name, roomFileIn(*folders.userDir, name).string(),
                                 particlesFileIn(*folders.userDir, name).string(), SceneOrigin::user};
        editor.saved();
        state.unsavedChanges = false;
    } else {
        std::cerr << "talvineCL: " << outcome.message << std::endl;
    }
    notice.say(outcome.message);
}

void Shell::answered(Prompt::Outcome outcome)
{
    const Prompt finished = std::move(*prompt);
    prompt.reset();
    const bool yes = outcome == Prompt::Outcome::yes;
    switch (asking) {
    case Asking::sceneName:
        if (outcome == Prompt::Outcome::entered) {
            nameEntered(finished.typed());
        } else {
            notice.say("not saved");
        }
        return;
    case Asking::saveOver:
        if (yes) {
            writeScene(nameToSave);
        } else {
            askName(nameToSave);
        }
        return;
    case Asking::dropSources:
        editor.answer(room, yes, notice);
        return;
    case Asking::sourceValues:
        if (outcome == Prompt::Outcome::entered &&
            !editor.setSourceValues(room, sourceToEdit, finished.typed(), notice)) {
            // What was typed stays to be put right.
            ask(Asking::sourceValues, finished);
        }
        return;
    }
}

void Shell::saveScreenshot(const RenderResources& render)
{
    const ScreenshotOutcome outcome = Talvine::saveScreenshot(render, folders.workDir);
    if (outcome.saved) {
        std::cout << outcome.message << std::endl;
    } else {
        std::cerr << "talvineCL: warning: " << outcome.message << std::endl;
    }
    notice.say(outcome.message);
}

void Shell::stepOnce()
{
    if (state.editing || !state.paused) {
        notice.say("the right arrow makes one update while paused (Space), not while editing");
        return;
    }
    makeUpdates(state, room, 1);
}

void Shell::faster()
{
    if (!state.time.faster()) {
        notice.say("speed " + state.time.speedLabel() + " is the fastest");
        return;
    }
    notice.say("speed " + state.time.speedLabel());
}

void Shell::slower()
{
    if (!state.time.slower()) {
        notice.say("speed " + state.time.speedLabel() + " is the slowest");
        return;
    }
    notice.say("speed " + state.time.speedLabel());
}

std::optional<std::vector<SceneFiles>> Shell::scenesToSwitchTo()
{
    if (state.editing) {
        notice.say("leave editing (E) before switching scenes");
        return std::nullopt;
    }
    std::vector<SceneFiles> scenes = listScenes(folders);
    if (scenes.empty()) {
        notice.say("there are no scenes, neither yours nor in rooms/ and particles/");
        return std::nullopt;
    }
    return scenes;
}

std::optional<std::size_t> Shell::shownRow(const std::vector<SceneFiles>& scenes) const
{
    if (!state.scene) {
        return std::nullopt;
    }
    const auto shown = std::ranges::find_if(scenes, [&](const SceneFiles& scene) {
        return scene.name == state.scene->name && scene.origin == state.scene->origin;
    });
    return shown == scenes.end() ? std::nullopt : std::optional<std::size_t>(shown - scenes.begin());
}

void Shell::switchScene(int direction)
{
    const std::optional<std::vector<SceneFiles>> scenes = scenesToSwitchTo();
    if (!scenes) {
        return;
    }
    const auto count = static_cast<std::ptrdiff_t>(scenes->size());
    std::ptrdiff_t next = direction > 0 ? 0 : count - 1;
    if (const std::optional<std::size_t> current = shownRow(*scenes)) {
        next = (static_cast<std::ptrdiff_t>(*current) + direction % count + count) % count;
    }
    const Leave leave = direction > 0 ? Leave::nextScene : Leave::previousScene;
    if (mayLeave(leave, 0,
                 direction > 0 ? "Page Down again shows the next scene" : "Page Up again shows the one before")) {
        showScene(*scenes, static_cast<std::size_t>(next));
    }
}

void Shell::pickScene(int number)
{
    const std::optional<std::vector<SceneFiles>> scenes = scenesToSwitchTo();
    if (!scenes) {
        return;
    }
    if (number < 1 || static_cast<std::size_t>(number) > scenes->size()) {
        notice.say("no scene " + std::to_string(number) + ": there are " + std::to_string(scenes->size()));
        return;
    }
    const auto row = static_cast<std::size_t>(number - 1);
    if (mayLeave(Leave::pickScene, row, std::to_string(number) + " again shows " + (*scenes)[row].name)) {
        showScene(*scenes, row);
    }
}

void Shell::openSceneList()
{
    const std::optional<std::vector<SceneFiles>> scenes = scenesToSwitchTo();
    if (!scenes) {
        return;
    }
    const std::optional<std::size_t> shown = shownRow(*scenes);
    menu.emplace(*scenes, shown, view.window());
    leaveAsked.reset();
}

void Shell::handleMenuInput()
{
    SceneMenu& list = *menu;
    if (IsKeyPressed(KEY_ESCAPE) || IsKeyPressed(KEY_O)) {
        menu.reset();
        notice.say("no other scene opened");
        return;
    }
    const bool control = IsKeyDown(KEY_LEFT_CONTROL) || IsKeyDown(KEY_RIGHT_CONTROL);
    if (control && IsKeyPressed(KEY_S)) {
        menu.reset();
        const bool shift = IsKeyDown(KEY_LEFT_SHIFT) || IsKeyDown(KEY_RIGHT_SHIFT);
        shift ? saveAs() : save();
        return;
    }
    list.moveBy((IsKeyPressed(KEY_DOWN) ? 1 : 0) - (IsKeyPressed(KEY_UP) ? 1 : 0));
    list.moveBy(-static_cast<int>(GetMouseWheelMove()));
    const Vector2 cursor = GetMousePosition();
    const std::optional<std::size_t> pointed = list.rowAt({cursor.x, cursor.y});
    const bool clicked = pointed && IsMouseButtonPressed(MOUSE_BUTTON_LEFT);
    if (clicked) {
        list.choose(*pointed);
    }
    if (!clicked && !IsKeyPressed(KEY_ENTER) && !IsKeyPressed(KEY_KP_ENTER)) {
        return;
    }
    const std::size_t row = list.chosen();
    if (mayLeave(Leave::sceneList, row, "Enter or a click again opens " + list.chosenScene().name)) {
        const std::vector<SceneFiles> scenes = list.list();
        menu.reset();
        showScene(scenes, row);
    }
}

void Shell::showScene(const std::vector<SceneFiles>& scenes, std::size_t index)
{
    const SceneFiles& chosen = scenes[index];
    state.ray.forget();
    state.phaseMap.clear();
    Room fresh;
    fresh.loadRoom(chosen.roomPath);
    fresh.loadParticles(chosen.particlesPath);
    loaded = fresh;
    fresh.addFields();
    room = std::move(fresh);
    state.time.restart();
    state.cloudsRestarted = true;
    state.scene = chosen;
    editor.restartHistory();
    state.unsavedChanges = false;
    notice.say("scene " + chosen.name + ", " + originName(chosen.origin) + " (" + std::to_string(index + 1) + " of " +
               std::to_string(scenes.size()) + ")");
}

bool Shell::refuseOutsideEditing(const std::string& what)
{
    if (state.editing) {
        return false;
    }
    notice.say(what + " works in editing mode: press E");
    return true;
}

void Shell::changedOutsideEditing()
{
    if (state.editing) {
        return;
    }
    // The scene as it now stands is what a reset goes back to.
    room.clearFields();
    loaded = room;
    restartClouds();
    notice.say(notice.text() + "; the clouds start again from their sources");
}

void Shell::undo()
{
    if (editor.undo(room, notice)) {
        changedOutsideEditing();
    }
}

void Shell::redo()
{
    if (editor.redo(room, notice)) {
        changedOutsideEditing();
    }
}

void Shell::deleteAtPointer()
{
    if (!refuseOutsideEditing("Delete")) {
        editor.deleteAt(room, pointerInScene(), notice);
    }
}

void Shell::cycleColourAtPointer()
{
    if (!refuseOutsideEditing("C")) {
        editor.cycleColour(room, pointerInScene(), notice);
    }
}

void Shell::editSourceAtPointer()
{
    if (refuseOutsideEditing("Enter over a source")) {
        return;
    }
    const std::optional<std::size_t> source = editor.sourceUnder(room, pointerInScene());
    if (!source) {
        notice.say("point at a source to type its count and angles");
        return;
    }
    sourceToEdit = *source;
    ask(Asking::sourceValues,
        Prompt::line("source " + std::to_string(*source + 1) +
                         ": count, first angle, end angle (Enter sets them, Esc does not): ",
                     sourceValuesText(room.getSources()[*source]), Prompt::Characters::numbers, longestSourceLine));
}

void Shell::newRoom()
{
    if (!refuseOutsideEditing("N")) {
        editor.startOutline(Outline::room, notice);
    }
}

void Shell::newBody()
{
    if (!refuseOutsideEditing("M")) {
        editor.cycleBodyOutline(notice);
    }
}

void Shell::placeShape(ReadyShape shape)
{
    if (!refuseOutsideEditing("I, J and K")) {
        editor.placeShape(room, pointerInScene(), shape, notice);
    }
}

void Shell::placeGlassAtPointer()
{
    if (!refuseOutsideEditing("O")) {
        editor.placeGlass(room, pointerInScene(), notice);
    }
}

void Shell::stepGlassIndexAtPointer()
{
    if (!refuseOutsideEditing("X")) {
        editor.stepGlassIndex(room, pointerInScene(), notice);
    }
}

void Shell::toggleSmoothAtPointer()
{
    if (!refuseOutsideEditing("G")) {
        editor.toggleSmooth(room, pointerInScene(), notice);
    }
}

void Shell::toggleSurfaceAtPointer()
{
    if (!refuseOutsideEditing("V")) {
        editor.toggleSurface(room, pointerInScene(), notice);
    }
}

} // namespace Talvine
