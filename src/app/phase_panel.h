// The phase-space panel: the boundary map drawn as one texture of a pixel a
// bin, brighter by the logarithm of each bin's count, with its axes and the
// single ray's bounces marked over it.
#pragma once

#include "letterbox.h"
#include "phase_map.h"
#include "render.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace Talvine {

// Where the panel lies in the window, in window pixels.
struct PanelBox {
    int left;
    int top;
    int width;
    int height;
};

// The single ray's colour: its trail's over the picture, and its marks' on the panel.
inline constexpr Color rayColour{255, 214, 110, 255};
// The sides, in window pixels, of the squares that mark the ray's bounces on the panel, and of its latest.
inline constexpr int rayMark = 5;
inline constexpr int latestRayMark = 9;

// The lower right quarter of the window.
PanelBox phasePanelBox(WindowSize window);
// The place on the map under a window point, or nothing outside the panel.
std::optional<PhasePoint> phasePointAt(PanelBox box, Point2f windowPoint);
// The window point of a place on the map.
Point2f windowPointOf(PanelBox box, PhasePoint point);

// The brightness of a bin holding `count` meetings when the densest holds
// `densest`: 0 for none, else from 60 for one meeting up to 255 for the
// densest, by the logarithm of the count, so that sparse and dense bins show.
std::uint8_t binLevel(std::uint32_t count, std::uint32_t densest);
// The map as R8G8B8A8 pixels, a bin a pixel, row 0 (sine 1) at the top;
// empty bins are the panel's dark, nearly opaque backing.
void paintPhaseMap(const PhaseMap& map, std::span<std::uint8_t> rgba);

class PhasePanel {
public:
    // Draws the panel into the window. The texture is made at the first
    // draw, once the window is open, and its pixels are painted and uploaded
    // again only when the map has changed since the last draw.
    void draw(const PhaseMap& map, PanelBox box, const std::deque<PhasePoint>& rayPoints);

private:
    std::vector<std::uint8_t> pixels;
    std::optional<FrameTexture> texture;
    std::optional<std::uint64_t> shownRevision;
};

} // namespace Talvine
