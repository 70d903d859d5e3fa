// What a run does between frames beyond the simulation itself: editing, the
// click rings, reset, saving, stepping and the speed, switching scenes, and
// the notice that says what happened. The key table and the pointer call in
// here. Nothing the user made is lost on the way: a changed scene is left,
// by Esc or for another scene, only once the same key is pressed again, and
// the question or the line to type at the foot of the window (a scene's
// name, whether to save over one) takes the keyboard until it is answered.
#pragma once

#include "click_rings.h"
#include "loop_state.h"
#include "notice.h"
#include "phase_panel.h"
#include "prompt.h"
#include "render.h"
#include "scene_editor.h"
#include "scene_list.h"
#include "scene_menu.h"
#include "scene_view.h"
#include "talvineCL.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Talvine {

class Shell {
public:
    // `loaded` is the room as its files gave it, before its fields were made:
    // what a reset goes back to. The scenes are looked for in `folders`.
    Shell(Room& room, LoopState& state, SceneView view, Room loaded, SceneFolders folders);

    // Whether the keyboard goes to a prompt or to the list of scenes this
    // frame, rather than to the key table.
    bool takesKeys() const { return prompt.has_value() || menu.has_value(); }
    // This frame's keyboard and pointer, for the prompt or the list of scenes.
    void handleModalInput();
    // The mouse of this frame: editing in editing mode, else click rings.
    void handlePointer();
    // The ray's trail, the phase-space panel, the handles of editing mode, the list of scenes, the prompt and
    // the notice, over the finished picture.
    void drawOnTop(int windowWidth, int windowHeight);
    // One frame gone by.
    void endFrame();
    // The ray's trail as it stands before this frame's updates start, to be drawn over the picture of that moment.
    void keepRayForFrame();

    // Esc: drops what editing is drawing, else ends the run, asking first
    // when the scene has unsaved changes.
    void escape();
    void toggleEditing();
    // Backspace: clears the ray if there is one, else restarts the scene at time 0.
    void reset();
    // Ctrl+S: saves one of the user's scenes under its own name, and asks a name for any other.
    void save();
    // Ctrl+Shift+S: asks a name to save the scene under.
    void saveAs();
    // Saves the picture the renderer kept as the next free screenshotNNN.png.
    void saveScreenshot(const RenderResources& render);
    void stepOnce();
    void faster();
    void slower();
    // The next (+1) or previous (-1) scene of the list.
    void switchScene(int direction);
    // The scene of that number, counted from 1, in the list.
    void pickScene(int number);
    // O: the list of every scene, to open one.
    void openSceneList();
    void undo();
    void redo();
    void deleteAtPointer();
    void cycleColourAtPointer();
    // Enter in editing: the count and angles of the source under the pointer, typed.
    void editSourceAtPointer();
    void newRoom();
    void newBody();
    void placeShape(ReadyShape shape);
    void placeGlassAtPointer();
    void stepGlassIndexAtPointer();
    void toggleSmoothAtPointer();
    void toggleSurfaceAtPointer();
    // G out of editing: the boundary map of the room's walls on or off.
    void togglePhaseSpace();

    const Notice& currentNotice() const { return notice; }
    // What the foot of the window shows: the prompt, else the notice.
    std::string footLine() const;

private:
    // What an open prompt is about.
    enum class Asking { sceneName, saveOver, dropSources, sourceValues };
    // A way of leaving the scene shown, which asks first when it has unsaved changes.
    enum class Leave { quit, nextScene, previousScene, pickScene, sceneList };
    struct LeaveAsked {
        Leave leave;
        std::size_t which; // the scene's row, for a scene of the list
        std::string question;
    };

    std::optional<Point2f> pointerInScene() const;
    bool refuseOutsideEditing(const std::string& what);
    // Whether the scene may be left now; if it has unsaved changes, the
    // first time it asks, and the same way of leaving again goes on.
    bool mayLeave(Leave leave, std::size_t which, const std::string& again);
    // The scenes to switch between, or nothing (and a notice why) while editing or when there are none.
    std::optional<std::vector<SceneFiles>> scenesToSwitchTo();
    std::optional<std::size_t> shownRow(const std::vector<SceneFiles>& scenes) const;
    void showScene(const std::vector<SceneFiles>& scenes, std::size_t index);
    // Replaces the fields by new ones from the sources, at time 0.
    void restartClouds();
    // An undo or redo outside editing changed the scene: it runs anew from there.
    void changedOutsideEditing();

    void ask(Asking about, Prompt question);
    void askName(const std::string& initial);
    void nameEntered(const std::string& name);
    void writeScene(const std::string& name);
    void answered(Prompt::Outcome outcome);
    void handleMenuInput();
    // Shift+drag outside editing: a ray from the press point along the drag.
    void aimRay(bool shift);
    // A click in the boundary map: a ray from that wall point at that angle. False outside the map.
    bool rayFromMap();

    Room& room;
    LoopState& state;
    SceneView view;
    Room loaded;
    SceneFolders folders;
    SceneEditor editor;
    ClickRings rings;
    Notice notice;
    std::optional<Prompt> prompt;
    Asking asking = Asking::sceneName;
    // The name a question about saving over is about, and the source a typed line is for.
    std::string nameToSave;
    std::size_t sourceToEdit = 0;
    std::optional<SceneMenu> menu;
    std::optional<LeaveAsked> leaveAsked;
    // The list or a prompt had this frame's input: the pointer does nothing else.
    bool pointerTaken = false;
    // Where a Shift+drag that launches a ray began, and the trail drawn this frame.
    std::optional<Point2f> rayPress;
    std::vector<Point2f> shownRay;
    PhasePanel phasePanel;
};

} // namespace Talvine
