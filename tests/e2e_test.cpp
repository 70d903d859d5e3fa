// End-to-end: the real binary on an X screen, driven with keys and watched
// through screenshots, from start-up to its exit status.
#include "letterbox.h"
#include "support/end_to_end.h"
#include "support/program_under_test.h"
#include "talvineCL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using TalvineTest::commandOutput;
using TalvineTest::contains;
using TalvineTest::ProgramUnderTest;
using TalvineTest::Rgb;
using TalvineTest::Scratch;
using TalvineTest::Screenshot;

constexpr Rgb black{0, 0, 0};
// Both colours are compared for exact equality, so a blurred or dimmed mark does not count as
// cyan. The tests that count cyan therefore press b first to get the direct frame.
constexpr Rgb cyan{0, 255, 255};

// The sum runs from 0 to 765, and the limits 60 and 200 used below are on that scale: 60 is a dark
// grey of 20 per channel.
int brightness(Rgb c) { return c.r + c.g + c.b; }

// A point on a wall and the unit normal there, to look just beside the wall.
struct WallProbe {
    int x;
    int y;
    float nx;
    float ny;
};

// The room is loaded through the program's own Room class, so the probes follow the room file when
// it changes. They are in scene pixels of 1920x1080 and match screen pixels only while the window
// shows the scene unscaled at the screen's corner; other windows must convert them first.
std::vector<WallProbe> probesOfDefaultRoom()
{
    Talvine::Room room(1920, 1080, 60);
    room.loadRoom(std::string(TALVINE_SOURCE_DIR) + "/rooms/load.room");
    const Talvine::PointList corners = room.getCorners();
    std::vector<WallProbe> probes;
    // One probe comes from each pair of neighbouring corners, so the loop starts at 1 and a list
    // of fewer than two corners gives none. Neighbours must differ, because the distance between
    // them divides the normal.
    for (std::size_t k = 1; k < corners.size(); ++k) {
        const float dx = corners[k].x - corners[k - 1].x;
        const float dy = corners[k].y - corners[k - 1].y;
        const float length = std::hypot(dx, dy);
        // The probe is the middle of the edge, and its normal is the edge's direction turned by a
        // right angle and scaled to length 1. An edge from (0,0) to (10,0) gives the point (5,0)
        // and the normal (0,1).
        probes.push_back(WallProbe{static_cast<int>((corners[k].x + corners[k - 1].x) / 2),
                                   static_cast<int>((corners[k].y + corners[k - 1].y) / 2), -dy / length, dx / length});
    }
    return probes;
}

// Mean distance of the cyan marks from a point, and how many there are.
struct CloudExtent {
    double meanRadius = 0.0;
    int marks = 0;
};

// The whole screenshot is scanned, so the result covers one cloud only if the scene holds a single
// cyan one. Two marks at distances 3 and 5 give a mean radius of 4.
CloudExtent cyanExtentAround(const Screenshot& shot, int cx, int cy)
{
    CloudExtent extent;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.at(x, y) == cyan) {
                extent.meanRadius += std::hypot(x - cx, y - cy);
                ++extent.marks;
            }
        }
    }
    // Without marks the radius stays 0 instead of becoming 0/0, so a caller has to look at the
    // number of marks before it trusts the radius.
    if (extent.marks > 0) {
        extent.meanRadius /= extent.marks;
    }
    return extent;
}

using TalvineTest::EndToEnd;
using TalvineTest::framesAtStart;
using TalvineTest::isWhitish;

