// The tiles of a frame that what shines can light: points and lines, near the
// frame's edges and far off it, and the runs that cover the frame.
#include "lit_tiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Talvine::LitTiles;
using Talvine::Point2f;

// Four columns and three rows of tiles, the last of each cut short by the frame's edge.
constexpr int tile = LitTiles::largestTile;
// The fourth column is 8 pixels wide, still more than the reach of 5 used below, so a point on the
// last pixel lights that column alone.
constexpr int frameWidth = 3 * tile + 8;
constexpr int frameHeight = 2 * tile + 8;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// The tiles as rows of '#' (lit) and '.', read from the lit runs, which must lie
// within the frame and cover no pixel twice.
std::vector<std::string> picture(const LitTiles& tiles)
{
    // Three rows of four match the frame's tile grid, and at() below throws if a run starts a tile
    // beyond it.
    std::vector<std::string> rows(3, std::string(4, '.'));
    std::vector<int> coverage(static_cast<std::size_t>(frameWidth * frameHeight), 0);
    tiles.forEachLitRun([&](Talvine::PixelRect run) {
        for (int y = run.top; y < run.top + run.height; ++y) {
            for (int x = run.left; x < run.left + run.width; ++x) {
                // The increment yields the new count, so a pixel covered by a second run gives 2
                // and fails.
                EXPECT_EQ(++coverage.at(static_cast<std::size_t>(y * frameWidth + x)), 1) << "pixel " << x << ", " << y;
            }
        }
        // A run is read as one row of tiles high, with its left edge on a tile's edge. A run over
        // the full width steps x through 0, tile, 2 * tile and 3 * tile, and so marks the short
        // last column too.
        for (int x = run.left; x < run.left + run.width; x += tile) {
            rows.at(static_cast<std::size_t>(run.top / tile)).at(static_cast<std::size_t>(x / tile)) = '#';
        }
    });
    return rows;
}

void lightPoint(LitTiles& tiles, Point2f p)
{
    // A point that no pixel holds lights nothing. Otherwise the same pixel is passed as both ends
    // of the range, which leaves the spreading to the reach given to the constructor.
    if (const auto pixel = Talvine::pixelHolding(p, frameWidth, frameHeight)) {
        tiles.lightPixels(*pixel, *pixel);
    }
}

TEST(LitTiles, APointLightsTheTilesWithinReachOfItsPixel)
{
    struct Case {
        const char* name;
        Point2f point;
        std::vector<std::string> expected;
    };
    const float t = static_cast<float>(tile);
    // Reach counts from the whole pixel. At 2t + 4.9 the pixel is 2t + 4, and 5 to its left is 2t
    // - 1, in the column before; at 2t + 5 it gets no further than 2t. Off the frame, pixel -3
    // reaches 2 and lights the first column, while -6 reaches just -1.
    for (const Case& c : {
             Case{"in the middle of a tile", {1.5f * t, 0.5f * t}, {".#..", "....", "...."}},
             Case{"near a corner of four", {t - 2.0f, t + 3.5f}, {"##..", "##..", "...."}},
             Case{"within reach of the next column only", {2.0f * t + 4.9f, 0.5f * t}, {".##.", "....", "...."}},
             Case{"just past reach of it", {2.0f * t + 5.0f, 0.5f * t}, {"..#.", "....", "...."}},
             Case{"in the short last tile", {frameWidth - 1.0f, frameHeight - 1.0f}, {"....", "....", "...#"}},
             Case{"off the frame, within reach", {-3.0f, 0.5f * t}, {"#...", "....", "...."}},
             Case{"off the frame, out of reach", {-6.0f, 0.5f * t}, {"....", "....", "...."}},
             Case{"far off the frame", {1e30f, -1e30f}, {"....", "....", "...."}},
             Case{"not a number", {nan, 10.0f}, {"....", "....", "...."}},
             Case{"infinite", {10.0f, infinity}, {"....", "....", "...."}},
         }) {
        LitTiles tiles(frameWidth, frameHeight, 5, 5);
        lightPoint(tiles, c.point);
        EXPECT_EQ(picture(tiles), c.expected) << c.name;
    }
}

