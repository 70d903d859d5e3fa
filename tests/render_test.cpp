// Frame rendering read back from pixels: walls, particle marks, the blur and the counter.
#include "render.h"
#include "talvineCL.h"

#include <raylib-cpp.hpp>
#include <raylib.h>
#include <rlgl.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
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
    static Pixels sceneOf(const Talvine::Room& room, const Talvine::PointList& walls, bool withWalls = true)
    {
        const raylib::RenderTexture target(width, height);
        BeginTextureMode(target);
        ClearBackground(BLACK);
        Talvine::drawScene(room, walls, withWalls);
        rlDrawRenderBatchActive();
        Pixels pixels;
        EndTextureMode();
        return pixels;
    }

    // Draws a whole frame onto the window and reads back the frame just shown.
    static Pixels frameOf(const Talvine::Room& room, const Talvine::PointList& walls, bool blurOn, bool showWalls, bool showFps)
    {
        resources->drawFrame(room, walls, blurOn, showWalls, showFps);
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
                const bool counterColour = c == Rgba{0, 158, 47, 255} || c == Rgba{255, 161, 0, 255} || c == Rgba{230, 41, 55, 255};
                EXPECT_TRUE(counterColour) << "blur " << blurOn << " at " << x << "," << y;
            }
        }
        EXPECT_GT(lit, 40) << "no counter with blur " << blurOn;
    }
}

} // namespace
