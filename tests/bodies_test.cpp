// Bodies in the room as a field update meets them: the normals of smooth
// walls, the rest of a step after a smooth bounce, absorbers that stop
// particles for good, chains met from both sides, and obstacles no particle
// ever ends up inside, still or turning.
#include "col_code.h"
#include "device/device_walls.h"
#include "kernels/kernel_arithmetic.h"
#include "room_fixtures.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Talvine {
namespace {

using Testing::discCorners;
using Testing::RoomSettingsTest;

// A square running clockwise on screen (anticlockwise with y up).
const PointList square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};

struct NormalCase {
    std::string name;
    float wallParam;
    Point2f expected;
};

TEST(SmoothWalls, NormalTurnsFromOneCornersNormalToTheNextAlongAWall)
{
    const WallList list = wallListOf(Scenery{square, true, {}});
    ASSERT_EQ(list.walls.size(), 4u);
    const Kernels::Wall& bottom = list.walls[0]; // (0, 0) to (10, 0); its own normal (0, 1)
    const float half = std::sqrt(0.5f);
    for (const NormalCase& c : {NormalCase{"start: the mean with the left wall's (1, 0)", 0.0f, {half, half}},
                                NormalCase{"middle: the wall's own", 0.5f, {0.0f, 1.0f}},
                                NormalCase{"end: the mean with the right wall's (-1, 0)", 1.0f, {-half, half}}}) {
        SCOPED_TRACE(c.name);
        const Point2f normal = Kernels::smoothNormalAt(bottom, c.wallParam);
        EXPECT_NEAR(normal.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(normal.y, c.expected.y, 1e-6f);
    }
}

TEST(SmoothWalls, AnOpenChainsEndsKeepTheirWallsNormal)
{
    const Body arc{Surface::mirror, false, true, {{0, 0}, {10, 0}, {20, 10}}};
    const WallList list = wallListOf(Scenery{discCorners({10, 0}, 100, 8), false, {arc}});
    const Kernels::Wall& first = list.walls[list.walls.size() - 2];
    const Kernels::Wall& last = list.walls.back();
    EXPECT_EQ(first.twoSided, 1);
    EXPECT_EQ(first.startNormal.x, 0.0f);
    EXPECT_EQ(first.startNormal.y, 1.0f);
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(last.endNormal.x, -half, 1e-6f);
    EXPECT_NEAR(last.endNormal.y, half, 1e-6f);
    // The corner between them takes the mean of the two.
    EXPECT_EQ(first.endNormal.x, last.startNormal.x);
    EXPECT_EQ(first.endNormal.y, last.startNormal.y);
    EXPECT_NEAR(std::atan2(first.endNormal.y, first.endNormal.x), 3.14159265f * 5.0f / 8.0f, 1e-6f);
}

// One particle half a pixel above the bottom wall's middle, heading straight at it.
Point2f afterOneUpdate(bool smooth)
{
    ParticleField field;
    field.addParticle(5.0f, 0.5f, 0.0f, -90.0f);
    field.setInterval(1.0f / 60.0f);
    field.updateFieldIn(Scenery{square, smooth, {}});
    return field.getPositions()[0];
}

TEST(SmoothWalls, ABouncedParticleFliesOnlyTheRestOfItsStep)
{
    // A step of 1.5 px meets the wall after 0.5: a smooth wall leaves 1 px to
    // fly back, a flat one a whole step.
    EXPECT_NEAR(afterOneUpdate(true).y, 1.0f, 1e-3f);
    EXPECT_NEAR(afterOneUpdate(false).y, 1.5f, 1e-3f);
    EXPECT_EQ(afterOneUpdate(true).x, 5.0f);
}

TEST(SmoothWalls, ANormalThatWouldSendTheParticleThroughTheWallGivesWayToTheFlatOne)
{
    // Near a corner of a smooth square the normal leans towards 45 degrees; a
    // particle grazing the wall there away from the corner would be mirrored
    // on through it.
    ParticleField field;
    field.addParticle(9.0f, 0.005f, -90.0f, -0.5f);
    field.setInterval(1.0f / 60.0f);
    field.updateFieldIn(Scenery{square, true, {}});
    EXPECT_GT(field.getVelocities()[0].y, 0.0f);
    EXPECT_GT(field.getPositions()[0].y, 0.0f);
}

using Absorbers = RoomSettingsTest;

TEST_F(Absorbers, AParticleThatMeetsOneStopsThereForGood)
{
    Room room = Testing::roomOf({{100, 100}, {900, 100}, {900, 900}, {100, 900}});
    room.setBodies({{Surface::absorber, false, false, {{350, 500}, {650, 500}}}});
    room.initField({16, 500, 400, 0, 360, 0, 0, "red"});
    for (int update = 0; update < 120; ++update)
        room.updateFields();
    const ParticleField& field = room.getField(0);
    // The particles heading within 56 degrees of straight down met the chain 100 px below.
    const std::int64_t absorbed = field.countAbsorbed();
    EXPECT_EQ(absorbed, 5);
    const PointList stopped = field.getPositions();
    for (std::size_t i = 0; i < stopped.size(); ++i) {
        const Point2f v = field.getVelocities()[i];
        if (v.x == 0.0f && v.y == 0.0f) {
            EXPECT_NEAR(stopped[i].y, 500.0f, 1e-3f) << "particle " << i;
        }
    }
    // Neither more time, nor time turned back, nor a turning room sets them going again.
    room.reverseInterval();
    for (int update = 0; update < 120; ++update)
        room.updateFields();
    for (int update = 0; update < 20; ++update) {
        room.updateFields();
        room.rotateRoom(1.0f);
    }
    EXPECT_EQ(room.getField(0).countAbsorbed(), absorbed);
    for (std::size_t i = 0; i < stopped.size(); ++i) {
        const Point2f v = room.getField(0).getVelocities()[i];
        if (v.x == 0.0f && v.y == 0.0f) {
            EXPECT_TRUE(room.contains(room.getField(0).getPositions()[i])) << "particle " << i;
        }
    }
}

TEST(Chains, MirrorFromBothSides)
{
    const Body wall{Surface::mirror, false, false, {{0, 5}, {10, 5}}};
    ParticleField field;
    field.addParticle(5.0f, 4.5f, 0.0f, 60.0f);
    field.addParticle(5.0f, 5.5f, 0.0f, -60.0f);
    field.setInterval(1.0f / 60.0f);
    field.updateFieldIn(Scenery{square, false, {wall}});
    EXPECT_LT(field.getPositions()[0].y, 5.0f);
    EXPECT_LT(field.getVelocities()[0].y, 0.0f);
    EXPECT_GT(field.getPositions()[1].y, 5.0f);
    EXPECT_GT(field.getVelocities()[1].y, 0.0f);
}

struct ObstacleCase {
    std::string name;
    float turn; // degrees per update
    bool smooth;
};

class Obstacles : public RoomSettingsTest, public ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(Obstacles, NoParticleEndsAnUpdateInsideADiscOrOutsideTheRoom)
{
    const ObstacleCase& c = GetParam();
    Room room = Testing::roomOf({{560, 140}, {1360, 140}, {1360, 940}, {560, 940}});
    room.setBodies({{Surface::mirror, true, c.smooth, discCorners({960, 540}, 200, 48)},
                    {Surface::mirror, true, false, discCorners({700, 280}, 40, 5)}});
    room.initField({2000, 700, 700, 0, 360, 0, 0, "green"});
    room.initField({500, 1300, 200, 0, 360, 0, 0, "blue"});
    for (int update = 0; update < 900; ++update) {
        room.updateFields();
        if (c.turn != 0.0f)
            room.rotateRoom(c.turn);
        if (update == 450)
            room.reverseInterval();
        if (update % 50 != 49)
            continue;
        for (int f = 0; f < room.getFieldCount(); ++f) {
            const ParticleField& field = room.getField(f);
            for (std::size_t i = 0; i < field.getPositions().size(); ++i)
                ASSERT_TRUE(room.contains(field.getPositions()[i]))
                    << "field " << f << " particle " << i << " after update " << update;
            EXPECT_EQ(ParticleField::ColCode::of(field).rescueCount(), 0) << "field " << f;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, Obstacles,
                         ::testing::Values(ObstacleCase{"Still", 0.0f, false},
                                           ObstacleCase{"TurningSlowly", 0.05f, false},
                                           ObstacleCase{"TurningADegree", 1.0f, false},
                                           ObstacleCase{"SmoothTurningADegree", 1.0f, true}),
                         [](const ::testing::TestParamInfo<ObstacleCase>& caseInfo) { return caseInfo.param.name; });

} // namespace
} // namespace Talvine