TEST(LitTiles, ReachCanDifferAcrossAndDown)
{
    LitTiles alongRows(frameWidth, frameHeight, 5, 1);
    LitTiles around(frameWidth, frameHeight, 5, 5);
    // The point's pixel row is tile - 3. A reach of 1 down ends at tile - 2, in the same row of
    // tiles, while a reach of 5 ends at tile + 2, in the next.
    const Point2f nearTheRowBelow{0.5f * tile, tile - 3.0f};
    lightPoint(alongRows, nearTheRowBelow);
    lightPoint(around, nearTheRowBelow);
    EXPECT_EQ(picture(alongRows), (std::vector<std::string>{"#...", "....", "...."}));
    EXPECT_EQ(picture(around), (std::vector<std::string>{"#...", "#...", "...."}));

    around.clear();
    EXPECT_EQ(picture(around), (std::vector<std::string>{"....", "....", "...."}));
}

TEST(LitTiles, TilesLitElsewhereAddToTheirOwnAndAreCountedWhereTheyAreDark)
{
    const float t = static_cast<float>(tile);
    LitTiles before(frameWidth, frameHeight, 5, 5);
    LitTiles now(frameWidth, frameHeight, 5, 5);
    lightPoint(before, {0.5f * t, 0.5f * t});
    lightPoint(before, {2.5f * t, 0.5f * t});
    lightPoint(now, {1.5f * t, 0.5f * t});
    lightPoint(now, {1.5f * t, frameHeight - 1.0f});
    // Both directions give 2 here, because the two sets share no tile, so these lines cannot tell
    // which side is counted. The counts after the merge can.
    EXPECT_EQ(before.countDarkIn(now), 2);
    EXPECT_EQ(now.countDarkIn(before), 2);
    before.lightAlso(now);
    EXPECT_EQ(picture(before), (std::vector<std::string>{"###.", "....", ".#.."}));
    EXPECT_EQ(picture(now), (std::vector<std::string>{".#..", "....", ".#.."}));
    // The receiver's lit tiles that are dark in the argument are counted: the merged set has four,
    // two of them also lit in now, which leaves 2. The other way round none is left.
    EXPECT_EQ(before.countDarkIn(now), 2);
    EXPECT_EQ(now.countDarkIn(before), 0);
    // count() gives the tiles of the grid, 4 * 3, and not the two that are lit.
    EXPECT_EQ(now.count(), 12);
}

TEST(LitTiles, ALineLightsTheTilesAlongItsPartNearTheFrame)
{
    struct Case {
        const char* name;
        Point2f from;
        Point2f to;
        std::vector<std::string> expected;
    };
    const float t = static_cast<float>(tile);
    // The diagonal passes through the corners (t, t) and (2t, 2t), and the reach lights the four
    // tiles around each, seven in total as they share the middle one. The line at y = -50 stays
    // dark because it is further off than the reach of 5. An end that is not a number darkens the
    // whole line, even the tile holding its finite end.
    for (const Case& c : {
             Case{"across the frame and far beyond it", {-1e9f, 1.5f * t}, {1e9f, 1.5f * t}, {"....", "####", "...."}},
             Case{"down a diagonal through corners, lighting all four tiles at each",
                  {0.5f * t, 0.5f * t},
                  {2.5f * t, 2.5f * t},
                  {"##..", "###.", ".##."}},
             Case{"from far off the frame onto it", {-1e30f, -1e30f}, {0.5f * t, 0.5f * t}, {"#...", "....", "...."}},
             Case{"of no length", {0.5f * t, 1.5f * t}, {0.5f * t, 1.5f * t}, {"....", "#...", "...."}},
             Case{"wholly off the frame", {-100.0f, -50.0f}, {5000.0f, -50.0f}, {"....", "....", "...."}},
             Case{"to a point that is not a number", {0.5f * t, 0.5f * t}, {nan, 0.0f}, {"....", "....", "...."}},
         }) {
        // A new grid per case keeps tiles lit by an earlier line out of the picture.
        LitTiles tiles(frameWidth, frameHeight, 5, 5);
        tiles.lightLine(c.from, c.to);
        EXPECT_EQ(picture(tiles), c.expected) << c.name;
    }
}

} // namespace
