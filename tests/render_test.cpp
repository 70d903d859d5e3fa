// Frame rendering read back from pixels: walls, particle marks, the blur and the counter.
#include "render.h"
#include "talvineCL.h"
#include "test_support.h"

#include <raylib-cpp.hpp>
#include <raylib.h>
#include <rlgl.h>

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int width = 1920;
constexpr int height = 1080;

struct Rgba {
    int r;
    int g;
    int b;
    int a;
    bool operator==(const Rgba&) const = default;
};

constexpr Rgba black{0, 0, 0, 255};
constexpr Rgba white{255, 255, 255, 255};

std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

int brightest(const Rgba& c) { return std::max({c.r, c.g, c.b}); }

// Hue in degrees, as HSV defines it.
double hueOf(const Rgba& c)
{
    const int top = brightest(c);
    const double range = top - std::min({c.r, c.g, c.b});
    if (range == 0.0) {
        return 0.0;
    }
    double hue = 0.0;
    if (top == c.r) {
        hue = 60.0 * (c.g - c.b) / range;
    } else if (top == c.g) {
        hue = 120.0 + 60.0 * (c.b - c.r) / range;
    } else {
        hue = 240.0 + 60.0 * (c.r - c.g) / range;
    }
    return hue < 0.0 ? hue + 360.0 : hue;
}

double hueDistance(double a, double b)
{
    const double apart = std::fabs(a - b);
    return std::min(apart, 360.0 - apart);
}

// Pixels of whatever framebuffer is bound for reading, addressed with y downwards.
class Pixels {
public:
    Pixels() : data(static_cast<std::size_t>(width) * height * 4)
    {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    }
    Rgba at(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + static_cast<std::size_t>(x)) * 4;
        return Rgba{data[i], data[i + 1], data[i + 2], data[i + 3]};
    }
    int differingPixels(const Pixels& other) const
    {
        int count = 0;
        for (std::size_t i = 0; i < data.size(); i += 4) {
            count += !std::equal(data.begin() + static_cast<std::ptrdiff_t>(i),
                                 data.begin() + static_cast<std::ptrdiff_t>(i + 4),
                                 other.data.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return count;
    }

private:
    std::vector<std::uint8_t> data;
};

Talvine::Room::fieldInfo source(int count, float x, float y, const char* colour)
{
    Talvine::Room::fieldInfo info;
    info.count = count;
    info.x = x;
    info.y = y;
    info.angleStart = 0.0f;
    info.angleEnd = 360.0f;
    info.color = colour;
    return info;
}

// A speed in pixels a second for particles drawn where they are put: a
// particle at rest is one an absorber stopped, which is not drawn, and an
// update leaves one this slow where it is, a pixel or more from the frame's origin.
constexpr float creeping = 1.0e-6f;

// A ring of particles close enough to light a continuous line, on pixel corners.
void addRing(Talvine::ParticleField& field, float centreX, float centreY, float radius, int count)
{
    for (int i = 0; i < count; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / count;
        field.addParticle(std::round(centreX + radius * static_cast<float>(std::cos(angle))),
                          std::round(centreY + radius * static_cast<float>(std::sin(angle))), creeping, 0.0f);
    }
}

// A scenery of the room's walls and nothing else, which draws as the walls always have.
Talvine::Scenery cornersAlone(const Talvine::PointList& walls)
{
    Talvine::Scenery scenery;
    scenery.corners = walls;
    return scenery;
}

// One window for the whole suite, as the program has.
class Rendering : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        window = std::make_unique<raylib::Window>(width, height, "talvineCL render test", 0, LOG_WARNING);
        resources = std::make_unique<Talvine::RenderResources>();
    }
    static void TearDownTestSuite()
    {
        resources.reset();
        window.reset();
    }

    // Draws the scene into a fresh render texture and reads it back.
    static Pixels sceneOf(const Talvine::Room& room, const Talvine::PointList& walls, bool withWalls = true,
                          Talvine::Look look = Talvine::Look::solid)
    {
        return sceneWith(room, cornersAlone(walls), withWalls, look);
    }
    static Pixels sceneWith(const Talvine::Room& room, const Talvine::Scenery& scenery, bool withWalls,
                            Talvine::Look look)
    {
        const raylib::RenderTexture target(width, height);
        BeginTextureMode(target);
        ClearBackground(BLACK);
        resources->drawScene(room, scenery, withWalls, look);
        rlDrawRenderBatchActive();
        Pixels pixels;
        EndTextureMode();
        return pixels;
    }

    // Draws a whole frame onto the window and reads back the frame just shown.
    static Pixels frameOf(const Talvine::Room& room, const Talvine::PointList& walls, bool blurOn, bool showWalls,
                          bool showFps, Talvine::Look look = Talvine::Look::solid)
    {
        return frameOf(*resources, room, walls, blurOn, showWalls, showFps, look);
    }
    static Pixels frameOf(Talvine::RenderResources& render, const Talvine::Room& room, const Talvine::PointList& walls,
                          bool blurOn, bool showWalls, bool showFps, Talvine::Look look)
    {
        return frameWith(render, room, cornersAlone(walls), blurOn, showWalls, showFps, look);
    }
    static Pixels frameWith(Talvine::RenderResources& render, const Talvine::Room& room,
                            const Talvine::Scenery& scenery, bool blurOn, bool showWalls, bool showFps,
                            Talvine::Look look)
    {
        render.drawFrame(room, scenery, blurOn, showWalls, showFps, look);
        glReadBuffer(GL_BACK);
        return Pixels();
    }

    static inline std::unique_ptr<raylib::Window> window;
    static inline std::unique_ptr<Talvine::RenderResources> resources;
};

const Talvine::PointList horizontalWall{{100.0f, 200.5f}, {600.0f, 200.5f}};

TEST_F(Rendering, WallsAreWhiteLinesExactlyBetweenTheirCorners)
{
    const Talvine::Room room;
    const Pixels pixels = sceneOf(room, horizontalWall);
    for (int x = 100; x < 600; ++x) {
        ASSERT_EQ(pixels.at(x, 200), white) << "x " << x;
    }
    EXPECT_EQ(pixels.at(99, 200), black);
    EXPECT_EQ(pixels.at(600, 200), black);
    EXPECT_EQ(pixels.at(300, 199), black);
    EXPECT_EQ(pixels.at(300, 201), black);

    const Pixels hidden = sceneOf(room, horizontalWall, false);
    EXPECT_EQ(hidden.at(300, 200), black);
}

TEST_F(Rendering, TooFewPointsDrawNoWallAndNoClosingLineIsAdded)
{
    const Talvine::Room room;
    for (const Talvine::PointList& walls : {Talvine::PointList{}, Talvine::PointList{{300.5f, 300.5f}}}) {
        const Pixels pixels = sceneOf(room, walls);
        EXPECT_EQ(pixels.at(300, 300), black);
    }
    // An open list of three points draws two walls, not the third side.
    const Pixels open = sceneOf(room, {{100.5f, 100.5f}, {400.5f, 100.5f}, {400.5f, 400.5f}});
    EXPECT_EQ(open.at(250, 100), white);
    EXPECT_EQ(open.at(400, 250), white);
    EXPECT_EQ(open.at(250, 250), black);
}

// A room with a smooth mirror disc of 48 corners and an open absorber chain
// of two walls along pixel rows and columns.
Talvine::Scenery roomWithBodies()
{
    Talvine::Scenery scenery;
    scenery.corners = {{100.5f, 100.5f}, {1800.5f, 100.5f}, {1800.5f, 1000.5f}, {100.5f, 1000.5f}, {100.5f, 100.5f}};
    Talvine::Body disc;
    disc.smooth = true;
    for (int k = 0; k <= 48; ++k) {
        const double angle = 2.0 * std::numbers::pi * (k % 48) / 48.0;
        disc.corners.push_back(
            {static_cast<float>(600.0 + 100.0 * std::cos(angle)), static_cast<float>(500.0 + 100.0 * std::sin(angle))});
    }
    Talvine::Body absorber;
    absorber.surface = Talvine::Surface::absorber;
    absorber.closed = false;
    absorber.corners = {{1000.5f, 300.5f}, {1400.5f, 300.5f}, {1400.5f, 600.5f}};
    scenery.bodies = {disc, absorber};
    return scenery;
}

