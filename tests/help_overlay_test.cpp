// The help panel's lines: every key, and the state of the run as it is.
#include "command_line.h"
#include "help_overlay.h"
#include "key_table.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace Talvine {
namespace {

using Testing::RoomSettingsTest;

// Checks the help panel at two levels: the text that helpLines builds from a LoopState and a Room,
// and the rectangle and font size that helpPanelPlace picks for that text in a window. Its key
// lines are held against both the table from keyBindings and the text of helpText, so a key that
// reaches one of them and not the others fails here. The state lines are joined into one text and
// searched for phrases. Part of that state is not in LoopState: Room::interval belongs to the
// class and not to one room, and has to be set before helpLines is called.
class HelpPanel : public RoomSettingsTest {};

// Ends each line with a newline, the last one too, so a phrase can pin the end of a line:
// "particles 3000\n" does not match a line that says 30000.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The lines of --help between "Keys:" and the blank line that ends them.
std::vector<std::string> helpTextKeyLines()
{
    const std::string help = helpText();
    std::vector<std::string> lines;
    // The newline in front makes the heading match only where it starts a line.
    std::size_t at = help.find("\nKeys:\n");
    EXPECT_NE(at, std::string::npos) << help;
    // EXPECT_NE lets the function go on, and npos + 7 would wrap round to 6 and read from the
    // middle of the help. The empty list makes the caller's size check fail instead.
    if (at == std::string::npos) {
        return lines;
    }
    // "\nKeys:\n" is 7 characters long, so `at` starts on the first key line. It then stands at
    // the start of a line on each round, where a newline means the line is blank.
    for (at += 7; at < help.size() && help[at] != '\n';) {
        const std::size_t end = help.find('\n', at);
        lines.push_back(help.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The key handling, --help and the panel are all made from the table: each
// lists every entry of it, in its order, and nothing else.
TEST_F(HelpPanel, KeyHandlingHelpTextAndPanelListTheSameKeys)
{
    const std::span<const KeyBinding> table = keyBindings();
    const std::vector<std::string> panel = helpLines(LoopState{}, Room()).keys;
    const std::vector<std::string> help = helpTextKeyLines();
    ASSERT_EQ(panel.size(), table.size());
    ASSERT_EQ(help.size(), table.size()) << helpText();
    std::vector<KeyChord> handled;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const KeyBinding& binding = table[i];
        EXPECT_FALSE(binding.label.empty());
        EXPECT_FALSE(binding.action.empty()) << binding.label;
        EXPECT_EQ(help[i], "  " + panel[i]);
        EXPECT_TRUE(panel[i].starts_with(std::string(binding.label) + "  ")) << panel[i];
        EXPECT_NE(panel[i].find(binding.action), std::string::npos) << panel[i];
        if (binding.act != nullptr) {
            EXPECT_NE(binding.key, 0) << binding.label << " acts on no key";
            for (const KeyChord key : keysOf(binding)) {
                EXPECT_EQ(std::ranges::count(handled, key), 0) << binding.label << " is bound twice";
                handled.push_back(key);
            }
        }
    }
}

// Wide windows keep the panel in their top-right quarter at a comfortable
// size; small ones get a smaller font and more columns, and it still fits.
TEST_F(HelpPanel, FitsTheWindowAndShrinksOnlyAsFarAsItMust)
{
    LoopState state;
    // A long name widens the device line, so the sizes below are tried with a panel that is hard
    // to fit.
    state.deviceName = "a device with a long name, as GPUs have";
    const HelpPanelLines lines = helpLines(state, Room());
    struct Case {
        int width;
        int height;
        int smallestFont;
        bool inTopRightQuarter;
    };
    // At 1920x1080 the panel has to start at x = 960 or further right and end by y = 540, in a
    // font of at least 14. The smaller windows may use more of their area and go down to 10, but
    // no part may leave the window.
    for (const Case& c : {Case{1920, 1080, 14, true}, Case{1280, 720, 10, false}, Case{960, 540, 10, false},
                          Case{640, 360, 10, false}}) {
        const HelpPanelPlace place = helpPanelPlace(lines, c.width, c.height);
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_GE(place.fontSize, c.smallestFont) << size;
        EXPECT_GE(place.left, 0) << size;
        EXPECT_GE(place.top, 0) << size;
        EXPECT_LE(place.left + place.width, c.width) << size;
        EXPECT_LE(place.top + place.height, c.height) << size;
        if (c.inTopRightQuarter) {
            EXPECT_GE(place.left, c.width / 2) << size;
            EXPECT_LE(place.top + place.height, c.height / 2) << size;
        }
    }
}

TEST_F(HelpPanel, NamesEveryKey)
{
    const std::string text = joined(helpLines(LoopState{}, Room()).keys);
    // Written out by hand and not taken from the table, so a key that is dropped from the table is
    // missed here, while the comparison of the three lists would still agree. The space after a
    // single letter keeps it from matching the start of a longer word.
    for (const char* key : {"Space", "T ", "R ", "D ", "B ", "L ", "F ", "A ", "H ", "click", "Esc"}) {
        EXPECT_NE(text.find(key), std::string::npos) << key;
    }
}

TEST_F(HelpPanel, SaysHowTheRunStands)
{
    Room empty(1920, 1080, 60);
    Room withParticles(1920, 1080, 60);
    Room::fieldInfo source;
    source.count = 2500;
    withParticles.initField(source);
    source.count = 500;
    withParticles.initField(source);
    struct Case {
        LoopState state;
        const Room* room;
        bool reversed;
        std::vector<std::string> shows;
    };
    LoopState paused;
    paused.paused = true;
    paused.blurOn = false;
    LoopState turningBack;
    turningBack.rotating = true;
    turningBack.rotationStep = -initialRotationStep;
    turningBack.showWalls = false;
    turningBack.deviceName = "some device";
    LoopState turning;
    turning.rotating = true;
    LoopState light;
    light.look = Look::light;
    light.exposure = 0.25f;
    light.exposureStops = -1.5f;
    light.longExposure = true;
    for (const Case& c :
         {Case{LoopState{},
               &empty,
               false,
               {"running, time forward", "room not turning", "blur on, walls on", "particles 0 in flight, 0 absorbed\n",
                "device not in use yet"}},
          Case{paused,
               &withParticles,
               true,
               {"paused, time reversed", "blur off, walls on", "particles 3000 in flight, 0 absorbed\n"}},
          Case{turningBack, &empty, false, {"room turning anticlockwise", "walls off", "device some device"}},
          Case{turning, &empty, false, {"room turning clockwise", "solid marks", "long exposure off"}},
          Case{light, &empty, false, {"light", "exposure 0.25 (automatic -1.5 stops)", "long exposure on"}}}) {
        Room::interval = c.reversed ? -1.0f / 60.0f : 1.0f / 60.0f;
        const std::string text = joined(helpLines(c.state, *c.room).state);
        for (const std::string& part : c.shows) {
            EXPECT_NE(text.find(part), std::string::npos) << "'" << part << "' missing from:\n" << text;
        }
    }
}

Body squareBody(float left, float top, float side, Surface surface, bool closed)
{
    Body body;
    body.surface = surface;
    body.closed = closed;
    body.corners = {{left, top}, {left + side, top}, {left + side, top + side}, {left, top + side}};
    return body;
}

// Particles at rest are those an absorber stopped: counted apart, not as particles in flight.
TEST_F(HelpPanel, NamesTheBodiesAndCountsTheParticlesTheyAbsorbed)
{
    Room room(1920, 1080, 60);
    room.setCorners({{0, 0}, {1900, 0}, {1900, 1000}, {0, 1000}});
    room.setBodies({squareBody(100, 100, 100, Surface::mirror, true), squareBody(300, 100, 100, Surface::mirror, true),
                    squareBody(500, 100, 100, Surface::mirror, false),
                    squareBody(700, 100, 100, Surface::absorber, false)});
    Room::fieldInfo source;
    source.count = 5;
    source.x = 960;
    source.y = 540;
    room.initField(source);
    for (const float x : {800.0f, 810.0f, 820.0f}) {
        room.getField(0).addParticle(x, 700.0f, 0.0f, 0.0f);
    }
    room.getField(0).addParticle(830.0f, 700.0f, 0.0f, -0.0f);
    const std::string text = joined(helpLines(LoopState{}, room).state);
    EXPECT_NE(text.find("particles 5 in flight, 4 absorbed\n"), std::string::npos) << text;
    EXPECT_NE(text.find("room not turning; bodies: 2 mirrors, 1 mirror chain, 1 absorber\n"), std::string::npos)
        << text;

    room.setBodies({squareBody(100, 100, 100, Surface::absorber, true)});
    room.clearFields();
    const std::string one = joined(helpLines(LoopState{}, room).state);
    EXPECT_NE(one.find("particles 0 in flight, 0 absorbed\n"), std::string::npos) << one;
    EXPECT_NE(one.find("; bodies: 1 absorber\n"), std::string::npos) << one;
    EXPECT_NE(joined(helpLines(LoopState{}, Room()).state).find("; bodies: none\n"), std::string::npos);
}

// Glass is named with its index at 550 nm, after the other bodies.
TEST_F(HelpPanel, NamesTheGlassWithItsIndices)
{
    Room room(1920, 1080, 60);
    room.setCorners({{0, 0}, {1900, 0}, {1900, 1000}, {0, 1000}});
    const auto glass = [](float left, float index) {
        Body body = squareBody(left, 100, 100, Surface::glass, true);
        body.index = index;
        return body;
    };
    const struct {
        std::vector<Body> bodies;
        const char* said;
    } cases[] = {
        {{glass(100, 1.5f)}, "; bodies: glass of index 1.5\n"},
        {{squareBody(100, 100, 100, Surface::mirror, true), glass(300, 1.33f), glass(500, 2.42f)},
         "; bodies: 1 mirror, 2 glass of indices 1.33 and 2.42\n"},
        {{glass(100, 1.5f), squareBody(300, 100, 100, Surface::absorber, false), glass(500, 1.5f), glass(700, 4.0f)},
         "; bodies: 1 absorber, 3 glass of indices 1.5, 1.5 and 4\n"},
    };
    for (const auto& c : cases) {
        room.setBodies(c.bodies);
        const std::string text = joined(helpLines(LoopState{}, room).state);
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
    }
}

// The single ray's bounces and where it is, or that there is none.
TEST_F(HelpPanel, GivesTheRaysBouncesAndPosition)
{
    Room room(1920, 1080, 60);
    room.setCorners({{400, 200}, {1000, 200}, {1000, 800}, {400, 800}});
    LoopState state;
    EXPECT_NE(joined(helpLines(state, room).state).find("ray: none"), std::string::npos);
    ASSERT_TRUE(state.ray.launch(room, {700, 500}, {1, 0}));
    const std::string text = joined(helpLines(state, room).state);
    EXPECT_NE(text.find("ray: 0 bounces, at (700, 500)"), std::string::npos) << text;
}

} // namespace
} // namespace Talvine