// This run has no particle file, as the "not found" line expected at the end shows. The file's
// absence is only reported: the window still opens, the walls still glow and the program still
// ends in order.
TEST_F(EndToEnd, StartsWithItsWindowShowsTheGlowingRoomAndEndsOnEscape)
{
    auto program = start("");
    ASSERT_TRUE(program);

    EXPECT_EQ(commandOutput("xdotool getwindowname " + windowId), "talvineCL");
    const std::string geometry = commandOutput("xdotool getwindowgeometry --shell " + windowId);
    EXPECT_NE(geometry.find("WIDTH=1920"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("HEIGHT=1080"), std::string::npos) << geometry;

    const Screenshot blurred = shot();
    // The blurred frame is the one shown at start-up, before any key. Each wall must be whitish at
    // its middle and still lit two pixels along the normal, where an unblurred frame would be
    // expected to be dark. A normal of (0.6, 0.8) gives the offset (1.2, 1.6), rounded to (1, 2).
    for (const WallProbe& p : probesOfDefaultRoom()) {
        EXPECT_TRUE(isWhitish(blurred.brightestNear(p.x, p.y, 1))) << "no wall at " << p.x << "," << p.y;
        const Rgb beside =
            blurred.at(p.x + static_cast<int>(std::lround(2 * p.nx)), p.y + static_cast<int>(std::lround(2 * p.ny)));
        EXPECT_GT(brightness(beside), 60) << "no glow beside the wall at " << p.x << "," << p.y;
    }

    // The output is read after the program has ended, so nothing it still had to print can be
    // missed. The order of lines matters too: "ok-1" is the first one, and the missing particle
    // file is named before the first INFO line.
    expectOrderlyExit(*program);
    const std::string out = program->standardOutput();
    EXPECT_EQ(out.substr(0, out.find('\n')), "ok-1");
    EXPECT_NE(out.find("error: particles/load.prtc not found"), std::string::npos);
    EXPECT_LT(out.find("error: particles/load.prtc not found"), out.find("INFO:"));
}

TEST_F(EndToEnd, DisplayKeysSwitchBlurWallsAndCounter)
{
    auto program = start("");
    ASSERT_TRUE(program);
    const std::vector<WallProbe> probes = probesOfDefaultRoom();
    const auto besideWall = [](const Screenshot& s, const WallProbe& p) {
        return s.at(p.x + static_cast<int>(std::lround(3 * p.nx)), p.y + static_cast<int>(std::lround(3 * p.ny)));
    };

    program->press("b");
    program->waitForFrames();
    const Screenshot direct = shot();
    for (const WallProbe& p : probes) {
        EXPECT_TRUE(isWhitish(direct.brightestNear(p.x, p.y, 1)))
            << "direct frame lost the wall at " << p.x << "," << p.y;
        EXPECT_EQ(besideWall(direct, p), black) << "direct frame is not sharp at " << p.x << "," << p.y;
    }

    program->press("l");
    program->waitForFrames();
    const Screenshot directWithoutWalls = shot();
    EXPECT_EQ(directWithoutWalls, direct) << "hiding the walls must not touch the direct frame";

    program->press("b");
    program->waitForFrames();
    const Screenshot blurredWithoutWalls = shot();
    for (const WallProbe& p : probes) {
        EXPECT_EQ(blurredWithoutWalls.brightestNear(p.x, p.y, 3), black) << "wall still shown at " << p.x << "," << p.y;
    }

    // The counter sits in the empty top-left corner; it is drawn after the blur, so every lit pixel
    // of it has exactly one of the counter's colours.
    const Rgb lime{0, 158, 47};
    const Rgb orange{255, 161, 0};
    const Rgb red{230, 41, 55};
    program->press("f");
    program->waitForFrames();
    const Screenshot withCounter = shot();
    // The frame rate, then the simulated time ("t = 1.2 s") beside it in the same look.
    const auto litInCounterColours = [&](int fromX, int toX) {
        int lit = 0;
        for (int y = 0; y < 50; ++y) {
            for (int x = fromX; x < toX; ++x) {
                const Rgb c = withCounter.at(x, y);
                if (c == black) {
                    continue;
                }
                ++lit;
                EXPECT_TRUE(c == lime || c == orange || c == red)
                    << "blurred counter pixel at " << x << "," << y << ": " << int(c.r) << "," << int(c.g) << ","
                    << int(c.b);
            }
        }
        return lit;
    };
    EXPECT_GT(litInCounterColours(0, 90), 40) << "no frame-rate counter";
    EXPECT_GT(litInCounterColours(90, 300), 40) << "no simulated time beside the counter";

    program->press("f");
    program->waitForFrames();
    EXPECT_EQ(shot().brightestNear(45, 20, 25), black) << "counter still shown";
    EXPECT_EQ(shot().brightestNear(190, 20, 25), black) << "simulated time still shown";

    expectOrderlyExit(*program);
}

// The last argument starts the program without a display. The room file is copied in all the same,
// so that the window is the thing that fails; "ok-1" still comes first, and the status is 1.
TEST_F(EndToEnd, WithoutADisplayEndsWithTheWindowErrorAfterOk)
{
    scratch.copyFromRepository("rooms/load.room");
    ProgramUnderTest program(scratch.path(), {}, false);
    const auto status = program.waitForExit();
    // An empty status means the program had not ended in time. The assertion stops the test there,
    // before the value is read.
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    const std::string out = program.standardOutput();
    EXPECT_EQ(out.substr(0, out.find('\n')), "ok-1");
    EXPECT_NE(program.standardError().find("error: Failed to create Window"), std::string::npos)
        << program.standardError();
}

TEST_F(EndToEnd, ShowsEveryCloudInItsColour)
{
    auto program = start("s\n"
                         "300 0.30 0.5 0 360 cyan\n"
                         "300 0.50 0.5 0 360 magenta\n"
                         "300 0.70 0.5 0 360 orange\n"
                         "300 0.50 0.3 0 180 yellow\n");
    ASSERT_TRUE(program);
    program->press("b");
    program->waitForFrames();
    const Screenshot direct = shot();

    struct Cloud {
        Rgb colour;
        int cx;
        int cy;
    };
    for (const Cloud& cloud : {Cloud{cyan, 576, 540}, Cloud{{255, 0, 255}, 960, 540}, Cloud{{255, 127, 0}, 1344, 540},
                               Cloud{{255, 255, 0}, 960, 324}}) {
        int marks = 0;
        for (int y = cloud.cy - 300; y <= cloud.cy + 300; ++y) {
            for (int x = cloud.cx - 300; x <= cloud.cx + 300; ++x) {
                marks += direct.at(x, y) == cloud.colour ? 1 : 0;
            }
        }
        EXPECT_GT(marks, 30) << "cloud around " << cloud.cx << "," << cloud.cy << " not shown in its colour";
    }
    expectOrderlyExit(*program);
}

TEST_F(EndToEnd, CloudsFlyPauseAndFlyBackWhenTimeIsReversed)
{
    auto program = start("s\n400 0.5 0.5 0 360 cyan\n");
    ASSERT_TRUE(program);
    program->press("b");
    program->waitForFrames();

    const CloudExtent early = cyanExtentAround(shot(), 960, 540);
    program->waitForFrames(48);
    const CloudExtent later = cyanExtentAround(shot(), 960, 540);
    ASSERT_GT(early.marks, 100);
    EXPECT_GT(later.meanRadius, early.meanRadius + 5) << "the cloud does not spread";

    program->press("space");
    program->waitForFrames();
    const Screenshot paused = shot();
    program->waitForFrames(48);
    EXPECT_EQ(shot(), paused) << "the picture changes while paused";

    program->press("t");
    program->press("space");
    program->waitForFrames();
    const CloudExtent reversing = cyanExtentAround(shot(), 960, 540);
    program->waitForFrames(48);
    const CloudExtent reversed = cyanExtentAround(shot(), 960, 540);
    EXPECT_LT(reversed.meanRadius, reversing.meanRadius - 5) << "the cloud does not fly back to its source";

    expectOrderlyExit(*program);
}

TEST_F(EndToEnd, RotateSwitchTurnsTheWalls)
{
    struct Case {
        std::vector<std::string> args;
        bool turns;
    };
    for (const Case& c : {Case{{"-r"}, true}, Case{{"--rotate", "extra"}, true}, Case{{"-R", "--rotates"}, false}}) {
        Scratch own;
        own.copyFromRepository("rooms/load.room");
        ProgramUnderTest program(own.path(), c.args);
        ASSERT_TRUE(program.waitForWindow());
        program.press("b");
        program.waitForFrames();
        const Screenshot first = Screenshot::ofScreen(own.path());
        program.waitForFrames(60);
        const Screenshot second = Screenshot::ofScreen(own.path());
        EXPECT_EQ(first != second, c.turns) << "arguments: " << c.args.front();
        program.press("Escape");
        EXPECT_EQ(program.waitForExit(), 0);
    }
}

// The particle file matters here: with particles to move, the program needs a device and finds
// none. The failure comes after the window has opened, so the test also asks that the window is
// closed before the program ends with status 1.
TEST_F(EndToEnd, WithoutAGpuTheFirstUpdateEndsTheRunWithAnError)
{
#ifndef TALVINE_SYCL_STANDIN
    GTEST_SKIP() << "the device can be hidden only with the stand-in SYCL runtime";
#else
    scratch.copyFromRepository("rooms/load.room");
    scratch.writeFile("particles/load.prtc", "s\n10 0.5 0.5 0 360 cyan\n");
    // A child process takes its environment when it is started, so the variable is set just before
    // the program is created and removed right after. Left in place, it would hide the device from
    // the programs of later tests as well.
    setenv("SYCL_STANDIN_HIDE_DEVICE", "1", 1);
    ProgramUnderTest program(scratch.path(), {});
    unsetenv("SYCL_STANDIN_HIDE_DEVICE");
    const auto status = program.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    EXPECT_NE(program.standardError().find("error: No device of requested type"), std::string::npos)
        << program.standardError();
    // No --device was given, so the advice offers both cpu and any.
    // DeviceOptionChoosesTheKindOfDevice expects a shorter text after a failed request for a CPU.
    EXPECT_NE(program.standardError().find("; run with --device cpu, or --device any for whatever device there is\n"),
              std::string::npos)
        << program.standardError();
    EXPECT_NE(program.standardOutput().find("Window closed successfully"), std::string::npos)
        << "window not released in order";
#endif
}

// A particle file with only its "s" line loads no particles, so nothing has to be computed on a
// device. The hidden device must then go unnoticed and the run end with status 0, with the
// statistics as well as with the light.
TEST_F(EndToEnd, WithoutAGpuARoomWithoutParticlesStillShowsItsWalls)
{
#ifndef TALVINE_SYCL_STANDIN
    GTEST_SKIP() << "the device can be hidden only with the stand-in SYCL runtime";
#else
    scratch.copyFromRepository("rooms/load.room");
    scratch.writeFile("particles/load.prtc", "s\n");
    for (const char* look : {"--stats", "--light"}) {
        setenv("SYCL_STANDIN_HIDE_DEVICE", "1", 1);
        ProgramUnderTest program(scratch.path(), {"--frames", "20", look});
        unsetenv("SYCL_STANDIN_HIDE_DEVICE");
        const auto status = program.waitForExit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0) << look << ": " << program.standardError();
    }
#endif
}

