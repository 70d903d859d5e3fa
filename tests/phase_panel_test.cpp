// The phase-space panel's picture: a pixel a bin, brighter by the logarithm
// of the count, and the panel's window points and the map's places, both ways.
#include "phase_panel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Talvine {
namespace {

// One meeting is the dimmest light, the densest bin the brightest, and a bin
// of ten among a thousand a third of the way up: the logarithm's share.
TEST(PhasePanel, BinsAreBrighterByTheLogarithmOfTheirCount)
{
    struct Case {
        std::uint32_t count;
        std::uint32_t densest;
        int level;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0, 1000, 0}, Case{1, 1, 255}, Case{1, 1000, 60}, Case{10, 1000, 125},
                          Case{100, 1000, 190}, Case{1000, 1000, 255}}) {
        EXPECT_EQ(binLevel(c.count, c.densest), c.level) << c.count << " of " << c.densest;
    }
}

// A meeting on the first wall's start at sine 1 lights the top left pixel;
// another at sine -1 at the end of the walls the bottom right one, dimmer
// than the first, which holds two; every other pixel is the dark backing.
TEST(PhasePanel, PaintsABinAPixelRowZeroOnTop)
{
    const PointList square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    PhaseMap map;
    map.add(square, WallBounces{{{0, 0.0f, 1.0f}, {0, 0.0f, 1.0f}, {3, 0.999f, -1.0f}}, 0});
    std::vector<std::uint8_t> rgba(PhaseMap::columns * PhaseMap::rows * 4);
    paintPhaseMap(map, rgba);
    const auto pixel = [&](int column, int row) {
        const std::size_t at = (static_cast<std::size_t>(row) * PhaseMap::columns + column) * 4;
        return std::array{rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
    };
    using Pixel = std::array<std::uint8_t, 4>;
    EXPECT_EQ(pixel(0, 0), (Pixel{255, 255, 187, 255}));
    const std::uint8_t once = binLevel(1, 2);
    EXPECT_EQ(pixel(PhaseMap::columns - 1, PhaseMap::rows - 1),
              (Pixel{once, once, static_cast<std::uint8_t>(once / 2 + 60), 255}));
    int backing = 0;
    for (int row = 0; row < PhaseMap::rows; ++row)
        for (int column = 0; column < PhaseMap::columns; ++column)
            backing += pixel(column, row) == Pixel{8, 8, 16, 235} ? 1 : 0;
    EXPECT_EQ(backing, PhaseMap::columns * PhaseMap::rows - 2);
}

// The panel is the lower right quarter; a window point in it is a place on
// the map and back, and one outside it is none.
TEST(PhasePanel, WindowPointsAndPlacesOnTheMapMatch)
{
    const PanelBox box = phasePanelBox({1920, 1080});
    EXPECT_EQ(box.left, 960);
    EXPECT_EQ(box.top, 540);
    EXPECT_EQ(box.width, 960);
    EXPECT_EQ(box.height, 540);
    const std::optional<PhasePoint> place = phasePointAt(box, {1200, 675});
    ASSERT_TRUE(place);
    EXPECT_FLOAT_EQ(place->along, 0.25f);
    EXPECT_FLOAT_EQ(place->sine, 0.5f);
    const Point2f back = windowPointOf(box, *place);
    EXPECT_FLOAT_EQ(back.x, 1200.0f);
    EXPECT_FLOAT_EQ(back.y, 675.0f);
    for (const Point2f outside : {Point2f{959, 700}, Point2f{1200, 539}, Point2f{1920, 700}, Point2f{1200, 1080}})
        EXPECT_FALSE(phasePointAt(box, outside)) << outside.x << "," << outside.y;
}

} // namespace
} // namespace Talvine
