// Small data files and scratch folders written by a test and removed when it
// ends, the working directory and the class-wide room settings put back after
// a test that changes them.
#pragma once

#include "talvineCL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <unistd.h>

namespace Talvine::Testing {

// Whether the tests run under the address sanitizer, which reserves terabytes
// of address space: no memory limit can leave room for it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool addressSanitizer = true;
#else
inline constexpr bool addressSanitizer = false;
#endif
#else
inline constexpr bool addressSanitizer = false;
#endif

class TempFile {
public:
    explicit TempFile(std::string_view content)
        : path(std::filesystem::temp_directory_path() /
               ("talvine-test-" + std::to_string(::getpid()) + "-" + std::to_string(nextNumber()) + ".txt"))
    {
        std::ofstream out(path, std::ios::binary);
        out << content;
        if (!out)
            throw std::runtime_error("could not write test file " + path.string());
    }
    ~TempFile() { std::filesystem::remove(path); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    std::string name() const { return path.string(); }

private:
    static int nextNumber()
    {
        static int number = 0;
        return ++number;
    }

    std::filesystem::path path;
};

// A scratch directory, removed with everything in it.
class Folder {
public:
    Folder()
        : dir(std::filesystem::temp_directory_path() /
              ("talvine-folder-" + std::to_string(::getpid()) + "-" + std::to_string(++count)))
    {
        std::filesystem::create_directories(dir);
    }
    ~Folder() { std::filesystem::remove_all(dir); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::filesystem::path& path() const { return dir; }
    void write(const std::filesystem::path& relative, std::string_view text) const
    {
        std::filesystem::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative) << text;
    }
    std::string read(const std::filesystem::path& relative) const
    {
        std::ifstream in(dir / relative);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    static inline int count = 0;
    std::filesystem::path dir;
};

// Works in another directory while it lives; the one before comes back however the test ends.
class InDirectory {
public:
    explicit InDirectory(const std::filesystem::path& directory) : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(directory);
    }
    ~InDirectory() { std::filesystem::current_path(previous); }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::filesystem::path previous;
};

// A path that names no file.
inline std::string missingPath()
{
    return (std::filesystem::temp_directory_path() / "talvine-test-no-such-dir" / "missing.txt").string();
}

// The text with every "PATH" in it replaced by the path.
inline std::string withPath(std::string text, const std::string& path)
{
    for (std::size_t at = text.find("PATH"); at != std::string::npos; at = text.find("PATH", at + path.size()))
        text.replace(at, 4, path);
    return text;
}

// The same points in the same order, each coordinate equal.
// A regular polygon of `count` corners on a circle, closed by a copy of its first corner.
inline PointList discCorners(Point2f center, float radius, int count)
{
    PointList corners;
    for (int k = 0; k <= count; ++k) {
        const double angle = 2.0 * 3.14159265358979 * (k % count) / count;
        corners.push_back({static_cast<float>(center.x + radius * std::cos(angle)),
                           static_cast<float>(center.y + radius * std::sin(angle))});
    }
    return corners;
}

inline void expectPoints(const PointList& actual, const PointList& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].x, expected[i].x) << "corner " << i;
        EXPECT_EQ(actual[i].y, expected[i].y) << "corner " << i;
    }
}

// Room's settings are shared by every room: each test starts from the
// program's values and leaves the settings as it found them.
class RoomSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Room::screenWidth = 1920.0f;
        Room::screenHeight = 1080.0f;
        Room::interval = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        Room::screenWidth = savedWidth;
        Room::screenHeight = savedHeight;
        Room::interval = savedInterval;
    }

private:
    float savedWidth = Room::screenWidth;
    float savedHeight = Room::screenHeight;
    float savedInterval = Room::interval;
};

// Runs check in a fresh child process with the environment variable `name` set
// to value (unset for nullptr): for settings that are read once per process.
// The check returns what went wrong, or nothing; the child prints it on stderr.
inline void expectInFreshProcess(const char* name, const char* value, const std::function<std::string()>& check)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (value != nullptr)
                setenv(name, value, 1);
            else
                unsetenv(name);
            const std::string failure = check();
            std::fputs(failure.c_str(), stderr);
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << name << "=" << (value != nullptr ? value : "(unset)");
}

} // namespace Talvine::Testing
