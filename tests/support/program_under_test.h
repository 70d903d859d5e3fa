// Runs the real talvineCL binary in a scratch working directory on the test's
// X display, and looks at it from outside: its output, its window, its pixels.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TalvineTest {

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    bool operator==(const Rgb&) const = default;
};

// An RGB picture of the whole X screen, rows top to bottom.
class Screenshot {
public:
    static Screenshot ofScreen(const std::filesystem::path& scratch);
    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int x, int y) const;
    // The brightest pixel within `radius` of (x, y), by the sum of its channels.
    Rgb brightestNear(int x, int y, int radius) const;
    bool operator==(const Screenshot&) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// A scratch directory holding the program's data files: the repository's
// shaders (unless withShaders is false), and the room and particles files a
// test asks for.
class Scratch {
public:
    explicit Scratch(bool withShaders = true);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    void writeFile(const std::filesystem::path& relative, const std::string& text) const;
    void copyFromRepository(const std::filesystem::path& relative) const;

private:
    std::filesystem::path dir_;
};

class ProgramUnderTest {
public:
    // Starts a copy of the program built in `workDir` with the given
    // arguments; with `display` false it runs with DISPLAY unset. The copy
    // lies in the working directory, away from the build tree, so that it
    // reads only the working directory's files and any user who can enter
    // the working directory can run it. `inChild`, if given, runs in the new
    // process just before the binary starts (to limit it or change its user).
    // If that throws or the binary does not start, the process says why on
    // its standard error and ends with status 127.
    ProgramUnderTest(const std::filesystem::path& workDir, const std::vector<std::string>& args, bool display = true,
                     const std::function<void()>& inChild = {});
    // The same for a binary run where it lies, such as the installed program.
    ProgramUnderTest(const std::filesystem::path& binary, const std::filesystem::path& workDir,
                     const std::vector<std::string>& args, bool display = true,
                     const std::function<void()>& inChild = {});
    ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    // The window's X id once it is mapped, or nothing within the timeout or once the process has ended.
    std::optional<std::string> waitForWindow(std::chrono::seconds timeout = std::chrono::seconds(20)) const;
    // Holds a key (an xdotool key name) long enough for the program to see it.
    void press(const std::string& key) const;
    // Moves the pointer to (x, y) of the window and holds the left button down for a moment.
    void click(const std::string& windowId, int x, int y) const;
    // Presses the left button at the first point, moves through the others
    // with the button held, turns the wheel away from the user `wheelNotches`
    // times at the last one, then lets go.
    void drag(const std::string& windowId, const std::vector<std::pair<int, int>>& path, int wheelNotches = 0) const;
    void rightClick(const std::string& windowId, int x, int y) const;
    // Moves the pointer to (x, y) of the window and leaves it there.
    void pointAt(const std::string& windowId, int x, int y) const;
    // Exit status after the process ended by itself, or nothing within the timeout.
    std::optional<int> waitForExit(std::chrono::seconds timeout = std::chrono::seconds(30));

    std::string standardOutput() const;
    std::string standardError() const;

private:
    std::filesystem::path workDir_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

// Output of a shell command, trailing newline removed.
std::string commandOutput(const std::string& command);

} // namespace TalvineTest