// Runs the program in a scratch directory of its own until it ends by itself.
struct FinishedRun {
    // The value is the program's exit status, or -1 if it had to be given up on.
    int status;
    std::string out;
    std::string err;
};

FinishedRun runToTheEnd(const Scratch& dir, const std::vector<std::string>& args)
{
    ProgramUnderTest program(dir.path(), args);
    const auto status = program.waitForExit();
    if (!status) {
        ADD_FAILURE() << "the program did not end by itself";
        return {-1, program.standardOutput(), program.standardError()};
    }
    return {*status, program.standardOutput(), program.standardError()};
}

// The option under test comes second, after --rotate, so it has to win over what stands before it.
// The test copies no room file, and the missing "ok-1" shows that the program ended before its
// usual first line.
TEST_F(EndToEnd, HelpAndVersionEndAtOnceWithoutAWindow)
{
    struct Case {
        std::string arg;
        std::string shows;
    };
    for (const Case& c : {Case{"--help", "Usage: talvineCL"}, Case{"-h", "--particles FILE"},
                          Case{"--version", "talvineCL " TALVINE_VERSION}}) {
        const FinishedRun run = runToTheEnd(scratch, {"--rotate", c.arg});
        EXPECT_EQ(run.status, 0) << c.arg;
        EXPECT_TRUE(contains(run.out, c.shows)) << c.arg << ":\n" << run.out;
        EXPECT_FALSE(contains(run.out, "ok-1")) << c.arg;
        EXPECT_FALSE(contains(run.out, "Initializing raylib")) << c.arg << " opened a window";
        EXPECT_EQ(run.err, "") << c.arg;
    }
}

