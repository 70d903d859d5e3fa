// Which parts of the frame a pass of the glow can light, kept in square tiles,
// and their drawing: a pass runs over the lit tiles only, and the rest of its
// target stays black.
#pragma once

#include "talvineCL.h"

#include <raylib.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <vector>

namespace Talvine {

// A pixel's column and row; they may lie a little off the frame.
struct Pixel {
    int column;
    int row;
};

struct PixelRect {
    int left;
    int top;
    int width;
    int height;
};

class LitTiles {
public:
    // The size of the bins a software rasteriser such as Mesa's splits its work
    // into, and the largest tile: runs of such tiles cover whole bins of their own.
    static constexpr int largestTile = 64;
    // The tiles' size for the cores the program may run on.
    static int sizeForTheseCores();

    // Light reaches reachX pixels to either side of what shines and reachY
    // above and below it, less than half a tile; tiles are `tileSize` pixels square.
    LitTiles(int frameWidth, int frameHeight, int reachX, int reachY, int tileSize = largestTile);

    void clear();
    // The pixels from `first` to `last`, both included and at most a pixel apart, shine.
    void lightPixels(Pixel first, Pixel last)
    {
        const int left = std::max(0, first.column - reachX);
        const int right = std::min(frameWidth - 1, last.column + reachX);
        const int top = std::max(0, first.row - reachY);
        const int bottom = std::min(frameHeight - 1, last.row + reachY);
        if (left > right || top > bottom) {
            return;
        }
        // Their light is at most a tile wide, so its corners' tiles are all the tiles it meets.
        tiles[index(left / tileSize, top / tileSize)] = Light::lit;
        tiles[index(right / tileSize, top / tileSize)] = Light::lit;
        tiles[index(left / tileSize, bottom / tileSize)] = Light::lit;
        tiles[index(right / tileSize, bottom / tileSize)] = Light::lit;
    }
    // The pixels of one row from `first` to `last`, both included, shine.
    void lightSpan(Pixel first, Pixel last);
    // Every row segment that the particles' image lit shines, whole, in each
    // of the sets, in one walk over the image.
    static void lightSpansOf(const ParticleImage& image, std::initializer_list<LitTiles*> sets);
    // Every tile lit in `other`, whose frame and tiles are the same as these, is lit here too.
    void lightAlso(const LitTiles& other);
    // How many tiles are lit here and dark in `other`, and how many tiles there are.
    int countDarkIn(const LitTiles& other) const;
    int count() const { return columns * rows; }
    int getFrameHeight() const { return frameHeight; }
    // A line drawn from `from` to `to` shines: every pixel it covers lies within
    // a pixel of a point on it, so a walk a pixel at a time sees them all.
    void lightLine(Point2f from, Point2f to);

    // Calls draw(rect) for each run of lit tiles along a row of tiles.
    template <typename Draw>
    void forEachLitRun(const Draw& draw) const
    {
        for (int row = 0; row < rows; ++row) {
            int column = 0;
            while (column < columns) {
                if (!isLit(column, row)) {
                    ++column;
                    continue;
                }
                int end = column + 1;
                while (end < columns && isLit(end, row)) {
                    ++end;
                }
                draw(runRect(row, column, end));
                column = end;
            }
        }
    }

private:
    bool isLit(int column, int row) const { return tiles[index(column, row)] == Light::lit; }
    bool sameTilesAs(const LitTiles& other) const
    {
        return other.columns == columns && other.rows == rows && other.tileSize == tileSize;
    }
    std::size_t index(int column, int row) const { return static_cast<std::size_t>(row * columns + column); }
    PixelRect runRect(int row, int firstColumn, int endColumn) const;

    int frameWidth;
    int frameHeight;
    int reachX;
    int reachY;
    int tileSize;
    int columns;
    int rows;
    // Not a character type, which could alias the other members and make every store reload them.
    enum class Light : unsigned char { dark, lit };
    std::vector<Light> tiles;
};

// The parts of a frame-sized texture under the lit tiles, each in its place,
// in the current target, `scale` times smaller than the frame each way (tiles
// are whole multiples of it); bottomUp for a render texture, whose rows are
// stored from the bottom.
void drawLitRuns(const Texture& source, const LitTiles& tiles, bool bottomUp, int scale = 1);

// The pixel holding p, or nothing for a point that is not finite. Far off the
// frame a point counts a tile beyond its edge, where it lights nothing.
inline std::optional<Pixel> pixelHolding(Point2f p, int frameWidth, int frameHeight)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        return std::nullopt;
    }
    // Shifted to be positive, a coordinate's floor is its truncation, without
    // a library call; in double precision the shift is exact.
    constexpr int beyond = LitTiles::largestTile;
    const auto floorWithin = [](float coordinate, int frameSize) {
        const double within =
            std::clamp(static_cast<double>(coordinate), -double{beyond}, static_cast<double>(frameSize + beyond));
        const double shifted = within + beyond;
        return static_cast<int>(shifted) - beyond;
    };
    return Pixel{floorWithin(p.x, frameWidth), floorWithin(p.y, frameHeight)};
}

} // namespace Talvine
