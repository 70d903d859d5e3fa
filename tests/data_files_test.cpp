// Finding the program's data files: the working directory's first, then the
// shipped ones, and a missing file keeps the name the user knows.
#include "data_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A working directory and a shipped data directory, side by side in a
// scratch directory; the test runs inside the working one.
class DataFiles : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "talvine-data-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        fs::create_directories(scratch / "work");
        fs::create_directories(shipped());
        previous = fs::current_path();
        fs::current_path(scratch / "work");
    }

    void TearDown() override
    {
        fs::current_path(previous);
        fs::remove_all(scratch);
    }

    fs::path shipped() const { return scratch / "share"; }

    static void write(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "r\n";
    }

    fs::path scratch;
    fs::path previous;
};

TEST_F(DataFiles, WorkingDirectoryFirstThenShippedThenTheNameItself)
{
    write("rooms/load.room");
    write(shipped() / "rooms/load.room");
    write(shipped() / "shaders/blur2.fs");
    fs::create_directories("particles/load.prtc"); // not a file, but the user's: its reader says so
    write(shipped() / "particles/load.prtc");
    fs::create_symlink("nowhere", "dangling.fs");
    write(shipped() / "dangling.fs");

    struct Case {
        std::string name;
        std::string expected;
    };
    const std::string absolute = (scratch / "elsewhere.room").string();
    for (const Case& c : {
             Case{"rooms/load.room", "rooms/load.room"},
             Case{"shaders/blur2.fs", (shipped() / "shaders/blur2.fs").string()},
             Case{"particles/load.prtc", "particles/load.prtc"},
             Case{"dangling.fs", "dangling.fs"},
             Case{"shaders/rotate.fs", "shaders/rotate.fs"},
             Case{absolute, absolute},
         }) {
        EXPECT_EQ(Talvine::findDataFile(c.name, shipped()), c.expected) << c.name;
    }
    EXPECT_EQ(Talvine::findDataFile("shaders/blur2.fs", {}), "shaders/blur2.fs");
}

} // namespace
