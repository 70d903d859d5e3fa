// Bad room and particles files given to the real program: each case shows its
// messages and its exit status, and none may keep the program from starting
// or from ending.
#include "support/program_under_test.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TalvineTest::ProgramUnderTest;
using TalvineTest::Scratch;

constexpr const char* roomPath = "rooms/load.room";
constexpr const char* particlesPath = "particles/load.prtc";
// The centre of the screen: one case below has this same 0.5 0.5 reported as (960, 540), so the
// fractions are of 1920 x 1080. The closing newline matters, since cases put this record before or
// after others.
constexpr const char* cloudRecord = "100 0.5 0.5 0 360 cyan\n";
const std::string oneCloud = std::string("s\n") + cloudRecord;

// Address space the memory cases run in: 4 GiB, far less than a billion particles take.
constexpr rlim_t memoryLimit = rlim_t{4} << 30;

// inUnwritableDirectory: a user who cannot write into the working directory, from when the window is open.
enum class Run { plain, asOtherUser, withMemoryLimit, inUnwritableDirectory };

// One row of the table below. A row whose status is 0 must get a window and is ended by Escape;
// with another status the test presses nothing and only waits for the exit, so keys on such a row
// would have no effect.
struct BadInput {
    // Also the source of the test's name, in which whatever is not a letter or digit becomes an
    // underscore; two rows must still differ after that.
    const char* what;
    std::function<void(const Scratch&)> makeFiles; // after the default room and one cloud are written
    Run run;
    std::string standardError;                    // exactly, but for each <size>, a size like "4.2 GB"
    std::vector<std::string> standardOutputLines; // each in this order among raylib's log
    int status;                                   // 0 after Escape in its window; else ended before one
    std::vector<std::string> keys = {};           // pressed in the window before Escape
};

// Replaces the file at path by a FIFO that nothing here ever writes to. A plain blocking open for
// reading would wait for a writer for ever, so a program that opens the path without first
// checking its type hangs instead of ending.
void makeFifo(const fs::path& path)
{
    // mkfifo fails with EEXIST on an existing path, and the default file may already be there.
    // Removing a path that does not exist is no error.
    fs::remove(path);
    if (::mkfifo(path.c_str(), 0644) != 0)
        throw std::system_error(errno, std::generic_category(), "mkfifo");
}

// Drops root to nobody, who cannot read a file that has no permission bits.
void becomeNobody()
{
    // The order of the calls is needed: the user is given up last, because without root's rights
    // the process could no longer change its groups. setgroups clears root's supplementary groups,
    // which would otherwise still grant access. Any failure throws, so the program never goes on
    // with half of the change made.
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
        ::setuid(nobody->pw_uid) != 0)
        throw std::runtime_error("cannot become nobody");
}

// Gives a directory back the permissions it has now when this goes.
class PermissionsKept {
public:
    // perms_ is read through dir_, not through the parameter, which has been moved from by then.
    // This relies on dir_ being declared before perms_, as members are initialised in the order of
    // their declaration.
    explicit PermissionsKept(fs::path dir) : dir_(std::move(dir)), perms_(fs::status(dir_).permissions()) {}
    // Runs on early returns too, such as a failed ASSERT in the test. The test declares this
    // object after its Scratch, so it is destroyed first and the directory is writable again by
    // the time the Scratch goes.
    ~PermissionsKept()
    {
        // The overload with an error code is used because an exception leaving a destructor would
        // end the whole test process.
        std::error_code ignored;
        fs::permissions(dir_, perms_, ignored);
    }
    // A copy would set the permissions a second time, at a moment of its own; deleting the copy
    // operations also leaves the class without moves.
    PermissionsKept(const PermissionsKept&) = delete;
    PermissionsKept& operator=(const PermissionsKept&) = delete;

private:
    fs::path dir_;
    fs::perms perms_;
};

