// End-to-end: making a scene with the mouse, saving it and loading it back,
// reset, speed and the scenes of rooms/ and particles/, on the real binary
// under an X screen.
#include "support/end_to_end.h"
#include "support/program_under_test.h"
#include "talvineCL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using TalvineTest::commandOutput;
using TalvineTest::contains;
using TalvineTest::isWhitish;
using TalvineTest::ProgramUnderTest;
using TalvineTest::readWholeFile;
using TalvineTest::Rgb;
using TalvineTest::Scratch;
using TalvineTest::Screenshot;

constexpr Rgb white{255, 255, 255};
constexpr Rgb red{255, 0, 0};
constexpr Rgb cyan{0, 255, 255};
constexpr Rgb yellow{255, 255, 0};

// Pixels of a colour within the ring of radii [inner, outer) about a point, by quadrant.
std::vector<int> marksByQuadrant(const Screenshot& shot, Rgb colour, int cx, int cy, int inner, int outer)
{
    std::vector<int> quadrants(4, 0);
    for (int y = std::max(0, cy - outer); y < std::min(shot.height(), cy + outer); ++y) {
        for (int x = std::max(0, cx - outer); x < std::min(shot.width(), cx + outer); ++x) {
            const double r = std::hypot(x - cx, y - cy);
            if (r >= inner && r < outer && shot.at(x, y) == colour) {
                ++quadrants[(x >= cx ? 0 : 1) + (y >= cy ? 0 : 2)];
            }
        }
    }
    return quadrants;
}

int countOf(const Screenshot& shot, Rgb colour)
{
    int count = 0;
    for (const int marks : marksByQuadrant(shot, colour, shot.width() / 2, shot.height() / 2, 0, 4000)) {
        count += marks;
    }
    return count;
}

Talvine::PointList defaultCorners()
{
    Talvine::Room room(1920, 1080, 60);
    room.loadRoom(std::string(TALVINE_SOURCE_DIR) + "/rooms/load.room");
    return room.getCorners();
}

// Walls and particles drawn sharp, in their own colours.
class Editing : public TalvineTest::EndToEnd {
protected:
    std::unique_ptr<ProgramUnderTest> start(const std::string& particles, const std::vector<std::string>& args = {})
    {
        return withoutBlur(EndToEnd::start(particles, args));
    }
    std::unique_ptr<ProgramUnderTest> startAsIs(const std::vector<std::string>& args)
    {
        return withoutBlur(EndToEnd::startAsIs(args));
    }

private:
    static std::unique_ptr<ProgramUnderTest> withoutBlur(std::unique_ptr<ProgramUnderTest> program)
    {
        if (program) {
            program->press("b");
            program->waitForFrames();
        }
        return program;
    }
};

TEST_F(Editing, ACornerDraggedAndSavedLoadsBackWithScene)
{
    const Talvine::Point2f corner = defaultCorners().front();
    const int x = static_cast<int>(std::lround(corner.x));
    const int y = static_cast<int>(std::lround(corner.y));
    auto program = start("s\n200 0.5 0.5 0 360 cyan\n");
    ASSERT_TRUE(program);
    EXPECT_FALSE(isWhitish(shot().brightestNear(x + 50, y, 3))) << "a wall already where the corner goes";

    program->press("e");
    program->drag(windowId, {{x, y}, {x + 20, y}, {x + 40, y}, {x + 55, y}});
    // The scene is saved in the frame that handled Enter, before that frame is told of.
    program->press("ctrl+s");
    EXPECT_EQ(program->footLine(), "save as (Enter saves, Esc does not): scene000_");
    program->press("Return");
    EXPECT_TRUE(contains(program->standardOutput(), "saved scene000: " + (userScenes() / "scene000.room").string() +
                                                        " and " + (userScenes() / "scene000.prtc").string() + "\n"))
        << program->standardOutput();
    const std::string room = readWholeFile(userScenes() / "scene000.room");
    EXPECT_TRUE(room.starts_with("p\n" + std::to_string(x + 55) + " " + std::to_string(y) + "\n")) << room;
    EXPECT_EQ(readWholeFile(userScenes() / "scene000.prtc"), "p\n200 960 540 0 360 cyan\n");
    expectOrderlyExit(*program);

    auto loaded = startAsIs({"--scene", "scene000"});
    ASSERT_TRUE(loaded);
    const Screenshot back = shot();
    EXPECT_TRUE(isWhitish(back.brightestNear(x + 53, y, 3))) << "the saved corner is not where it was dragged";
    EXPECT_GT(countOf(back, cyan), 50) << "the saved source does not emit";
    expectOrderlyExit(*loaded);
}

