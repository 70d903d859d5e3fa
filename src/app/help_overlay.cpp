// The help panel, drawn with raylib's default font on an opaque backing so
// that it reads the same over any picture.
#include "help_overlay.h"

#include "key_table.h"

#include <raylib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdint>
#include <span>

namespace Talvine {

namespace {

constexpr int fullFontSize = 20;
// Below this the default font stops being legible.
constexpr int smallestFontSize = 10;
constexpr int comfortableFontSize = 14;
constexpr int margin = 10;
constexpr int largestColumnCount = 3;
constexpr Color backing{16, 16, 24, 255};
constexpr Color keyText{245, 245, 245, 255};
constexpr Color stateText{255, 200, 80, 255};

std::string onOff(bool on) { return on ? "on" : "off"; }

// The exposure in force, and how far the user moved it from the automatic one.
std::string exposureText(const LoopState& state)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3g (automatic %+.1f stops)", static_cast<double>(state.exposure),
                  static_cast<double>(state.exposureStops));
    return text;
}

// "scene circle (shipped)", with a word when it has changed since it was loaded or saved.
std::string sceneText(const LoopState& state)
{
    const std::string scene =
        state.scene ? state.scene->name + " (" + originName(state.scene->origin) + ")" : "from the files named";
    return "scene " + scene + (state.unsavedChanges ? ", unsaved changes" : "");
}

// A positive step turns from +x towards +y, which is clockwise on the screen.
std::string turning(const LoopState& state)
{
    if (!state.rotating) {
        return "not turning";
    }
    return state.rotationStep > 0.0f ? "turning clockwise" : "turning anticlockwise";
}

// The particles in flight, and those an absorber stopped, which are no longer
// counted as alive. Counting the stopped ones walks every particle, which the
// panel does only while it is shown.
struct ParticleCounts {
    std::int64_t flying = 0;
    std::int64_t absorbed = 0;
};

ParticleCounts particleCounts(const Room& room)
{
    ParticleCounts counts;
    for (int i = 0; i < room.getFieldCount(); ++i) {
        const ParticleField& field = room.getField(i);
        const std::int64_t absorbed = field.countAbsorbed();
        counts.flying += field.getCount() - absorbed;
        counts.absorbed += absorbed;
    }
    return counts;
}

