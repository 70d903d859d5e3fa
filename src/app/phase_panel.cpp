// The phase-space panel's pixels, its texture and what is drawn over it.
#include "phase_panel.h"

#include <raylib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace Talvine {

namespace {

constexpr Color backing{8, 8, 16, 235};
constexpr Color axisColour{90, 90, 120, 255};
constexpr Color labelColour{200, 200, 220, 255};
constexpr int labelSize = 20;
constexpr int labelMargin = 6;

constexpr std::size_t bytesPerBin = 4;
constexpr std::size_t mapBytes = static_cast<std::size_t>(PhaseMap::columns) * PhaseMap::rows * bytesPerBin;

// The axes named at their ends: along the walls 0 to 1 at the foot, the sine 1, 0 and -1 at the left.
void drawAxes(PanelBox box)
{
    const int middle = box.top + box.height / 2;
    DrawRectangle(box.left, middle, box.width, 1, axisColour);
    const int foot = box.top + box.height - labelSize - labelMargin;
    const int left = box.left + labelMargin;
    DrawText("sine 1", left, box.top + labelMargin, labelSize, labelColour);
    DrawText("0", left, middle - labelSize - 2, labelSize, labelColour);
    DrawText("-1", left, foot - labelSize - labelMargin, labelSize, labelColour);
    const char* along = "0  along the walls";
    DrawText(along, left, foot, labelSize, labelColour);
    DrawText("1", box.left + box.width - labelMargin - MeasureText("1", labelSize), foot, labelSize, labelColour);
}

// A square at each of the ray's bounces, the latest larger, each in a dark
// rim so that it stands out from lit bins of much the same colour.
void drawRayPoints(PanelBox box, const std::deque<PhasePoint>& points)
{
    constexpr Color rim{backing.r, backing.g, backing.b, 255};
    for (std::size_t k = 0; k < points.size(); ++k) {
        const int size = k + 1 == points.size() ? latestRayMark : rayMark;
        const Point2f at = windowPointOf(box, points[k]);
        const int left = static_cast<int>(std::lround(at.x)) - size / 2;
        const int top = static_cast<int>(std::lround(at.y)) - size / 2;
        DrawRectangle(left - 1, top - 1, size + 2, size + 2, rim);
        DrawRectangle(left, top, size, size, rayColour);
    }
}

} // namespace

PanelBox phasePanelBox(WindowSize window)
{
    return {window.width - window.width / 2, window.height - window.height / 2, window.width / 2, window.height / 2};
}

std::optional<PhasePoint> phasePointAt(PanelBox box, Point2f windowPoint)
{
    const float x = (windowPoint.x - static_cast<float>(box.left)) / static_cast<float>(box.width);
    const float y = (windowPoint.y - static_cast<float>(box.top)) / static_cast<float>(box.height);
    if (!(x >= 0.0f && x < 1.0f && y >= 0.0f && y < 1.0f)) {
        return std::nullopt;
    }
    return PhasePoint{x, 1.0f - 2.0f * y};
}

Point2f windowPointOf(PanelBox box, PhasePoint point)
{
    return {static_cast<float>(box.left) + point.along * static_cast<float>(box.width),
            static_cast<float>(box.top) + (1.0f - point.sine) / 2.0f * static_cast<float>(box.height)};
}

std::uint8_t binLevel(std::uint32_t count, std::uint32_t densest)
{
    if (count == 0 || densest == 0) {
        return 0;
    }
    constexpr double dimmest = 60.0;
    const double share =
        densest > 1 ? std::log(static_cast<double>(std::min(count, densest))) / std::log(static_cast<double>(densest))
                    : 1.0;
    return static_cast<std::uint8_t>(std::lround(dimmest + (255.0 - dimmest) * share));
}

void paintPhaseMap(const PhaseMap& map, std::span<std::uint8_t> rgba)
{
    for (int row = 0; row < PhaseMap::rows; ++row) {
        for (int column = 0; column < PhaseMap::columns; ++column) {
            const std::uint8_t level = binLevel(map.count(column, row), map.densest());
            const std::span<std::uint8_t> pixel =
                rgba.subspan((static_cast<std::size_t>(row) * PhaseMap::columns + column) * bytesPerBin, bytesPerBin);
            if (level == 0) {
                std::ranges::copy(std::array{backing.r, backing.g, backing.b, backing.a}, pixel.begin());
            } else {
                const auto blue = static_cast<std::uint8_t>(level / 2 + 60);
                std::ranges::copy(std::array<std::uint8_t, 4>{level, level, blue, 255}, pixel.begin());
            }
        }
    }
}

void PhasePanel::draw(const PhaseMap& map, PanelBox box, const std::deque<PhasePoint>& rayPoints)
{
    if (!texture) {
        texture.emplace(PhaseMap::columns, PhaseMap::rows, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
        pixels.resize(mapBytes);
    }
    if (shownRevision != map.revision()) {
        paintPhaseMap(map, pixels);
        texture->update(pixels.data());
        shownRevision = map.revision();
    }
    const Rectangle source{0.0f, 0.0f, static_cast<float>(PhaseMap::columns), static_cast<float>(PhaseMap::rows)};
    const Rectangle into{static_cast<float>(box.left), static_cast<float>(box.top), static_cast<float>(box.width),
                         static_cast<float>(box.height)};
    DrawTexturePro(texture->get(), source, into, Vector2{0.0f, 0.0f}, 0.0f, WHITE);
    drawAxes(box);
    drawRayPoints(box, rayPoints);
}

} // namespace Talvine
