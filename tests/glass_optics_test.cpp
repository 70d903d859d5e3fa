// Glass as optics, through the library's public interface: the lens scene
// images its source where the thick-lens formula says, a prism deviates each
// colour as Snell's law and the glass's dispersion say, the drop scene gives
// time back, and in every glass scene, still or turning, each particle stays
// in the room and flies at the speed of the medium it is in.
#include "room_fixtures.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Talvine {
namespace {

using GlassOptics = Testing::RoomSettingsTest;

constexpr double pi = 3.14159265358979;
constexpr double degree = pi / 180.0;

// A closed arc polygon: the corners of a circle of `radius` about `center`
// from angle `from` to `to` (radians), `count` of them.
void addArc(PointList& corners, Point2f center, double radius, double from, double to, int count)
{
    for (int k = 0; k < count; ++k) {
        const double angle = from + (to - from) * k / (count - 1);
        corners.push_back({static_cast<float>(center.x + radius * std::cos(angle)),
                           static_cast<float>(center.y + radius * std::sin(angle))});
    }
}

Body closedGlass(PointList corners, float index, float dispersion, bool smooth)
{
    corners.push_back(corners.front());
    return {Surface::glass, true, smooth, std::move(corners), index, dispersion};
}

// An equilateral prism, apex up, of side 231 px about x = 960, its base at y = 540.
Body prism(float dispersion)
{
    return closedGlass({{960.0f, 340.0f}, {1075.47f, 540.0f}, {844.53f, 540.0f}}, 1.5f, dispersion, false);
}

TEST_F(GlassOptics, APrismDeviatesEachColourAsSnellsLawAndItsDispersionSay)
{
    constexpr float dispersion = 20000.0f;
    Room scene;
    scene.setCorners({{20, 20}, {1900, 20}, {1900, 1060}, {20, 1060}});
    scene.setBodies({prism(dispersion)});
    // One ray each, aimed 20 degrees up at the left face's middle: 50 degrees from its normal.
    const double incidence = 50.0 * degree;
    const Point2f middle{902.265f, 440.0f};
    const Point2f from{static_cast<float>(middle.x - 300.0 * std::cos(-20.0 * degree)),
                       static_cast<float>(middle.y - 300.0 * std::sin(-20.0 * degree))};
    const std::vector<std::string> colours{"red", "green", "blue", "violet"};
    for (const std::string& colour : colours)
        scene.initField({1, from.x, from.y, -20.0f, -19.0f, 0, 0, colour});
    for (int update = 0; update < 450; ++update)
        scene.updateFields();
    double last = 0.0;
    for (int f = 0; f < scene.getFieldCount(); ++f) {
        SCOPED_TRACE(colours[static_cast<std::size_t>(f)]);
        const double n = refractiveIndexAt(1.5f, dispersion, wavelengthOf(colours[static_cast<std::size_t>(f)]));
        const double inside = std::asin(std::sin(incidence) / n);
        const double out = std::asin(n * std::sin(60.0 * degree - inside));
        const double deviation = (incidence + out) / degree - 60.0;
        const Point2f p = scene.getField(f).getPositions()[0];
        const Point2f v = scene.getField(f).getVelocities()[0];
        ASSERT_GT(p.x, 1100.0f) << "not out of the prism yet";
        const double measured = std::atan2(double{v.y}, double{v.x}) / degree + 20.0;
        EXPECT_NEAR(measured, deviation, 0.05);
        EXPECT_GT(measured, last);
        last = measured;
    }
}

// Loads a shipped scene, its room and its sources, as the program does.
Room shippedScene(const std::string& name)
{
    Room scene;
    scene.loadRoom("rooms/" + name + ".room");
    scene.loadParticles("particles/" + name + ".prtc");
    scene.addFields();
    return scene;
}

// One face of a lens about its axis y = axis: where its vertex lies and its
// radius of curvature there, from a parabola x = a + c h^2 fitted through the
// vertex corner and its three neighbours on each side.
struct Face {
    double vertex = 0.0;
    double radius = 0.0;
};

Face faceOf(const PointList& corners, double axis, bool left)
{
    std::vector<Point2f> face;
    for (const Point2f corner : corners)
        if ((corner.x < 960.0f) == left)
            face.push_back(corner);
    std::sort(face.begin(), face.end(),
              [axis](Point2f a, Point2f b) { return std::fabs(a.y - axis) < std::fabs(b.y - axis); });
    face.resize(7);
    double sumH2 = 0, sumH4 = 0, sumX = 0, sumXH2 = 0;
    for (const Point2f corner : face) {
        const double h2 = (corner.y - axis) * (corner.y - axis);
        sumH2 += h2;
        sumH4 += h2 * h2;
        sumX += corner.x;
        sumXH2 += corner.x * h2;
    }
    const double n = static_cast<double>(face.size());
    const double c = (n * sumXH2 - sumX * sumH2) / (n * sumH4 - sumH2 * sumH2);
    return {(sumX - c * sumH2) / n, 1.0 / (2.0 * std::fabs(c))};
}

TEST_F(GlassOptics, TheLensSceneImagesItsSourceWhereTheThickLensFormulaSays)
{
    Room scene = shippedScene("lens");
    ASSERT_EQ(scene.getBodies().size(), 1u);
    const Body& lens = scene.getBodies()[0];
    ASSERT_EQ(lens.surface, Surface::glass);
    const auto [top, bottom] =
        std::minmax_element(lens.corners.begin(), lens.corners.end(), [](Point2f a, Point2f b) { return a.y < b.y; });
    const double axis = (top->y + bottom->y) / 2.0;
    const double halfAperture = (bottom->y - top->y) / 2.0;
    const Face front = faceOf(lens.corners, axis, true);
    const Face back = faceOf(lens.corners, axis, false);

    // The thick-lens formula, with R1 = front.radius, R2 = -back.radius.
    const double n = refractiveIndexAt(lens.index, lens.dispersion, scene.getField(0).getWavelength());
    const double t = back.vertex - front.vertex;
    const double r1 = front.radius;
    const double r2 = -back.radius;
    const double f = 1.0 / ((n - 1.0) * (1.0 / r1 - 1.0 / r2 + (n - 1.0) * t / (n * r1 * r2)));
    const double firstPrincipal = front.vertex - f * (n - 1.0) * t / (n * r2);
    const double secondPrincipal = back.vertex - f * (n - 1.0) * t / (n * r1);
    const Point2f source = scene.getField(0).getPositions()[0];
    const double objectDistance = firstPrincipal - source.x;
    const double image = secondPrincipal + 1.0 / (1.0 / f - 1.0 / objectDistance);
    EXPECT_NEAR(objectDistance, 2.0 * f, 1.0) << "the source sits at twice the focal length";

    const std::size_t count = scene.getField(0).getPositions().size();
    std::vector<Point2f> last(scene.getField(0).getPositions().begin(), scene.getField(0).getPositions().end());
    std::vector<double> heightAtLens(count, NAN);
    std::vector<double> crossing(count, NAN);
    for (int update = 0; update < 1800; ++update) {
        scene.updateFields();
        const PointList& now = scene.getField(0).getPositions();
        for (std::size_t i = 0; i < count; ++i) {
            const Point2f a = last[i];
            const Point2f b = now[i];
            if (std::isnan(heightAtLens[i]) && a.x < front.vertex && b.x >= front.vertex)
                heightAtLens[i] = a.y - axis;
            if (std::isnan(crossing[i]) && a.x > back.vertex && (a.y - axis) * (b.y - axis) <= 0.0 && a.y != b.y)
                crossing[i] = a.x + (b.x - a.x) * (axis - a.y) / (b.y - a.y);
            last[i] = b;
        }
    }
    int central = 0;
    int sharp = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The ray along the axis never crosses it.
        if (std::isnan(heightAtLens[i]) || heightAtLens[i] == 0.0 || std::fabs(heightAtLens[i]) > halfAperture / 3.0)
            continue;
        ++central;
        sharp += std::fabs(crossing[i] - image) <= 3.0 ? 1 : 0;
    }
    ASSERT_GT(central, 1000);
    EXPECT_GE(sharp, 0.9 * central) << sharp << " of " << central << " cross the axis within 3 px of " << image;
}