// "1 mirror", "2 mirror chains".
std::string counted(std::ptrdiff_t count, const std::string& what)
{
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// "glass of index 1.5", "2 glass of indices 1.5 and 1.33", "3 glass of indices 1.5, 1.5 and 2.42".
std::string glassText(const std::vector<Body>& bodies)
{
    std::vector<std::string> indices;
    for (const Body& body : bodies) {
        if (body.surface == Surface::glass) {
            std::array<char, 32> index{};
            std::snprintf(index.data(), index.size(), "%.3g", static_cast<double>(body.index));
            indices.emplace_back(index.data());
        }
    }
    if (indices.size() == 1) {
        return "glass of index " + indices.front();
    }
    std::string text = std::to_string(indices.size()) + " glass of indices ";
    for (std::size_t k = 0; k < indices.size(); ++k) {
        text += (k == 0 ? "" : k + 1 == indices.size() ? " and " : ", ") + indices[k];
    }
    return text;
}

// "bodies: 2 mirrors, 1 mirror chain, 1 absorber, glass of index 1.5", or "bodies: none".
std::string bodiesText(const std::vector<Body>& bodies)
{
    const auto mirrors =
        std::ranges::count_if(bodies, [](const Body& b) { return b.surface == Surface::mirror && b.closed; });
    const auto chains =
        std::ranges::count_if(bodies, [](const Body& b) { return b.surface == Surface::mirror && !b.closed; });
    const auto absorbers = std::ranges::count(bodies, Surface::absorber, &Body::surface);
    std::string text;
    for (const auto& [count, what] :
         {std::pair{mirrors, "mirror"}, std::pair{chains, "mirror chain"}, std::pair{absorbers, "absorber"}}) {
        if (count > 0) {
            text += (text.empty() ? "" : ", ") + counted(count, what);
        }
    }
    if (std::ranges::count(bodies, Surface::glass, &Body::surface) > 0) {
        text += (text.empty() ? "" : ", ") + glassText(bodies);
    }
    return "bodies: " + (text.empty() ? std::string("none") : text);
}

// "12.35 s".
std::string secondsText(double seconds)
{
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.2f s", seconds);
    return text.data();
}

// The widest of the texts the entries from first to end give.
template <typename Entry, typename TextOf>
int widestOf(std::span<const Entry> entries, std::size_t first, std::size_t end, int fontSize, TextOf textOf)
{
    int widest = 0;
    for (std::size_t i = first; i < std::min(end, entries.size()); ++i) {
        widest = std::max(widest, MeasureText(std::string(textOf(entries[i])).c_str(), fontSize));
    }
    return widest;
}

// The panel's arrangement: the keys in columns, top to bottom and then left
// to right, and the state lines under them.
struct PanelLayout {
    int fontSize = fullFontSize;
    int columns = 1;
    std::size_t rows = 0;
    std::vector<int> labelWidths; // of each column's keys, before their actions
    std::vector<int> columnWidths;
    int width = 0;
    int height = 0;

    int lineHeight() const { return fontSize + fontSize / 5; }
    int padding() const { return fontSize * 3 / 5; }
    int gap() const { return fontSize * 3 / 2; }
    int labelGap() const { return fontSize / 2; }
};

PanelLayout layoutAt(const HelpPanelLines& lines, int columns, int fontSize)
{
    PanelLayout layout;
    layout.fontSize = fontSize;
    layout.columns = columns;
    layout.rows = (lines.keys.size() + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns);
    const std::span<const KeyBinding> keys = keyBindings();
    int keysWidth = 0;
    for (int c = 0; c < columns; ++c) {
        const std::size_t first = static_cast<std::size_t>(c) * layout.rows;
        const std::size_t end = first + layout.rows;
        layout.labelWidths.push_back(widestOf(keys, first, end, fontSize, [](const KeyBinding& k) { return k.label; }));
        layout.columnWidths.push_back(
            layout.labelWidths.back() + layout.labelGap() +
            widestOf(keys, first, end, fontSize, [](const KeyBinding& k) { return k.action; }));
        keysWidth += layout.columnWidths.back() + (c > 0 ? layout.gap() : 0);
    }
    const int stateWidth = widestOf(std::span<const std::string>(lines.state), 0, lines.state.size(), fontSize,
                                    [](const std::string& line) { return line; });
    layout.width = std::max(keysWidth, stateWidth) + 2 * layout.padding();
    layout.height = static_cast<int>(layout.rows + lines.state.size()) * layout.lineHeight() + 2 * layout.padding();
    return layout;
}

// The largest font, down to a comfortable one, at which the panel fits in the
// window's top-right quarter, with the fewest columns that allow it; else the
// largest legible font at which it fits the window; else the smallest legible
// font in the columns that overflow least.
PanelLayout fittingLayout(const HelpPanelLines& lines, int windowWidth, int windowHeight)
{
    const int roomWidth = windowWidth - 2 * margin;
    const int roomHeight = windowHeight - 2 * margin;
    struct Fit {
        int width;
        int height;
        int smallestFont;
    };
    for (const Fit fit :
         {Fit{roomWidth / 2, roomHeight / 2, comfortableFontSize}, Fit{roomWidth, roomHeight, smallestFontSize}}) {
        for (int fontSize = fullFontSize; fontSize >= fit.smallestFont; --fontSize) {
            for (int columns = 1; columns <= largestColumnCount; ++columns) {
                const PanelLayout layout = layoutAt(lines, columns, fontSize);
                if (layout.width <= fit.width && layout.height <= fit.height) {
                    return layout;
                }
            }
        }
    }
    const auto overflow = [&](const PanelLayout& layout) {
        return std::max(layout.width - roomWidth, layout.height - roomHeight);
    };
    PanelLayout smallest = layoutAt(lines, 1, smallestFontSize);
    for (int columns = 2; columns <= largestColumnCount; ++columns) {
        const PanelLayout layout = layoutAt(lines, columns, smallestFontSize);
        if (overflow(layout) < overflow(smallest)) {
            smallest = layout;
        }
    }
    return smallest;
}

// The single ray's bounces and where it is, in whole scene pixels.
std::string rayText(const SingleRay& ray)
{
    if (!ray.trail()) {
        return "ray: none (Shift+drag launches one)";
    }
    const RayTrail& trail = *ray.trail();
    std::array<char, 96> text{};
    std::snprintf(text.data(), text.size(), "ray: %lld bounces, at (%.0f, %.0f)",
                  static_cast<long long>(trail.bounceCount()), static_cast<double>(trail.position().x),
                  static_cast<double>(trail.position().y));
    return text.data();
}

} // namespace

