// Particle sources: the particles file reader with its position modes and its
// limits, and the fields made from the sources.
#include "files/input_file.h"
#include "files/memory_budget.h"
#include "room_fixtures.h"
#include "talvineCL.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace Talvine {
namespace {

using Testing::RoomSettingsTest;
using Testing::TempFile;

// Corners as fractions of the screen after a mode byte. On a 1920x1080 screen the walls stand at x
// 192 and 1728 and at y 108 and 972, with the centre at (960, 540).
constexpr const char* exampleRoom = "r\n0.1 0.1\n0.9 0.1\n0.9 0.9\n0.1 0.9\n";

// Floats are compared exactly. The expected values in the tests are written in the order count, x,
// y, start angle, end angle, decay period, decay fraction, colour.
void expectSource(const Room::fieldInfo& actual, const Room::fieldInfo& expected)
{
    EXPECT_EQ(actual.count, expected.count);
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.angleStart, expected.angleStart);
    EXPECT_EQ(actual.angleEnd, expected.angleEnd);
    EXPECT_EQ(actual.decayPeriod, expected.decayPeriod);
    EXPECT_EQ(actual.decayFraction, expected.decayFraction);
    EXPECT_EQ(actual.color, expected.color);
}

void expectSources(const std::vector<Room::fieldInfo>& actual, const std::vector<Room::fieldInfo>& expected)
{
    // On a size mismatch this returns before the loop indexes either list past its end. The trace
    // then names the source in which a field differs.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("source " + std::to_string(i));
        expectSource(actual[i], expected[i]);
    }
}

struct Output {
    std::string standardOutput;
    std::string standardError;
};

// Reads the particles file into the room and returns what it wrote.
Output loadParticles(Room& room, const std::string& path)
{
    // GoogleTest allows one capture per stream at a time, and fetching the text ends it. Both
    // texts must therefore be fetched before the next call, which the two Get calls below do.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    room.loadParticles(path);
    std::string error = testing::internal::GetCapturedStderr();
    return {testing::internal::GetCapturedStdout(), std::move(error)};
}

// Reads a file that is fine as it is: nothing is written anywhere.
void loadQuietly(Room& room, const TempFile& file)
{
    // Both streams are checked, as a missing file is reported on both and a warning on standard
    // error alone.
    const Output output = loadParticles(room, file.name());
    EXPECT_EQ(output.standardOutput, "");
    EXPECT_EQ(output.standardError, "");
}

std::array<std::int32_t, 4> colorOf(const ParticleField& field)
{
    const std::int32_t* channel = field.getColor();
    return {channel[0], channel[1], channel[2], channel[3]};
}

using ParticlesFile = RoomSettingsTest;

TEST_F(ParticlesFile, ScreenModeScalesBySettingsAndSourcesDoNotFade)
{
    // In mode s the position is a fraction of the screen: 0.5 * 1920 = 960 and 0.5 * 1080 = 540. A
    // record has no fading fields, so period and fraction are expected as 0.
    const TempFile file("s\n200 0.5 0.5 0 360 cyan\n");
    Room room;
    loadQuietly(room, file);
    expectSources(room.getSources(), {{200, 960, 540, 0, 360, 0, 0, "cyan"}});
}

TEST_F(ParticlesFile, RoomModePlacesSourcesAroundTheCenter)
{
    const TempFile walls(exampleRoom);
    const TempFile file("r\n1 0.5 -0.5 10 20 red\n1 -1 1 0 0 blue\n");
    Room room;
    // The walls must be loaded first, because mode r measures from their centre. The half sizes
    // are 768 and 432, so (0.5, -0.5) lands at 960 + 384 = 1344 and 540 - 216 = 324, and (-1, 1)
    // at the corner (192, 972).
    room.loadRoom(walls.name());
    const Output output = loadParticles(room, file.name());
    expectSources(room.getSources(), {{1, 1344, 324, 10, 20, 0, 0, "red"}, {1, 192, 972, 0, 0, 0, 0, "blue"}});
    // The second lands on a corner, which the room's inside test leaves outside; it is kept all the same.
    EXPECT_EQ(output.standardError, "warning: " + file.name() +
                                        ": line 3: the source at (192, 972) lies outside the room: its particles "
                                        "start outside the walls\n");
}