TEST_F(GlassOptics, TheDropSceneGivesTimeBack)
{
    Room scene = shippedScene("drop");
    const PointList start = scene.getField(0).getPositions();
    for (int update = 0; update < 1800; ++update)
        scene.updateFields();
    scene.reverseInterval();
    for (int update = 0; update < 1800; ++update)
        scene.updateFields();
    const PointList& end = scene.getField(0).getPositions();
    int withinHundredth = 0;
    int withinTenth = 0;
    for (std::size_t i = 0; i < start.size(); ++i) {
        const double off = std::hypot(end[i].x - start[i].x, end[i].y - start[i].y);
        withinHundredth += off <= 0.01 ? 1 : 0;
        withinTenth += off <= 0.1 ? 1 : 0;
    }
    const double count = static_cast<double>(start.size());
    EXPECT_GE(withinHundredth, 0.9 * count);
    // Rays that pass within a few per cent of the drop's rim are bent by an
    // amount that grows without bound towards it, so float rounding there
    // grows into tenths of a pixel over the drop's round trips.
    EXPECT_GE(withinTenth, 0.985 * count);
}

// A glass drop in the middle of the smooth circle.
Body drop()
{
    return closedGlass(
        [] {
            PointList corners;
            addArc(corners, {960, 540}, 150.0, 0.0, 2.0 * pi * 359.0 / 360.0, 360);
            return corners;
        }(),
        1.33f, 0.0f, true);
}

