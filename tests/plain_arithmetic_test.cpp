// The library rounds every product and sum on its own, whatever CPU it is
// built for and whichever lanes its update runs on: the turned corners and a
// free particle's move hold the bits of the plain formulas, each step rounded
// to float, and whole rooms move on wide lanes as on plain ones. Here every
// step is stored through a volatile float, which no compiler may fuse with the
// next one; a library whose products and sums were fused into multiply-adds
// (contraction, or an instruction set with FMA and no -mno-fma) differs in the
// last bit.
#include "passes/passes.h"
#include "room_fixtures.h"
#include "talvineCL.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

namespace Talvine {
namespace {

using Testing::RoomSettingsTest;

// One rounded float operation at a time.
float rounded(float value)
{
    volatile float stored = value;
    return stored;
}

// The turn of a point about center, each product and sum rounded.
Point2f plainTurn(Point2f p, Point2f center, float sine, float cosine)
{
    const float dx = rounded(p.x - center.x);
    const float dy = rounded(p.y - center.y);
    const float x = rounded(rounded(rounded(dx * cosine) - rounded(dy * sine)) + center.x);
    const float y = rounded(rounded(rounded(dy * cosine) + rounded(dx * sine)) + center.y);
    return {x, y};
}

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

using PlainArithmetic = RoomSettingsTest;

TEST_F(PlainArithmetic, TurnedCornersHoldThePlainFormulasBits)
{
    Room room(1920, 1080, 60);
    room.loadRoom("rooms/flower.room");
    ASSERT_GT(room.getCorners().size(), 100u);
    const Point2f center = room.getCenter();
    // The room's own conversion: degrees / 90 in float, times pi / 2 in double.
    const float degrees = 0.05f;
    const float radians = static_cast<float>(static_cast<double>(degrees * 0.011111111f) * std::acos(0.0));
    const float sine = std::sin(radians);
    const float cosine = std::cos(radians);
    PointList expected = room.getCorners();
    for (int turn = 0; turn < 20; ++turn) {
        room.rotateRoom(degrees);
        for (Point2f& corner : expected)
            corner = plainTurn(corner, center, sine, cosine);
    }
    const PointList corners = room.getCorners();
    ASSERT_EQ(corners.size(), expected.size());
    int differing = 0;
    for (std::size_t k = 0; k < corners.size(); ++k)
        differing += bitsOf(corners[k].x) != bitsOf(expected[k].x) || bitsOf(corners[k].y) != bitsOf(expected[k].y);
    EXPECT_EQ(differing, 0) << "of " << corners.size() << " corners";
}

// Each test on the plain lanes and on the wide ones, where the CPU has them.
class OnEachLanes : public RoomSettingsTest, public ::testing::WithParamInterface<Lanes> {
protected:
    void SetUp() override
    {
        if (GetParam() == Lanes::wide && !wideLanesAvailable())
            GTEST_SKIP() << "this CPU or build has no wide lanes";
        useLanes(GetParam());
    }
    void TearDown() override { useLanes(Lanes::wide); }
};

std::string lanesName(const ::testing::TestParamInfo<Lanes>& info)
{
    return info.param == Lanes::wide ? "Wide" : "Plain";
}

using FreeParticles = OnEachLanes;

TEST_P(FreeParticles, MoveByThePlainFormulasBits)
{
    // Far from every wall of a large square, in every direction, at speeds
    // whose products round.
    Room room(1920, 1080, 60);
    for (const Point2f corner : PointList{{-1e5f, -1e5f}, {1e5f, -1e5f}, {1e5f, 1e5f}, {-1e5f, 1e5f}})
        room.addCorner(corner.x, corner.y);
    room.checkCorners();
    room.initField({0, 0, 0, 0, 0, 0, 0, "red"});
    ParticleField& field = room.getField(0);
    PointList start;
    PointList velocities;
    for (int i = 0; i < 37; ++i) {
        const float angle = 0.17f * static_cast<float>(i);
        const Point2f position{961.3f + 7.1f * static_cast<float>(i), 537.9f - 3.3f * static_cast<float>(i)};
        const Point2f velocity{93.7f * std::cos(angle), 93.7f * std::sin(angle)};
        field.addParticle(position.x, position.y, velocity.x, velocity.y);
        start.push_back(position);
        velocities.push_back(velocity);
    }
    const float dt = field.getInterval();

    room.updateFields();

    const PointList& positions = field.getPositions();
    int differing = 0;
    for (std::size_t i = 0; i < start.size(); ++i) {
        const Point2f expected{rounded(start[i].x + rounded(velocities[i].x * dt)),
                               rounded(start[i].y + rounded(velocities[i].y * dt))};
        differing += bitsOf(positions[i].x) != bitsOf(expected.x) || bitsOf(positions[i].y) != bitsOf(expected.y);
    }
    EXPECT_EQ(differing, 0) << "of " << start.size() << " particles";
}

INSTANTIATE_TEST_SUITE_P(Lanes, FreeParticles, ::testing::Values(Lanes::plain, Lanes::wide), lanesName);

struct LanesCase {
    std::string name;
    std::function<Room()> make;
    float turn;
    int updates = 40;
};

void PrintTo(const LanesCase& c, std::ostream* out) { *out << c.name; }

// A room of four walls, too few for the wall grid, whose clouds bounce from their first updates.
Room squareRoom()
{
    Room room = Testing::roomOf({{860, 440}, {1060, 440}, {1060, 640}, {860, 640}});
    room.initField({500, 1050, 540, 0, 360, 0, 0, "red"});
    room.initField({13, 870, 630, 30, 90, 0, 0, "blue"});
    return room;
}

// Wide lanes against plain ones, where the CPU has wide lanes.
class WideAgainstPlain : public RoomSettingsTest {
protected:
    void SetUp() override
    {
        if (!wideLanesAvailable())
            GTEST_SKIP() << "this CPU or build has no wide lanes";
    }
    void TearDown() override { useLanes(Lanes::wide); }
};

class WideLanes : public WideAgainstPlain, public ::testing::WithParamInterface<LanesCase> {};

TEST_P(WideLanes, MoveEveryParticleAsThePlainLanesDo)
{
    const LanesCase& c = GetParam();
    Room wide = c.make();
    Room plain = c.make();
    for (int update = 1; update <= c.updates; ++update) {
        for (auto [room, lanes] : {std::pair{&wide, Lanes::wide}, std::pair{&plain, Lanes::plain}}) {
            useLanes(lanes);
            room->updateFields();
            if (c.turn != 0.0f)
                room->rotateRoom(c.turn);
        }
        ASSERT_TRUE(Testing::sameParticles(wide, plain)) << "after update " << update;
    }
    // The comparison covered bounces, not only free moves.
    const Room start = c.make();
    bool bounced = false;
    for (int f = 0; f < start.getFieldCount(); ++f)
        bounced = bounced || !Testing::sameBits(wide.getField(f).getVelocities(), start.getField(f).getVelocities());
    EXPECT_TRUE(bounced);
}

INSTANTIATE_TEST_SUITE_P(Rooms, WideLanes,
                         ::testing::Values(LanesCase{"SquareWithoutGrid", squareRoom, 0.0f},
                                           LanesCase{"DefaultRoomTurning", Testing::defaultRoom, Testing::turnPerUpdate,
                                                     200},
                                           LanesCase{"FlowerTurning", Testing::flowerRoom, Testing::turnPerUpdate},
                                           LanesCase{"Ellipse2000",
                                                     [] {
                                                         return Testing::ellipseRoom(2000, 1000, {960, 110});
                                                     },
                                                     0.0f},
                                           LanesCase{"Ellipse2000Turning",
                                                     [] {
                                                         return Testing::ellipseRoom(2000, 1000, {960, 110});
                                                     },
                                                     Testing::turnPerUpdate}),
                         [](const ::testing::TestParamInfo<LanesCase>& caseInfo) { return caseInfo.param.name; });

// A field updated on its own, outside a room's launch, on both lanes.
TEST_F(WideAgainstPlain, FieldsUpdatedAloneMoveAsOnPlainLanes)
{
    const Room room = Testing::notchedRoom(3000);
    ParticleField wide = room.getField(0);
    ParticleField plain = room.getField(0);
    for (int update = 1; update <= 40; ++update) {
        useLanes(Lanes::wide);
        wide.updateField(room.getCorners());
        useLanes(Lanes::plain);
        plain.updateField(room.getCorners());
        ASSERT_TRUE(Testing::sameBits(wide.getPositions(), plain.getPositions())) << "after update " << update;
        ASSERT_TRUE(Testing::sameBits(wide.getVelocities(), plain.getVelocities())) << "after update " << update;
    }
}

} // namespace
} // namespace Talvine