TEST_F(ParticlesFile, AnyOtherModeReadsPixelsInAnyLayout)
{
    // Spaces, tabs and line ends separate fields alike, so the second record may run over two
    // lines and follow the first on its line. Exponents are read too (1e2 is 100), and a colour
    // outside the table is kept as written.
    const TempFile file("p 3 10.5 -20 0 90 red\t4 1e2 2E1\n-45 45.5 white-ish\n");
    Room room;
    loadQuietly(room, file);
    expectSources(room.getSources(),
                  {{3, 10.5f, -20, 0, 90, 0, 0, "red"}, {4, 100, 20, -45, 45.5f, 0, 0, "white-ish"}});
}

TEST_F(ParticlesFile, ReadingStopsAtTheFirstRecordThatCannotBeReadWhole)
{
    const struct {
        const char* what;
        const char* content;
        std::size_t sourcesKept;
        const char* message; // on standard error, with PATH for the file's path
    } cases[] = {
        {"angles at the ends of the range", "x\n1 2 3 -1000000 1000000 red\n2 2 3 4\n", 1,
         "warning: PATH: line 3: expected a number for the end angle, found the end of the file; kept 1 source\n"},
        {"last record cut short", "x\n1 2 3 4 5 red\n2 2 3 4\n", 1,
         "warning: PATH: line 3: expected a number for the end angle, found the end of the file; kept 1 source\n"},
        {"colour missing at the end", "x\n1 2 3 4 5 red\n2 2 3 4 5", 1,
         "warning: PATH: line 3: expected a colour name, found the end of the file; kept 1 source\n"},
        {"word for a count", "x\n1 2 3 4 5 red\nmany 2 3 4 5 blue\n1 2 3 4 5 green\n", 1,
         "warning: PATH: line 3: expected a whole number for the count, found 'many'; kept 1 source\n"},
        {"a fraction for a count shifts no field", "x\n1 2 3 4 5 red\n\n2400.5 2 3 4 5 blue\n", 1,
         "warning: PATH: line 4: expected a whole number for the count, found '2400.5'; kept 1 source\n"},
        {"word for an angle", "x\n1 2 3 4 5 red\n1 2 3 up 5 blue\n1 2 3 4 5 green\n", 1,
         "warning: PATH: line 3: expected a number for the start angle, found 'up'; kept 1 source\n"},
        {"nan for an angle", "x\n1 2 3 4 5 red\n1 2 3 4\nnan blue\n", 1,
         "warning: PATH: line 4: expected a number for the end angle, found 'nan'; kept 1 source\n"},
        {"count beyond 64 bits", "x\n1 2 3 4 5 red\n99999999999999999999 2 3 4 5 blue\n", 1,
         "warning: PATH: line 3: the number '99999999999999999999' is out of range, beyond 9223372036854775807; "
         "kept 1 source\n"},
        {"a position beyond float", "x\n1 2 3 4 5 red\n1 1e308 3 4 5 blue\n", 1,
         "warning: PATH: line 3: the number '1e308' is out of range, beyond 3.40282e+38; kept 1 source\n"},
        {"an angle below float", "x\n1 2 3 4 5 red\n1 2 3\n-1e39 5 blue\n", 1,
         "warning: PATH: line 4: the number '-1e39' is out of range, beyond -3.40282e+38; kept 1 source\n"},
        {"count below 32 bits", "x\n1 2 3 4 5 red\n-3000000000 2 3 4 5 blue\n", 1,
         "warning: PATH: line 3: expected a count of at least -2147483648, found '-3000000000'; kept 1 source\n"},
        {"a position too large for pixels", "s\n1 0.5 0.5 0 360 red\n1 0.5 1e38 0 360 blue\n", 1,
         "warning: PATH: line 3: expected a number that stays finite in pixels, found '1e38'; kept 1 source\n"},
        {"an angle near float's limit", "x\n1 2 3 4 5 red\n100 2 3 0 3e38 blue\n", 1,
         "warning: PATH: line 3: expected the end angle between -1000000 and 1000000 degrees, found '3e38'; kept 1 "
         "source\n"},
        {"an angle just beyond the range", "x\n1 2 3 -1000001 5 red\n", 0,
         "warning: PATH: line 2: expected the start angle between -1000000 and 1000000 degrees, found '-1000001'; "
         "kept 0 sources\n"},
        {"a colour missing before the next record", "x\n1 2 3 4 5 red\n1 2 3 4 5\n2400 0.5 0.5 0 360 blue\n", 1,
         "warning: PATH: line 3: expected a colour name, found the number '2400' on line 4; kept 1 source\n"},
        {"a number for a colour on its own line", "x\n1 2 3 4 5 1e99\n", 0,
         "warning: PATH: line 2: expected a colour name, found the number '1e99' on line 2; kept 0 sources\n"},
        {"garbage", "\x89PNG\r\n\x1a\n", 0,
         "warning: PATH: line 1: expected a whole number for the count, found 'PNG'; kept 0 sources\n"},
        {"a mode byte alone", "s", 0, "warning: PATH: holds no particle sources\n"},
        {"an empty file", "", 0, "warning: PATH: holds no particle sources\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFile file(c.content);
        Room room;
        const Output output = loadParticles(room, file.name());
        EXPECT_EQ(output.standardOutput, "");
        EXPECT_EQ(output.standardError, Testing::withPath(c.message, file.name()));
        EXPECT_EQ(room.getSources().size(), c.sourcesKept);
    }
}

TEST_F(ParticlesFile, DigitTakenAsModeByteShortensTheFirstCount)
{
    // The first byte is taken as the mode whatever it is, so 12 leaves the count 2. The record is
    // still kept, with its position in pixels as for any unknown mode, and the warning is the one
    // sign of the lost digit.
    const TempFile file("12 2 3 4 5 red\n");
    Room room;
    EXPECT_EQ(loadParticles(room, file.name()).standardError,
              "warning: " + file.name() +
                  ": line 1: the first byte '1' is read as the mode letter, so the number it begins loses it\n");
    expectSources(room.getSources(), {{2, 2, 3, 4, 5, 0, 0, "red"}});
}

TEST_F(ParticlesFile, NegativeCountIsAFieldWithoutParticlesAndSaysSo)
{
    const TempFile file("x\n1 2 3 4 5 blue\n\n-5 2 3\n4 5 red\n");
    Room room;
    const Output output = loadParticles(room, file.name());
    EXPECT_EQ(output.standardError,
              "warning: " + file.name() + ": line 4: the count -5 is negative: the source makes no particles\n");
    expectSources(room.getSources(), {{1, 2, 3, 4, 5, 0, 0, "blue"}, {-5, 2, 3, 4, 5, 0, 0, "red"}});
    room.addFields();
    ASSERT_EQ(room.getFieldCount(), 2);
    EXPECT_EQ(room.getField(1).getCount(), 0);
    EXPECT_EQ(colorOf(room.getField(1)), (std::array<std::int32_t, 4>{255, 0, 0, 255}));
}

TEST_F(ParticlesFile, CountOfTwoToTheThirtyOrMoreStopsReadingWithAMessage)
{
    // 1073741824 is 2^30, the first count refused. 5000000000 does not fit in 32 bits and must
    // give the same message, not a wrapped count. The cyan record after the bad one is sound but
    // is not read.
    for (const char* count : {"2000000000", "1073741824", "5000000000"}) {
        SCOPED_TRACE(count);
        const TempFile file(std::string("x\n1 2 3 4 5 red\n2 2 3 4 5 blue\n") + count +
                            " 2 3 4 5 green\n1 2 3 4 5 cyan\n");
        Room room;
        const Output output = loadParticles(room, file.name());
        EXPECT_EQ(output.standardOutput, "");
        EXPECT_EQ(output.standardError, "warning: " + file.name() +
                                            ": line 4: expected a count of at most 1073741823, found '" + count +
                                            "'; kept 2 sources\n");
        expectSources(room.getSources(), {{1, 2, 3, 4, 5, 0, 0, "red"}, {2, 2, 3, 4, 5, 0, 0, "blue"}});
    }

    // The largest count allowed is just read here. addFields is not called, so no memory is asked
    // for a billion particles.
    const TempFile largest("x\n1073741823 2 3 4 5 red\n");
    Room room;
    loadQuietly(room, largest);
    ASSERT_EQ(room.getSources().size(), 1u);
    EXPECT_EQ(room.getSources()[0].count, 1073741823);
}

TEST_F(ParticlesFile, MissingFileReportsItsPathAndAddsNothing)
{
    const TempFile first("s\n1 0.5 0.5 0 360 red\n");
    Room room;
    // A source is loaded first so that the failed load can be seen to leave it in place.
    loadQuietly(room, first);
    const Output output = loadParticles(room, Testing::missingPath());
    EXPECT_EQ(output.standardOutput, "error: " + Testing::missingPath() + " not found\n");
    EXPECT_EQ(output.standardError,
              "error: " + Testing::missingPath() + ": cannot read it: No such file or directory\n");
    EXPECT_EQ(room.getSources().size(), 1u);
}

TEST_F(ParticlesFile, DirectoryOrDeviceIsReportedAsNoRegularFile)
{
    // /dev/zero opens and can be read without ever ending, so the kind of file has to be checked
    // before its contents are read.
    const struct {
        std::string path;
        const char* kind;
    } cases[] = {{std::filesystem::temp_directory_path().string(), "a directory"}, {"/dev/zero", "a device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Room room;
        const Output output = loadParticles(room, c.path);
        EXPECT_EQ(output.standardOutput, "") << "it is there, so it is not \"not found\"";
        EXPECT_EQ(output.standardError, "error: " + c.path + ": is " + c.kind + ", not a regular file\n");
        EXPECT_TRUE(room.getSources().empty());
    }
}

TEST_F(ParticlesFile, ExampleSourceMakesACyanCircleOfTwoHundred)
{
    const TempFile file("s\n200 0.5 0.5 0 360 cyan\n");
    Room room(1920, 1080, 60);
    loadParticles(room, file.name());
    room.addFields();
    ASSERT_EQ(room.getFieldCount(), 1);
    const ParticleField& field = room.getField(0);
    ASSERT_EQ(field.getCount(), 200);
    for (const Point2f position : field.getPositions()) {
        EXPECT_EQ(position.x, 960.0f);
        EXPECT_EQ(position.y, 540.0f);
    }
    EXPECT_EQ(colorOf(field), (std::array<std::int32_t, 4>{0, 255, 255, 255}));
    EXPECT_EQ(field.getInterval(), 0.016666668f);
    EXPECT_FALSE(field.isDecaying());

    const PointList& velocities = field.getVelocities();
    EXPECT_EQ(velocities[0].x, 90.0f);
    EXPECT_EQ(velocities[0].y, 0.0f);
    EXPECT_NEAR(velocities[50].x, 0.0f, 1e-4f);
    EXPECT_NEAR(velocities[50].y, 90.0f, 1e-4f);
    EXPECT_NEAR(velocities[100].x, -90.0f, 1e-4f);
    EXPECT_NEAR(velocities[100].y, 0.0f, 1e-4f);
    for (const Point2f velocity : velocities)
        EXPECT_NEAR(std::hypot(velocity.x, velocity.y), 90.0f, 1e-4f);

    // The sources keep their degrees, so a second addFields makes the same field again.
    expectSources(room.getSources(), {{200, 960, 540, 0, 360, 0, 0, "cyan"}});
    room.addFields();
    ASSERT_EQ(room.getFieldCount(), 2);
    EXPECT_EQ(room.getField(1).getCount(), 200);
    EXPECT_EQ(room.getField(1).getVelocities()[50].y, velocities[50].y);
}

using Testing::addressSanitizer;

// The status is the child's exit code, 127 when its set-up failed, or -1 when it did not exit
// normally, for instance when a signal ended it.
struct ChildResult {
    int status;
    std::string standardError;
};

// Address space this process takes now.
std::uint64_t addressSpaceInUse()
{
    // The first number in statm is the size of the whole address space in pages, which is the
    // quantity RLIMIT_AS limits. Resident memory would be smaller and would set the limit too low.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Runs the body in a child process whose address space is held to `limit`
// bytes, and returns its exit status and its standard error.
ChildResult inChildWithMemoryLimit(std::uint64_t limit, const std::function<int()>& body)
{
    // The file is made before the fork, so parent and child know it by the same name and the
    // child's messages outlive it.
    const TempFile errors("");
    const pid_t child = ::fork();
    if (child == 0) {
        // The redirection comes before the limit, so the child's standard error already goes to
        // the file when the memory gets tight. If any of the three steps fails, the child leaves
        // with 127 and the body is not run. Leaving by _exit skips destructors and exit handlers,
        // which belong to the test process it was forked from.
        const int fd = ::open(errors.name().c_str(), O_WRONLY | O_TRUNC);
        // Soft and hard limit are the same, so an unprivileged child cannot raise its limit again.
        const ::rlimit memory{limit, limit};
        if (fd < 0 || ::dup2(fd, 2) < 0 || ::setrlimit(RLIMIT_AS, &memory) != 0)
            ::_exit(127);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Reading waits until waitpid has returned, when the child can write no more.
    std::ifstream in(errors.name());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(std::istreambuf_iterator<char>(in), {})};
}

using FieldMemory = RoomSettingsTest;

// Room left in the child's address space by the memory limit of these tests.
constexpr std::uint64_t headroom = 96u << 20;

// Runs loadParticles and addFields on the file in a child with little memory left;
// the child's status is the number of fields it made.
ChildResult makeFieldsWithLittleMemory(const TempFile& file)
{
    // The child starts with a copy of this process's address space, so the limit has to be that
    // size plus the headroom of 96 MiB. A fixed limit would leave more or less room depending on
    // what the test program had already mapped.
    return inChildWithMemoryLimit(addressSpaceInUse() + headroom, [&] {
        Room room;
        room.loadParticles(file.name());
        room.addFields();
        // An exit status carries eight bits, enough for the few fields these tests make.
        return room.getFieldCount();
    });
}

// What the memory check counts for a particle.
const std::uint64_t bytesPerParticle = MemoryBudget::bytesOfParticles(1);

TEST_F(FieldMemory, SourceBeyondTheMemoryLeftIsNotCreatedAndTheOthersAre)
{
    if (addressSanitizer)
        GTEST_SKIP() << "a memory limit cannot be set under the address sanitizer";
    // The first needs far more than is left and is refused before anything is allocated; the
    // second takes most of what is left, and its lists, made to its count, fit.
    const std::string fitsTheCheck = std::to_string(headroom * 9 / 10 / bytesPerParticle);
    const TempFile file("x\n1000000000 0 0 0 360 red\n" + fitsTheCheck + " 0 0 0 360 green\n1000 0 0 0 360 blue\n");
    const ChildResult result = makeFieldsWithLittleMemory(file);
    EXPECT_EQ(result.status, 2);
    const std::string refused = "error: " + file.name() +
                                ": record 1 (line 2): 1000000000 particles need about 40 GB of memory, more than the ";
    EXPECT_EQ(result.standardError.rfind(refused, 0), 0u) << result.standardError;
    EXPECT_TRUE(result.standardError.ends_with(" MB this machine has left; that source is not created\n"))
        << result.standardError;
    EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1) << "more than one message";
}

TEST_F(FieldMemory, NoSourceThatCanBeMadeIsAnError)
{
    if (addressSanitizer)
        GTEST_SKIP() << "a memory limit cannot be set under the address sanitizer";
    const TempFile file("x\n1000000000 0 0 0 360 red\n");
    const ChildResult result = makeFieldsWithLittleMemory(file);
    EXPECT_EQ(result.status, 0);
    // The closing error comes after the message for the source itself, and appears when not a
    // single field was made. The tests where some source succeeds do not expect it.
    EXPECT_TRUE(result.standardError.ends_with("that source is not created\nerror: " + file.name() +
                                               ": no particle field could be made\n"))
        << result.standardError;
}

TEST_F(FieldMemory, FieldsAlreadyMadeCountAgainstTheMemory)
{
    if (addressSanitizer)
        GTEST_SKIP() << "a memory limit cannot be set under the address sanitizer";
    // Each source alone fits what is left; the two together do not, so the second is refused unmade.
    const std::string count = std::to_string(headroom * 6 / 10 / bytesPerParticle);
    // Each count asks for six tenths of the headroom, about 58 MiB. One fits in 96 MiB, two would
    // need about 115. If the check ignored the first field, the second would wrongly pass it.
    const TempFile file("x\n" + count + " 0 0 0 360 red\n" + count + " 0 0 0 360 blue\n");
    const ChildResult result = makeFieldsWithLittleMemory(file);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.standardError.rfind("error: " + file.name() + ": record 2 (line 3): " + count, 0), 0u)
        << result.standardError;
    EXPECT_NE(result.standardError.find("this machine has left; that source is not created\n"), std::string::npos)
        << result.standardError;
}

TEST_F(FieldMemory, ManySourcesLeftUnmadeAreCountedAfterTheFirstTen)
{
    if (addressSanitizer)
        GTEST_SKIP() << "a memory limit cannot be set under the address sanitizer";
    std::string content = "x\n";
    for (int i = 0; i < 13; ++i)
        content += "1000000000 0 0 0 360 red\n";
    const TempFile file(content);
    const ChildResult result = makeFieldsWithLittleMemory(file);
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> lines;
    std::istringstream text(result.standardError);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 12u) << result.standardError;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].rfind("error: " + file.name() + ": record " +
                                                               std::to_string(i + 1) + " (line " +
                                                               std::to_string(i + 2) + "): 1000000000 particles",
                                                           0),
                  0u)
            << lines[static_cast<std::size_t>(i)];
    EXPECT_EQ(lines[10], "error: " + file.name() + ": 3 more sources could not be made for lack of memory");
    EXPECT_EQ(lines[11], "error: " + file.name() + ": no particle field could be made");
}

