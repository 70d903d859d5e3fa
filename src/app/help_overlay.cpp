// The help panel, drawn with raylib's default font on an opaque backing so
// that it reads the same over any picture.
#include "help_overlay.h"

#include <raylib.h>

#include <algorithm>
#include <cstdint>

namespace Talvine {

namespace {

constexpr int fontSize = 20;
constexpr int lineHeight = 24;
constexpr int padding = 12;
constexpr int margin = 10;
constexpr Color backing{16, 16, 24, 255};
constexpr Color keyText{245, 245, 245, 255};
constexpr Color stateText{255, 200, 80, 255};
// The first lines name the keys, the rest say how the run stands.
constexpr std::size_t keyLines = 6;

std::string onOff(bool on)
{
    return on ? "on" : "off";
}

// A positive step turns from +x towards +y, which is clockwise on the screen.
std::string turning(const LoopState& state)
{
    if (!state.rotating) {
        return "not turning";
    }
    return state.rotationStep > 0.0f ? "turning clockwise" : "turning anticlockwise";
}

std::int64_t particleCount(const Room& room)
{
    std::int64_t particles = 0;
    for (int i = 0; i < room.getFieldCount(); ++i) {
        particles += room.getField(i).getCount();
    }
    return particles;
}

} // namespace

std::vector<std::string> helpLines(const LoopState& state, const Room& room)
{
    // Reversing time negates the class-wide step with every field's.
    const bool timeReversed = Room::interval < 0.0f;
    return {
        "Space  pause          T  reverse time",
        "R      turn room      D  turn the other way",
        "B      blur           L  walls",
        "F      frame rate     A  additive light",
        "H      this help      Esc  quit",
        "click  a fading ring of particles",
        std::string(state.paused ? "paused" : "running") + ", time " + (timeReversed ? "reversed" : "forward"),
        "room " + turning(state),
        "blur " + onOff(state.blurOn) + ", walls " + onOff(state.showWalls) + ", light " +
            (state.light == ParticleLight::additive ? "additive" : "solid"),
        "particles " + std::to_string(particleCount(room)),
        "device " + state.deviceName.value_or("not in use yet"),
    };
}

void drawHelpOverlay(const LoopState& state, const Room& room, int windowWidth)
{
    const std::vector<std::string> lines = helpLines(state, room);
    int widest = 0;
    for (const std::string& line : lines) {
        widest = std::max(widest, MeasureText(line.c_str(), fontSize));
    }
    const int width = widest + 2 * padding;
    const int height = static_cast<int>(lines.size()) * lineHeight + 2 * padding;
    const int left = windowWidth - margin - width;
    DrawRectangle(left, margin, width, height, backing);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        DrawText(lines[i].c_str(), left + padding, margin + padding + static_cast<int>(i) * lineHeight, fontSize,
                 i < keyLines ? keyText : stateText);
    }
}

} // namespace Talvine