// The empty output shows that the arguments are checked before "ok-1" is printed and before any
// window is opened.
TEST_F(EndToEnd, MissingOrBadValuesEndWithStatusOneBeforeAnything)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--frames", "x"}, std::vector<std::string>{"-r", "--room"},
          std::vector<std::string>{"--device", "tpu"}}) {
        const FinishedRun run = runToTheEnd(scratch, args);
        EXPECT_EQ(run.status, 1) << args.front();
        EXPECT_EQ(run.out, "") << args.front();
        // The message must quote the option at fault, not the bad value. That is the first
        // argument for "--frames x" and "--device tpu"; in "-r --room" the first one is fine and
        // the last one lacks its value.
        EXPECT_TRUE(contains(run.err, "'" + (args.front() == "-r" ? args.back() : args.front()) + "'")) << run.err;
    }
}

// A misspelt option gives a warning where a bad value gives an error. The options after it still
// count: --frames 20 is what ends this run.
TEST_F(EndToEnd, AnUnknownOptionIsNamedInAWarningAndTheRunGoesOn)
{
    scratch.copyFromRepository("rooms/load.room");
    const FinishedRun run = runToTheEnd(scratch, {"--rotat", "--frames", "20"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.err, "'--rotat'")) << run.err;
    EXPECT_TRUE(contains(run.err, "--help")) << run.err;
    EXPECT_TRUE(contains(run.out, "Window closed successfully")) << "no window was shown";
}

// The width and height in a PNG file's header, or nothing for what is not a PNG file.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // In a PNG file 8 bytes of signature, 4 of length and 4 of chunk type come before the width at
    // byte 16 and the height at byte 20, so 24 bytes are enough. The letters PNG are bytes 1 to 3
    // of the signature.
    std::array<unsigned char, 24> head{};
    // A missing file and one shorter than 24 bytes both fail to read, so they give nothing, just
    // as a file of another kind does.
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size()) || head[1] != 'P' || head[2] != 'N' ||
        head[3] != 'G') {
        return std::nullopt;
    }
    // PNG stores its numbers with the highest byte first. The bytes 0, 0, 7, 128 give 7 * 256 +
    // 128 = 1920. Each byte is widened to 32 bits before the shift, so the top one cannot run into
    // a sign bit.
    const auto bigEndian = [&](std::size_t at) {
        return std::uint32_t{head[at]} << 24 | std::uint32_t{head[at + 1]} << 16 | std::uint32_t{head[at + 2]} << 8 |
               std::uint32_t{head[at + 3]};
    };
    return std::pair{bigEndian(16), bigEndian(20)};
}