constexpr Rgba dimRed{120, 24, 24, 255};

// Whether the pixel at (x, y) or one beside it along the row has the colour.
bool besideIs(const Pixels& pixels, int x, int y, Rgba colour)
{
    return pixels.at(x - 1, y) == colour || pixels.at(x, y) == colour || pixels.at(x + 1, y) == colour;
}

TEST_F(Rendering, MirrorBodiesAreDrawnAsWallsAndAbsorbersInDimRed)
{
    const Talvine::Room room;
    const Talvine::Scenery scenery = roomWithBodies();
    for (const Talvine::Look look : {Talvine::Look::solid, Talvine::Look::light}) {
        const std::string name = look == Talvine::Look::light ? "light" : "solid";
        const Pixels pixels = sceneWith(room, scenery, true, look);
        EXPECT_EQ(pixels.at(900, 100), white) << name << ": the room's walls";
        for (int k = 0; k < 48; ++k) {
            // Midway along each wall of the disc.
            const double angle = 2.0 * std::numbers::pi * (k + 0.5) / 48.0;
            const double halfWay = 100.0 * std::cos(std::numbers::pi / 48.0);
            const int x = static_cast<int>(std::floor(600.0 + halfWay * std::cos(angle)));
            const int y = static_cast<int>(std::floor(500.0 + halfWay * std::sin(angle)));
            EXPECT_TRUE(besideIs(pixels, x, y, white)) << name << ": the disc's wall " << k + 1;
        }
        EXPECT_EQ(pixels.at(600, 500), black) << name << ": the disc is drawn filled";
        for (int x = 1000; x < 1400; ++x) {
            ASSERT_EQ(pixels.at(x, 300), dimRed) << name << ": the absorber at x " << x;
        }
        for (int y = 301; y < 600; ++y) {
            ASSERT_EQ(pixels.at(1400, y), dimRed) << name << ": the absorber at y " << y;
        }
        EXPECT_EQ(pixels.at(1000, 600), black) << name << ": an open chain gets no closing wall";
        EXPECT_EQ(pixels.at(1200, 450), black) << name;

        EXPECT_EQ(sceneWith(room, scenery, false, look).at(1200, 300), black) << name << ": walls hidden";
    }
}

// Red light with no white in it, as an absorber's line and glow are.
bool isRed(const Rgba& c) { return c.r > 0 && c.g == c.b && c.r >= 4 * c.g; }

// The blurred frame's glow, in both looks, and L treat the bodies as walls:
// the glow brightens the absorber's line and spreads its red beside it.
TEST_F(Rendering, TheBodiesGlowAndHideWithTheWalls)
{
    const Talvine::Room room;
    const Talvine::Scenery scenery = roomWithBodies();
    for (const Talvine::Look look : {Talvine::Look::solid, Talvine::Look::light}) {
        const std::string name = look == Talvine::Look::light ? "light" : "solid";
        const Pixels blurred = frameWith(*resources, room, scenery, true, true, false, look);
        const Rgba line = blurred.at(1200, 300);
        const Rgba glow = blurred.at(1200, 302);
        EXPECT_TRUE(isRed(line)) << name << ": the absorber is " << line;
        EXPECT_GT(line.r, dimRed.r) << name << ": no glow on the absorber";
        EXPECT_LT(line.r, 255) << name << ": the absorber shines at full red";
        EXPECT_TRUE(isRed(glow)) << name << ": the absorber's glow is " << glow;
        EXPECT_LT(glow.r, line.r) << name;
        EXPECT_TRUE(besideIs(blurred, 700, 500, white)) << name << ": the disc is not drawn";
        EXPECT_GT(blurred.at(697, 500).g, 0) << name << ": no glow inside the disc";

        const Pixels hidden = frameWith(*resources, room, scenery, true, false, false, look);
        for (const auto& [x, y] :
             {std::pair{1200, 300}, std::pair{1200, 302}, std::pair{700, 500}, std::pair{697, 500}}) {
            EXPECT_EQ(hidden.at(x, y), black) << name << ": L leaves the bodies at " << x << "," << y;
        }
        const Pixels direct = frameWith(*resources, room, scenery, false, true, false, look);
        EXPECT_EQ(direct.at(1200, 300), dimRed) << name << ": without the blur";
    }
}

// A room holding a U of glass, its corners on pixel centres: a bar from x 400
// to 700 along the top, rows 300 to 400, and two legs down to row 600 with a
// notch between them from x 500 to 600.
Talvine::Scenery roomWithGlass()
{
    Talvine::Scenery scenery;
    scenery.corners = {{100.5f, 100.5f}, {1800.5f, 100.5f}, {1800.5f, 1000.5f}, {100.5f, 1000.5f}, {100.5f, 100.5f}};
    Talvine::Body glass;
    glass.surface = Talvine::Surface::glass;
    glass.index = 1.5f;
    glass.corners = {{400.5f, 300.5f}, {700.5f, 300.5f}, {700.5f, 600.5f}, {600.5f, 600.5f}, {600.5f, 400.5f},
                     {500.5f, 400.5f}, {500.5f, 600.5f}, {400.5f, 600.5f}, {400.5f, 300.5f}};
    scenery.bodies = {glass};
    return scenery;
}

constexpr Rgba glassOutline{150, 175, 190, 255};
constexpr Rgba glassFill{3, 5, 8, 255};

// A pale blue tint, blue above green above red.
bool isPaleBlue(const Rgba& c) { return c.b > c.g && c.g > c.r && c.r > 0; }

// Glass is drawn as a pale outline around a fill faint enough that a particle
// in it shines through, in both looks, sharp and through the glow; L hides both.
TEST_F(Rendering, GlassIsAPaleOutlineAroundAFaintFillThatParticlesShineThrough)
{
    Talvine::Room room;
    room.initField(source(0, 0.0f, 0.0f, "red"));
    room.getField(0).addParticle(450.0f, 500.0f, creeping, 0.0f);
    const Talvine::Scenery scenery = roomWithGlass();
    for (const Talvine::Look look : {Talvine::Look::solid, Talvine::Look::light}) {
        const std::string name = look == Talvine::Look::light ? "light" : "solid";
        const Pixels sharp = sceneWith(room, scenery, true, look);
        for (int x = 400; x < 700; ++x) {
            ASSERT_EQ(sharp.at(x, 300), glassOutline) << name << ": the outline at x " << x;
        }
        for (const auto& [x, y] : {std::pair{401, 301}, std::pair{699, 350}, std::pair{550, 399}, std::pair{450, 599},
                                   std::pair{650, 450}}) {
            EXPECT_EQ(sharp.at(x, y), glassFill) << name << ": the fill at " << x << "," << y;
        }
        for (const auto& [x, y] : {std::pair{550, 401}, std::pair{550, 599}, std::pair{399, 450}, std::pair{701, 450},
                                   std::pair{550, 601}}) {
            EXPECT_EQ(sharp.at(x, y), black) << name << ": outside the glass at " << x << "," << y;
        }
        const Rgba particle = sharp.at(450, 500);
        EXPECT_GE(particle.r, look == Talvine::Look::solid ? 255 : 100) << name << ": the particle is " << particle;
        EXPECT_LE(particle.g, glassFill.g) << name;
        EXPECT_EQ(sceneWith(room, scenery, false, look).at(450, 350), black)
            << name << ": the fill with the walls hidden";

        const Pixels blurred = frameWith(*resources, room, scenery, true, true, false, look);
        const Rgba fill = blurred.at(600, 350);
        EXPECT_TRUE(isPaleBlue(fill)) << name << ": the fill through the glow is " << fill;
        EXPECT_LT(brightest(fill), 100) << name << ": the fill through the glow is " << fill;
        EXPECT_TRUE(isPaleBlue(blurred.at(600, 300))) << name << ": the outline is " << blurred.at(600, 300);
        EXPECT_GT(brightest(blurred.at(600, 300)), 2 * brightest(fill)) << name;
        EXPECT_EQ(blurred.at(550, 500), black) << name << ": the notch through the glow";
        const Rgba shining = blurred.at(450, 500);
        EXPECT_GT(shining.r, 2 * fill.r + 100) << name << ": the particle through the glow is " << shining;
        EXPECT_GT(shining.r, shining.b) << name << ": the particle through the glow is " << shining;

        const Pixels hidden = frameWith(*resources, room, scenery, true, false, false, look);
        EXPECT_EQ(hidden.at(600, 350), black) << name << ": L leaves the fill";
        EXPECT_EQ(hidden.at(600, 300), black) << name << ": L leaves the outline";
    }
}

