// The single ray: one particle of the room, its bounce points where the
// geometry puts them, its trail of the last 200, and its clearing.
#include "ray_trail.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Talvine {
namespace {

using Testing::RoomSettingsTest;

using RayTest = RoomSettingsTest;

Room squareRoom()
{
    Room room(1920, 1080, 60);
    room.setCorners({{400, 200}, {1000, 200}, {1000, 800}, {400, 800}});
    return room;
}

// Updates the room until the ray has bounced `bounces` times, as the frame loop does.
void runUntil(Room& room, SingleRay& ray, std::int64_t bounces)
{
    for (int u = 0; u < 100000 && ray.trail()->bounceCount() < bounces; ++u) {
        room.updateFields();
        ray.follow(room);
    }
}

// From the middle of the square along (2, 1): the right wall, the floor, the
// left wall and the right wall again, each where the mirror law says, within
// what the float steps of a long flight round away.
TEST_F(RayTest, BouncesWhereTheWallsSendIt)
{
    Room room = squareRoom();
    SingleRay ray;
    ASSERT_TRUE(ray.launch(room, {700, 500}, {2, 1}));
    ASSERT_EQ(room.getFieldCount(), 1);
    const Point2f velocity = room.getField(0).getVelocities().front();
    EXPECT_NEAR(std::hypot(velocity.x, velocity.y), 90.0, 1e-3);
    runUntil(room, ray, 4);
    const std::vector<Point2f> line = ray.trail()->polyline();
    const std::vector<Point2f> expected{{700, 500}, {1000, 650}, {700, 800}, {400, 650}, {1000, 350}};
    ASSERT_EQ(ray.trail()->bounceCount(), 4);
    ASSERT_EQ(line.size(), expected.size() + 1);
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(line[k].x, expected[k].x, 0.05) << k;
        EXPECT_NEAR(line[k].y, expected[k].y, 0.05) << k;
    }
    EXPECT_EQ(line.back().x, room.getField(0).getPositions().front().x);
    EXPECT_EQ(line.back().y, room.getField(0).getPositions().front().y);
}

// The trail keeps the last 200 bounces, its start only until the first is dropped.
TEST(RayTrailTest, KeepsTheLast200Bounces)
{
    RayTrail trail({0, 0}, {1, 0});
    for (int k = 1; k <= 250; ++k) {
        const float side = k % 2 == 0 ? 1.0f : -1.0f;
        // Along the x axis, then off it at (k, 0): a bounce there.
        trail.follow({static_cast<float>(k), 0.0f}, {1, 0});
        trail.follow({static_cast<float>(k) + 0.5f, 0.5f * side}, {1, side});
        trail.follow({static_cast<float>(k) + 0.5f, 0.5f * side}, {1, side});
        trail.follow({static_cast<float>(k) + 1.0f, 0.0f}, {1, 0});
        if (k == 100) {
            EXPECT_EQ(trail.bounceCount(), 200);
            EXPECT_EQ(trail.polyline().size(), 202u);
            EXPECT_EQ(trail.polyline().front().x, 0.0f);
        }
    }
    EXPECT_EQ(trail.bounceCount(), 500);
    const std::vector<Point2f> line = trail.polyline();
    ASSERT_EQ(line.size(), RayTrail::keptBounces + 1);
    // Bounces 2k - 1 and 2k lie at k and k + 1: the 301st, the first of the last 200, at 151.
    EXPECT_NEAR(line.front().x, 151.0, 1e-3);
    EXPECT_EQ(line.back().x, 251.0f);
}

// A second ray takes the first's place, a ray in glass flies at 90 / n, and
// clearing takes the ray out of the room, leaving its other fields.
TEST_F(RayTest, ReplacesClearsAndKnowsGlass)
{
    Room room = squareRoom();
    room.setBodies({Body{Surface::glass, true, false, {{600, 400}, {800, 400}, {800, 600}, {600, 600}}, 1.5f, 0.0f}});
    room.initField({10, 500, 300, 0, 360, 0, 0, "red"});
    SingleRay ray;
    EXPECT_FALSE(ray.launch(room, {100, 100}, {1, 0}));
    EXPECT_FALSE(ray.trail());
    ASSERT_TRUE(ray.launch(room, {500, 500}, {1, 0}));
    ASSERT_TRUE(ray.launch(room, {700, 500}, {0, 1}));
    ASSERT_EQ(room.getFieldCount(), 2);
    const Point2f velocity = room.getField(1).getVelocities().front();
    EXPECT_NEAR(velocity.x, 0.0, 1e-4);
    EXPECT_NEAR(velocity.y, 60.0, 1e-3);
    EXPECT_TRUE(ray.clear(room));
    EXPECT_EQ(room.getFieldCount(), 1);
    EXPECT_EQ(room.getField(0).getSize(), 10u);
    EXPECT_FALSE(ray.trail());
    EXPECT_FALSE(ray.clear(room));
}

} // namespace
} // namespace Talvine