TEST_F(EndToEnd, ShotSavesTheWholeSceneWhateverTheWindowAndStatsSumUpTheFrames)
{
    scratch.copyFromRepository("rooms/load.room");
    scratch.writeFile("particles/load.prtc", "s\n100 0.5 0.5 0 360 cyan\n");
    for (const char* look : {"--light", "--rotate"}) {
        const std::filesystem::path shot = scratch.path() / "shot.png";
        // The second look writes to the same name, so the first one's picture is removed;
        // otherwise it could pass for the second.
        std::filesystem::remove(shot);
        const FinishedRun run = runToTheEnd(
            scratch, {"--window", "640x360", "--frames", "40", "--fps", "0", "--stats", look, "--shot", "shot.png"});
        EXPECT_EQ(run.status, 0) << run.err;
        // The window is 640x360, yet the picture has the full size of the scene. The statistics
        // are expected to cover only 10 of the 40 frames, so changing --frames here changes the
        // number in the text below.
        EXPECT_EQ(pngSize(shot), (std::pair<std::uint32_t, std::uint32_t>{1920, 1080})) << look;
        EXPECT_TRUE(contains(run.out, "frame times: median ")) << run.out;
        EXPECT_TRUE(contains(run.out, " over 10 frames")) << run.out;
    }
    const FinishedRun unwritable = runToTheEnd(scratch, {"--frames", "3", "--shot", "no-such-directory/shot.png"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(contains(unwritable.err, "could not be saved to no-such-directory/shot.png")) << unwritable.err;
}

// The file is read as raw bytes. One that cannot be opened gives an empty text, so a deleted file
// fails the comparisons below just as an overwritten one does.
std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// raylib's own F12 screenshot would overwrite screenshot000.png at the first
// press and this run's first screenshot at the second, at the window's size.
TEST_F(EndToEnd, F12SavesTheWholeSceneUnderFreeNumbersAndKeepsEveryEarlierFile)
{
    const std::filesystem::path dir = scratch.path();
    scratch.writeFile("screenshot000.png", "an earlier run's screenshot");
    scratch.writeFile("screenshot002.png", "another one");
    auto program = start("s\n100 0.5 0.5 0 360 cyan\n", {"--window", "640x360"});
    ASSERT_TRUE(program);
    // Each screenshot is saved in the frame that handled its F12, before that frame is told of.
    for (int press = 0; press < 2; ++press) {
        program->press("F12");
    }
    expectOrderlyExit(*program);

    EXPECT_TRUE(fileText(dir / "screenshot000.png") == "an earlier run's screenshot")
        << "screenshot000.png overwritten";
    EXPECT_TRUE(fileText(dir / "screenshot002.png") == "another one") << "screenshot002.png overwritten";
    for (const char* saved : {"screenshot001.png", "screenshot003.png"}) {
        EXPECT_EQ(pngSize(dir / saved), (std::pair<std::uint32_t, std::uint32_t>{1920, 1080})) << saved;
        EXPECT_TRUE(contains(program->standardOutput(), std::string("saved ") + saved + "\n")) << saved;
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with("screenshot")) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"screenshot000.png", "screenshot001.png", "screenshot002.png",
                                               "screenshot003.png"}));
    EXPECT_EQ(program->standardError(), "");
    // raylib's own screenshot, turned away, leaves no warning; the rest of its log stays.
    const std::string out = program->standardOutput();
    EXPECT_FALSE(contains(out, "Failed to export image")) << out;
    EXPECT_FALSE(contains(out, "Screenshot could not be saved")) << out;
    EXPECT_FALSE(contains(out, "WARNING")) << out;
    EXPECT_TRUE(contains(out, "Particles run on device: ")) << out;
    EXPECT_TRUE(contains(out, "Window closed successfully")) << out;
}

