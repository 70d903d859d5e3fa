// The table of keys and the actions they run.
#include "key_table.h"

#include <raylib.h>

#include <algorithm>
#include <array>

namespace Talvine {

namespace {

void toggleRotation(KeyTargets& t)
{
    t.state.rotating = !t.state.rotating;
}

void toggleWalls(KeyTargets& t)
{
    t.state.showWalls = !t.state.showWalls;
}

void toggleFps(KeyTargets& t)
{
    t.state.showFps = !t.state.showFps;
}

void reverseTurning(KeyTargets& t)
{
    t.state.rotationStep = -t.state.rotationStep;
}

void toggleBlur(KeyTargets& t)
{
    t.state.blurOn = !t.state.blurOn;
}

void togglePause(KeyTargets& t)
{
    t.state.paused = !t.state.paused;
}

void reverseTime(KeyTargets& t)
{
    t.room.reverseInterval();
}

void toggleLight(KeyTargets& t)
{
    t.state.light = t.state.light == ParticleLight::solid ? ParticleLight::additive : ParticleLight::solid;
}

void toggleHelp(KeyTargets& t)
{
    t.state.showHelp = !t.state.showHelp;
}

const std::array bindings{
    KeyBinding{KEY_R, "R", "turn the room or stop", toggleRotation},
    KeyBinding{KEY_L, "L", "walls on or off (blurred picture)", toggleWalls},
    KeyBinding{KEY_F, "F", "frame-rate counter", toggleFps},
    KeyBinding{KEY_D, "D", "reverse the direction of turning", reverseTurning},
    KeyBinding{KEY_B, "B", "blur on or off", toggleBlur},
    KeyBinding{KEY_SPACE, "Space", "pause or resume", togglePause},
    KeyBinding{KEY_T, "T", "reverse the flow of time", reverseTime},
    KeyBinding{KEY_A, "A", "additive light", toggleLight},
    KeyBinding{KEY_H, "H", "help panel", toggleHelp},
    KeyBinding{0, "left click", "a ring of particles at the cursor, fading away", nullptr},
    KeyBinding{KEY_ESCAPE, "Esc", "quit", nullptr},
};

} // namespace

std::span<const KeyBinding> keyBindings()
{
    return bindings;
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
    for (const KeyBinding& binding : bindings) {
        if (binding.act != nullptr && IsKeyPressed(binding.key)) {
            binding.act(targets);
        }
    }
}

} // namespace Talvine