// An absorbed particle is at rest; only particles in flight are drawn.
TEST_F(Rendering, ParticlesAtRestAreNotDrawnInEitherLook)
{
    Talvine::Room room;
    room.initField(source(0, 0.0f, 0.0f, "green"));
    room.getField(0).addParticle(300.0f, 300.0f, 0.0f, 0.0f);
    room.getField(0).addParticle(400.0f, 300.0f, creeping, 0.0f);
    room.getField(0).addParticle(500.0f, 300.0f, -0.0f, 0.0f);
    room.getField(0).addParticle(600.0f, 300.0f, 0.0f, -creeping);
    for (const Talvine::Look look : {Talvine::Look::solid, Talvine::Look::light}) {
        const Pixels pixels = sceneOf(room, {}, true, look);
        EXPECT_EQ(pixels.at(300, 300), black) << "at rest";
        EXPECT_EQ(pixels.at(500, 300), black) << "at rest, with a negative zero";
        EXPECT_NE(pixels.at(400, 300), black) << "in flight";
        EXPECT_NE(pixels.at(600, 300), black) << "in flight";
    }
}

TEST_F(Rendering, ParticlesAreOnePixelMarksInTheirColourAndLaterFieldsCoverEarlierOnes)
{
    Talvine::Room room;
    // A mark that runs from one pixel centre to the next lights neither pixel, so the
    // sources sit on pixel corners.
    room.initField(source(200, 50.0f, 60.0f, "cyan"));
    room.initField(source(1, 800.0f, 700.0f, "orange"));
    room.initField(source(1, 800.0f, 700.0f, "violet"));
    room.initField(source(0, 900.0f, 700.0f, "red"));
    const Pixels pixels = sceneOf(room, horizontalWall);

    EXPECT_EQ(pixels.at(50, 60), (Rgba{0, 255, 255, 255}));
    EXPECT_EQ(pixels.at(49, 60), black);
    EXPECT_EQ(pixels.at(52, 62), black);
    EXPECT_EQ(pixels.at(800, 700), (Rgba{127, 0, 127, 255}));
    EXPECT_EQ(pixels.at(900, 700), black);
}

// The marks as the GL rasteriser draws them: a one-pixel line from each
// position to one pixel right and down, one line batch for the lot.
Pixels lineMarksOf(const std::vector<Talvine::Point2f>& positions)
{
    const raylib::RenderTexture target(width, height);
    BeginTextureMode(target);
    ClearBackground(BLACK);
    rlBegin(RL_LINES);
    rlColor4ub(255, 127, 0, 255);
    for (const Talvine::Point2f& p : positions) {
        rlVertex2f(p.x, p.y);
        rlVertex2f(p.x + 1.0f, p.y + 1.0f);
    }
    rlEnd();
    rlDrawRenderBatchActive();
    Pixels pixels;
    EndTextureMode();
    return pixels;
}

Talvine::Room roomOf(const std::vector<Talvine::Point2f>& positions)
{
    Talvine::Room room;
    room.initField(source(0, 0.0f, 0.0f, "orange"));
    for (const Talvine::Point2f& p : positions) {
        room.getField(0).addParticle(p.x, p.y, creeping, 0.0f);
    }
    return room;
}

TEST_F(Rendering, SolidMarksArePixelForPixelTheLineMarksOfTheRasteriser)
{
    // Where a position lies in its pixel: corners, edges, near the centre and
    // near the borders of the line rule, at subpixel offsets; each at places
    // all over the frame, 12 pixels apart so that no two marks meet.
    const float offsets[] = {0.0f, 0.03f, 0.2f, 0.25f, 0.3f, 0.45f, 0.48f, 0.52f, 0.55f, 0.7f, 0.75f, 0.8f, 0.97f};
    const float nearTheRuleBorders = 1.0f / 64.0f;
    std::vector<Talvine::Point2f> positions;
    int place = 0;
    for (const float across : offsets) {
        for (const float down : offsets) {
            const float a = across;
            const float b = down;
            // The rasteriser itself lights different pixels in different places of the
            // frame for a position on a border of its rule; those are checked below.
            const bool onBorder =
                std::fabs(b - 0.5f) < nearTheRuleBorders || std::fabs(a - b - 0.5f) < nearTheRuleBorders ||
                std::fabs(b - a - 0.5f) < nearTheRuleBorders || std::fabs(a + b - 1.5f) < nearTheRuleBorders;
            if (onBorder) {
                continue;
            }
            for (int copy = 0; copy < 6; ++copy, ++place) {
                const int x = 6 + (place * 12) % 1908;
                const int y = 6 + ((place * 12) / 1908 * 12 + copy * 173) % 1068;
                positions.push_back({static_cast<float>(x) + a, static_cast<float>(y) + b});
            }
        }
    }
    // Off the frame: some marks reach into it from outside, some do not, and
    // positions far off or not numbers mark nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    for (const Talvine::Point2f p : std::initializer_list<Talvine::Point2f>{
             {-0.2f, 300.1f},   {-0.7f, 310.2f},   {-1.2f, 320.9f}, {1919.3f, 600.1f},  {1919.9f, 610.1f},
             {1920.2f, 620.6f}, {700.9f, -0.3f},   {710.2f, -0.4f}, {720.8f, -1.2f},    {730.3f, 1079.7f},
             {740.9f, 1079.9f}, {750.1f, 1080.3f}, {-0.8f, -0.9f},  {1919.9f, 1079.9f}, {-5000.0f, 300.0f},
             {300.0f, 1.0e9f},  {nan, 400.0f},     {400.0f, nan},   {infinity, 500.0f}, {500.0f, -infinity}}) {
        positions.push_back(p);
    }
    const Pixels lines = lineMarksOf(positions);
    const Pixels marks = sceneOf(roomOf(positions), {}, false);
    EXPECT_EQ(marks.differingPixels(lines), 0);
    EXPECT_EQ(marks.at(0, 300), (Rgba{255, 127, 0, 255})) << "a mark reaching in from the left";
    EXPECT_EQ(marks.at(701, 0), (Rgba{255, 127, 0, 255})) << "a mark reaching in from the top";
}

