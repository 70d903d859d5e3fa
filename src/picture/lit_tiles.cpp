#include "lit_tiles.h"

#include <sched.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

namespace Talvine {

namespace {

struct Segment {
    double fromX;
    double fromY;
    double toX;
    double toY;
};

// The part of the segment inside the box from (left, top) to (right, bottom), if any.
std::optional<Segment> clipped(Segment s, double left, double top, double right, double bottom)
{
    const double dx = s.toX - s.fromX;
    const double dy = s.toY - s.fromY;
    double enter = 0.0;
    double leave = 1.0;
    // Each side bounds how far along the segment it may run: outwards-to-inwards
    // crossings raise where it enters the box, inwards-to-outwards ones lower where it leaves.
    const std::pair<double, double> sides[] = {
        {-dx, s.fromX - left}, {dx, right - s.fromX}, {-dy, s.fromY - top}, {dy, bottom - s.fromY}};
    for (const auto& [direction, distance] : sides) {
        if (direction == 0.0) {
            if (distance < 0.0) {
                return std::nullopt;
            }
            continue;
        }
        const double at = distance / direction;
        if (direction < 0.0) {
            enter = std::max(enter, at);
        } else {
            leave = std::min(leave, at);
        }
    }
    if (enter > leave) {
        return std::nullopt;
    }
    return Segment{s.fromX + enter * dx, s.fromY + enter * dy, s.fromX + leave * dx, s.fromY + leave * dy};
}

} // namespace

// A software rasteriser on few cores is bound by the pixels it shades, and
// 16-pixel tiles, skipping more of the dark ones between scattered particles,
// made frames on 2 and 4 cores up to a third faster; on 8 cores both sizes
// were as fast, and on 15 the default frame was about 1 ms slower with them,
// their many small quads costing more than the pixels they skip.
int LitTiles::sizeForTheseCores()
{
    constexpr int fewCores = 8;
    constexpr int smallTile = 16;
    static const int size = [] {
        cpu_set_t usable;
        CPU_ZERO(&usable);
        const bool known = sched_getaffinity(0, sizeof usable, &usable) == 0;
        return known && CPU_COUNT(&usable) < fewCores ? smallTile : largestTile;
    }();
    return size;
}

LitTiles::LitTiles(int width, int height, int horizontalReach, int verticalReach, int tile)
    : frameWidth(width), frameHeight(height), reachX(horizontalReach), reachY(verticalReach), tileSize(tile),
      columns((width + tileSize - 1) / tileSize), rows((height + tileSize - 1) / tileSize),
      tiles(static_cast<std::size_t>(columns * rows), Light::dark)
{
    assert(tileSize <= largestTile && 2 * std::max(reachX, reachY) + 2 <= tileSize);
}

void LitTiles::clear() { std::fill(tiles.begin(), tiles.end(), Light::dark); }

void LitTiles::lightSpan(Pixel first, Pixel last)
{
    const int left = std::max(0, first.column - reachX);
    const int right = std::min(frameWidth - 1, last.column + reachX);
    const int top = std::max(0, first.row - reachY);
    const int bottom = std::min(frameHeight - 1, last.row + reachY);
    if (left > right || top > bottom) {
        return;
    }
    for (int row = top / tileSize; row <= bottom / tileSize; ++row) {
        for (int column = left / tileSize; column <= right / tileSize; ++column) {
            tiles[index(column, row)] = Light::lit;
        }
    }
}

// Runs of neighbouring lit segments light as one span: a crowded frame lights long runs.
void LitTiles::lightSpansOf(const ParticleImage& image, std::initializer_list<LitTiles*> sets)
{
    const std::uint32_t* const lit = image.getLitSegments();
    if (lit == nullptr) {
        return; // not drawn yet
    }
    const int perRow = image.getSegmentsPerRow();
    for (int row = 0; row < image.getHeight(); ++row) {
        const std::uint32_t* const segments = lit + static_cast<std::ptrdiff_t>(row) * perRow;
        int segment = 0;
        while (segment < perRow) {
            if (segments[segment] == 0) {
                ++segment;
                continue;
            }
            int end = segment + 1;
            while (end < perRow && segments[end] != 0) {
                ++end;
            }
            const int right = std::min(end * ParticleImage::segmentWidth, image.getWidth()) - 1;
            for (LitTiles* const tiles : sets) {
                tiles->lightSpan(Pixel{segment * ParticleImage::segmentWidth, row}, Pixel{right, row});
            }
            segment = end;
        }
    }
}

void LitTiles::lightAlso(const LitTiles& other)
{
    assert(sameTilesAs(other));
    for (std::size_t tile = 0; tile < tiles.size(); ++tile) {
        if (other.tiles[tile] == Light::lit) {
            tiles[tile] = Light::lit;
        }
    }
}

int LitTiles::countDarkIn(const LitTiles& other) const
{
    assert(sameTilesAs(other));
    int dark = 0;
    for (std::size_t tile = 0; tile < tiles.size(); ++tile) {
        dark += tiles[tile] == Light::lit && other.tiles[tile] == Light::dark ? 1 : 0;
    }
    return dark;
}

void LitTiles::lightLine(Point2f from, Point2f to)
{
    if (!pixelHolding(from, frameWidth, frameHeight) || !pixelHolding(to, frameWidth, frameHeight)) {
        return;
    }
    // Only the part near the frame can light it, which also bounds the walk.
    const double margin = std::max(reachX, reachY) + 2.0;
    const std::optional<Segment> near =
        clipped(Segment{from.x, from.y, to.x, to.y}, -margin, -margin, frameWidth + margin, frameHeight + margin);
    if (!near) {
        return;
    }
    const double dx = near->toX - near->fromX;
    const double dy = near->toY - near->fromY;
    const int steps = static_cast<int>(std::ceil(std::max(std::abs(dx), std::abs(dy))));
    for (int step = 0; step <= steps; ++step) {
        const double along = steps == 0 ? 0.0 : static_cast<double>(step) / steps;
        const Point2f point{static_cast<float>(near->fromX + along * dx), static_cast<float>(near->fromY + along * dy)};
        const Pixel pixel = *pixelHolding(point, frameWidth, frameHeight);
        lightPixels(pixel, pixel);
    }
}

void drawLitRuns(const Texture& source, const LitTiles& tiles, bool bottomUp, int scale)
{
    const int height = tiles.getFrameHeight() / scale;
    tiles.forEachLitRun([&](PixelRect full) {
        const PixelRect run{full.left / scale, full.top / scale, full.width / scale, full.height / scale};
        const Rectangle part =
            bottomUp ? Rectangle{static_cast<float>(run.left), static_cast<float>(height - run.top - run.height),
                                 static_cast<float>(run.width), -static_cast<float>(run.height)}
                     : Rectangle{static_cast<float>(run.left), static_cast<float>(run.top),
                                 static_cast<float>(run.width), static_cast<float>(run.height)};
        DrawTextureRec(source, part, Vector2{static_cast<float>(run.left), static_cast<float>(run.top)}, WHITE);
    });
}

PixelRect LitTiles::runRect(int row, int firstColumn, int endColumn) const
{
    const int left = firstColumn * tileSize;
    const int top = row * tileSize;
    return {left, top, std::min(frameWidth, endColumn * tileSize) - left, std::min(frameHeight, top + tileSize) - top};
}

} // namespace Talvine
