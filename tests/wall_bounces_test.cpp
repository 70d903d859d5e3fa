// The bounce log of a room's update: where its particles meet the room's own
// walls and at what angle, the same from the fused pass and the reference
// passes, bounded, and without a change to any particle.
#include "passes/passes.h"
#include "room_fixtures.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace Talvine {
namespace {

using Testing::RoomSettingsTest;

class WallBounceTest : public RoomSettingsTest {
protected:
    void TearDown() override
    {
        usePasses(Passes::fused);
        RoomSettingsTest::TearDown();
    }
};

Room circleRoom()
{
    Room room(1920, 1080, 60);
    room.loadRoom("rooms/circle.room");
    return room;
}

// Every record of `updates` updates, each the update's own.
std::vector<WallBounce> recordsOf(Room& room, int updates)
{
    room.recordWallBounces(true);
    std::vector<WallBounce> all;
    for (int u = 0; u < updates; ++u) {
        room.updateFields();
        EXPECT_EQ(room.getWallBounces().dropped, 0u);
        all.insert(all.end(), room.getWallBounces().records.begin(), room.getWallBounces().records.end());
    }
    return all;
}

Point2f hitPoint(const PointList& corners, const WallBounce& bounce)
{
    const Point2f a = corners[static_cast<std::size_t>(bounce.wall)];
    const Point2f b = corners[static_cast<std::size_t>(bounce.wall) + 1];
    return {a.x + bounce.along * (b.x - a.x), a.y + bounce.along * (b.y - a.y)};
}

struct RayCase {
    std::string name;
    Point2f from;
    float degrees;
};

// In the smooth circle (centre (960, 540), radius 500) a particle meets the
// wall at the same angle every time: the sine of it is its distance of closest
// approach to the centre over the radius, of one sign, whichever way it turns
// (within the little that the 720 corners' smooth normals let it drift).
TEST_F(WallBounceTest, AParticleInTheCircleMeetsTheWallAtOneSine)
{
    const Point2f centre{960.0f, 540.0f};
    const float radius = 500.0f;
    for (const RayCase& c : {RayCase{"through the centre", {1400, 540}, 0.0f}, RayCase{"glancing", {960, 1000}, 15.0f},
                             RayCase{"steep", {1300, 400}, 100.0f}, RayCase{"the other way", {1300, 400}, 260.0f}}) {
        SCOPED_TRACE(c.name);
        Room room = circleRoom();
        ASSERT_TRUE(room.isSmooth());
        room.initField({1, c.from.x, c.from.y, c.degrees, c.degrees + 1.0f, 0, 0, "white"});
        const std::vector<WallBounce> records = recordsOf(room, 6000);
        ASSERT_GE(records.size(), 4u);
        const double theta = static_cast<double>(c.degrees) * std::acos(-1.0) / 180.0;
        const double closest = (c.from.x - centre.x) * std::sin(theta) - (c.from.y - centre.y) * std::cos(theta);
        const PointList corners = room.getCorners();
        for (const WallBounce& bounce : records) {
            EXPECT_NEAR(bounce.sine, records.front().sine, 5e-3);
            EXPECT_NEAR(std::fabs(bounce.sine), std::fabs(closest) / radius, 5e-3);
            EXPECT_GE(bounce.along, 0.0f);
            EXPECT_LE(bounce.along, 1.0f);
            const Point2f hit = hitPoint(corners, bounce);
            EXPECT_NEAR(std::hypot(hit.x - centre.x, hit.y - centre.y), radius, 0.1);
        }
    }
}

// A square room turning about its middle, with a mirror square in it.
Room squareWithMirror()
{
    Room room(1920, 1080, 60);
    room.setCorners({{400, 200}, {1000, 200}, {1000, 800}, {400, 800}});
    room.setBodies({Body{Surface::mirror, true, false, {{640, 440}, {760, 440}, {760, 560}, {640, 560}}}});
    return room;
}

bool before(const WallBounce& a, const WallBounce& b)
{
    return std::tuple(a.wall, a.along, a.sine) < std::tuple(b.wall, b.along, b.sine);
}

// The fused pass and the reference passes record the same meetings, bit for
// bit, in the circle and in a square room with a mirror in it, still and
// turning; and recording leaves every particle as it would have been.
TEST_F(WallBounceTest, BothPassesRecordTheSameAndMoveNothing)
{
    Room square = squareWithMirror();
    square.initField({1500, 700, 210, 0, 360, 0, 0, "cyan"});
    Room circle = circleRoom();
    circle.initField({1500, 1440, 540, 0, 360, 0, 0, "yellow"});
    for (const float turn : {0.0f, 1.0f}) {
        for (const Room* room : {&square, &circle}) {
            SCOPED_TRACE(turn);
            Room fused = *room;
            Room reference = *room;
            Room unrecorded = *room;
            std::size_t recorded = 0;
            for (int u = 0; u < 40; ++u) {
                usePasses(Passes::fused);
                fused.recordWallBounces(true);
                fused.updateFields();
                unrecorded.updateFields();
                usePasses(Passes::reference);
                reference.recordWallBounces(true);
                reference.updateFields();
                std::vector<WallBounce> a = fused.getWallBounces().records;
                std::vector<WallBounce> b = reference.getWallBounces().records;
                std::sort(a.begin(), a.end(), before);
                std::sort(b.begin(), b.end(), before);
                ASSERT_EQ(a.size(), b.size()) << "update " << u;
                recorded += a.size();
                EXPECT_TRUE(a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(WallBounce)) == 0);
                for (Room* turned : {&fused, &reference, &unrecorded})
                    if (turn != 0.0f)
                        turned->rotateRoom(turn);
            }
            EXPECT_GT(recorded, 100u);
            const PointList& moved = fused.getField(0).getPositions();
            const PointList& plain = unrecorded.getField(0).getPositions();
            EXPECT_EQ(std::memcmp(moved.data(), plain.data(), moved.size() * sizeof(Point2f)), 0);
            const PointList& turnedWay = fused.getField(0).getVelocities();
            const PointList& plainWay = unrecorded.getField(0).getVelocities();
            EXPECT_EQ(std::memcmp(turnedWay.data(), plainWay.data(), turnedWay.size() * sizeof(Point2f)), 0);
        }
    }
}