// On a pixel centre, and on the other borders of the line rule, the rasteriser
// lights different pixels in different places; the marks take the pixel it
// lights most often.
TEST_F(Rendering, SolidMarksOnTheBordersOfTheLineRuleLightThePixelTheRasteriserLightsMostOften)
{
    const Talvine::Point2f borders[] = {{0.5f, 0.5f}, {0.25f, 0.5f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    for (const Talvine::Point2f inPixel : borders) {
        std::vector<Talvine::Point2f> positions;
        for (int y = 6; y < 1074; y += 12) {
            for (int x = 6; x < 1914; x += 12) {
                positions.push_back({static_cast<float>(x) + inPixel.x, static_cast<float>(y) + inPixel.y});
            }
        }
        const Pixels lines = lineMarksOf(positions);
        const Pixels marks = sceneOf(roomOf(positions), {}, false);
        // What the rasteriser lit around each position, by offset from the position's pixel.
        std::map<std::pair<int, int>, int> linesLit;
        std::map<std::pair<int, int>, int> marksLit;
        for (const Talvine::Point2f& p : positions) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = static_cast<int>(p.x) + dx;
                    const int y = static_cast<int>(p.y) + dy;
                    linesLit[{dx, dy}] += lines.at(x, y) != black;
                    marksLit[{dx, dy}] += marks.at(x, y) != black;
                }
            }
        }
        const auto mostOften = std::ranges::max_element(linesLit, {}, [](const auto& lit) { return lit.second; });
        EXPECT_EQ(marksLit[mostOften->first], static_cast<int>(positions.size()))
            << inPixel.x << "," << inPixel.y << ": the rasteriser lights (" << mostOften->first.first << ","
            << mostOften->first.second << ") most often";
        int marksAnywhere = 0;
        for (const auto& [offset, count] : marksLit) {
            marksAnywhere += count;
        }
        EXPECT_EQ(marksAnywhere, static_cast<int>(positions.size())) << "one pixel a mark";
    }
}

TEST_F(Rendering, ParticlesAreDrawnOverTheWalls)
{
    Talvine::Room room;
    room.initField(source(1, 300.0f, 200.0f, "green"));
    const Pixels pixels = sceneOf(room, horizontalWall);
    EXPECT_EQ(pixels.at(300, 200), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixels.at(299, 200), white);
}

TEST_F(Rendering, TheBlurSpreadsLightWhereTheDirectFrameDoesNot)
{
    const Talvine::Room room;
    const Pixels blurred = frameOf(room, horizontalWall, true, true, false);
    const Pixels direct = frameOf(room, horizontalWall, false, true, false);

    EXPECT_EQ(direct.at(300, 200), white);
    EXPECT_EQ(direct.at(300, 202), black);
    EXPECT_EQ(blurred.at(300, 200), white);
    EXPECT_GT(blurred.at(300, 202).g, 40) << "no glow beside the wall";
    EXPECT_LT(blurred.at(300, 202).g, 255) << "the glow does not fade";
    EXPECT_EQ(blurred.at(300, 210), black) << "the glow reaches too far";
    // The walls stay upright and in place through both passes.
    EXPECT_EQ(blurred.at(300, height - 1 - 200), black);
}

TEST_F(Rendering, HidingWallsActsOnTheBlurredFrameOnly)
{
    const Talvine::Room room;
    EXPECT_EQ(frameOf(room, horizontalWall, true, false, false).at(300, 200), black);
    EXPECT_EQ(frameOf(room, horizontalWall, false, false, false).at(300, 200), white);
}

TEST_F(Rendering, TheCounterIsDrawnSharpOverTheBlurredFrame)
{
    const Talvine::Room room;
    for (const bool blurOn : {true, false}) {
        const Pixels pixels = frameOf(room, horizontalWall, blurOn, true, true);
        int lit = 0;
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 110; ++x) {
                const Rgba c = pixels.at(x, y);
                if (c == black) {
                    continue;
                }
                ++lit;
                const bool counterColour =
                    c == Rgba{0, 158, 47, 255} || c == Rgba{255, 161, 0, 255} || c == Rgba{230, 41, 55, 255};
                EXPECT_TRUE(counterColour) << "blur " << blurOn << " at " << x << "," << y;
            }
        }
        EXPECT_GT(lit, 40) << "no counter with blur " << blurOn;
    }
}

struct NamedColour {
    const char* name;
    Rgba rgb;
};

const NamedColour colourTable[] = {
    {"red", {255, 0, 0, 255}},       {"blue", {0, 0, 255, 255}},     {"green", {0, 255, 0, 255}},
    {"orange", {255, 127, 0, 255}},  {"yellow", {255, 255, 0, 255}}, {"indigo", {31, 0, 127, 255}},
    {"violet", {127, 0, 127, 255}},  {"cyan", {0, 255, 255, 255}},   {"darkgreen", {0, 127, 0, 255}},
    {"magenta", {255, 0, 255, 255}},
};

// A dense ring is a continuous line, which a glow that adds up light without
// care saturates channel by channel (orange turning yellow). Pixels whose
// brightest channel is below 32 are the far edge of the halo, where one 8-bit
// step alone can move the hue by more than the tolerance.
TEST_F(Rendering, EveryCloudKeepsTheHueOfItsColourInTheGlow)
{
    constexpr int litLevel = 32;
    for (const NamedColour& colour : colourTable) {
        Talvine::Room room;
        room.initField(source(0, 0.0f, 0.0f, colour.name));
        addRing(room.getField(0), 960.0f, 540.0f, 60.0f, 1500);
        room.getField(0).addParticle(1200.0f, 540.0f, creeping, 0.0f); // and a lone particle
        const Pixels pixels = frameOf(room, {}, true, true, false);

        const double expectedHue = hueOf(colour.rgb);
        int lit = 0;
        int brightestLevel = 0;
        double worstShift = 0.0;
        Rgba worst = black;
        for (int y = 460; y < 620; ++y) {
            for (int x = 860; x < 1220; ++x) {
                const Rgba c = pixels.at(x, y);
                if (brightest(c) < litLevel) {
                    continue;
                }
                ++lit;
                brightestLevel = std::max(brightestLevel, brightest(c));
                const double shift = hueDistance(hueOf(c), expectedHue);
                if (shift > worstShift) {
                    worstShift = shift;
                    worst = c;
                }
            }
        }
        EXPECT_GT(lit, 2000) << colour.name;
        // Where light gathers it may grow brighter than one particle, never dimmer.
        EXPECT_GE(brightestLevel, brightest(colour.rgb)) << colour.name << ": the glow dims the colour";
        EXPECT_LE(worstShift, 10.0) << colour.name << " shifts to " << worst;
        EXPECT_GE(brightest(pixels.at(1200, 540)), brightest(colour.rgb) * 3 / 4)
            << colour.name << ": the lone particle";
    }
}

// The halo reaches several pixels, fades step by step, and is the same across
// a horizontal wall as across a vertical one: the two passes make one glow.
TEST_F(Rendering, TheGlowFadesSmoothlyOverSeveralPixelsAlikeAlongBothAxes)
{
    const Talvine::Room room;
    struct Case {
        const char* name;
        Talvine::PointList wall;
        int x;
        int y;
        int stepX;
        int stepY;
    };
    // The glow is worked out at half the frame's size, so its profile depends on
    // whether a line lies on an even or an odd pixel: both walls lie on odd
    // ones (GL's rows count from the bottom, so scene row 200 is row 879).
    const Case cases[] = {
        {"horizontal", horizontalWall, 300, 200, 0, 1},
        {"vertical", {{801.5f, 100.0f}, {801.5f, 600.0f}}, 801, 300, 1, 0},
    };
    std::vector<std::vector<int>> profiles;
    for (const Case& c : cases) {
        const Pixels pixels = frameOf(room, c.wall, true, true, false);
        std::vector<int> profile;
        for (int d = 0; d <= 8; ++d) {
            const Rgba after = pixels.at(c.x + d * c.stepX, c.y + d * c.stepY);
            const Rgba before = pixels.at(c.x - d * c.stepX, c.y - d * c.stepY);
            // Mirrored sums add up in another order, which may round a step apart.
            EXPECT_NEAR(after.g, before.g, 1) << c.name << " at " << d << ": the glow is lopsided";
            EXPECT_EQ(after.r, after.b) << c.name << " at " << d << ": white light changes colour";
            profile.push_back(after.g);
        }
        EXPECT_EQ(profile[0], 255) << c.name;
        for (int d = 1; d <= 5; ++d) {
            EXPECT_LT(profile[static_cast<std::size_t>(d)], profile[static_cast<std::size_t>(d - 1)])
                << c.name << " at " << d;
        }
        EXPECT_GT(profile[4], 30) << c.name << ": the halo is thin";
        EXPECT_EQ(profile[8], 0) << c.name;
        profiles.push_back(profile);
    }
    // Light between the passes is held in 8 bits at a fraction of its level, so
    // the two orientations may differ by a few steps of rounding.
    for (std::size_t d = 0; d < profiles[0].size(); ++d) {
        EXPECT_NEAR(profiles[0][d], profiles[1][d], 5) << "at " << d;
    }
}

