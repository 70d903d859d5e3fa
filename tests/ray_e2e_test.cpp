// End to end: the single ray and the phase-space panel in the real program.
// A Shift+drag launches a ray whose trail lies along the mirror law's path
// and Backspace clears it; G shows the panel in the lower right quarter,
// lit where the particles met the walls, and a click in it launches a ray.
#include "phase_panel.h"
#include "support/end_to_end.h"
#include "support/program_under_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using TalvineTest::ProgramUnderTest;
using TalvineTest::Rgb;
using TalvineTest::Screenshot;

// The rectangle's walls, and its file.
constexpr float left = 200.0f;
constexpr float top = 200.0f;
constexpr float right = 1700.0f;
constexpr float bottom = 900.0f;
constexpr const char* rectangle = "p\n200 200\n1700 200\n1700 900\n200 900\n";

// The trail's colour and the ray's marks on the panel.
constexpr Rgb rayColour{255, 214, 110};
// The panel's axis line, across the middle of the lower right quarter.
constexpr Rgb axisColour{90, 90, 120};
constexpr int panelLeft = 960;
constexpr int panelTop = 540;
constexpr int axisRow = 810;

struct Point {
    float x;
    float y;
};

// The path of a ray in the rectangle by the mirror law, from `from` along
// (dx, dy), through its bounces until it has flown `length` pixels.
std::vector<Point> pathInRectangle(Point from, float dx, float dy, float length)
{
    const float norm = std::hypot(dx, dy);
    dx /= norm;
    dy /= norm;
    std::vector<Point> path{from};
    for (float flown = 0.0f; flown < length;) {
        const Point at = path.back();
        const float tx = dx > 0.0f ? (right - at.x) / dx : (left - at.x) / dx;
        const float ty = dy > 0.0f ? (bottom - at.y) / dy : (top - at.y) / dy;
        const float t = std::min(tx, ty);
        path.push_back({at.x + t * dx, at.y + t * dy});
        flown += t;
        dx = tx <= ty ? -dx : dx;
        dy = ty <= tx ? -dy : dy;
    }
    return path;
}

float distanceToPath(const std::vector<Point>& path, float x, float y)
{
    float nearest = std::numeric_limits<float>::max();
    for (std::size_t k = 1; k < path.size(); ++k) {
        const float ux = path[k].x - path[k - 1].x;
        const float uy = path[k].y - path[k - 1].y;
        const float t =
            std::clamp(((x - path[k - 1].x) * ux + (y - path[k - 1].y) * uy) / (ux * ux + uy * uy), 0.0f, 1.0f);
        nearest = std::min(nearest, std::hypot(x - path[k - 1].x - t * ux, y - path[k - 1].y - t * uy));
    }
    return nearest;
}

struct Pixel {
    int x;
    int y;
};

template <typename Match>
std::vector<Pixel> pixelsWhere(const Screenshot& shot, int x0, int y0, int x1, int y1, const Match& matches)
{
    std::vector<Pixel> found;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (matches(shot.at(x, y))) {
                found.push_back({x, y});
            }
        }
    }
    return found;
}

bool isRay(Rgb c) { return c == rayColour; }
// A lit bin of the panel: grey-yellow, its blue half its level and 60 more.
bool isLitBin(Rgb c) { return c.r == c.g && c.r >= 60 && c.b == c.r / 2 + 60; }

class RayAndPanel : public TalvineTest::EndToEnd {
protected:
    // The rectangle with the particles given, sharp (blur off), at eight
    // times the speed: a frame flies a particle 12 pixels.
    std::unique_ptr<ProgramUnderTest> startRectangle(const std::string& particles)
    {
        scratch.writeFile("rooms/load.room", rectangle);
        scratch.writeFile("particles/load.prtc", particles);
        auto program = startAsIs({"--speed", "8"});
        if (program) {
            program->press("b");
            program->waitForFrames();
        }
        return program;
    }
};