// Ready shapes placed at the pointer, one turned into an absorber, are drawn
// in their colours, saved with the scene and drawn again when it loads.
TEST_F(Editing, BodiesPlacedInTheEditorAreDrawnSavedAndLoadBack)
{
    constexpr Rgb dimRed{120, 24, 24};
    auto program = start("");
    ASSERT_TRUE(program);
    program->press("e");
    program->pointAt(windowId, 700, 540);
    program->press("k"); // a smooth mirror disc of radius 60
    program->pointAt(windowId, 1200, 600);
    program->press("i"); // a flat mirror, 160 pixels along the row
    program->press("v"); // made an absorber
    // The scene is saved in the frame that handled Enter, before that frame is told of.
    program->press("ctrl+s");
    program->press("Return");
    EXPECT_TRUE(contains(program->standardOutput(), "saved scene000: ")) << program->standardOutput();
    const std::string room = readWholeFile(userScenes() / "scene000.room");
    EXPECT_TRUE(contains(room, "\nmirror smooth\n")) << room;
    EXPECT_TRUE(contains(room, "\nabsorber open\n")) << room;
    expectOrderlyExit(*program);

    auto loaded = startAsIs({"--scene", "scene000"});
    ASSERT_TRUE(loaded);
    loaded->waitForFrames();
    const Screenshot back = shot();
    EXPECT_TRUE(isWhitish(back.brightestNear(760, 540, 2))) << "the disc is not drawn";
    EXPECT_FALSE(isWhitish(back.brightestNear(700, 540, 20))) << "the disc is drawn filled";
    EXPECT_TRUE(back.at(1200, 599) == dimRed || back.at(1200, 600) == dimRed) << "the absorber is not drawn dim red";
    expectOrderlyExit(*loaded);
}

// A corner inserted on a wall and dragged off it shows its handle there;
// Delete, undo and a right click take it away, back and away again.
TEST_F(Editing, ACornerIsInsertedOnAWallDeletedAndUndone)
{
    const Talvine::PointList corners = defaultCorners();
    // The wall of the two corners left of the middle at the top.
    const std::size_t k = corners.size() / 4;
    const Talvine::Point2f a = corners[k - 1];
    const Talvine::Point2f b = corners[k];
    const int mx = static_cast<int>(std::lround((a.x + b.x) / 2));
    const int my = static_cast<int>(std::lround((a.y + b.y) / 2));
    const int dx = 960 + (mx - 960) * 4 / 5;
    const int dy = 540 + (my - 540) * 4 / 5;
    auto program = start("");
    ASSERT_TRUE(program);
    program->press("e");
    program->click(windowId, mx, my);
    program->drag(windowId, {{mx, my}, {(mx + dx) / 2, (my + dy) / 2}, {dx, dy}});
    program->waitForFrames();
    EXPECT_EQ(shot().at(dx, dy), white) << "no handle where the new corner was dragged";

    program->pointAt(windowId, dx, dy);
    program->press("Delete");
    program->waitForFrames();
    EXPECT_FALSE(isWhitish(shot().brightestNear(dx, dy, 2))) << "Delete left the corner";

    program->press("ctrl+z");
    program->waitForFrames();
    EXPECT_EQ(shot().at(dx, dy), white) << "undo did not bring the corner back";

    program->rightClick(windowId, dx, dy);
    program->waitForFrames();
    EXPECT_FALSE(isWhitish(shot().brightestNear(dx, dy, 2))) << "a right click left the corner";
    expectExitLeavingChanges(*program);
}

TEST_F(Editing, ASourcePlacedByDraggingEmitsItsRingWhenEditingEnds)
{
    auto program = start("");
    ASSERT_TRUE(program);
    program->press("e");
    // Aimed to the right; the wheel turns the range to a full circle.
    program->drag(windowId, {{960, 540}, {1000, 540}, {1060, 540}}, 24);
    program->waitForFrames();
    for (const int marks : marksByQuadrant(shot(), red, 960, 540, 60, 500)) {
        EXPECT_EQ(marks, 0) << "particles fly while editing";
    }
    program->press("e");
    program->waitForFrames(150);
    for (const int marks : marksByQuadrant(shot(), red, 960, 540, 30, 600)) {
        EXPECT_GT(marks, 20) << "the ring of the new source does not go all round";
    }
    expectExitLeavingChanges(*program);
}

TEST_F(Editing, BackspaceRestartsTheCloudsFromTheirSources)
{
    auto program = start("s\n400 0.5 0.5 0 360 cyan\n");
    ASSERT_TRUE(program);
    // Out beyond 100 pixels after a few seconds; the reset, held for 0.4 s, leaves it at about 40.
    program->waitForFrames(180);
    const int before = marksByQuadrant(shot(), cyan, 960, 540, 100, 1000)[0];
    EXPECT_GT(before, 5) << "the cloud did not spread";
    program->press("BackSpace");
    program->waitForFrames();
    const std::vector<int> after = marksByQuadrant(shot(), cyan, 960, 540, 100, 1000);
    EXPECT_EQ(after[0] + after[1] + after[2] + after[3], 0) << "the cloud was not restarted";
    EXPECT_GT(marksByQuadrant(shot(), cyan, 960, 540, 0, 100)[0], 5);
    expectOrderlyExit(*program);
}