struct CrowdCase {
    std::string name;
    Point2f from;  // 0.5 px from what the crowd heads for
    float degrees; // the middle of its fan
    std::int32_t count;
    std::size_t records;
    std::uint64_t dropped;
};

// A crowd that meets a wall in one update: the room's walls are recorded up
// to the log's capacity and the rest counted; a body's are not recorded.
TEST_F(WallBounceTest, TheLogKeepsTheRoomsWallsUpToItsCapacity)
{
    constexpr auto capacity = static_cast<std::int32_t>(WallBounces::wallBounceCapacity);
    for (const CrowdCase& c :
         {CrowdCase{"a few at the right wall", {999.5f, 500}, 0.0f, 1000, 1000, 0},
          CrowdCase{"more than it holds", {999.5f, 500}, 0.0f, capacity + 4464, WallBounces::wallBounceCapacity, 4464},
          CrowdCase{"at the mirror", {639.5f, 500}, 0.0f, 1000, 0, 0}}) {
        SCOPED_TRACE(c.name);
        for (const Passes passes : {Passes::fused, Passes::reference}) {
            usePasses(passes);
            Room room = squareWithMirror();
            room.initField({c.count, c.from.x, c.from.y, c.degrees - 60.0f, c.degrees + 60.0f, 0, 0, "white"});
            room.recordWallBounces(true);
            room.updateFields();
            const WallBounces& bounces = room.getWallBounces();
            EXPECT_EQ(bounces.records.size(), c.records);
            EXPECT_EQ(bounces.dropped, c.dropped);
            for (const WallBounce& bounce : bounces.records)
                EXPECT_EQ(bounce.wall, 1); // from (1000, 200) to (1000, 800)
        }
    }
}

} // namespace
} // namespace Talvine
