// The boundary map: a ray launched from a point of it comes back to its row,
// the bins count the meetings where the walls' arc length puts them, and the
// ray's own bounces are placed where the room's records put them.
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

// The bins change the map's revision; an update without meetings does not.
TEST(PhaseMapBins, TheRevisionMovesOnlyWhenBinsChange)
{
    const PointList square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    PhaseMap map;
    const std::uint64_t empty = map.revision();
    map.add(square, WallBounces{});
    EXPECT_EQ(map.revision(), empty);
    map.add(square, WallBounces{{{1, 0.5f, 0.0f}}, 0});
    const std::uint64_t met = map.revision();
    EXPECT_NE(met, empty);
    map.clear();
    EXPECT_NE(map.revision(), met);
}

// A meeting is placed on the wall nearest to it, within reach, by the share
// of its way along that wall; a point away from every wall has no place.
TEST(PhaseMapBins, PlacesAMeetingOnItsNearestWall)
{
    const PointList square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    struct Case {
        Point2f at;
        Point2f way;
        std::optional<PhasePoint> expected;
    };
    const float diagonal = std::sqrt(0.5f);
    for (const Case& c :
         {Case{{50, 100}, {-3, 3}, PhasePoint{0.625f, diagonal}},
          Case{{100.5f, 30}, {1, -1}, PhasePoint{0.325f, -diagonal}}, Case{{0, 80}, {-2, 0}, PhasePoint{0.8f, 0.0f}},
          Case{{50, 50}, {1, 0}, std::nullopt}, Case{{50, 97}, {0, 1}, std::nullopt}}) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        const std::optional<PhasePoint> point = phasePointOf(square, c.at, c.way, 2.0f);
        ASSERT_EQ(point.has_value(), c.expected.has_value());
        if (point) {
            EXPECT_NEAR(point->along, c.expected->along, 1e-6);
            EXPECT_NEAR(point->sine, c.expected->sine, 1e-6);
        }
    }
}

// In the room with the disc, forwards and then backwards in time, each
// meeting of the ray with the room's walls gives it one point on the map,
// where the room's own record of that meeting puts it; its bounces off the
// disc give none.
TEST_F(PhaseMapTest, TheRaysPointsAreWhereTheRecordsPutItsMeetings)
{
    Room room(1920, 1080, 60);
    room.loadRoom("rooms/sinai.room");
    const PointList corners = room.getCorners();
    SingleRay ray;
    ASSERT_TRUE(ray.launch(room, {600, 200}, {3, 1}));
    room.recordWallBounces(true);
    std::size_t meetings = 0;
    for (int u = 0; u < 6000; ++u) {
        if (u == 3000)
            room.reverseInterval();
        const std::size_t before = ray.mapPoints().size();
        room.updateFields();
        ray.follow(room);
        const std::vector<WallBounce>& records = room.getWallBounces().records;
        ASSERT_LE(records.size(), 1u) << "update " << u;
        ASSERT_EQ(ray.mapPoints().size() - before, records.size()) << "update " << u;
        if (records.empty())
            continue;
        PhaseMap map;
        map.add(corners, room.getWallBounces());
        const PhasePoint point = ray.mapPoints().back();
        const int column = std::clamp(static_cast<int>(point.along * PhaseMap::columns), 0, PhaseMap::columns - 1);
        const int row =
            std::clamp(static_cast<int>((1.0f - point.sine) / 2.0f * PhaseMap::rows), 0, PhaseMap::rows - 1);
        EXPECT_EQ(map.count(column, row), 1u) << "update " << u;
        EXPECT_NEAR(point.sine, records.front().sine, 1e-4) << "update " << u;
        ++meetings;
    }
    EXPECT_GE(meetings, 8u);
    EXPECT_LE(ray.mapPoints().size(), RayTrail::keptBounces);
    EXPECT_GT(ray.trail()->bounceCount(), static_cast<std::int64_t>(meetings)) << "it never met the disc";
}

} // namespace
} // namespace Talvine
