// The gallery's scenes read whole and show what they are there to show: every
// source inside its room, the ellipse's source at a focus, the circle's off
// centre, a stadium of two half circles and two straight walls, a non-convex
// star and a smooth room of more than a thousand corners.
#include "talvineCL.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace Talvine {
namespace {

using Testing::RoomSettingsTest;

struct Scene {
    Room room{1920, 1080, 60};
    std::string output;
};

Scene load(const std::string& name)
{
    Scene scene;
    const std::string root = TALVINE_SOURCE_DIR;
    // Warnings and errors go to standard error, the rest to standard output: a clean scene says nothing on either.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    scene.room.loadRoom(root + "/rooms/" + name + ".room");
    scene.room.loadParticles(root + "/particles/" + name + ".prtc");
    scene.output = testing::internal::GetCapturedStdout();
    scene.output += testing::internal::GetCapturedStderr();
    return scene;
}

float wallLength(const PointList& corners, std::size_t k)
{
    return std::hypot(corners[k].x - corners[k - 1].x, corners[k].y - corners[k - 1].y);
}

class Gallery : public RoomSettingsTest {};

TEST_F(Gallery, EverySceneReadsWithoutAMessageAndHasItsSourcesInsideItsRoom)
{
    for (const char* name : {"load", "ellipse", "circle", "stadium", "star", "flower", "million", "cusp", "refocus"}) {
        const Scene scene = load(name);
        EXPECT_EQ(scene.output, "") << name;
        EXPECT_GE(scene.room.getCorners().size(), 6u) << name;
        ASSERT_FALSE(scene.room.getSources().empty()) << name;
        for (const Room::fieldInfo& source : scene.room.getSources()) {
            EXPECT_TRUE(scene.room.contains({source.x, source.y})) << name << ": source outside the room";
            EXPECT_GE(source.count, 1000) << name;
        }
    }
}

// The scenes of bodies read whole, their sources in the room and outside the
// bodies, each with the body it shows: the disc of a dispersing table, a
// smooth dish whose focus is the source, and an absorbing window in a wall.
// The rooms standing for curves are smooth.
TEST_F(Gallery, TheScenesOfBodiesHoldTheirBodies)
{
    struct Case {
        const char* name;
        Surface surface;
        bool closed;
        bool smooth;
    };
    for (const Case& c : {Case{"sinai", Surface::mirror, true, true}, Case{"dish", Surface::mirror, false, true},
                          Case{"window", Surface::absorber, false, false}}) {
        SCOPED_TRACE(c.name);
        const Scene scene = load(c.name);
        EXPECT_EQ(scene.output, "");
        ASSERT_EQ(scene.room.getBodies().size(), 1u);
        const Body& body = scene.room.getBodies()[0];
        EXPECT_EQ(body.surface, c.surface);
        EXPECT_EQ(body.closed, c.closed);
        EXPECT_EQ(body.smooth, c.smooth);
        ASSERT_FALSE(scene.room.getSources().empty());
        for (const Room::fieldInfo& source : scene.room.getSources())
            EXPECT_TRUE(scene.room.contains({source.x, source.y}));
    }
    // The dish x = 200 + y^2 / 600 about y = 540 has its focus 150 px from its vertex, at the source.
    const Scene dish = load("dish");
    const Room::fieldInfo& source = dish.room.getSources()[0];
    EXPECT_EQ(source.x, 350.0f);
    EXPECT_EQ(source.y, 540.0f);
    for (const Point2f corner : dish.room.getBodies()[0].corners)
        EXPECT_NEAR(corner.x, 200.0f + (corner.y - 540.0f) * (corner.y - 540.0f) / 600.0f, 0.01f);
    for (const char* name : {"ellipse", "circle", "cusp", "refocus", "flower"})
        EXPECT_TRUE(load(name).room.isSmooth()) << name;
    EXPECT_FALSE(load("sinai").room.isSmooth()) << "the table's own walls are flat";
}

// A room of the corners alone, to tell what a body's corners hold.
Room roomOf(const PointList& corners)
{
    Room room(1920, 1080, 60);
    room.setCorners(corners);
    return room;
}

// The scenes of glass read whole, each with its one body of glass: a smooth
// lens, a dispersive prism, a smooth bent strip and a smooth drop of water.
TEST_F(Gallery, TheScenesOfGlassHoldTheirGlass)
{
    struct Case {
        const char* name;
        bool smooth;
        float index;
        float dispersion;
    };
    for (const Case& c : {Case{"lens", true, 1.5f, 0.0f}, Case{"prism", false, 1.5f, 20000.0f},
                          Case{"fibre", true, 1.5f, 0.0f}, Case{"drop", true, 1.33f, 0.0f}}) {
        SCOPED_TRACE(c.name);
        const Scene scene = load(c.name);
        EXPECT_EQ(scene.output, "");
        ASSERT_EQ(scene.room.getBodies().size(), 1u);
        const Body& glass = scene.room.getBodies()[0];
        EXPECT_EQ(glass.surface, Surface::glass);
        EXPECT_TRUE(glass.closed);
        EXPECT_EQ(glass.smooth, c.smooth);
        EXPECT_EQ(glass.index, c.index);
        EXPECT_EQ(glass.dispersion, c.dispersion);
        ASSERT_EQ(scene.room.getSources().size(), 1u);
        const Room::fieldInfo& source = scene.room.getSources()[0];
        EXPECT_TRUE(scene.room.contains({source.x, source.y}));
        EXPECT_GE(source.count, 1000);
    }
}

// The lens: each face the curve that turns the source's rays parallel to the
// axis inside the glass, so that the light's path from the source to the
// lens's middle through any corner of the near face takes the same time, and
// from the middle to the source's mirror image through any corner of the far
// one; the source on its axis, its fan of directions falling on the lens.
TEST_F(Gallery, TheLensesFacesBringTheSourcesRaysToOnePoint)
{
    const Scene scene = load("lens");
    const Body& lens = scene.room.getBodies()[0];
    ASSERT_GE(lens.corners.size(), 2u * 60u);
    const auto [left, right] = std::ranges::minmax(lens.corners, {}, &Point2f::x);
    const auto [top, bottom] = std::ranges::minmax(lens.corners, {}, &Point2f::y);
    const double axis = (top.y + bottom.y) / 2.0;
    const double centre = (top.x + bottom.x) / 2.0;
    const double halfAperture = (bottom.y - top.y) / 2.0;
    const Room::fieldInfo& source = scene.room.getSources()[0];
    EXPECT_NEAR(source.y, axis, 0.01);
    EXPECT_NEAR(centre, 960.0, 0.01);
    const double n = lens.index;
    const auto pathThrough = [&](Point2f corner) {
        // The far face by its mirror image in the middle plane.
        const double x = corner.x > centre ? 2.0 * centre - corner.x : corner.x;
        return std::hypot(x - source.x, corner.y - axis) + n * (centre - x);
    };
    const double onAxis = pathThrough(left);
    for (const Point2f corner : lens.corners)
        ASSERT_NEAR(pathThrough(corner), onAxis, 0.01) << corner.x << ", " << corner.y;
    // The image, the source's mirror image, within the room.
    EXPECT_LT(2.0 * centre - source.x, scene.room.getMaxX());
    const double reach = std::atan2(halfAperture, centre - source.x) * 180.0 / 3.14159265358979;
    EXPECT_LT(std::max(std::fabs(source.angleStart), std::fabs(source.angleEnd)), reach);
}

// The prism's spectrum source aims its narrow beam at the prism's face.
TEST_F(Gallery, ThePrismsSpectrumFallsOnItsFace)
{
    const Scene scene = load("prism");
    const PointList& prism = scene.room.getBodies()[0].corners;
    ASSERT_EQ(prism.size(), 4u);
    for (std::size_t k = 1; k < prism.size(); ++k) {
        EXPECT_NEAR(wallLength(prism, k), wallLength(prism, 1), 0.01f) << "not equilateral";
    }
    const Room::fieldInfo& source = scene.room.getSources()[0];
    EXPECT_EQ(source.color, "spectrum");
    EXPECT_FALSE(roomOf(prism).contains({source.x, source.y}));
    EXPECT_LT(source.angleEnd - source.angleStart, 1.0f) << "a beam, not a fan";
    // Both edges of the beam meet the face from the base's left end up to the apex.
    const Point2f apex = prism[0];
    const Point2f base = prism[2];
    for (const float degrees : {source.angleStart, source.angleEnd}) {
        const double angle = degrees * 3.14159265358979 / 180.0;
        const double dx = std::cos(angle);
        const double dy = std::sin(angle);
        const double ex = apex.x - base.x;
        const double ey = apex.y - base.y;
        const double across = dx * ey - dy * ex;
        const double along = ((base.x - source.x) * ey - (base.y - source.y) * ex) / across;
        const double onFace = ((base.x - source.x) * dy - (base.y - source.y) * dx) / across;
        EXPECT_GT(along, 0.0) << degrees;
        EXPECT_GT(onFace, 0.1) << degrees;
        EXPECT_LT(onFace, 0.9) << degrees;
    }
}

// The fibre is a strip 30 to 40 px wide that turns a quarter of the way
// round over 500 px each way, and its source lies inside it, at one end.
TEST_F(Gallery, TheFibreIsAThinBentStripWithItsSourceInside)
{
    const Scene scene = load("fibre");
    const PointList& strip = scene.room.getBodies()[0].corners;
    double area = 0.0;
    double perimeter = 0.0;
    for (std::size_t k = 1; k < strip.size(); ++k) {
        area +=
            (static_cast<double>(strip[k - 1].x) * strip[k].y - static_cast<double>(strip[k].x) * strip[k - 1].y) / 2;
        perimeter += wallLength(strip, k);
    }
    const double width = 2.0 * std::fabs(area) / perimeter;
    EXPECT_GT(width, 30.0);
    EXPECT_LT(width, 40.0);
    const auto [left, right] = std::ranges::minmax(strip, {}, &Point2f::x);
    const auto [top, bottom] = std::ranges::minmax(strip, {}, &Point2f::y);
    EXPECT_GT(right.x - left.x, 500.0f);
    EXPECT_GT(bottom.y - top.y, 500.0f);
    const Room::fieldInfo& source = scene.room.getSources()[0];
    EXPECT_TRUE(roomOf(strip).contains({source.x, source.y}));
    EXPECT_LT(source.x - left.x, 50.0f) << "at one end";
}

// The drop: a disc of water in a smooth circular room, the source outside it.
TEST_F(Gallery, TheDropIsADiscOfWaterWithItsSourceOutside)
{
    const Scene scene = load("drop");
    EXPECT_TRUE(scene.room.isSmooth());
    const Point2f centre = scene.room.getCenter();
    const float radius = (scene.room.getMaxX() - scene.room.getMinX()) / 2;
    for (const Point2f corner : scene.room.getCorners()) {
        ASSERT_NEAR(std::hypot(corner.x - centre.x, corner.y - centre.y), radius, 0.01f) << "not a circle";
    }
    const PointList& drop = scene.room.getBodies()[0].corners;
    const float dropRadius = std::hypot(drop[0].x - centre.x, drop[0].y - centre.y);
    for (const Point2f corner : drop) {
        ASSERT_NEAR(std::hypot(corner.x - centre.x, corner.y - centre.y), dropRadius, 0.01f) << "not a disc";
    }
    const Room::fieldInfo& source = scene.room.getSources()[0];
    EXPECT_GT(std::hypot(source.x - centre.x, source.y - centre.y), dropRadius);
}

// The crowded scenes are their plain ones with more particles: the same room,
// and the same sources each scaled alike.
TEST_F(Gallery, TheCrowdedScenesAreTheirPlainOnesScaled)
{
    struct Case {
        const char* crowded;
        const char* plain;
        std::int64_t particles;
    };
    for (const Case& c :
         {Case{"million", "load", 1000000}, Case{"cusp", "circle", 400000}, Case{"refocus", "ellipse", 400000}}) {
        const Scene crowded = load(c.crowded);
        const Scene plain = load(c.plain);
        ASSERT_EQ(crowded.room.getSources().size(), plain.room.getSources().size()) << c.crowded;
        EXPECT_EQ(crowded.room.getCorners().size(), plain.room.getCorners().size()) << c.crowded;
        std::int64_t particles = 0;
        for (std::size_t i = 0; i < plain.room.getSources().size(); ++i) {
            const Room::fieldInfo& more = crowded.room.getSources()[i];
            const Room::fieldInfo& fewer = plain.room.getSources()[i];
            EXPECT_EQ(std::int64_t{more.count} * plain.room.getSources()[0].count,
                      std::int64_t{fewer.count} * crowded.room.getSources()[0].count)
                << c.crowded << " source " << i;
            EXPECT_EQ(more.x, fewer.x);
            EXPECT_EQ(more.y, fewer.y);
            EXPECT_EQ(more.angleStart, fewer.angleStart);
            EXPECT_EQ(more.angleEnd, fewer.angleEnd);
            EXPECT_EQ(more.color, fewer.color);
            particles += more.count;
        }
        EXPECT_EQ(particles, c.particles) << c.crowded;
    }
}

TEST_F(Gallery, TheEllipsesSourceIsAtAFocus)
{
    const Scene scene = load("ellipse");
    const float a = (scene.room.getMaxX() - scene.room.getMinX()) / 2;
    const float b = (scene.room.getMaxY() - scene.room.getMinY()) / 2;
    const Point2f center = scene.room.getCenter();
    const Room::fieldInfo& source = scene.room.getSources().front();
    EXPECT_NEAR(std::fabs(source.x - center.x), std::sqrt(a * a - b * b), 1.0f);
    EXPECT_NEAR(source.y, center.y, 1.0f);
    EXPECT_EQ(source.angleEnd - source.angleStart, 360.0f);
}

TEST_F(Gallery, TheCirclesSourceIsOffCentre)
{
    const Scene scene = load("circle");
    const Point2f center = scene.room.getCenter();
    const float radius = (scene.room.getMaxX() - scene.room.getMinX()) / 2;
    EXPECT_NEAR((scene.room.getMaxY() - scene.room.getMinY()) / 2, radius, 1.0f) << "not a circle";
    for (const Point2f& corner : scene.room.getCorners()) {
        ASSERT_NEAR(std::hypot(corner.x - center.x, corner.y - center.y), radius, 1.0f) << "not a circle";
    }
    const Room::fieldInfo& source = scene.room.getSources().front();
    const float offCentre = std::hypot(source.x - center.x, source.y - center.y);
    EXPECT_GT(offCentre, 0.2f * radius);
    EXPECT_LT(offCentre, 0.8f * radius);
}

TEST_F(Gallery, TheStadiumIsTwoHalfCirclesJoinedByTwoStraightWalls)
{
    const Scene scene = load("stadium");
    const PointList corners = scene.room.getCorners();
    int straight = 0;
    for (std::size_t k = 1; k < corners.size(); ++k) {
        straight += wallLength(corners, k) > 500.0f ? 1 : 0;
    }
    EXPECT_EQ(straight, 2);
    const float height = scene.room.getMaxY() - scene.room.getMinY();
    const float width = scene.room.getMaxX() - scene.room.getMinX();
    EXPECT_GT(width, height + 500.0f) << "the half circles are not apart";
}

TEST_F(Gallery, TheStarIsNotConvex)
{
    const Scene scene = load("star");
    const PointList corners = scene.room.getCorners();
    // Midway between two neighbouring tips lies outside the room.
    const Point2f between{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    EXPECT_TRUE(scene.room.contains(scene.room.getCenter()));
    EXPECT_FALSE(scene.room.contains(between));
}

TEST_F(Gallery, TheFlowerIsASmoothRoomOfMoreThanAThousandCorners)
{
    const Scene scene = load("flower");
    const PointList corners = scene.room.getCorners();
    EXPECT_GE(corners.size(), 1001u);
    for (std::size_t k = 2; k < corners.size(); ++k) {
        // Smooth: neighbouring walls turn by less than five degrees, where a polygon turns by tens.
        const float turn = std::atan2(corners[k].y - corners[k - 1].y, corners[k].x - corners[k - 1].x) -
                           std::atan2(corners[k - 1].y - corners[k - 2].y, corners[k - 1].x - corners[k - 2].x);
        const float wrapped = std::remainder(turn, 2.0f * 3.14159265f);
        ASSERT_LT(std::fabs(wrapped), 5.0f * 3.14159265f / 180.0f) << "corner " << k - 1;
    }
}

} // namespace
} // namespace Talvine