// The whole scene at the last of the frames, saved by --shot as a PNG: the
// picture itself, before any clip's palette or compression could touch it.
std::string lastFrameOf(const Scratch& scratch, const std::vector<std::string>& args, const std::string& name)
{
    // A small window keeps the frames quick to draw; --shot saves the whole scene whatever its size.
    std::vector<std::string> all = args;
    const std::string shot = name + ".png";
    all.insert(all.end(), {"--window", "640x360", "--fps", "0", "--shot", shot});
    ProgramUnderTest program(scratch.path(), all);
    EXPECT_EQ(program.waitForExit(), 0) << program.standardError();
    return (scratch.path() / shot).string();
}

int pixelsDiffering(const std::string& a, const std::string& b)
{
    return std::stoi(commandOutput("compare -metric AE " + a + " " + b + " null: 2>&1"));
}

TEST_F(Editing, FastForwardReachesTheSamePictureAsNormalSpeedBitForBit)
{
    scratch.copyFromRepository("rooms/load.room");
    scratch.copyFromRepository("particles/load.prtc");
    const std::string normal = lastFrameOf(scratch, {"--rotate", "--frames", "240"}, "normal");
    const std::string fast = lastFrameOf(scratch, {"--rotate", "--speed", "4", "--frames", "60"}, "fast");
    const std::string earlier = lastFrameOf(scratch, {"--rotate", "--frames", "236"}, "earlier");
    EXPECT_EQ(pixelsDiffering(normal, fast), 0);
    EXPECT_GT(pixelsDiffering(normal, earlier), 20) << "four updates apart must not look the same";
}

TEST_F(Editing, PageDownAndUpAndTheNumberKeysSwitchScenesWithoutRestarting)
{
    for (const char* file :
         {"rooms/circle.room", "particles/circle.prtc", "rooms/ellipse.room", "particles/ellipse.prtc"}) {
        scratch.copyFromRepository(file);
    }
    auto program = startAsIs({"--scene", "circle"});
    ASSERT_TRUE(program);
    // A scene shown anew starts its clouds at their sources: these frames spread them out.
    constexpr int sceneFrames = 42;
    const Screenshot circle = shot();
    EXPECT_GT(countOf(circle, yellow), 50);
    EXPECT_EQ(countOf(circle, cyan), 0);
    program->press("Next");
    program->waitForFrames(sceneFrames);
    const Screenshot ellipse = shot();
    EXPECT_GT(countOf(ellipse, cyan), 50) << "Page Down did not show the ellipse";
    EXPECT_EQ(countOf(ellipse, yellow), 0);
    program->press("Prior");
    program->waitForFrames(sceneFrames);
    EXPECT_GT(countOf(shot(), yellow), 50) << "Page Up did not go back to the circle";

    // The number keys count the scenes from 1, as --list-scenes lists them; one past the last changes nothing.
    program->press("2");
    program->waitForFrames(sceneFrames);
    EXPECT_GT(countOf(shot(), cyan), 50) << "2 did not show the ellipse";
    program->press("3");
    program->waitForFrames(sceneFrames);
    EXPECT_GT(countOf(shot(), cyan), 50) << "3 left the ellipse, with two scenes";
    program->press("1");
    program->waitForFrames(sceneFrames);
    EXPECT_GT(countOf(shot(), yellow), 50) << "1 did not go back to the circle";
    expectOrderlyExit(*program);
}

TEST_F(Editing, AMissingSceneOrFileEndsWithStatusOneListingTheScenes)
{
    for (const char* file : {"rooms/circle.room", "particles/circle.prtc", "rooms/ellipse.room",
                             "particles/ellipse.prtc", "rooms/star.room"}) {
        scratch.copyFromRepository(file);
    }
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    for (const Case& c : std::vector<Case>{
             {{"--scene", "nosuch"},
              1,
              "",
              "talvineCL: there is no scene 'nosuch' (nosuch.room and nosuch.prtc in " + userScenes().string() +
                  ", or rooms/nosuch.room and particles/nosuch.prtc); the scenes are: circle, ellipse\n"},
             {{"--scene", "star"}, 1, "", "the scenes are: circle, ellipse\n"},
             {{"--scene", "../rooms/star"},
              1,
              "",
              "expected the name of a scene, for example ellipse: a scene's name has only letters, digits, '-', "
              "'_' and '.'\n"},
             {{"--room", "rooms/nosuch.room"}, 1, "", "talvineCL: the room file 'rooms/nosuch.room' does not exist\n"},
             {{"--list-scenes"}, 0, "circle   in the working directory\nellipse  in the working directory\n", ""},
         }) {
        ProgramUnderTest program(scratch.path(), c.args);
        const auto status = program.waitForExit();
        ASSERT_TRUE(status) << c.args.front();
        EXPECT_EQ(*status, c.status) << c.args.back();
        EXPECT_EQ(program.standardOutput(), c.out) << c.args.back();
        EXPECT_TRUE(program.standardError().ends_with(c.err)) << c.args.back() << ": " << program.standardError();
    }
}

} // namespace