// A curved strip of glass, a quarter of a ring 35 px wide.
Body fibre()
{
    PointList corners;
    addArc(corners, {660, 840}, 335.0, -pi / 2.0, 0.0, 60);
    addArc(corners, {660, 840}, 300.0, 0.0, -pi / 2.0, 60);
    return closedGlass(corners, 1.5f, 0.0f, true);
}

struct GlassScene {
    std::string name;
    std::function<Room()> build;
};

// A glass body in a smooth-sided circle of 240 corners, and a ring about `source`.
std::function<Room()> ringAround(std::function<Body()> glass, Point2f source, std::string colour)
{
    return [=] {
        Room scene;
        scene.setCorners(Testing::polarCorners(240, 930.0f, 520.0f, [](int) { return 1.0; }));
        scene.setBodies({glass()});
        scene.initField({2000, source.x, source.y, 0, 360, 0, 0, colour});
        return scene;
    };
}

// Glass lying against mirrors: a slab on the floor of a rectangular room
// and a prism on a mirror square, a ring from inside the slab and one from
// above them.
Room glassOnMirrors()
{
    Room scene;
    scene.setCorners({{100, 100}, {1800, 100}, {1800, 1000}, {100, 1000}, {100, 100}});
    scene.setBodies({closedGlass({{600, 1000}, {600, 800}, {1200, 800}, {1200, 1000}}, 1.5f, 0.0f, false),
                     {Surface::mirror, true, false, {{1400, 400}, {1600, 400}, {1600, 600}, {1400, 600}, {1400, 400}}},
                     closedGlass({{1400, 400}, {1600, 400}, {1500, 250}}, 1.5f, 20000.0f, false)});
    scene.initField({2000, 900, 900, 0, 360, 0, 0, "white"});
    scene.initField({2000, 1300, 500, 0, 360, 0, 0, "spectrum"});
    return scene;
}

class GlassScenes : public Testing::RoomSettingsTest, public ::testing::WithParamInterface<GlassScene> {};

TEST_P(GlassScenes, EveryParticleStaysInTheRoomAtItsMediumsSpeedStillAndTurning)
{
    for (const float turn : {0.0f, 1.0f}) {
        SCOPED_TRACE(turn);
        Room scene = GetParam().build();
        for (int update = 0; update < 1200; ++update) {
            scene.updateFields();
            if (turn != 0.0f)
                scene.rotateRoom(turn);
            if (update == 600)
                scene.reverseInterval();
            if (update % 100 != 99)
                continue;
            for (int f = 0; f < scene.getFieldCount(); ++f) {
                const ParticleField& field = scene.getField(f);
                for (std::size_t i = 0; i < field.getPositions().size(); ++i) {
                    const Point2f p = field.getPositions()[i];
                    const Point2f v = field.getVelocities()[i];
                    ASSERT_TRUE(scene.contains(p)) << "particle " << i << " after update " << update;
                    const float wavelength =
                        field.isSpectrum() ? spectrumWavelength(i, field.getPositions().size()) : field.getWavelength();
                    float speed = 90.0f;
                    for (const Body& glass : scene.getBodies())
                        if (glass.surface == Surface::glass && Testing::roomOf(glass.corners).contains(p))
                            speed = 90.0f / refractiveIndexAt(glass.index, glass.dispersion, wavelength);
                    ASSERT_NEAR(std::hypot(v.x, v.y), speed, 1e-3f) << "field " << f << ", particle " << i << " at "
                                                                    << p.x << ", " << p.y << " after update " << update;
                }
            }
        }
        // Time turned back once at update 600; the next run starts forwards again.
        scene.reverseInterval();
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, GlassScenes,
                         ::testing::Values(GlassScene{"Prism", ringAround([] { return prism(20000.0f); }, {600, 560},
                                                                          "spectrum")},
                                           GlassScene{"Fibre", ringAround(fibre, {980, 830}, "cyan")},
                                           GlassScene{"Drop", ringAround(drop, {700, 450}, "white")},
                                           GlassScene{"OnMirrors", glassOnMirrors},
                                           GlassScene{"ShippedLens", [] { return shippedScene("lens"); }},
                                           GlassScene{"ShippedPrism", [] { return shippedScene("prism"); }},
                                           GlassScene{"ShippedFibre", [] { return shippedScene("fibre"); }},
                                           GlassScene{"ShippedDrop", [] { return shippedScene("drop"); }}),
                         [](const ::testing::TestParamInfo<GlassScene>& caseInfo) { return caseInfo.param.name; });

} // namespace
} // namespace Talvine
