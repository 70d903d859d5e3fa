// End to end: nothing the user made is lost. The program asks before Esc,
// Page Up or Down, a number key or the list of scenes leaves a changed
// scene; a new room that leaves sources outside asks to drop them, and undo
// and redo reach over editing; scenes are saved, saved as and saved over in
// the user's folder (XDG_DATA_HOME), found from any working directory, and
// every one of them is reached from the list O opens.
#include "scene_menu.h"
#include "support/end_to_end.h"
#include "support/program_under_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using TalvineTest::contains;
using TalvineTest::framesAtStart;
using TalvineTest::isWhitish;
using TalvineTest::ProgramUnderTest;
using TalvineTest::readWholeFile;
using TalvineTest::Rgb;
using TalvineTest::Scratch;
using TalvineTest::Screenshot;

constexpr Rgb cyan{0, 255, 255};
constexpr const char* rectangle = "p\n200 200\n1700 200\n1700 900\n200 900\n";
constexpr const char* oneSource = "p\n300 960 540 0 360 cyan\n";

template <typename Match>
int countWhere(const Screenshot& shot, const Match& matches)
{
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            count += matches(shot.at(x, y)) ? 1 : 0;
        }
    }
    return count;
}

int countOf(const Screenshot& shot, Rgb colour)
{
    return countWhere(shot, [&](Rgb c) { return c == colour; });
}

// A click ring's red, fading.
bool isReddish(Rgb c) { return c.r > 100 && c.g < 40 && c.b < 40; }

// Walls and particles drawn sharp, in their own colours.
class Scenes : public TalvineTest::EndToEnd {
protected:
    // The user's scene of that name: the rectangle, with one source.
    void writeUsersScene(const std::string& name) const
    {
        scratch.writeFile("data/talvineCL/scenes/" + name + ".room", rectangle);
        scratch.writeFile("data/talvineCL/scenes/" + name + ".prtc", oneSource);
    }

    std::unique_ptr<ProgramUnderTest> startSharp(const std::vector<std::string>& args)
    {
        auto program = startAsIs(args);
        if (program) {
            program->press("b");
            program->waitForFrames();
        }
        return program;
    }

    // A source placed with a click in editing mode, a change to the scene.
    void change(ProgramUnderTest& program, int x)
    {
        program.press("e");
        program.click(windowId, x, 700);
        program.press("e");
    }

    void clickAll(ProgramUnderTest& program, const std::vector<std::pair<int, int>>& points)
    {
        for (const auto& [x, y] : points) {
            program.click(windowId, x, y);
        }
    }
};

// Each way of leaving a changed scene asks first and goes on the second
// time; another way asks anew.
TEST_F(Scenes, UnsavedChangesAreAskedAboutBeforeEscPageDownANumberKeyOrTheListLeaveThem)
{
    writeUsersScene("alpha");
    writeUsersScene("beta");
    auto program = startSharp({"--scene", "alpha"});
    ASSERT_TRUE(program);

    change(*program, 900);
    program->press("Next");
    EXPECT_EQ(program->footLine(), "unsaved changes: Page Down again shows the next scene, Ctrl+S saves");
    program->press("Next");
    EXPECT_EQ(program->footLine(), "scene beta, yours (2 of 2)");

    change(*program, 900);
    program->press("1");
    EXPECT_EQ(program->footLine(), "unsaved changes: 1 again shows alpha, Ctrl+S saves");
    program->press("1");
    EXPECT_EQ(program->footLine(), "scene alpha, yours (1 of 2)");

    change(*program, 900);
    program->press("o");
    program->press("Down");
    program->press("Return");
    EXPECT_EQ(program->footLine(), "unsaved changes: Enter or a click again opens beta, Ctrl+S saves");
    program->press("Return");
    EXPECT_EQ(program->footLine(), "scene beta, yours (2 of 2)");

    change(*program, 900);
    program->press("Prior");
    EXPECT_EQ(program->footLine(), "unsaved changes: Page Up again shows the one before, Ctrl+S saves");
    program->press("Escape");
    EXPECT_EQ(program->footLine(), "unsaved changes: Esc again quits, Ctrl+S saves") << "another key asks anew";
    expectOrderlyExit(*program);
}