// The stand-in's device runs a forked child's work on the child's own thread;
// a SYCL runtime's worker threads stay behind in the parent, and a child that
// waits for them waits for ever.
#ifdef TALVINE_SYCL_STANDIN
constexpr bool deviceWorksInAForkedChild = true;
#else
constexpr bool deviceWorksInAForkedChild = false;
#endif

// Makes the device's queue and starts its workers here, in the parent: a
// forked child then runs the device's work on its own thread, and starts no
// threads under its memory limit.
void startDevice()
{
    Room room;
    room.loadRoom(TALVINE_SOURCE_DIR "/rooms/load.room");
    room.initField({1, 960, 540, 0, 360, 0, 0, "red"});
    room.updateFields();
}

// Sources of one particle each take little for their particles and much for
// their fields: a check of the particles alone let millions of them through,
// and the update then ran out of memory.
TEST_F(FieldMemory, OneParticleSourcesAreCountedWithTheirFieldsWhichSurviveTheirUpdates)
{
    if (addressSanitizer)
        GTEST_SKIP() << "a memory limit cannot be set under the address sanitizer";
    if (!deviceWorksInAForkedChild)
        GTEST_SKIP() << "the device's runtime does not work in a forked child";
    constexpr int sources = 200'000;
    ASSERT_LT(sources * bytesPerParticle, headroom / 4) << "the particles alone fit many times over";
    std::string content = "x\n";
    for (int i = 0; i < sources; ++i)
        content += "1 960 540 0 360 red\n";
    const TempFile file(content);
    const TempFile walls(exampleRoom);
    startDevice();
    const ChildResult result = inChildWithMemoryLimit(addressSpaceInUse() + headroom, [&] {
        Room room;
        room.loadRoom(walls.name());
        room.loadParticles(file.name());
        room.addFields();
        if (room.getFieldCount() == 0 || room.getFieldCount() == sources)
            return 1;
        try {
            room.updateFields();
            room.rotateRoom(1.0f);
            room.updateFields();
        } catch (const std::exception& error) {
            std::cerr << "update failed: " << error.what() << std::endl;
            return 2;
        }
        return 0;
    });
    EXPECT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(result.standardError.rfind("error: " + file.name() + ": record ", 0), 0u) << result.standardError;
    const std::string perField = InputFile::aboutBytes(static_cast<double>(MemoryBudget::bytesOfField(1)));
    EXPECT_NE(result.standardError.find("): 1 particle needs about " + perField + " of memory, more than the "),
              std::string::npos)
        << result.standardError;
    EXPECT_TRUE(result.standardError.ends_with(" more sources could not be made for lack of memory\n"))
        << result.standardError;
}