TEST_F(EndToEnd, FramesEndsTheRunInOrderAndTheLogNamesTheDeviceOnceWithoutWarnings)
{
    scratch.copyFromRepository("rooms/load.room");
    scratch.writeFile("particles/load.prtc", "s\n100 0.5 0.5 0 360 cyan\n");
    const FinishedRun run = runToTheEnd(scratch, {"--frames", "30"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string line = "INFO: SYCL: Particles run on device: ";
    const std::size_t named = run.out.find(line);
    ASSERT_NE(named, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(line, named + line.size()), std::string::npos) << "named more than once";
    // Loading the shaders reads no file it does not need.
    EXPECT_FALSE(contains(run.out, "WARNING")) << run.out;
    EXPECT_TRUE(contains(run.out, "Window closed successfully"));
}

// The tests' hook tells of every frame when the environment asks for it, and writes nothing otherwise.
TEST_F(EndToEnd, TestEventsAreWrittenOnlyWhenAskedFor)
{
    scratch.copyFromRepository("rooms/load.room");
    scratch.writeFile("particles/load.prtc", "s\n10 0.5 0.5 0 360 cyan\n");
    for (const bool asked : {true, false}) {
        ProgramUnderTest program(scratch.path(), {"--frames", "3"}, true, [asked] {
            if (!asked) {
                unsetenv("TALVINE_TEST_EVENTS");
            }
        });
        ASSERT_EQ(program.waitForExit(), 0) << program.standardError();
        const std::string err = program.standardErrorWithEvents();
        EXPECT_EQ(program.standardError(), "");
        if (!asked) {
            EXPECT_EQ(err, "");
            continue;
        }
        EXPECT_TRUE(err.starts_with("test event: frame 1: pointer ")) << err;
        for (const char* line : {"\ntest event: frame 1: shown\n", "\ntest event: frame 2: shown\n"}) {
            EXPECT_TRUE(contains(err, line)) << err;
        }
        EXPECT_TRUE(err.ends_with("\ntest event: frame 3: shown\n")) << err;
    }
}

#ifdef TALVINE_SYCL_STANDIN
TEST_F(EndToEnd, DeviceOptionChoosesTheKindOfDevice)
{
    scratch.copyFromRepository("rooms/load.room");
    scratch.writeFile("particles/load.prtc", "s\n100 0.5 0.5 0 360 cyan\n");
    // The stand-in's one device is an emulated GPU: asking for a CPU finds none.
    const FinishedRun cpu = runToTheEnd(scratch, {"--device", "cpu", "--frames", "10"});
    EXPECT_EQ(cpu.status, 1);
    EXPECT_TRUE(contains(cpu.err, "error: No device of requested type")) << cpu.err;
    EXPECT_TRUE(cpu.err.ends_with(" available.; run with --device any for whatever device there is\n")) << cpu.err;
    const FinishedRun any = runToTheEnd(scratch, {"--device=any", "--frames", "10"});
    EXPECT_EQ(any.status, 0) << any.err;
    EXPECT_TRUE(contains(any.out, "Particles run on device: talvineCL stand-in")) << any.out;
}
#endif

TEST_F(EndToEnd, RoomAndParticlesFilesOfTheCommandLineAreShown)
{
    // A triangle in pixels and one magenta cloud inside it, outside the working directory.
    Scratch elsewhere;
    elsewhere.writeFile("own/tri.room", "p\n300 900\n960 150\n1620 900\n");
    elsewhere.writeFile("own/one.prtc", "p\n400 960 600 0 360 magenta\n");
    scratch.writeFile("rooms/tri.room", "p\n300 900\n960 150\n1620 900\n");
    scratch.writeFile("particles/tri.prtc", "p\n400 960 600 0 360 magenta\n");
    const Rgb magenta{255, 0, 255};
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--room", (elsewhere.path() / "own/tri.room").string(), "--particles",
                                   (elsewhere.path() / "own/one.prtc").string()},
          std::vector<std::string>{"--scene", "tri"}}) {
        ProgramUnderTest program(scratch.path(), args);
        ASSERT_TRUE(program.waitForWindow()) << program.standardError();
        program.waitForFrames(framesAtStart);
        program.press("b");
        program.waitForFrames();
        const Screenshot direct = shot();
        for (const auto& [x, y] : {std::pair{630, 525}, std::pair{1290, 525}, std::pair{960, 900}}) {
            EXPECT_TRUE(isWhitish(direct.brightestNear(x, y, 2)))
                << "no wall near " << x << "," << y << " for " << args[1];
        }
        int marks = 0;
        for (int y = 300; y < 900; ++y) {
            for (int x = 660; x < 1260; ++x) {
                marks += direct.at(x, y) == magenta ? 1 : 0;
            }
        }
        EXPECT_GT(marks, 50) << "no magenta cloud for " << args[1];
        expectOrderlyExit(program);
        EXPECT_FALSE(contains(program.standardOutput(), "not found")) << program.standardOutput();
    }
}

TEST_F(EndToEnd, RecordLeavesAPlayableClipOfEveryFrameShown)
{
    scratch.copyFromRepository("rooms/load.room");
    scratch.writeFile("particles/load.prtc", "s\n300 0.5 0.5 0 360 cyan\n");
    const FinishedRun run = runToTheEnd(scratch, {"--frames", "30", "--record", "clip.mp4"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "recorded 30 frames to clip.mp4")) << run.out;
    const std::string clip = (scratch.path() / "clip.mp4").string();
    // The frames are counted by decoding the clip, so a file cut short does not pass on the
    // strength of its header. ffprobe prints the fields in its own order, not the requested one:
    // width, height, then frames. The quotes keep the path in one piece for the shell.
    EXPECT_EQ(commandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                            "stream=nb_read_frames,width,height -of csv=p=0 '" +
                            clip + "'"),
              "1920,1080,30");
}

TEST_F(EndToEnd, RecordWithoutFfmpegIsAClearErrorAfterAnOrderlyClose)
{
    scratch.copyFromRepository("rooms/load.room");
    // The value is copied into a string because the pointer from getenv need not stay valid once
    // setenv replaces the variable.
    const std::string path = std::getenv("PATH");
    // The search path names a directory that does not exist, so the program cannot find ffmpeg. It
    // is put back as soon as the program has started, because the tests' own tools are found
    // through it too.
    setenv("PATH", (scratch.path() / "nothing-here").c_str(), 1);
    ProgramUnderTest program(scratch.path(), {"--frames", "30", "--record", "clip.webp"});
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(program.waitForExit(), 1);
    EXPECT_TRUE(contains(program.standardError(), "install ffmpeg")) << program.standardError();
    EXPECT_TRUE(contains(program.standardOutput(), "Window closed successfully"));
}

// A window's place and size on the screen, from xdotool.
struct WindowGeometry {
    int x;
    int y;
    int width;
    int height;
};

// The position is in screen pixels, which is what ties clicks and scene points inside a window to
// places in a screenshot of the whole screen.
WindowGeometry geometryOf(const std::string& windowId)
{
    const std::string text = commandOutput("xdotool getwindowgeometry --shell " + windowId);
    const auto field = [&](const std::string& name) {
        // The leading newline ties the name to the start of a line, so "X" cannot match inside
        // another word. For "\nWIDTH=960" the number begins 5 + 2 = 7 characters after the match,
        // past newline, name and equals sign, and stoi stops at the end of the line.
        const std::size_t at = text.find("\n" + name + "=");
        if (at == std::string::npos) {
            throw std::runtime_error("no " + name + " in: " + text);
        }
        return std::stoi(text.substr(at + name.size() + 2));
    };
    return {field("X"), field("Y"), field("WIDTH"), field("HEIGHT")};
}