// A room drawn whose walls cross is refused; one that leaves the source
// outside asks: no keeps the outline, which Esc drops; yes makes the room
// without the source. Undo and redo then reach over the end of editing.
TEST_F(Scenes, ANewRoomAsksToDropTheSourcesOutsideItAndUndoAndRedoReachOverEditing)
{
    scratch.writeFile("rooms/load.room", rectangle);
    scratch.writeFile("particles/load.prtc", oneSource);
    auto program = startSharp({});
    ASSERT_TRUE(program);
    const auto oldWalls = [&] { return isWhitish(shot().brightestNear(1700, 550, 2)); };
    const auto newWalls = [&] { return isWhitish(shot().brightestNear(800, 550, 2)); };

    program->press("e");
    program->press("n");
    clickAll(*program, {{300, 300}, {800, 300}, {300, 800}, {800, 800}, {302, 301}});
    EXPECT_EQ(program->footLine(), "refused: the room: its walls cross or touch each other: the wall from corner 2 "
                                   "to 3 and the one from corner 4 to 1");
    program->press("Escape");
    EXPECT_EQ(program->footLine(), "new room dropped");

    program->press("n");
    clickAll(*program, {{300, 300}, {800, 300}, {800, 800}, {300, 800}, {302, 301}});
    EXPECT_EQ(program->footLine(), "1 source lies outside the new room: drop it? y or n");
    program->press("n");
    EXPECT_EQ(program->footLine(),
              "the new room is not made and the sources stay: draw on, or Ctrl+Z takes its corners back");
    program->press("Escape");
    EXPECT_EQ(program->footLine(), "new room dropped");
    program->waitForFrames();
    EXPECT_TRUE(oldWalls());

    program->press("n");
    clickAll(*program, {{300, 300}, {800, 300}, {800, 800}, {300, 800}, {302, 301}});
    program->press("y");
    EXPECT_EQ(program->footLine(), "new room of 4 corners, 1 source dropped: Ctrl+Z brings them back");
    program->waitForFrames();
    EXPECT_TRUE(newWalls());
    EXPECT_FALSE(oldWalls());

    program->press("e");
    program->press("ctrl+z");
    EXPECT_EQ(program->footLine(), "undone: Ctrl+Y redoes it; the clouds start again from their sources");
    program->waitForFrames(framesAtStart);
    EXPECT_TRUE(oldWalls()) << "undo out of editing";
    EXPECT_GT(countOf(shot(), cyan), 50) << "the dropped source is back";
    program->press("ctrl+shift+z");
    EXPECT_EQ(program->footLine(), "redone; the clouds start again from their sources");
    program->waitForFrames();
    EXPECT_TRUE(newWalls());
    program->press("e");
    program->press("ctrl+z");
    program->waitForFrames();
    EXPECT_TRUE(oldWalls()) << "undo in editing again";
    program->press("ctrl+y");
    program->waitForFrames();
    EXPECT_TRUE(newWalls());
    expectExitLeavingChanges(*program);
}

// The source under the pointer says what it is; the wheel and a line typed
// after Enter change it. Ctrl+S asks a name for a scene not the user's and
// saves one of the user's under its own; Ctrl+Shift+S always asks, and a name
// the user's folder has asks before it is saved over.
TEST_F(Scenes, ScenesAreSavedSavedAsAndSavedOverInTheUsersFolder)
{
    scratch.writeFile("rooms/load.room", rectangle);
    scratch.writeFile("particles/load.prtc", oneSource);
    auto program = startSharp({});
    ASSERT_TRUE(program);
    constexpr Rgb labelBacking{16, 16, 24};
    program->press("e");
    program->pointAt(windowId, 1300, 700);
    program->waitForFrames();
    EXPECT_NE(shot().at(998, 531), labelBacking);
    program->pointAt(windowId, 960, 540);
    program->waitForFrames();
    EXPECT_EQ(shot().at(998, 531), labelBacking) << "no words beside the source under the pointer";

    program->wheel(windowId, 960, 540, 1);
    EXPECT_EQ(program->footLine(), "source 1: 500 particles");
    program->press("Return");
    EXPECT_EQ(program->footLine(),
              "source 1: count, first angle, end angle (Enter sets them, Esc does not): 500 0 360_");
    program->press("BackSpace");
    program->press("BackSpace");
    program->press("BackSpace");
    program->type("180");
    program->press("Return");
    EXPECT_EQ(program->footLine(), "source 1: 500 particles, 0 to 180 degrees, cyan");

    program->press("ctrl+s");
    EXPECT_EQ(program->footLine(), "save as (Enter saves, Esc does not): scene000_");
    for (int i = 0; i < 8; ++i) {
        program->press("BackSpace");
    }
    program->type("mine");
    program->press("Return");
    const std::string mine = (userScenes() / "mine.room").string() + " and " + (userScenes() / "mine.prtc").string();
    EXPECT_EQ(program->footLine(), "saved mine: " + mine);
    EXPECT_TRUE(contains(program->standardOutput(), "saved mine: " + mine + "\n")) << program->standardOutput();
    EXPECT_EQ(readWholeFile(userScenes() / "mine.prtc"), "p\n500 960 540 0 180 cyan\n");

    program->wheel(windowId, 960, 540, 1);
    program->press("ctrl+s");
    EXPECT_EQ(program->footLine(), "saved mine: " + mine) << "one of the user's is saved under its name";
    EXPECT_EQ(readWholeFile(userScenes() / "mine.prtc"), "p\n1000 960 540 0 180 cyan\n");

    program->press("ctrl+shift+s");
    EXPECT_EQ(program->footLine(), "save as (Enter saves, Esc does not): mine_");
    for (int i = 0; i < 4; ++i) {
        program->press("BackSpace");
    }
    program->type("other");
    program->press("Return");
    EXPECT_TRUE(contains(program->footLine(), "saved other: ")) << program->footLine();

    program->wheel(windowId, 960, 540, 1);
    const auto saveAsMine = [&] {
        program->press("ctrl+shift+s");
        for (int i = 0; i < 5; ++i) {
            program->press("BackSpace");
        }
        program->type("mine");
        program->press("Return");
    };
    saveAsMine();
    EXPECT_EQ(program->footLine(), "your scene mine is there already: save over it? y or n");
    program->press("n");
    EXPECT_EQ(program->footLine(), "save as (Enter saves, Esc does not): mine_");
    program->press("Escape");
    EXPECT_EQ(program->footLine(), "not saved");
    EXPECT_EQ(readWholeFile(userScenes() / "mine.prtc"), "p\n1000 960 540 0 180 cyan\n");
    saveAsMine();
    program->press("y");
    EXPECT_EQ(program->footLine(), "saved mine: " + mine);
    EXPECT_EQ(readWholeFile(userScenes() / "mine.prtc"), "p\n2000 960 540 0 180 cyan\n");

    program->press("ctrl+shift+s");
    for (int i = 0; i < 4; ++i) {
        program->press("BackSpace");
    }
    program->type("load");
    program->press("Return");
    EXPECT_EQ(program->footLine(),
              "the scene load in the working directory stays: save yours, shown in its place? y or n");
    program->press("n");
    program->press("Escape");
    EXPECT_EQ(readWholeFile(scratch.path() / "particles/load.prtc"), oneSource)
        << "a scene not the user's is never written";
    expectOrderlyExit(*program);

    ProgramUnderTest listing(scratch.path(), {"--list-scenes"});
    EXPECT_EQ(listing.waitForExit(), 0);
    EXPECT_EQ(listing.standardOutput(), "load   in the working directory\nmine   yours\nother  yours\n");
}