// The room's calls that run device passes over its fields, each of which a
// lack of memory stops before anything of the room has changed.
struct FieldPassCall {
    const char* name;
    void (*call)(Room&);
};

TEST_F(FieldMemory, MemoryThatRunsOutInAnUpdateAnywayIsSaidToBeTheParticlesFiles)
{
    if (addressSanitizer)
        GTEST_SKIP() << "a memory limit cannot be set under the address sanitizer";
    if (!deviceWorksInAForkedChild)
        GTEST_SKIP() << "the device's runtime does not work in a forked child";
    const TempFile file("x\n5 960 540 0 360 blue\n200000 960 540 0 360 red\n");
    const TempFile walls(exampleRoom);
    startDevice();
    for (const FieldPassCall& c : {FieldPassCall{"updateFields", [](Room& room) { room.updateFields(); }},
                                   FieldPassCall{"rotateRoom", [](Room& room) { room.rotateRoom(1.0f); }},
                                   FieldPassCall{"updateAndRotate", [](Room& room) { room.updateAndRotate(1.0f); }}}) {
        SCOPED_TRACE(c.name);
        const ChildResult result = inChildWithMemoryLimit(std::numeric_limits<rlim_t>::max(), [&] {
            Room room;
            room.loadRoom(walls.name());
            room.setBodies({{Surface::mirror, false, false, {{300, 200}, {400, 250}}}});
            room.loadParticles(file.name());
            room.addFields();
            // Each field's two sets, made at the first update, then a field grown beyond its next set.
            room.updateFields();
            for (int i = 0; i < 100'000; ++i)
                room.getField(1).addParticle(960, 540, 90, 0);
            const Room before = room;
            // The next set of 300,000 particles takes 4.8 MB, far beyond what is left now.
            const ::rlimit little{addressSpaceInUse() + (256u << 10), RLIM_INFINITY};
            if (::setrlimit(RLIMIT_AS, &little) != 0)
                return 1;
            try {
                c.call(room);
            } catch (const std::exception& error) {
                std::cerr << error.what() << std::endl;
                // The field whose pass was prepared, the one whose pass could not be, and the walls, as they were.
                const bool untouched = Testing::sameParticles(room, before) &&
                                       room.getField(0).getTime() == before.getField(0).getTime() &&
                                       room.getField(1).getTime() == before.getField(1).getTime() &&
                                       Testing::sameBits(room.getCorners(), before.getCorners()) &&
                                       Testing::sameBits(room.getBodies()[0].corners, before.getBodies()[0].corners);
                return untouched ? 0 : 3;
            }
            return 2;
        });
        EXPECT_EQ(result.status, 0) << result.standardError;
        EXPECT_EQ(result.standardError.rfind(file.name() + ": its fields ran out of memory in their update", 0), 0u)
            << result.standardError;
    }
}

using FieldCreation = RoomSettingsTest;

// Directions of the particles of one field, in degrees.
std::vector<float> directionsOf(const Room::fieldInfo& source)
{
    // The source goes straight to initField, so neither a file nor the reader's limits play a
    // part.
    Room room;
    room.initField(source);
    std::vector<float> degrees;
    for (const Point2f velocity : room.getField(0).getVelocities())
        degrees.push_back(static_cast<float>(std::atan2(velocity.y, velocity.x) * 180.0 / std::numbers::pi));
    return degrees;
}

void expectDirections(const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "particle " << i;
}

TEST_F(FieldCreation, DirectionsAreEvenlySpacedFromTheStartAndLeaveTheEndOut)
{
    // The step is (end - start) / count, and the end itself gets no particle, so a full circle
    // does not have two at the same angle. From 0 to 90 with two particles the step is 45. From 90
    // to 0 it is -45, which turns the other way, and equal angles send every particle the same
    // way.
    expectDirections(directionsOf({2, 0, 0, 0, 90, 0, 0, "red"}), {0, 45});
    expectDirections(directionsOf({2, 0, 0, 90, 0, 0, 0, "red"}), {90, 45});
    expectDirections(directionsOf({4, 0, 0, 30, 30, 0, 0, "red"}), {30, 30, 30, 30});
    expectDirections(directionsOf({3, 0, 0, -90, 90, 0, 0, "red"}), {-90, -30, 30});
}

TEST_F(FieldCreation, VelocityArithmeticFollowsTheSinglePrecisionSteps)
{
    // Uneven angles and seven particles make nearly every step round, so a change in the order or
    // precision of the arithmetic is likely to show.
    const Room::fieldInfo source{7, 3, 4, 17.3f, 311.9f, 0, 0, "red"};
    Room room;
    room.initField(source);
    const PointList& velocities = room.getField(0).getVelocities();
    ASSERT_EQ(velocities.size(), 7u);

    const double fullTurn = 4.0 * std::acos(0.0);
    // The degrees are multiplied by a rounded 1/360 in float, then by the full turn in double, and
    // the product is rounded to float. Doing it all in double could change the last bits.
    const float start = static_cast<float>(static_cast<double>(source.angleStart * 0.0027777778f) * fullTurn);
    const float end = static_cast<float>(static_cast<double>(source.angleEnd * 0.0027777778f) * fullTurn);
    for (int i = 0; i < 7; ++i) {
        // The multiplication by i comes before the division by the count, all in float, and just
        // the sum with the start is made in double. Dividing first would round differently.
        const float step = (end - start) * static_cast<float>(i) / 7.0f;
        const double theta = static_cast<double>(start) + static_cast<double>(step);
        // The comparison is exact, so tidying up the arithmetic in initField breaks this test even
        // where the difference could not be seen on screen.
        EXPECT_EQ(velocities[static_cast<std::size_t>(i)].x, static_cast<float>(std::cos(theta) * 90.0)) << i;
        EXPECT_EQ(velocities[static_cast<std::size_t>(i)].y, static_cast<float>(std::sin(theta) * 90.0)) << i;
    }
}

TEST_F(FieldCreation, FieldTakesColourPaceAndFadingFromTheSource)
{
    // The interval belongs to the class and not to one room, so it is set before the field that is
    // to take it over. Its negative sign must survive.
    Room::interval = -0.125f;
    Room room;
    // The capital in Blue misses the colour table and gives white. The period -2 becomes 2, and
    // 0.5 * 255 is cut to 127. A count of 0 still makes a field with these settings.
    room.initField({0, 5, 6, 0, 360, -2, 0.5f, "Blue"});
    ASSERT_EQ(room.getFieldCount(), 1);
    const ParticleField& field = room.getField(0);
    EXPECT_EQ(field.getCount(), 0);
    EXPECT_EQ(colorOf(field), (std::array<std::int32_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(field.getInterval(), -0.125f);
    EXPECT_TRUE(field.isDecaying());
    EXPECT_EQ(field.getDecayTime(), 2.0f);
    EXPECT_EQ(field.getDecayRate(), 127);
}

TEST_F(FieldCreation, GetFieldChecksItsIndex)
{
    Room room;
    EXPECT_THROW(static_cast<void>(room.getField(0)), std::out_of_range);
    room.initField({1, 0, 0, 0, 0, 0, 0, "red"});
    room.initField({2, 0, 0, 0, 0, 0, 0, "blue"});
    EXPECT_EQ(room.getField(0).getCount(), 1);
    EXPECT_EQ(room.getField(1).getCount(), 2);
    EXPECT_THROW(static_cast<void>(room.getField(-1)), std::out_of_range);
    // The field count is the first index past the end, here 2. The const overload is put through
    // the same check below, as it could differ from the other.
    EXPECT_THROW(static_cast<void>(room.getField(room.getFieldCount())), std::out_of_range);
    const Room& constRoom = room;
    EXPECT_EQ(constRoom.getField(1).getCount(), 2);
    EXPECT_THROW(static_cast<void>(constRoom.getField(2)), std::out_of_range);
    // Failed lookups must throw without adding a field, as an access that creates missing entries
    // would.
    EXPECT_EQ(room.getFieldCount(), 2);
}

} // namespace
} // namespace Talvine