// From (500, 500) along (1, 1), flown on for 300 frames: every pixel of the
// trail lies along the path the mirror law gives, the first three legs are
// drawn, and Backspace leaves none of it.
TEST_F(RayAndPanel, AShiftDragLaunchesARayAlongTheMirrorLawsPathAndBackspaceClearsIt)
{
    auto program = startRectangle("p\n");
    ASSERT_TRUE(program);
    EXPECT_TRUE(pixelsWhere(shot(), 0, 0, 1920, 1080, isRay).empty()) << "a trail before the drag";

    program->drag(windowId, {{500, 500}, {530, 530}, {560, 560}}, 0, "shift");
    EXPECT_EQ(program->footLine(), "a ray: Backspace clears it");
    constexpr int frames = 300;
    program->waitForFrames(frames);
    const Screenshot flown = shot();
    // Flown at most 12 pixels a frame, with the frames the screenshot took to come.
    const std::vector<Point> path = pathInRectangle({500, 500}, 1, 1, 12.0f * (frames + 120));
    ASSERT_GE(path.size(), 5u);
    const std::vector<Pixel> trail = pixelsWhere(flown, 0, 0, 1920, 1080, isRay);
    ASSERT_GT(trail.size(), 1000u) << "no trail";
    int astray = 0;
    for (const Pixel& p : trail) {
        astray += distanceToPath(path, static_cast<float>(p.x), static_cast<float>(p.y)) > 2.0f ? 1 : 0;
    }
    EXPECT_EQ(astray, 0) << "trail pixels off the mirror law's path";
    for (std::size_t leg = 1; leg <= 3; ++leg) {
        const int x = static_cast<int>(std::lround((path[leg - 1].x + path[leg].x) / 2));
        const int y = static_cast<int>(std::lround((path[leg - 1].y + path[leg].y) / 2));
        EXPECT_FALSE(pixelsWhere(flown, x - 2, y - 2, x + 3, y + 3, isRay).empty())
            << "leg " << leg << " is not drawn at " << x << "," << y;
    }

    program->press("BackSpace");
    EXPECT_EQ(program->footLine(), "ray cleared");
    program->waitForFrames();
    EXPECT_TRUE(pixelsWhere(shot(), 0, 0, 1920, 1080, isRay).empty()) << "the trail stayed";
    expectOrderlyExit(*program);
}

// A ring from the middle of the rectangle: after G and a few bounces, the
// panel lies over the lower right quarter, its axis across that quarter's
// middle, with lit bins in it and nowhere else. A click in it at a quarter
// of the way along the walls and sine 0.5 starts a ray on the top wall,
// heading 30 degrees off its normal, marked on the panel as it meets the walls.
TEST_F(RayAndPanel, GShowsThePanelLitByTheBouncesAndAClickInItLaunchesARay)
{
    auto program = startRectangle("p\n300 950 550 0 360 cyan\n");
    ASSERT_TRUE(program);
    EXPECT_TRUE(pixelsWhere(shot(), 0, 0, 1920, 1080, isLitBin).empty()) << "a lit bin before G";

    program->press("g");
    program->waitForFrames(90);
    const Screenshot panel = shot();
    const std::vector<Pixel> lit = pixelsWhere(panel, 0, 0, 1920, 1080, isLitBin);
    EXPECT_GT(lit.size(), 2000u) << "too few lit bins";
    EXPECT_TRUE(std::ranges::all_of(lit, [](const Pixel& p) { return p.x >= panelLeft && p.y >= panelTop; }))
        << "lit bins outside the lower right quarter";
    const int axis = static_cast<int>(
        pixelsWhere(panel, 0, axisRow, 1920, axisRow + 1, [](Rgb c) { return c == axisColour; }).size());
    EXPECT_GE(axis, 900) << "the axis does not cross the quarter's middle";
    EXPECT_TRUE(
        pixelsWhere(panel, 0, axisRow - 1, panelLeft, axisRow + 2, [](Rgb c) { return c == axisColour; }).empty())
        << "the axis reaches past the quarter";

    program->click(windowId, 1200, 675);
    EXPECT_EQ(program->footLine().rfind("a ray from 0.250 along the walls at sine 0.50", 0), 0u) << program->footLine();
    program->waitForFrames(120);
    const Screenshot flown = shot();
    // Its first leg goes from (1300, 200) at 30 degrees off the wall's normal; its first quarter lies above the panel.
    const std::vector<Point> path = pathInRectangle({1300, 200}, 0.5f, std::sqrt(0.75f), 400.0f);
    const int x = static_cast<int>(std::lround(path[0].x + (path[1].x - path[0].x) / 4));
    const int y = static_cast<int>(std::lround(path[0].y + (path[1].y - path[0].y) / 4));
    EXPECT_FALSE(pixelsWhere(flown, x - 2, y - 2, x + 3, y + 3, isRay).empty())
        << "no trail on the ray's first leg at " << x << "," << y;
    const std::vector<Pixel> marks = pixelsWhere(flown, panelLeft, panelTop, 1920, 1080, isRay);
    // Its first two meetings are at sines 0.87 and 0.5, a mark and the latest's larger one.
    EXPECT_GE(marks.size(), static_cast<std::size_t>(Talvine::rayMark * Talvine::rayMark +
                                                     Talvine::latestRayMark * Talvine::latestRayMark))
        << "the ray's meetings are not marked on the panel";
    expectOrderlyExit(*program);
}

} // namespace