// Sets the soft and the hard limit alike, so that an unprivileged process cannot raise it again.
// The limit survives an exec, and it counts address space, so large reservations fail even if
// their pages are never touched.
void limitMemory()
{
    const rlimit limit{memoryLimit, memoryLimit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        throw std::runtime_error("cannot limit memory");
}

const std::string roomMissing = "error\nerror: rooms/load.room not found";
const std::string noCorners = "warning: rooms/load.room: no corners: particles will not be contained\n";
const std::string tooLarge = "error: particles/load.prtc: record 1 (line 2): 1000000000 particles need about 40 GB of "
                             "memory, more than the <size> this machine has left; that source is not created\n";

const BadInput cases[] = {
    {"room is a directory",
     [](const Scratch& s) {
         // The default room is a regular file at this path, and a directory cannot be created over
         // it.
         fs::remove(s.path() / roomPath);
         fs::create_directory(s.path() / roomPath);
     },
     Run::plain,
     "error: rooms/load.room: is a directory, not a regular file\n" + noCorners,
     {},
     0},
    {"room is a FIFO",
     [](const Scratch& s) { makeFifo(s.path() / roomPath); },
     Run::plain,
     "error: rooms/load.room: is a FIFO, not a regular file\n" + noCorners,
     {},
     0},
    {"room is a link to /dev/zero",
     [](const Scratch& s) {
         // create_symlink does not replace an existing file but throws, so the default room goes
         // first. Reading /dev/zero never reaches an end, so a program that read the room to its
         // end would not finish.
         fs::remove(s.path() / roomPath);
         fs::create_symlink("/dev/zero", s.path() / roomPath);
     },
     Run::plain,
     "error: rooms/load.room: is a device, not a regular file\n" + noCorners,
     {},
     0},
    {"particles file without read permission",
     [](const Scratch& s) { fs::permissions(s.path() / particlesPath, fs::perms::none); },
     Run::asOtherUser,
     "error: particles/load.prtc: cannot read it: Permission denied\n",
     {},
     0},
    {"room is a dangling link",
     [](const Scratch& s) {
         // The link's target is relative to the directory of the link, so it means
         // rooms/gone.room, which this case does not create. The path itself still exists as a
         // link, though opening it reports a missing file.
         fs::remove(s.path() / roomPath);
         fs::create_symlink("gone.room", s.path() / roomPath);
     },
     Run::plain,
     "error: rooms/load.room: cannot read it: No such file or directory\n" + noCorners,
     {roomMissing},
     0},
    {"blur shader is a FIFO",
     [](const Scratch& s) { makeFifo(s.path() / "shaders/blur2.fs"); },
     Run::plain,
     "warning: shaders/blur2.fs: is not a regular file: drawing without the blur\n",
     {},
     0},
    {"blur shader is a directory",
     [](const Scratch& s) {
         // Unlike the FIFO of the case before, a directory can be opened for reading on Linux
         // without blocking; it is the read that fails. Both must lead to the same message.
         fs::remove(s.path() / "shaders/blur2.fs");
         fs::create_directory(s.path() / "shaders/blur2.fs");
     },
     Run::plain,
     "warning: shaders/blur2.fs: is not a regular file: drawing without the blur\n",
     {},
     0},
    {"marks shader is a dangling link",
     [](const Scratch& s) {
         fs::remove(s.path() / "shaders/marks.fs");
         fs::create_symlink("no-such-shader.fs", s.path() / "shaders/marks.fs");
     },
     Run::plain,
     "warning: shaders/marks.fs: not found: drawing the marks with the default shader\n",
     {},
     0},
    {"angles near float's limit",
     [](const Scratch& s) { s.writeFile(particlesPath, "s\n100 0.5 0.5 -3e38 3e38 cyan\n"); },
     Run::plain,
     "warning: particles/load.prtc: line 2: expected the start angle between -1000000 and 1000000 degrees, found "
     "'-3e38'; kept 0 sources\n",
     {},
     0},
    {"a source outside the room",
     [](const Scratch& s) { s.writeFile(particlesPath, oneCloud + "100 1.5 0.5 0 360 red\n"); },
     Run::plain,
     "warning: particles/load.prtc: line 3: the source at (2880, 540) lies outside the room: its particles start "
     "outside the walls\n",
     {},
     0},
    {"a record without its colour",
     [](const Scratch& s) { s.writeFile(particlesPath, "s\n100 0.5 0.5 0 360\n" + std::string(cloudRecord)); },
     Run::plain,
     "warning: particles/load.prtc: line 2: expected a colour name, found the number '100' on line 3; kept 0 "
     "sources\n",
     {},
     0},
    {"a room of fractions read as pixels",
     [](const Scratch& s) { s.writeFile(roomPath, "R\n0.1 0.1\n0.9 0.1\n0.9 0.9\n0.1 0.9\n"); },
     Run::plain,
     "warning: rooms/load.room: the room is 0.8 x 0.8 px, less than a pixel across: its corners are read as pixels; "
     "a first byte 'r' reads them as fractions of the screen\n"
     "warning: particles/load.prtc: line 2: the source at (960, 540) lies outside the room: its particles start "
     "outside the walls\n",
     {},
     0},
    {"a corner far off",
     [](const Scratch& s) { s.writeFile(roomPath, "p\n100 100\n1e30 100\n1800 1000\n100 1000\n"); },
     Run::plain,
     "warning: rooms/load.room: line 3: the corner (1e+30, 100) lies beyond 10000000 px, too far off: particles "
     "will not be contained\n",
     {},
     0},
    {"empty room", [](const Scratch& s) { s.writeFile(roomPath, ""); }, Run::plain, noCorners, {}, 0},
    {"garbage for particles",
     [](const Scratch& s) { s.writeFile(particlesPath, "\xde\xad\xbe\xef\x01\x02 \xff"); },
     Run::plain,
     "warning: particles/load.prtc: line 1: expected a whole number for the count, found '\\xAD\\xBE\\xEF\\x01\\x02'; "
     "kept 0 sources\n",
     {},
     0},
    {"a typo in the middle of the room",
     [](const Scratch& s) {
         s.writeFile(roomPath, "r\n0.1 0.1\n0.9 0.1\n0.95 0.5\n0.9 0.9\n0.1 0.9\nO.95 0.5\n0.05 0.5\n");
     },
     Run::plain,
     "warning: rooms/load.room: line 7: expected a number, found 'O.95'; kept 5 corners\n",
     {},
     0},
    {"a record cut short",
     [](const Scratch& s) { s.writeFile(particlesPath, oneCloud + "100 0.3 0.3 0"); },
     Run::plain,
     "warning: particles/load.prtc: line 3: expected a number for the end angle, found the end of the file; kept 1 "
     "source\n",
     {},
     0},
    {"a room of one corner",
     [](const Scratch& s) { s.writeFile(roomPath, "r\n0.5 0.5\n"); },
     Run::plain,
     "warning: rooms/load.room: 1 distinct corner: particles will not be contained\n",
     {},
     0},
    {"a room of two corners",
     [](const Scratch& s) { s.writeFile(roomPath, "r\n0.1 0.5\n0.9 0.5\n"); },
     Run::plain,
     "warning: rooms/load.room: 2 distinct corners: particles will not be contained\n",
     {},
     0},
    {"a body across the room's walls beside one that stands",
     [](const Scratch& s) {
         s.writeFile(roomPath, "r\n0.1 0.1\n0.9 0.1\n0.9 0.9\n0.1 0.9\nmirror\n0.3 0.3\n0.4 0.3\n0.35 0.4\n"
                               "mirror open\n0.05 0.5\n0.2 0.5\n");
     },
     Run::plain,
     "warning: rooms/load.room: line 10: the open mirror is left out: it crosses or touches the room's walls\n",
     {},
     0},
    {"a count too large for memory, alone",
     [](const Scratch& s) { s.writeFile(particlesPath, "s\n1000000000 0.5 0.5 0 360 red\n"); },
     Run::withMemoryLimit,
     tooLarge + "error: particles/load.prtc: no particle field could be made\n",
     {},
     1},
    {"a count that a position and a velocity alone would let through",
     [](const Scratch& s) { s.writeFile(particlesPath, "s\n150000000 0.5 0.5 0 360 red\n"); },
     Run::withMemoryLimit,
     "error: particles/load.prtc: record 1 (line 2): 150000000 particles need about 6.0 GB of memory, more than the "
     "<size> this machine has left; that source is not created\n"
     "error: particles/load.prtc: no particle field could be made\n",
     {},
     1},
    {"a count too large for memory, beside one that fits",
     [](const Scratch& s) {
         s.writeFile(particlesPath, std::string("s\n1000000000 0.5 0.5 0 360 red\n") + cloudRecord);
     },
     Run::withMemoryLimit,
     tooLarge,
     {},
     0},
    {"F12 in a working directory that cannot be written",
     [](const Scratch&) {},
     Run::inUnwritableDirectory,
     "talvineCL: warning: could not save the screenshot screenshot000.png: Permission denied\n",
     {},
     0,
     {"F12"}},
};

// Length of the size like "4.2 GB" or "512 B" at the start of the text, or 0 if there is none.
std::size_t sizeAtStart(std::string_view text)
{
    // For "4.2 GB left" this finds the space at 3; the unit then starts at 4, the G moves it to 5,
    // and the B there gives a length of 6. In "512 B" there is no prefix to skip, and the length
    // is 5. Text that does not start with a digit or point, or that ends within the number, gives
    // 0.
    const std::size_t digits = text.find_first_not_of("0123456789.");
    if (digits == 0 || digits == std::string_view::npos || text[digits] != ' ')
        return 0;
    // May equal the text's size when nothing follows the space, so both reads of the unit check
    // the bound first.
    std::size_t unit = digits + 1;
    if (unit < text.size() && std::string_view("kMGTP").find(text[unit]) != std::string_view::npos)
        ++unit;
    return unit < text.size() && text[unit] == 'B' ? unit + 1 : 0;
}

// True if the text is the expected one, where each "<size>" stands for a size like "4.2 GB".
bool matchesWithSizes(std::string_view text, std::string_view expected)
{
    // Each round compares the literal text up to the next placeholder, then skips one size,
    // cutting both views from the front. No backtracking is needed, because the text alone decides
    // how long a size is.
    constexpr std::string_view placeholder = "<size>";
    for (;;) {
        const std::size_t next = expected.find(placeholder);
        // With no placeholder left, next is npos and this is all that remains of the expected
        // text.
        const std::string_view literal = expected.substr(0, next);
        if (!text.starts_with(literal))
            return false;
        text.remove_prefix(literal.size());
        // Nothing may be left over: a message too many fails the case just as a missing one does.
        if (next == std::string_view::npos)
            return text.empty();
        const std::size_t size = sizeAtStart(text);
        if (size == 0)
            return false;
        text.remove_prefix(size);
        expected.remove_prefix(next + placeholder.size());
    }
}

class BadInputs : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, SayWhatHappenedAndEndAsExpected)
{
    const BadInput& c = GetParam();
    Scratch scratch;
    scratch.copyFromRepository(roomPath);
    scratch.writeFile(particlesPath, oneCloud);
    c.makeFiles(scratch);