TEST_F(Rendering, LightAddsUpInItsColourWhereSolidMarksCoverEachOther)
{
    Talvine::Room room;
    room.initField(source(1, 100.0f, 100.0f, "red")); // a lone particle
    room.initField(source(2, 200.0f, 100.0f, "red")); // two on one pixel
    room.initField(source(9, 300.0f, 100.0f, "red")); // a small fold
    room.initField(source(1, 400.0f, 100.0f, "red")); // red, then blue over it
    room.initField(source(1, 400.0f, 100.0f, "blue"));
    room.initField(source(1, 500.0f, 100.0f, "green")); // over a wall
    const Talvine::PointList wallUnderGreen{{450.0f, 100.5f}, {550.0f, 100.5f}};

    const Pixels solid = sceneOf(room, wallUnderGreen, true, Talvine::Look::solid);
    EXPECT_EQ(solid.at(100, 100), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(solid.at(200, 100), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(solid.at(400, 100), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(solid.at(500, 100), (Rgba{0, 255, 0, 255}));

    const Pixels light = sceneOf(room, wallUnderGreen, true, Talvine::Look::light);
    const Rgba lone = light.at(100, 100);
    const Rgba two = light.at(200, 100);
    const Rgba fold = light.at(300, 100);
    EXPECT_GE(lone.r, 51) << "a lone particle is too dim to see";
    EXPECT_EQ(lone, (Rgba{lone.r, 0, 0, 255}));
    EXPECT_EQ(two, (Rgba{two.r, 0, 0, 255}));
    EXPECT_EQ(fold, (Rgba{fold.r, 0, 0, 255}));
    EXPECT_GT(two.r, lone.r);
    EXPECT_GT(fold.r, two.r);
    EXPECT_LT(fold.r, 255) << "nine particles already fill the shoulder";
    const Rgba mixed = light.at(400, 100);
    EXPECT_EQ(mixed.g, 0);
    EXPECT_NEAR(mixed.r, mixed.b, 1) << "red and blue light mix evenly: " << mixed;
    EXPECT_EQ(light.at(500, 100), white);
    EXPECT_EQ(light.at(470, 100), white) << "the walls are drawn as before";
    EXPECT_EQ(light.at(101, 101), black) << "light falls on the pixel the particle is in";
}

// Light drawn with and without the bloom, one frame after the other, leaves
// none of the frame before behind: not where it was, nor where its rows turned
// over (pixel row 300 is row 779 from the bottom), here in the 64-pixel tile of
// the later particle, beyond its halo.
TEST_F(Rendering, LightDrawnWithAndWithoutTheGlowLeavesNoLightOfTheOtherBehind)
{
    Talvine::Room earlier;
    earlier.initField(source(1, 960.0f, 300.0f, "yellow"));
    Talvine::Room later;
    later.initField(source(1, 1000.0f, 770.0f, "yellow"));
    frameOf(earlier, {}, true, true, false, Talvine::Look::light);
    const Pixels direct = frameOf(later, {}, false, true, false, Talvine::Look::light);
    EXPECT_NE(direct.at(1000, 770), black) << "the particle is not drawn";
    EXPECT_EQ(direct.at(960, 300), black) << "light of the frame before";
    EXPECT_EQ(direct.at(960, 779), black) << "light of the frame before, in its rows";
    frameOf(earlier, {}, false, true, false, Talvine::Look::light);
    const Pixels glowing = frameOf(later, {}, true, true, false, Talvine::Look::light);
    EXPECT_NE(glowing.at(1000, 770), black) << "the particle is not drawn";
    EXPECT_EQ(glowing.at(960, 300), black) << "light of the frame before";
    EXPECT_EQ(glowing.at(960, 779), black) << "light of the frame before, in its rows";
}

TEST_F(Rendering, LightKeepsAFieldsFading)
{
    // Creeping particles, so the update that fades the field leaves them in place.
    Talvine::Room room;
    room.initField(source(0, 0.0f, 0.0f, "blue"));
    room.getField(0).addParticle(100.0f, 100.0f, creeping, 0.0f);
    room.getField(0).setDecay(1.0f, 0.5f);
    room.getField(0).updateField({});
    ASSERT_EQ(room.getField(0).getColor()[3], 128);
    room.initField(source(1, 200.0f, 100.0f, "blue"));

    const Pixels pixels = sceneOf(room, {}, true, Talvine::Look::light);
    const Rgba faded = pixels.at(100, 100);
    const Rgba full = pixels.at(200, 100);
    EXPECT_EQ(faded, (Rgba{0, 0, faded.b, 255}));
    EXPECT_GT(faded.b, 0);
    EXPECT_LT(faded.b, full.b);
}

// A slanted line of white particles, four to a column, lights the pixels
// around each particle by where it lies between their centres: in every
// column the light's centre follows the line within a small part of a pixel,
// climbing as smoothly as the line does, where light put whole on the pixel a
// particle lies in would climb in steps of a pixel. The light is read back by
// undoing the tone mapping, shown = x / (1 + x) with x = sqrt(exposure * weight).
TEST_F(Rendering, ASlantedLineOfParticlesLightsThePixelsAlongItSmoothly)
{
    constexpr float slope = 0.3f;
    constexpr float left = 400.0f;
    constexpr float top = 500.0f;
    constexpr int columns = 200;
    Talvine::Room room;
    room.initField(source(0, 0.0f, 0.0f, "white"));
    for (int k = 0; k < 4 * columns; ++k) {
        const float x = left + 0.25f * static_cast<float>(k) + 0.125f;
        room.getField(0).addParticle(x, top + slope * (x - left), creeping, 0.0f);
    }
    const Pixels pixels = sceneOf(room, {}, false, Talvine::Look::light);
    const double exposure = resources->getExposure();
    const auto weightAt = [&](int x, int y) {
        const double shown = pixels.at(x, y).g / 255.0;
        const double shoulder = shown / (1.0 - shown);
        return shoulder * shoulder / exposure;
    };
    double previous = std::numeric_limits<double>::quiet_NaN();
    for (int column = static_cast<int>(left) + 2; column < static_cast<int>(left) + columns - 2; ++column) {
        // Row centres lie at row + 0.5: the line's, through the column's centre, at `line` + 0.5.
        const double line = top + slope * (column + 0.5 - left) - 0.5;
        double sum = 0.0;
        double moment = 0.0;
        for (int row = static_cast<int>(line) - 3; row <= static_cast<int>(line) + 4; ++row) {
            ASSERT_LT(pixels.at(column, row).g, 255) << "the light is clipped at " << column << "," << row;
            sum += weightAt(column, row);
            moment += row * weightAt(column, row);
        }
        EXPECT_NEAR(sum, 4.0, 0.3) << "the light of four particles in column " << column;
        const double centre = moment / sum;
        EXPECT_NEAR(centre, line, 0.15) << "column " << column;
        if (!std::isnan(previous)) {
            EXPECT_NEAR(centre - previous, slope, 0.15) << "column " << column;
        }
        previous = centre;
    }
}

// Long exposure keeps a fading share of earlier frames' light where nothing
// falls now, lets it go once it is faint, and starts afresh when time turns back.
TEST_F(Rendering, LongExposureKeepsAFadingShareOfEarlierLightUntilTimeTurnsBack)
{
    Talvine::Room earlier;
    earlier.initField(source(1, 300.0f, 300.0f, "blue"));
    Talvine::Room now;
    now.initField(source(1, 600.0f, 300.0f, "blue"));
    Talvine::RenderResources render;
    render.setLongExposure(true);
    const auto frame = [&](const Talvine::Room& room) {
        return frameOf(render, room, {}, false, true, false, Talvine::Look::light);
    };

    frame(earlier);
    const Pixels kept = frame(now);
    EXPECT_GT(kept.at(300, 300).b, 0) << "the earlier light is not kept";
    EXPECT_LT(kept.at(300, 300).b, kept.at(600, 300).b) << "the kept light does not fade";
    Pixels later = kept;
    for (int i = 0; i < 150; ++i) {
        later = frame(now);
    }
    EXPECT_EQ(later.at(300, 300), black) << "faint kept light is not let go";
    EXPECT_NE(later.at(600, 300), black);

    frame(earlier);
    const float forward = Talvine::Room::interval;
    Talvine::Room::interval = -forward;
    const Pixels reversed = frame(now);
    Talvine::Room::interval = forward;
    EXPECT_EQ(reversed.at(300, 300), black) << "light kept across a turn of time";
    EXPECT_NE(reversed.at(600, 300), black);
}

// The light look draws the walls into its picture a pixel a step along each.
// A room's walls on whole pixels, as the prism's room has them, each crossing
// dozens of the picture's blocks: along every wall, away from its corners,
// the line and its glow are as bright at each pixel as at the brightest, with
// and without the bloom, and light on some of the blocks beside the top wall
// only adds to them. A step's point rounded short of its pixel would leave a
// pixel of the line dark: a dark dot in the line and its glow.
TEST_F(Rendering, TheLightLooksWallsAreAsBrightAtEveryPixelAlongThem)
{
    const Talvine::PointList walls{
        {40.0f, 60.0f}, {1880.0f, 60.0f}, {1880.0f, 1020.0f}, {40.0f, 1020.0f}, {40.0f, 60.0f}};
    struct Wall {
        const char* name;
        int x; // its first pixel
        int y;
        int alongX;
        int alongY;
        int length;
        bool lightBeside;
    };
    const Wall sides[] = {{"top", 40, 60, 1, 0, 1840, true},
                          {"right", 1880, 60, 0, 1, 960, false},
                          {"bottom", 1880, 1020, -1, 0, 1840, false},
                          {"left", 40, 1020, 0, -1, 960, false}};
    // Beyond the glow of the wall it meets at a corner, and across a wall as far as its glow reaches.
    constexpr int clearOfCorners = 16;
    constexpr int reach = 7;
    using Across = std::array<int, 2 * reach + 1>;
    // The brightest channel of each pixel along the wall, across it from one side to the other.
    const auto bandOf = [&](const Pixels& pixels, const Wall& wall) {
        std::vector<Across> band;
        for (int p = clearOfCorners; p <= wall.length - clearOfCorners; ++p) {
            Across across{};
            for (int d = -reach; d <= reach; ++d) {
                const int x = wall.x + p * wall.alongX + d * std::abs(wall.alongY);
                const int y = wall.y + p * wall.alongY + d * std::abs(wall.alongX);
                across[static_cast<std::size_t>(d + reach)] = brightest(pixels.at(x, y));
            }
            band.push_back(across);
        }
        return band;
    };

    Talvine::Room alone;
    alone.initField(source(1, 960.0f, 540.0f, "white"));
    // Light below the top wall from x 900 to 1100, over thirteen of its blocks.
    Talvine::Room beside;
    beside.initField(source(1, 960.0f, 540.0f, "white"));
    for (int k = 0; k < 800; ++k) {
        beside.getField(0).addParticle(900.0f + 0.25f * static_cast<float>(k), 68.0f, creeping, 0.0f);
    }
    for (const bool bloom : {true, false}) {
        const Pixels lone = frameOf(alone, walls, bloom, true, false, Talvine::Look::light);
        const Pixels lit = frameOf(beside, walls, bloom, true, false, Talvine::Look::light);
        for (const Wall& wall : sides) {
            const std::string name = std::string(wall.name) + (bloom ? " wall, with bloom" : " wall, without");
            const std::vector<Across> loneBand = bandOf(lone, wall);
            const std::vector<Across> litBand = bandOf(lit, wall);
            Across brightestAcross{};
            for (const Across& across : loneBand) {
                for (std::size_t d = 0; d < across.size(); ++d) {
                    brightestAcross[d] = std::max(brightestAcross[d], across[d]);
                }
            }
            ASSERT_EQ(brightestAcross[reach], 255) << name << ": the line is not drawn";
            // The first pixel, in either frame, darker than the brightest as far across the wall.
            std::string dip;
            int lighter = 0;
            for (std::size_t p = 0; p < loneBand.size(); ++p) {
                for (std::size_t d = 0; d < brightestAcross.size(); ++d) {
                    const int shown = std::min(loneBand[p][d], litBand[p][d]);
                    if (shown < brightestAcross[d] && dip.empty()) {
                        dip = std::to_string(p + clearOfCorners) + " along, " +
                              std::to_string(static_cast<int>(d) - reach) + " across: " + std::to_string(shown) +
                              " for " + std::to_string(brightestAcross[d]);
                    }
                    lighter += litBand[p][d] > brightestAcross[d] ? 1 : 0;
                }
            }
            EXPECT_EQ(dip, "") << name << ": a dark dot";
            EXPECT_EQ(lighter > 0, wall.lightBeside) << name << ": the light beside the top wall";
        }
    }
}

// A lone particle's halo is the same all round it, as far along a diagonal as
// along an axis, not a cross.
// The glow is worked out at half the frame's size, so the particle lies on
// even and odd columns and rows: the solid look's in GL's rows, from the
// bottom (scene row 540 is GL's row 539), the light look's bloom in the
// image's, from the top.
TEST_F(Rendering, ALoneParticlesHaloIsRound)
{
    for (const int x : {960, 961}) {
        for (const int y : {540, 541}) {
            Talvine::Room room;
            room.initField(source(1, static_cast<float>(x) + 0.25f, static_cast<float>(y) + 0.25f, "white"));
            for (const Talvine::Look look : {Talvine::Look::solid, Talvine::Look::light}) {
                const Pixels pixels = frameOf(room, {}, true, true, false, look);
                const auto lightAt = [&](int dx, int dy) { return pixels.at(x + dx, y + dy).g; };
                const std::string where = "particle at " + std::to_string(x) + "," + std::to_string(y);
                ASSERT_GT(lightAt(3, 0), 0) << where << ": no halo";
                for (const auto& [dx, dy] : {std::pair{2, -2}, std::pair{-2, 2}, std::pair{2, 2}, std::pair{-2, -2}}) {
                    EXPECT_GE(lightAt(dx, dy), 0.65 * std::max(lightAt(3, 0), lightAt(0, 3)))
                        << where << ", at " << dx << "," << dy;
                }
                const int halvedRow = look == Talvine::Look::solid ? height - 1 - y : y;
                const bool sameParity = (x - halvedRow) % 2 == 0;
                // Light between the passes is held in 8 bits, so the axes may differ by a step of
                // rounding; on pixels of unlike parity the halo along one axis reaches a little
                // further, and a faint halo's few 8-bit steps make that up to half of it.
                const double apart = sameParity ? 1.0 : 0.5 * std::max(lightAt(3, 0), lightAt(0, 3));
                EXPECT_NEAR(lightAt(3, 0), lightAt(0, 3), apart) << where;
                EXPECT_NEAR(lightAt(-3, 0), lightAt(0, -3), apart) << where;
            }
        }
    }
}

// The light look's tone mapping scales each colour as a whole: a fold of
// 200,000 orange particles stays orange, bright, in its brightest pixels.
TEST_F(Rendering, AFoldOfManyParticlesKeepsItsHueAndShinesInTheLightLook)
{
    Talvine::Room room;
    room.initField(source(0, 0.0f, 0.0f, "orange"));
    // A fold: a ring whose particles crowd more and more towards one side.
    constexpr int count = 200000;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / count;
        const double angle = std::numbers::pi * (1.0 - std::sqrt(t)) * (i % 2 == 0 ? 1.0 : -1.0);
        room.getField(0).addParticle(static_cast<float>(960.0 + 200.0 * std::cos(angle)),
                                     static_cast<float>(540.0 + 120.0 * std::sin(angle)), creeping, 0.0f);
    }
    Talvine::RenderResources render;
    Pixels pixels = frameOf(render, room, {}, true, true, false, Talvine::Look::light);
    std::vector<Rgba> lit;
    for (int y = 400; y < 680; ++y) {
        for (int x = 740; x < 1180; ++x) {
            lit.push_back(pixels.at(x, y));
        }
    }
    std::ranges::sort(lit, std::ranges::greater{}, brightest);
    lit.resize(400);
    const double orange = hueOf(Rgba{255, 127, 0, 255});
    int bright = 0;
    for (const Rgba& c : lit) {
        EXPECT_LE(hueDistance(hueOf(c), orange), 10.0) << c;
        bright += brightest(c) >= 200;
    }
    EXPECT_GE(bright, 100);
}

// Under long exposure a dense fold that moves leaves a broad band of kept
// light behind it, mostly faint: the fold and the band just behind it keep
// the hue of orange, stay short of the top and shine brighter than the band's
// faint end, rather than all turning one flat full orange.
TEST_F(Rendering, LongExposureKeepsTheHueOfOrangeInAMovingDenseFoldShortOfTheTop)
{
    Talvine::Room room;
    room.setCorners({{10.0f, 10.0f}, {1910.0f, 10.0f}, {1910.0f, 1070.0f}, {10.0f, 1070.0f}});
    room.initField(source(0, 0.0f, 0.0f, "orange"));
    // The fold of 200,000 particles above, flying right at 120 pixels a second.
    constexpr int count = 200000;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / count;
        const double angle = std::numbers::pi * (1.0 - std::sqrt(t)) * (i % 2 == 0 ? 1.0 : -1.0);
        room.getField(0).addParticle(static_cast<float>(700.0 + 200.0 * std::cos(angle)),
                                     static_cast<float>(540.0 + 120.0 * std::sin(angle)), 120.0f, 0.0f);
    }
    Talvine::RenderResources render;
    render.setLongExposure(true);
    Pixels pixels = frameOf(render, room, {}, true, true, false, Talvine::Look::light);
    for (int frame = 0; frame < 90; ++frame) {
        room.updateFields();
        pixels = frameOf(render, room, {}, true, true, false, Talvine::Look::light);
    }
    std::vector<Rgba> lit;
    for (int y = 380; y < 700; ++y) {
        for (int x = 480; x < 1140; ++x) {
            if (brightest(pixels.at(x, y)) > 0) {
                lit.push_back(pixels.at(x, y));
            }
        }
    }
    ASSERT_GT(lit.size(), 20000u) << "the fold left no broad band of light";
    std::ranges::sort(lit, std::ranges::greater{}, brightest);
    const double orange = hueOf(Rgba{255, 127, 0, 255});
    for (std::size_t i = 0; i < 2000; ++i) {
        EXPECT_LE(hueDistance(hueOf(lit[i]), orange), 10.0) << lit[i];
    }
    EXPECT_LT(brightest(lit[200]), 250) << "the fold is flat full orange: " << lit[200];
    EXPECT_GE(brightest(lit.front()), 120) << "the fold does not shine";
    EXPECT_GT(brightest(lit[200]), 2 * brightest(lit[lit.size() / 2])) << "the fold stands no brighter than its band";
}

// At every density the ten colours keep their hue and stay apart from each
// other, also those of one hue and two brightnesses (violet and magenta).
TEST_F(Rendering, TheTenColoursStayApartInTheLightLookAtEveryDensity)
{
    const int densities[] = {1, 30, 3000};
    Talvine::Room room;
    const auto placeOf = [](std::size_t colour, std::size_t density) {
        return Talvine::Point2f{200.0f + 160.0f * static_cast<float>(colour),
                                300.0f + 200.0f * static_cast<float>(density)};
    };
    for (std::size_t c = 0; c < std::size(colourTable); ++c) {
        for (std::size_t d = 0; d < std::size(densities); ++d) {
            const Talvine::Point2f at = placeOf(c, d);
            room.initField(source(densities[d], at.x, at.y, colourTable[c].name));
        }
    }
    Talvine::RenderResources render;
    const Pixels pixels = frameOf(render, room, {}, true, true, false, Talvine::Look::light);
    for (std::size_t d = 0; d < std::size(densities); ++d) {
        std::vector<Rgba> shown;
        for (std::size_t c = 0; c < std::size(colourTable); ++c) {
            const Talvine::Point2f at = placeOf(c, d);
            const Rgba pixel = pixels.at(static_cast<int>(at.x), static_cast<int>(at.y));
            EXPECT_LE(hueDistance(hueOf(pixel), hueOf(colourTable[c].rgb)), 10.0)
                << colourTable[c].name << " at " << densities[d] << ": " << pixel;
            for (std::size_t other = 0; other < shown.size(); ++other) {
                const int apart = std::max({std::abs(pixel.r - shown[other].r), std::abs(pixel.g - shown[other].g),
                                            std::abs(pixel.b - shown[other].b)});
                // Apart by a quarter of the brighter one's level, and by more than a few 8-bit steps.
                const int level = std::max(brightest(pixel), brightest(shown[other]));
                EXPECT_GE(apart, std::max(level / 4, 12))
                    << colourTable[c].name << " and " << colourTable[other].name << " at " << densities[d] << ": "
                    << pixel << " and " << shown[other];
            }
            shown.push_back(pixel);
        }
    }
}

// The frame with none of its steps skipped: every target cleared and every
// step of the glow drawn whole and alpha blended. Skipping those steps must
// not change a single pixel.
class UnskippedFrame {
public:
    UnskippedFrame()
        : scene(width, height), half(width / 2, height / 2), halfBlur(width / 2, height / 2),
          halve("", "shaders/halve.fs"), blur("", "shaders/blur2.fs"), addGlow("", "shaders/glow.fs")
    {
        // Where the glow's taps fall off the frame is not what this compares.
        SetTextureWrap(half.texture, TEXTURE_WRAP_CLAMP);
        SetTextureWrap(halfBlur.texture, TEXTURE_WRAP_CLAMP);
        const Vector2 resolution{static_cast<float>(width / 2), static_cast<float>(height / 2)};
        blur.SetValue(blur.GetLocation("resolution"), &resolution, SHADER_UNIFORM_VEC2);
    }
    Pixels draw(Talvine::RenderResources& render, const Talvine::Room& room, const Talvine::PointList& walls,
                Talvine::Look look)
    {
        BeginTextureMode(scene);
        ClearBackground(BLACK);
        render.drawScene(room, cornersAlone(walls), true, look);
        EndTextureMode();
        step(half, halve, scene.texture);
        setDirection(1.0f, 0.0f);
        step(halfBlur, blur, half.texture);
        setDirection(0.0f, 1.0f);
        step(half, blur, halfBlur.texture);
        BeginDrawing();
        ClearBackground(BLACK);
        BeginShaderMode(addGlow);
        SetShaderValueTexture(addGlow, addGlow.GetLocation("sharpFrame"), scene.texture);
        DrawTextureRec(half.texture, flipped(width, height), Vector2{0.0f, 0.0f}, WHITE);
        EndShaderMode();
        EndDrawing();
        glReadBuffer(GL_BACK);
        return Pixels();
    }

private:
    static Rectangle flipped(int w, int h)
    {
        return Rectangle{0.0f, 0.0f, static_cast<float>(w), -static_cast<float>(h)};
    }
    static void step(raylib::RenderTexture& target, const raylib::Shader& shader, const Texture& source)
    {
        BeginTextureMode(target);
        ClearBackground(BLACK);
        BeginShaderMode(shader);
        DrawTextureRec(source, flipped(target.texture.width, target.texture.height), Vector2{0.0f, 0.0f}, WHITE);
        EndShaderMode();
        EndTextureMode();
    }
    void setDirection(float x, float y)
    {
        const Vector2 direction{x, y};
        blur.SetValue(blur.GetLocation("direction"), &direction, SHADER_UNIFORM_VEC2);
    }
    raylib::RenderTexture scene;
    raylib::RenderTexture half;
    raylib::RenderTexture halfBlur;
    raylib::Shader halve;
    raylib::Shader blur;
    raylib::Shader addGlow;
};

TEST_F(Rendering, TheBlurredFrameIsThePixelsOfTheUnskippedFrameWithoutItsClearsAndBlending)
{
    Talvine::Room room;
    room.initField(source(0, 0.0f, 0.0f, "orange"));
    addRing(room.getField(0), 700.0f, 500.0f, 80.0f, 1200);
    room.initField(source(40, 760.0f, 500.0f, "violet")); // over the ring
    room.initField(source(1, 1900.0f, 5.0f, "cyan"));     // at the frame's edge
    room.initField(source(1, 300.0f, 800.0f, "green"));
    room.getField(3).setDecay(1.0f, 0.6f); // a faded field
    room.getField(3).updateField({});
    // The first wall comes from far off the frame, down and left of it.
    const Talvine::PointList walls{
        {-1.0e7f, 1.0e7f}, {100.5f, 100.5f}, {1800.5f, 150.5f}, {900.5f, 1000.5f}, {100.5f, 100.5f}};

    // A different frame first, lit all across a band, so that anything left over from it would show.
    Talvine::Room other;
    other.initField(source(5, 1500.0f, 700.0f, "red"));
    Talvine::PointList band;
    for (float x = 0.5f; x < 1920.0f; x += 4.0f) {
        band.push_back({x, 870.5f});
        band.push_back({x + 2.0f, 940.5f});
    }
    // One lone particle in that band: its light covers a small part of the frame only.
    Talvine::Room lone;
    lone.initField(source(1, 960.0f, 906.0f, "yellow"));
    UnskippedFrame unskipped;
    // The solid look's glow; the light look's bloom is the device's (light_picture_test).
    const Talvine::Look look = Talvine::Look::solid;
    frameOf(other, band, true, true, false, look);
    for (int frame = 0; frame < 40; ++frame) {
        frameOf(lone, {}, true, true, false, look);
    }
    const Pixels small = frameOf(lone, {}, true, true, false, look);
    EXPECT_EQ(small.differingPixels(unskipped.draw(*resources, lone, {}, look)), 0) << "a lone particle";
    EXPECT_NE(small.at(960, 906), black) << "the lone particle is not drawn";

    for (int frame = 0; frame < 40; ++frame) {
        frameOf(room, walls, true, true, false, look);
    }
    const Pixels cheaper = frameOf(room, walls, true, true, false, look);
    const Pixels expected = unskipped.draw(*resources, room, walls, look);
    EXPECT_EQ(cheaper.differingPixels(expected), 0);
    EXPECT_EQ(cheaper.at(700, 420), expected.at(700, 420));
    EXPECT_NE(cheaper.at(700, 420), black) << "the scene is not drawn";
}

// Walls along the frame's edges light only their own side of the picture.
TEST_F(Rendering, GlowAtOneEdgeOfTheFrameDoesNotShowAtTheOpposite)
{
    const Talvine::Room room;
    const Talvine::PointList edges{{0.5f, 0.5f}, {1919.5f, 0.5f}, {1919.5f, 540.5f}};
    const Pixels pixels = frameOf(room, edges, true, true, false);
    EXPECT_EQ(pixels.at(960, 0), white);
    EXPECT_EQ(pixels.at(1919, 300), white);
    EXPECT_GT(pixels.at(960, 3).g, 60) << "no glow inside the frame";
    for (int d = 0; d < 8; ++d) {
        EXPECT_EQ(pixels.at(960, height - 1 - d), black) << "bottom row " << d;
        EXPECT_EQ(pixels.at(d, 300), black) << "left column " << d;
    }
}

TEST_F(Rendering, ABlurShaderThatDoesNotCompileIsReportedOnceAndTheBlurredModeDrawsDirect)
{
    struct Case {
        const char* name;
        const char* blurFile; // null: no file at all
        const char* warning;
    };
    const Case cases[] = {
        {"broken", "#version 330\nthis is not a shader\n",
         "warning: shaders/blur2.fs did not compile: drawing without the blur\n"},
        {"missing", nullptr, "warning: shaders/blur2.fs: not found: drawing without the blur\n"},
    };
    Talvine::Room room;
    room.initField(source(0, 0.0f, 0.0f, "orange"));
    addRing(room.getField(0), 700.0f, 500.0f, 80.0f, 1200);

    for (const Case& c : cases) {
        const std::filesystem::path directory =
            std::filesystem::temp_directory_path() / ("talvine-render-" + std::to_string(::getpid()) + "-" + c.name);
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory / "shaders");
        for (const char* other : {"shaders/rotate.fs", "shaders/marks.fs", "shaders/halve.fs", "shaders/glow.fs"}) {
            std::filesystem::copy_file(other, directory / other);
        }
        if (c.blurFile != nullptr) {
            std::ofstream(directory / "shaders" / "blur2.fs") << c.blurFile;
        }
        testing::internal::CaptureStderr();
        std::unique_ptr<Talvine::RenderResources> render;
        {
            const Talvine::Testing::InDirectory inside(directory);
            render = std::make_unique<Talvine::RenderResources>();
        }
        const Pixels blurred = frameOf(*render, room, horizontalWall, true, true, false, Talvine::Look::solid);
        const Pixels wallsHidden = frameOf(*render, room, horizontalWall, true, false, false, Talvine::Look::solid);
        const Pixels direct = frameOf(*render, room, horizontalWall, false, true, false, Talvine::Look::solid);
        const std::string said = testing::internal::GetCapturedStderr();
        render.reset();
        std::filesystem::remove_all(directory);

        EXPECT_EQ(said, c.warning) << c.name;
        EXPECT_EQ(blurred.differingPixels(direct), 0) << c.name;
        EXPECT_EQ(blurred.at(300, 200), white) << c.name;
        EXPECT_EQ(wallsHidden.at(300, 200), black) << c.name << ": the blurred mode still hides the walls";
        EXPECT_EQ(wallsHidden.at(700, 420), blurred.at(700, 420)) << c.name;
    }
}