TEST_F(EndToEnd, WindowOptionShowsTheWholeSceneScaledInBothFrames)
{
    scratch.copyFromRepository("rooms/load.room");
    for (const Talvine::WindowSize size : {Talvine::WindowSize{960, 540}, Talvine::WindowSize{800, 600}}) {
        const std::string asText = std::to_string(size.width) + "x" + std::to_string(size.height);
        ProgramUnderTest program(scratch.path(), {"--window", asText});
        const auto window = program.waitForWindow();
        ASSERT_TRUE(window) << program.standardError();
        program.waitForFrames(framesAtStart);
        const WindowGeometry geometry = geometryOf(*window);
        ASSERT_EQ(geometry.width, size.width);
        ASSERT_EQ(geometry.height, size.height);
        const int windowX = geometry.x;
        const int windowY = geometry.y;
        const Talvine::Letterbox box(size, Talvine::WindowSize{1920, 1080});
        const auto onScreen = [&](int sceneX, int sceneY) {
            return std::pair{windowX + box.left() + sceneX * box.width() / 1920,
                             windowY + box.top() + sceneY * box.height() / 1080};
        };

        for (const bool blurred : {true, false}) {
            if (!blurred) {
                program.press("b");
                program.waitForFrames();
            }
            const Screenshot picture = shot();
            for (const WallProbe& p : probesOfDefaultRoom()) {
                const auto [x, y] = onScreen(p.x, p.y);
                EXPECT_GT(brightness(picture.brightestNear(x, y, 2)), 200)
                    << asText << (blurred ? " blurred" : " direct") << ": no wall at " << x << "," << y;
                const auto [unscaledX, unscaledY] = std::pair{windowX + p.x, windowY + p.y};
                if (unscaledX >= windowX + size.width || unscaledY >= windowY + size.height) {
                    continue;
                }
                if (std::abs(unscaledX - x) > 20 || std::abs(unscaledY - y) > 20) {
                    EXPECT_LT(brightness(picture.brightestNear(unscaledX, unscaledY, 1)), 60)
                        << asText << ": a wall drawn unscaled at " << unscaledX << "," << unscaledY;
                }
            }
            // The bars above and below the scene stay black.
            for (int y = windowY; y < windowY + box.top(); ++y) {
                for (int x = windowX; x < windowX + size.width; x += 7) {
                    ASSERT_EQ(picture.at(x, y), black) << asText << " bar at " << x << "," << y;
                }
            }
        }
        expectOrderlyExit(program);
    }
}

// Marks of a colour family around a point: how many, where their middle is, how bright the brightest.
struct Marks {
    int count = 0;
    double meanX = 0.0;
    double meanY = 0.0;
    int brightest = 0;
};

// The channel is 0 for red, 1 for green and 2 for blue. The area is a square of 2 * radius + 1
// pixels a side, and radius and centre are in screen pixels, so callers divide scene distances by
// their scale.
Marks marksNear(const Screenshot& shot, int cx, int cy, int radius, int channel)
{
    Marks marks;
    for (int y = cy - radius; y <= cy + radius; ++y) {
        for (int x = cx - radius; x <= cx + radius; ++x) {
            const Rgb c = shot.at(x, y);
            const int channels[3] = {c.r, c.g, c.b};
            const int own = channels[channel];
            const int others = channels[(channel + 1) % 3] + channels[(channel + 2) % 3];
            // A fading mark gets darker but keeps its hue, so the other two channels are measured
            // against its own. (200, 20, 20) counts, since 40 is below 50; (200, 30, 30) does not,
            // since 60 is above it, and neither does a white wall. At 30 or less a mark counts as
            // gone.
            if (own > 30 && others < own / 4) {
                ++marks.count;
                marks.meanX += x;
                marks.meanY += y;
                marks.brightest = std::max(marks.brightest, own);
            }
        }
    }
    if (marks.count > 0) {
        marks.meanX /= marks.count;
        marks.meanY /= marks.count;
    }
    return marks;
}

