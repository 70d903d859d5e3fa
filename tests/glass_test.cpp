// Light in glass: Snell's law both ways across a boundary, the critical angle
// and total internal reflection, the speeds of the media, dispersion by
// wavelength, sources inside glass, turning glass that passes over particles,
// and the spectrum's wavelengths.
#include "room_fixtures.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Talvine {
namespace {

using Testing::RoomSettingsTest;

constexpr double pi = 3.14159265358979;
constexpr float outsideSpeed = 90.0f;

// A room of 1000 px with a square of glass from 400 to 600 in its middle.
const PointList room{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
Body glassSquare(float index, float dispersion = 0.0f)
{
    return {Surface::glass, true,      false, {{400, 400}, {600, 400}, {600, 600}, {400, 600}, {400, 400}},
            index,          dispersion};
}

struct CrossingCase {
    std::string name;
    float degrees; // from the normal of the left face, x = 400
    bool fromInside;
};

// One particle half a pixel from the left face, heading across it at the
// angle, after one update: its velocity.
Point2f crossed(const CrossingCase& c, float index)
{
    const double angle = c.degrees * pi / 180.0;
    ParticleField field;
    const float speed = c.fromInside ? outsideSpeed / index : outsideSpeed;
    const float direction = c.fromInside ? -1.0f : 1.0f;
    field.addParticle(c.fromInside ? 400.5f : 399.5f, 500.0f, direction * speed * static_cast<float>(std::cos(angle)),
                      speed * static_cast<float>(std::sin(angle)));
    field.setInterval(1.0f / 60.0f);
    field.updateFieldIn(Scenery{room, false, {glassSquare(index)}});
    return field.getVelocities()[0];
}

class Snell : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(Snell, TheSinesKeepTheRatioOfTheIndicesAndTheSpeedIsTheMediums)
{
    const CrossingCase& c = GetParam();
    constexpr float index = 1.5f;
    const Point2f v = crossed(c, index);
    const float speed = std::hypot(v.x, v.y);
    const float sine = v.y / speed;
    const float sineBefore = static_cast<float>(std::sin(c.degrees * pi / 180.0));
    const float sineBeyond = c.fromInside ? sineBefore * index : sineBefore / index;
    if (sineBeyond > 1.0f) {
        // Beyond the critical angle: mirrored back into the glass, as fast as before.
        EXPECT_GT(v.x, 0.0f);
        EXPECT_NEAR(speed, outsideSpeed / index, 1e-4f);
        EXPECT_NEAR(sine, sineBefore, 1e-5f);
        return;
    }
    EXPECT_NEAR(sine, sineBeyond, 1e-5f);
    EXPECT_NEAR(speed, c.fromInside ? outsideSpeed : outsideSpeed / index, 1e-4f);
    // On through the face, the way it was going.
    EXPECT_EQ(v.x > 0.0f, !c.fromInside);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, Snell,
    ::testing::Values(CrossingCase{"NormalIncidenceIn", 0.0f, false}, CrossingCase{"NormalIncidenceOut", 0.0f, true},
                      CrossingCase{"TenDegreesIn", 10.0f, false}, CrossingCase{"ThirtyDegreesIn", 30.0f, false},
                      CrossingCase{"SeventyDegreesIn", 70.0f, false},
                      CrossingCase{"MinusFortyDegreesIn", -40.0f, false}, CrossingCase{"TenDegreesOut", 10.0f, true},
                      CrossingCase{"ThirtyDegreesOut", 30.0f, true},
                      CrossingCase{"JustBelowTheCriticalAngle", 41.5f, true},
                      CrossingCase{"JustBeyondTheCriticalAngle", 42.0f, true},
                      CrossingCase{"SixtyDegreesOutIsTotallyReflected", 60.0f, true}),
    [](const ::testing::TestParamInfo<CrossingCase>& caseInfo) { return caseInfo.param.name; });

// Glass lying against a mirror or an absorber: where a wall of the glass
// lies along theirs, a particle in the glass that meets it is mirrored back
// into the glass at the glass's speed, or stopped, as by that wall.
TEST(Glass, AWallSharedWithAMirrorOrAnAbsorberActsAsThatWall)
{
    const Body slab{Surface::glass, true, false, {{300, 1000}, {300, 900}, {700, 900}, {700, 1000}, {300, 1000}}, 1.5f};
    const Body onSquare{Surface::glass, true, false, {{300, 700}, {700, 700}, {500, 600}, {300, 700}}, 1.5f};
    const Body square{Surface::mirror, true, false, {{200, 700}, {800, 700}, {800, 800}, {200, 800}, {200, 700}}};
    const Body absorberLine{Surface::absorber, false, false, {{200, 700}, {800, 700}}};
    struct Case {
        const char* what;
        std::vector<Body> bodies;
        float floor; // the shared wall's height
        bool absorbs;
    };
    for (const Case& c : {Case{"the room's floor", {slab}, 1000.0f, false},
                          Case{"a mirror square's top", {square, onSquare}, 700.0f, false},
                          Case{"an open absorber", {absorberLine, onSquare}, 700.0f, true}}) {
        SCOPED_TRACE(c.what);
        const float speed = outsideSpeed / 1.5f;
        ParticleField field;
        // 30 degrees from the shared wall's normal, down onto it from half a pixel above.
        field.addParticle(500.0f, c.floor - 0.5f, 0.5f * speed, 0.8660254f * speed);
        field.setInterval(1.0f / 60.0f);
        field.updateFieldIn(Scenery{room, false, c.bodies});
        const Point2f p = field.getPositions()[0];
        const Point2f v = field.getVelocities()[0];
        EXPECT_LT(p.y, c.floor);
        if (c.absorbs) {
            EXPECT_EQ(v.x, 0.0f);
            EXPECT_EQ(v.y, 0.0f);
            continue;
        }
        EXPECT_NEAR(v.x, 0.5f * speed, 1e-4f);
        EXPECT_NEAR(v.y, -0.8660254f * speed, 1e-4f);
        EXPECT_TRUE(Testing::roomOf(c.bodies.back().corners).contains(p));
    }
}

TEST(Glass, TimeRunningBackwardsTakesRefractedLightBackTheWayItCame)
{
    ParticleField field;
    field.addParticle(399.5f, 500.0f, 77.9423f, 45.0f); // 30 degrees, 90 px/s
    field.setInterval(1.0f / 60.0f);
    const Scenery scenery{room, false, {glassSquare(1.5f)}};
    for (int update = 0; update < 20; ++update)
        field.updateFieldIn(scenery);
    field.setInterval(-1.0f / 60.0f);
    for (int update = 0; update < 20; ++update)
        field.updateFieldIn(scenery);
    EXPECT_NEAR(field.getPositions()[0].x, 399.5f, 1e-3f);
    EXPECT_NEAR(field.getPositions()[0].y, 500.0f, 1e-3f);
    EXPECT_NEAR(field.getVelocities()[0].x, 77.9423f, 1e-3f);
}

class Dispersion : public RoomSettingsTest {};

TEST_F(Dispersion, ShorterWavelengthsBendMore)
{
    // Fields of four colours at one point, all heading at the glass at 40 degrees.
    Room scene = Testing::roomOf({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    scene.setBodies({glassSquare(1.5f, 20000.0f)});
    const std::vector<std::string> colours{"red", "green", "blue", "violet"};
    for (const std::string& colour : colours)
        scene.initField({1, 399.5f, 500.0f, 40.0f, 41.0f, 0, 0, colour});
    scene.updateFields();
    std::vector<double> angles;
    for (int f = 0; f < scene.getFieldCount(); ++f) {
        const Point2f v = scene.getField(f).getVelocities()[0];
        angles.push_back(std::atan2(double{v.y}, double{v.x}) * 180.0 / pi);
        const float index = refractiveIndexAt(1.5f, 20000.0f, wavelengthOf(colours[static_cast<std::size_t>(f)]));
        EXPECT_NEAR(std::sin(angles.back() * pi / 180.0), std::sin(40.0 * pi / 180.0) / index, 1e-5) << colours[f];
        EXPECT_NEAR(std::hypot(v.x, v.y), outsideSpeed / index, 1e-4f) << colours[f];
    }
    for (std::size_t k = 1; k < angles.size(); ++k)
        EXPECT_LT(angles[k], angles[k - 1]) << colours[k] << " bends less than " << colours[k - 1];
}

using Sources = RoomSettingsTest;

TEST_F(Sources, ASourceInsideGlassEmitsAtTheGlasssSpeedForEachWavelength)
{
    Room scene = Testing::roomOf({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    scene.setBodies({glassSquare(1.5f, 20000.0f)});
    scene.initField({8, 500, 500, 0, 360, 0, 0, "red"});
    scene.initField({300, 500, 500, 0, 360, 0, 0, "spectrum"});
    scene.initField({8, 100, 100, 0, 360, 0, 0, "red"});
    const auto speedOf = [&](int f, std::size_t i) {
        const Point2f v = scene.getField(f).getVelocities()[i];
        return std::hypot(v.x, v.y);
    };
    EXPECT_NEAR(speedOf(0, 3), outsideSpeed / refractiveIndexAt(1.5f, 20000.0f, 650.0f), 1e-4f);
    for (const std::size_t i : {0u, 150u, 299u})
        EXPECT_NEAR(speedOf(1, i), outsideSpeed / refractiveIndexAt(1.5f, 20000.0f, spectrumWavelength(i, 300)), 1e-4f);
    EXPECT_NEAR(speedOf(2, 3), outsideSpeed, 1e-4f);
    // A few updates on, every particle still flies at the speed of the medium it is in.
    for (int update = 0; update < 200; ++update)
        scene.updateFields();
    const Body& glass = scene.getBodies()[0];
    for (int f = 0; f < scene.getFieldCount(); ++f) {
        const ParticleField& field = scene.getField(f);
        for (std::size_t i = 0; i < field.getPositions().size(); ++i) {
            const float wavelength =
                field.isSpectrum() ? spectrumWavelength(i, field.getPositions().size()) : field.getWavelength();
            const bool inside = Testing::roomOf(glass.corners).contains(field.getPositions()[i]);
            const float expected =
                inside ? outsideSpeed / refractiveIndexAt(glass.index, glass.dispersion, wavelength) : outsideSpeed;
            ASSERT_NEAR(speedOf(f, i), expected, 1e-3f) << "field " << f << " particle " << i;
        }
    }
}

TEST(Spectrum, ParticlesSpreadEvenlyOver400To700NanometresByTheirIndex)
{
    ParticleField field;
    field.setColor("spectrum");
    EXPECT_TRUE(field.isSpectrum());
    EXPECT_FLOAT_EQ(spectrumWavelength(0, 300), 400.5f);
    EXPECT_FLOAT_EQ(spectrumWavelength(150, 300), 550.5f);
    EXPECT_FLOAT_EQ(spectrumWavelength(299, 300), 699.5f);
    field.setColor("red");
    EXPECT_FALSE(field.isSpectrum());
    EXPECT_EQ(field.getWavelength(), 650.0f);
    for (const char* name : {"magenta", "white", "puce"})
        EXPECT_EQ(wavelengthOf(name), glassWavelength) << name;
}

class TurningGlass : public RoomSettingsTest {};

TEST_F(TurningGlass, TakesTheParticlesItPassesOverIntoItsMedium)
{
    // Turning about its centre, (500, 500).
    Room scene;
    scene.setCorners({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    scene.setBodies({glassSquare(1.5f)});
    // Turning a degree moves the right face by about 1.6 px near its ends: out
    // over (601, 405) and in past (599, 595).
    scene.initField({1, 601, 405, 90, 91, 0, 0, "white"});
    scene.initField({1, 599, 595, 90, 91, 0, 0, "white"});
    ASSERT_NEAR(std::hypot(scene.getField(1).getVelocities()[0].x, scene.getField(1).getVelocities()[0].y), 60.0f,
                1e-4f);
    scene.rotateRoom(1.0f);
    const Point2f covered = scene.getField(0).getVelocities()[0];
    const Point2f uncovered = scene.getField(1).getVelocities()[0];
    EXPECT_NEAR(std::hypot(covered.x, covered.y), 60.0f, 1e-4f);
    EXPECT_NEAR(std::hypot(uncovered.x, uncovered.y), 90.0f, 1e-4f);
    // Their ways and places are kept: straight down, where they were.
    EXPECT_NEAR(covered.x / covered.y, 0.0f, 1e-6f);
    EXPECT_NEAR(uncovered.x / uncovered.y, 0.0f, 1e-6f);
    EXPECT_NEAR(scene.getField(0).getPositions()[0].x, 601.0f, 1e-2f);
    EXPECT_NEAR(scene.getField(1).getPositions()[0].y, 595.0f, 1e-2f);
}

} // namespace
} // namespace Talvine
