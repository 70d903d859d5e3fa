// The table of keys and the actions they run.
#include "key_table.h"

#include <raylib.h>

#include <algorithm>
#include <array>

namespace Talvine {

namespace {

// Stops added to the automatic exposure, within eight of it.
void exposeBy(KeyTargets& t, float stops)
{
    constexpr float mostStops = 8.0f;
    t.state.exposureStops = std::clamp(t.state.exposureStops + stops, -mostStops, mostStops);
}

// I, J and K place a flat mirror, a square and a disc.
ReadyShape readyShapeOfKey(int key)
{
    return key == KEY_I ? ReadyShape::flatMirror : key == KEY_J ? ReadyShape::square : ReadyShape::disc;
}

const std::array bindings{
    KeyBinding{KEY_R, "R", "turn the room or stop", [](KeyTargets& t) { t.state.rotating = !t.state.rotating; }},
    KeyBinding{KEY_L, "L", "walls on or off (blurred picture)",
               [](KeyTargets& t) { t.state.showWalls = !t.state.showWalls; }},
    KeyBinding{KEY_F, "F", "frame rate and simulated time", [](KeyTargets& t) { t.state.showFps = !t.state.showFps; }},
    KeyBinding{KEY_D, "D", "reverse the direction of turning",
               [](KeyTargets& t) { t.state.rotationStep = -t.state.rotationStep; }},
    KeyBinding{KEY_B, "B", "blur on or off", [](KeyTargets& t) { t.state.blurOn = !t.state.blurOn; }},
    KeyBinding{KEY_SPACE, "Space", "pause or resume", [](KeyTargets& t) { t.state.paused = !t.state.paused; }},
    KeyBinding{KEY_T, "T", "reverse the flow of time", [](KeyTargets& t) { t.room.reverseInterval(); }},
    KeyBinding{KEY_A, "A", "solid marks or light",
               [](KeyTargets& t) { t.state.look = t.state.look == Look::solid ? Look::light : Look::solid; }},
    KeyBinding{KEY_LEFT_BRACKET, "[ ]", "light: exposure down or up half a stop",
               [](KeyTargets& t) { exposeBy(t, t.key == KEY_LEFT_BRACKET ? -0.5f : 0.5f); }, Chord::plain, 0,
               KEY_RIGHT_BRACKET},
    KeyBinding{KEY_P, "P", "light: long exposure, paths draw themselves",
               [](KeyTargets& t) { t.state.longExposure = !t.state.longExposure; }},
    KeyBinding{KEY_H, "H", "help panel", [](KeyTargets& t) { t.state.showHelp = !t.state.showHelp; }},
    KeyBinding{KEY_BACKSPACE, "Backspace", "clear the ray, else restart at time 0",
               [](KeyTargets& t) { t.shell.reset(); }},
    KeyBinding{KEY_MINUS, "- + (=)", "slower or faster, 1/8x to 8x",
               [](KeyTargets& t) { t.key == KEY_MINUS ? t.shell.slower() : t.shell.faster(); }, Chord::plain, 0,
               KEY_EQUAL},
    KeyBinding{KEY_RIGHT, "Right", "one update while paused", [](KeyTargets& t) { t.shell.stepOnce(); }},
    KeyBinding{KEY_PAGE_UP, "PgUp PgDn", "previous or next scene",
               [](KeyTargets& t) { t.shell.switchScene(t.key == KEY_PAGE_UP ? -1 : +1); }, Chord::plain, KEY_PAGE_DOWN},
    KeyBinding{KEY_ONE, "1-9", "scene of that number", [](KeyTargets& t) { t.shell.pickScene(t.key - KEY_ONE + 1); },
               Chord::plain, KEY_NINE},
    // The list of scenes is refused while editing, and glass is placed only then, so O serves both.
    KeyBinding{KEY_O, "O", "scene list; editing: glass lens, prism...",
               [](KeyTargets& t) { t.state.editing ? t.shell.placeGlassAtPointer() : t.shell.openSceneList(); }},
    KeyBinding{KEY_E, "E", "editing on or off", [](KeyTargets& t) { t.shell.toggleEditing(); }},
    KeyBinding{KEY_N, "N", "editing: draw a new room, click by click", [](KeyTargets& t) { t.shell.newRoom(); }},
    KeyBinding{KEY_M, "M", "editing: new mirror, again absorber, glass", [](KeyTargets& t) { t.shell.newBody(); }},
    KeyBinding{KEY_I, "I J K", "editing: mirror line, square or disc",
               [](KeyTargets& t) { t.shell.placeShape(readyShapeOfKey(t.key)); }, Chord::plain, KEY_K},
    KeyBinding{KEY_X, "X", "editing: glass index, 1.33 up to 2.42",
               [](KeyTargets& t) { t.shell.stepGlassIndexAtPointer(); }},
    KeyBinding{KEY_G, "G", "phase space, click: ray; editing: smooth",
               [](KeyTargets& t) { t.state.editing ? t.shell.toggleSmoothAtPointer() : t.shell.togglePhaseSpace(); }},
    KeyBinding{KEY_V, "V", "editing: body mirror, absorber or glass",
               [](KeyTargets& t) { t.shell.toggleSurfaceAtPointer(); }},
    KeyBinding{KEY_C, "C", "editing: next colour of the source", [](KeyTargets& t) { t.shell.cycleColourAtPointer(); }},
    KeyBinding{KEY_ENTER, "Enter", "editing: type a source's count, angles",
               [](KeyTargets& t) { t.shell.editSourceAtPointer(); }},
    KeyBinding{KEY_DELETE, "Delete", "editing: remove a corner, source or body",
               [](KeyTargets& t) { t.shell.deleteAtPointer(); }},
    KeyBinding{KEY_Z, "Ctrl+Z", "undo, editing or not", [](KeyTargets& t) { t.shell.undo(); }, Chord::control},
    KeyBinding{KEY_Y, "Ctrl+Y", "redo (or Ctrl+Shift+Z)", [](KeyTargets& t) { t.shell.redo(); }, Chord::control, 0,
               KEY_Z, Chord::controlShift},
    KeyBinding{KEY_S, "Ctrl+S", "save yours, or name a new one", [](KeyTargets& t) { t.shell.save(); }, Chord::control},
    KeyBinding{KEY_S, "Ctrl+Shift+S", "save as a name typed", [](KeyTargets& t) { t.shell.saveAs(); },
               Chord::controlShift},
    KeyBinding{0, "left click", "a ring there; Shift+drag: a single ray", nullptr},
    KeyBinding{0, "drag", "editing: move it, or all with Shift", nullptr},
    KeyBinding{0, "click wall", "editing: a new corner there", nullptr},
    KeyBinding{0, "drag out", "editing: a source aimed along the drag", nullptr},
    KeyBinding{0, "right click", "editing: remove as Delete does", nullptr},
    KeyBinding{0, "wheel", "editing: count, glass n, range; Shift: turn", nullptr},
    KeyBinding{KEY_F12, "F12", "screenshot: next free screenshotNNN.png",
               [](KeyTargets& t) { t.state.screenshotAsked = true; }},
    KeyBinding{KEY_ESCAPE, "Esc", "quit, asks if unsaved; drop new room", [](KeyTargets& t) { t.shell.escape(); }},
};

} // namespace

std::span<const KeyBinding> keyBindings() { return bindings; }

std::vector<KeyChord> keysOf(const KeyBinding& binding)
{
    std::vector<KeyChord> keys;
    for (int key = binding.key; key <= std::max(binding.key, binding.lastKey); ++key) {
        keys.push_back({key, binding.chord});
    }
    if (binding.alsoKey != 0) {
        keys.push_back({binding.alsoKey, binding.alsoChord});
    }
    return keys;
}

std::string keyHelpLine(const KeyBinding& binding)
{
    constexpr std::size_t labelColumn = 7;
    std::string line(binding.label);
    line.resize(std::max(labelColumn, line.size() + 2), ' ');
    return line + std::string(binding.action);
}

void handleKeys(KeyTargets targets)
{
    if (targets.shell.takesKeys()) {
        targets.shell.handleModalInput();
        return;
    }
    const bool control = IsKeyDown(KEY_LEFT_CONTROL) || IsKeyDown(KEY_RIGHT_CONTROL);
    const bool shift = IsKeyDown(KEY_LEFT_SHIFT) || IsKeyDown(KEY_RIGHT_SHIFT);
    const Chord held = !control ? Chord::plain : shift ? Chord::controlShift : Chord::control;
    for (const KeyBinding& binding : bindings) {
        if (binding.act == nullptr) {
            continue;
        }
        for (const KeyChord pressed : keysOf(binding)) {
            if (pressed.chord == held && IsKeyPressed(pressed.key)) {
                targets.key = pressed.key;
                binding.act(targets);
            }
        }
    }
}

} // namespace Talvine