TEST_F(Rendering, AMarksShaderThatDoesNotCompileLeavesTheMarksToTheDefaultShader)
{
    Talvine::Room room;
    room.initField(source(0, 0.0f, 0.0f, "orange"));
    addRing(room.getField(0), 700.0f, 500.0f, 80.0f, 1200);
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("talvine-render-" + std::to_string(::getpid()) + "-marks");
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory / "shaders");
    for (const char* glow : {"shaders/halve.fs", "shaders/blur2.fs", "shaders/glow.fs"}) {
        std::filesystem::copy_file(glow, directory / glow);
    }
    std::ofstream(directory / "shaders" / "marks.fs") << "#version 330\nthis is not a shader\n";
    std::unique_ptr<Talvine::RenderResources> broken;
    {
        const Talvine::Testing::InDirectory inside(directory);
        broken = std::make_unique<Talvine::RenderResources>();
    }
    std::filesystem::remove_all(directory);

    for (const bool blurOn : {true, false}) {
        const Pixels expected = frameOf(room, horizontalWall, blurOn, true, false);
        const Pixels drawn = frameOf(*broken, room, horizontalWall, blurOn, true, false, Talvine::Look::solid);
        EXPECT_GT(drawn.at(300, 200).r, 0) << "blur " << blurOn << ": the wall is not drawn";
        EXPECT_EQ(drawn.differingPixels(expected), 0) << "blur " << blurOn;
    }
}

} // namespace
