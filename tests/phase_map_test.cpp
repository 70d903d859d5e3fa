// The boundary map: a ray launched from a point of it comes back to its row,
// and the bins count the meetings where the walls' arc length puts them.
#include "phase_map.h"
#include "ray_trail.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Talvine {
namespace {

using PhaseMapTest = Testing::RoomSettingsTest;

// In the smooth circle a ray launched from the map at a sine meets the walls
// at that sine ever after: every bin it fills lies in that row. The launch
// aims by the flat wall's normal and the records read the smooth one, at most
// a quarter degree apart on the 720 corners.
TEST_F(PhaseMapTest, ARayFromTheMapKeepsItsSineInTheCircle)
{
    for (const float sine : {-0.7f, 0.0f, 0.4f}) {
        SCOPED_TRACE(sine);
        Room room(1920, 1080, 60);
        room.loadRoom("rooms/circle.room");
        const std::optional<RayStart> start = rayFromWalls(room, 0.3f, sine);
        ASSERT_TRUE(start);
        SingleRay ray;
        ASSERT_TRUE(ray.launch(room, start->at, start->way));
        room.recordWallBounces(true);
        PhaseMap map;
        std::size_t met = 0;
        for (int u = 0; u < 4000; ++u) {
            room.updateFields();
            for (const WallBounce& bounce : room.getWallBounces().records)
                EXPECT_NEAR(bounce.sine, sine, 1e-2);
            met += room.getWallBounces().records.size();
            map.add(room.getCorners(), room.getWallBounces());
        }
        ASSERT_GE(met, 3u);
        const int row =
            std::clamp(static_cast<int>(std::floor((1.0 - sine) / 2.0 * PhaseMap::rows)), 0, PhaseMap::rows - 1);
        std::uint64_t inRow = 0;
        for (int r = row - 1; r <= row + 1; ++r)
            for (int column = 0; column < PhaseMap::columns; ++column)
                inRow += r >= 0 && r < PhaseMap::rows ? map.count(column, r) : 0;
        EXPECT_EQ(inRow, met);
    }
}

// A meeting halfway along the third of four equal walls is at 0.625 of the
// way round; a sine of 1 is the top row, -1 the foot.
TEST(PhaseMapBins, PlaceMeetingsByArcLengthAndSine)
{
    const PointList square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    PhaseMap map;
    map.add(square, WallBounces{{{2, 0.5f, 1.0f}, {2, 0.5f, 1.0f}, {0, 0.0f, -1.0f}}, 0});
    EXPECT_EQ(map.count(PhaseMap::columns * 5 / 8, 0), 2u);
    EXPECT_EQ(map.count(0, PhaseMap::rows - 1), 1u);
    EXPECT_EQ(map.densest(), 2u);
    map.clear();
    EXPECT_EQ(map.count(PhaseMap::columns * 5 / 8, 0), 0u);
    EXPECT_EQ(map.densest(), 0u);
}

} // namespace
} // namespace Talvine