HelpPanelLines helpLines(const LoopState& state, const Room& room)
{
    HelpPanelLines lines;
    for (const KeyBinding& binding : keyBindings()) {
        lines.keys.push_back(keyHelpLine(binding));
    }
    // Reversing time negates the class-wide step with every field's.
    const bool timeReversed = Room::interval < 0.0f;
    const ParticleCounts particles = particleCounts(room);
    lines.state = {
        std::string(state.editing  ? "editing"
                    : state.paused ? "paused"
                                   : "running") +
            ", time " + (timeReversed ? "reversed" : "forward"),
        "simulated time " + secondsText(state.time.seconds(Room::interval)) + ", speed " + state.time.speedLabel(),
        sceneText(state),
        "room " + turning(state) + "; " + bodiesText(room.getBodies()),
        "blur " + onOff(state.blurOn) + ", walls " + onOff(state.showWalls) + ", " +
            (state.look == Look::light ? "light" : "solid marks"),
        "exposure " + exposureText(state) + ", long exposure " + onOff(state.longExposure) + "; " + rayText(state.ray),
        "particles " + std::to_string(particles.flying) + " in flight, " + std::to_string(particles.absorbed) +
            " absorbed",
        "device " + state.deviceName.value_or("not in use yet"),
    };
    return lines;
}

HelpPanelPlace helpPanelPlace(const HelpPanelLines& lines, int windowWidth, int windowHeight)
{
    const PanelLayout layout = fittingLayout(lines, windowWidth, windowHeight);
    return {windowWidth - margin - layout.width, margin, layout.width, layout.height, layout.fontSize};
}

void drawHelpOverlay(const LoopState& state, const Room& room, int windowWidth, int windowHeight)
{
    const HelpPanelLines lines = helpLines(state, room);
    const PanelLayout layout = fittingLayout(lines, windowWidth, windowHeight);
    const std::span<const KeyBinding> keys = keyBindings();
    const int left = windowWidth - margin - layout.width;
    const int top = margin + layout.padding();
    DrawRectangle(left, margin, layout.width, layout.height, backing);
    int columnLeft = left + layout.padding();
    for (int c = 0; c < layout.columns; ++c) {
        for (std::size_t row = 0; row < layout.rows; ++row) {
            const std::size_t i = static_cast<std::size_t>(c) * layout.rows + row;
            if (i < keys.size()) {
                const int y = top + static_cast<int>(row) * layout.lineHeight();
                DrawText(std::string(keys[i].label).c_str(), columnLeft, y, layout.fontSize, keyText);
                DrawText(std::string(keys[i].action).c_str(),
                         columnLeft + layout.labelWidths[static_cast<std::size_t>(c)] + layout.labelGap(), y,
                         layout.fontSize, keyText);
            }
        }
        columnLeft += layout.columnWidths[static_cast<std::size_t>(c)] + layout.gap();
    }
    for (std::size_t i = 0; i < lines.state.size(); ++i) {
        DrawText(lines.state[i].c_str(), left + layout.padding(),
                 top + static_cast<int>(layout.rows + i) * layout.lineHeight(), layout.fontSize, stateText);
    }
}

} // namespace Talvine