    std::function<void()> inChild;
    const bool otherUser = c.run == Run::asOtherUser || c.run == Run::inUnwritableDirectory;
    if (otherUser && ::getuid() == 0) {
        // nobody must reach the working directory and its files.
        fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
        if (::getpwnam("nobody") == nullptr)
            GTEST_SKIP() << "running as root and there is no user nobody to read the file as";
        // The copy of the program lies in the working directory, but its libraries or the
        // directories above may still be closed to nobody.
        ProgramUnderTest probe(scratch.path(), {"--version"}, false, becomeNobody);
        if (probe.waitForExit() != 0)
            GTEST_SKIP() << "nobody cannot run the program from " << scratch.path() << ": " << probe.standardError();
        inChild = becomeNobody;
    } else if (c.run == Run::withMemoryLimit) {
        inChild = limitMemory;
    }

    ProgramUnderTest program(scratch.path(), {}, true, inChild);
    // Root's working directory is closed to nobody; anyone else's is closed here, and opened again for its removal.
    const PermissionsKept reopened(scratch.path());
    if (c.status == 0) {
        ASSERT_TRUE(program.waitForWindow()) << "no window; stdout:\n"
                                             << program.standardOutput() << "\nstderr:\n"
                                             << program.standardError();
        if (c.run == Run::inUnwritableDirectory && ::getuid() != 0) {
            fs::permissions(scratch.path(), fs::perms::owner_read | fs::perms::owner_exec);
        }
        // What a key does, it has done by the time the program tells of it.
        for (const std::string& key : c.keys) {
            program.press(key);
        }
        program.press("Escape");
    }
    const std::optional<int> status = program.waitForExit();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, c.status);
    EXPECT_TRUE(matchesWithSizes(program.standardError(), c.standardError)) << "standard error:\n"
                                                                            << program.standardError() << "expected:\n"
                                                                            << c.standardError;

    const std::string out = program.standardOutput();
    // "not found" is said only of a file that is not there.
    const auto saysNotFound = [](const std::string& line) { return line.find("not found") != std::string::npos; };
    if (std::ranges::none_of(c.standardOutputLines, saysNotFound)) {
        EXPECT_FALSE(saysNotFound(out)) << out;
    }
    std::size_t from = 0;
    for (const std::string& line : c.standardOutputLines) {
        const std::size_t at = out.find(line + "\n", from);
        EXPECT_NE(at, std::string::npos) << line << "\nin:\n" << out;
        from = at == std::string::npos ? from : at + line.size();
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique: "room is a FIFO" becomes room_is_a_FIFO.
INSTANTIATE_TEST_SUITE_P(Cases, BadInputs, ::testing::ValuesIn(cases), [](const auto& param) {
    std::string name;
    for (const char c : std::string(param.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    // The cast above is needed because isalnum is undefined for negative values, which a plain
    // char outside ASCII can have.
    return name;
});

} // namespace
