// Click rings: a full fading circle of particles in the next colour, only
// inside the room, gone after 255 updates.
#include "click_rings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Talvine {
namespace {

using Testing::RoomSettingsTest;
using Testing::TempFile;

class ClickRingsTest : public RoomSettingsTest {
protected:
    ClickRingsTest()
    {
        const TempFile file("p\n100 100\n1800 100\n1800 1000\n100 1000\n");
        room.loadRoom(file.name());
    }
    Room room{1920, 1080, 60};
};

TEST_F(ClickRingsTest, EachRingIsAFullCircleInTheNextColourAndFades)
{
    ClickRings rings;
    const std::vector<std::string> colours = colorNames();
    for (std::size_t i = 0; i < colours.size() + 2; ++i) {
        const Room::fieldInfo ring = rings.nextRing({500.0f, 400.0f});
        EXPECT_EQ(ring.color, colours[i % colours.size()]) << "ring " << i;
        EXPECT_EQ(ring.count, ClickRings::particlesPerRing);
        EXPECT_EQ(ring.x, 500.0f);
        EXPECT_EQ(ring.y, 400.0f);
        EXPECT_EQ(ring.angleEnd - ring.angleStart, 360.0f);
        EXPECT_GT(ring.decayPeriod, 0.0f);
        EXPECT_GT(ring.decayFraction, 0.0f);
    }
}

TEST_F(ClickRingsTest, OnlyAClickInsideTheRoomEmitsAndTheRingDiesWithinSeconds)
{
    ClickRings rings;
    EXPECT_FALSE(rings.emitAt(room, {50.0f, 50.0f}));
    EXPECT_FALSE(rings.emitAt(room, {1850.0f, 500.0f}));
    EXPECT_EQ(room.getFieldCount(), 0);

    ASSERT_TRUE(rings.emitAt(room, {960.0f, 540.0f}));
    ASSERT_EQ(room.getFieldCount(), 1);
    const ParticleField& ring = room.getField(0);
    EXPECT_EQ(ring.getCount(), ClickRings::particlesPerRing);
    EXPECT_EQ(ring.getColor()[0], 255) << "the first colour is red, not taken by the clicks outside";
    EXPECT_EQ(ring.getColor()[1], 0);
    for (const Point2f& p : ring.getPositions()) {
        ASSERT_EQ(p.x, 960.0f);
        ASSERT_EQ(p.y, 540.0f);
    }
    // Mean direction zero: the velocities cover the full circle evenly.
    double sumX = 0.0;
    double sumY = 0.0;
    for (const Point2f& v : ring.getVelocities()) {
        sumX += v.x;
        sumY += v.y;
        ASSERT_NEAR(std::hypot(v.x, v.y), Room::velocity, 1e-3);
    }
    EXPECT_NEAR(sumX, 0.0, 1e-2);
    EXPECT_NEAR(sumY, 0.0, 1e-2);

    // Alpha falls by one each update, and the ring is gone at the update that takes it to zero.
    for (int update = 1; update < 255; ++update) {
        room.updateFields();
        ASSERT_EQ(room.getFieldCount(), 1) << "gone after " << update << " updates";
        ASSERT_EQ(room.getField(0).getColor()[3], 255 - update) << "after " << update << " updates";
    }
    room.updateFields();
    EXPECT_EQ(room.getFieldCount(), 0) << "still there after 255 updates";
}

} // namespace
} // namespace Talvine