// The user's scene is found from another working directory, as it was saved.
TEST_F(Scenes, AUsersSceneIsFoundFromAnotherWorkingDirectory)
{
    writeUsersScene("mine");
    const std::string userData = (scratch.path() / "data").string();
    const Scratch elsewhere;
    ProgramUnderTest program(elsewhere.path(), {"--scene", "mine"}, true,
                             [&] { setenv("XDG_DATA_HOME", userData.c_str(), 1); });
    const auto window = program.waitForWindow();
    ASSERT_TRUE(window) << program.standardError();
    program.press("b");
    program.waitForFrames(framesAtStart);
    EXPECT_GT(countOf(Screenshot::ofScreen(elsewhere.path()), cyan), 50) << program.standardError();
    program.press("ctrl+s");
    EXPECT_EQ(program.footLine(),
              "saved mine: " + (userScenes() / "mine.room").string() + " and " + (userScenes() / "mine.prtc").string());
    program.press("Escape");
    EXPECT_EQ(program.waitForExit(), 0) << program.standardError();
    EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / "data")) << "saved into another folder";
}

// Past the nine the number keys reach, the list reaches every scene, with
// the arrows and Enter or with a click.
TEST_F(Scenes, TheListOfScenesReachesEveryOne)
{
    std::vector<Talvine::SceneFiles> scenes;
    for (int i = 0; i < 12; ++i) {
        std::string name = i < 10 ? "s0" : "s";
        name += std::to_string(i);
        writeUsersScene(name);
        scenes.push_back({name, "", "", Talvine::SceneOrigin::user});
    }
    auto program = startSharp({"--scene", "s00"});
    ASSERT_TRUE(program);
    program->press("o");
    for (int i = 0; i < 11; ++i) {
        program->press("Down");
    }
    program->press("Return");
    EXPECT_EQ(program->footLine(), "scene s11, yours (12 of 12)");

    program->press("o");
    const Talvine::SceneMenu menu(scenes, 11, {1920, 1080});
    const Talvine::SceneMenuLayout place = menu.layout();
    ASSERT_EQ(menu.firstInView(), 0u);
    program->click(windowId, 960, place.top + 3 * place.rowHeight + place.fontSize / 2);
    EXPECT_EQ(program->footLine(), "scene s03, yours (4 of 12)");
    program->waitForFrames(30);
    EXPECT_EQ(countWhere(shot(), isReddish), 0) << "the click that opened the scene made a ring of its own";
    expectOrderlyExit(*program);
}

} // namespace