TEST_F(EndToEnd, AClickInsideTheRoomEmitsAFadingRingAtTheCursorInTheNextColour)
{
    constexpr int red = 0;
    constexpr int blue = 2;
    scratch.copyFromRepository("rooms/load.room");
    struct Case {
        std::vector<std::string> args;
        int scale; // scene pixels per window pixel
    };
    for (const Case& c : {Case{{}, 1}, Case{{"--window", "960x540"}, 2}}) {
        ProgramUnderTest program(scratch.path(), c.args);
        const auto window = program.waitForWindow();
        ASSERT_TRUE(window);
        const WindowGeometry at = geometryOf(*window);
        program.press("b");
        program.waitForFrames();
        const std::string label = c.args.empty() ? "full window" : c.args[1];

        // Outside the ellipse: nothing appears, and the first colour is still unused.
        program.click(*window, 20 / c.scale, 20 / c.scale);
        // Inside, at scene (700, 500).
        program.click(*window, 700 / c.scale, 500 / c.scale);
        program.waitForFrames(60);
        const Screenshot early = shot();
        const int cx = at.x + 700 / c.scale;
        const int cy = at.y + 500 / c.scale;
        const Marks ring = marksNear(early, cx, cy, 200 / c.scale, red);
        EXPECT_GT(ring.count, 100) << label << ": no red ring at the cursor";
        EXPECT_NEAR(ring.meanX, cx, 4) << label;
        EXPECT_NEAR(ring.meanY, cy, 4) << label;
        EXPECT_EQ(marksNear(early, at.x, at.y, 300 / c.scale, red).count, 0) << label << ": the click outside emitted";

        // The red ring fades and is gone within seconds, however fast the frames come.
        int brightest = ring.brightest;
        bool dimmed = false;
        for (int look = 0; look < 120 && brightest > 0; ++look) {
            program.waitForFrames(15);
            brightest = marksNear(shot(), cx, cy, 600 / c.scale, red).brightest;
            dimmed = dimmed || (brightest > 0 && brightest <= ring.brightest - 10);
        }
        EXPECT_TRUE(dimmed) << label << ": the ring vanished without fading";
        EXPECT_EQ(brightest, 0) << label << ": the ring did not fade away";

        // The next click gives the next colour of the table.
        program.click(*window, 1200 / c.scale, 600 / c.scale);
        program.waitForFrames(60);
        const Marks nextRing = marksNear(shot(), at.x + 1200 / c.scale, at.y + 600 / c.scale, 200 / c.scale, blue);
        EXPECT_GT(nextRing.count, 100) << label << ": the second ring is not blue";

        expectOrderlyExit(program);
    }
}

TEST_F(EndToEnd, HShowsASharpPanelWithTheKeysAndTheStateAndHidesIt)
{
    scratch.copyFromRepository("rooms/load.room");
    auto program = start("s\n200 0.5 0.5 0 360 cyan\n");
    ASSERT_TRUE(program);
    const Rgb backing{16, 16, 24};
    const Rgb keyText{245, 245, 245};
    const Rgb stateText{255, 200, 80};
    struct Panel {
        int backing = 0;
        int keyText = 0;
        int stateText = 0;
        int left = 1920;
        int bottom = 0;
    };
    const auto panelIn = [&](const Screenshot& s) {
        Panel panel;
        for (int y = 0; y < s.height(); ++y) {
            for (int x = 0; x < s.width(); ++x) {
                const Rgb c = s.at(x, y);
                if (c == backing) {
                    ++panel.backing;
                    panel.left = std::min(panel.left, x);
                    panel.bottom = std::max(panel.bottom, y);
                }
                panel.keyText += c == keyText ? 1 : 0;
                panel.stateText += c == stateText ? 1 : 0;
            }
        }
        return panel;
    };
    EXPECT_EQ(panelIn(shot()).backing, 0) << "a panel before H";

    program->press("h");
    program->waitForFrames();
    const Screenshot blurred = shot();
    const Panel shown = panelIn(blurred);
    EXPECT_GT(shown.backing, 40000);
    EXPECT_GT(shown.left, 960) << "the panel sits in the right half";
    EXPECT_LT(shown.bottom, 540) << "the panel sits in the top half";
    EXPECT_GT(shown.keyText, 1000) << "no keys on the panel";
    EXPECT_GT(shown.stateText, 500) << "no state on the panel";

    // Never blurred: over the blurred and the direct picture alike, every pixel of the panel is
    // its backing or one of its two text colours, with nothing in between.
    program->press("b");
    program->waitForFrames();
    const Screenshot direct = shot();
    for (const Screenshot* picture : {&blurred, &direct}) {
        int top = 1080;
        int right = 0;
        for (int y = 0; y <= shown.bottom; ++y) {
            for (int x = shown.left; x < 1920; ++x) {
                if (picture->at(x, y) == backing) {
                    top = std::min(top, y);
                    right = std::max(right, x);
                }
            }
        }
        for (int y = top; y <= shown.bottom; ++y) {
            for (int x = shown.left; x <= right; ++x) {
                const Rgb c = picture->at(x, y);
                ASSERT_TRUE(c == backing || c == keyText || c == stateText)
                    << (picture == &blurred ? "blurred" : "direct") << " panel pixel " << x << "," << y << ": "
                    << int(c.r) << "," << int(c.g) << "," << int(c.b);
            }
        }
    }

    // The state lines follow the run: pausing changes them.
    program->press("space");
    program->waitForFrames();
    const Screenshot paused = shot();
    int changed = 0;
    for (int y = 0; y <= shown.bottom; ++y) {
        for (int x = shown.left; x < 1920; ++x) {
            changed += paused.at(x, y) != direct.at(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 50) << "pausing does not show on the panel";

    program->press("h");
    program->waitForFrames();
    EXPECT_EQ(panelIn(shot()).backing, 0) << "H did not hide the panel";
    expectOrderlyExit(*program);
}

} // namespace
