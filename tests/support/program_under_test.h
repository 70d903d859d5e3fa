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

// Runs the program with its test events on (TALVINE_TEST_EVENTS=1, see
// src/app/test_events.h) and waits on them: every input is sent only once the
// program has told of the one before, and nothing waits a fixed time. A wait
// fails, by throwing, only if the program does not tell of what it waits for
// within two minutes, or ends first.
class ProgramUnderTest {
public:
    // Starts a copy of the program built in `workDir` with the given
    // arguments; with `display` false it runs with DISPLAY unset. Its user's
    // scenes go into `workDir`/data (XDG_DATA_HOME), unless `inChild` sets
    // that otherwise. The copy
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
    std::optional<std::string> waitForWindow(std::chrono::seconds timeout = patience) const;
    // Waits until the program has shown `count` frames after the latest one
    // it has told of. By default that is the frame that handled the last
    // input and the one after it, by when the first is surely on the X screen.
    void waitForFrames(int count = 2);
    // Holds a key down (an xdotool key name, "ctrl+s" for two) until the
    // program has seen it go down, then lets go until it has seen it go up.
    // Escape may end the run instead, in the frame that handled it.
    void press(const std::string& key);
    // Presses the keys of the text one by one: letters, digits and '-'.
    void type(const std::string& text);
    // The line at the foot of the window as the program last told of it (a
    // notice or a prompt), empty when there is none.
    std::string footLine();
    // Moves the pointer to (x, y) of the window, then presses and lets go of the left button.
    void click(const std::string& windowId, int x, int y);
    // Presses the left button at the first point, moves through the others
    // with the button held, turns the wheel away from the user `wheelNotches`
    // times at the last one, then lets go; all with the key `holding` held
    // ("shift"), if one is named.
    void drag(const std::string& windowId, const std::vector<std::pair<int, int>>& path, int wheelNotches = 0,
              const std::string& holding = "");
    // Moves the pointer to (x, y) and turns the wheel that many notches away
    // from the user (towards, when negative), with the key `holding` held if one is named.
    void wheel(const std::string& windowId, int x, int y, int notches, const std::string& holding = "");
    void rightClick(const std::string& windowId, int x, int y);
    // Moves the pointer to (x, y) of the window and leaves it there.
    void pointAt(const std::string& windowId, int x, int y);
    // Exit status after the process ended by itself, or nothing within the timeout.
    std::optional<int> waitForExit(std::chrono::seconds timeout = patience);

    std::string standardOutput() const;
    // Standard error without the test events.
    std::string standardError() const;
    // Standard error as the program wrote it.
    std::string standardErrorWithEvents() const;

    // How long any wait for the program lasts before it fails: long enough
    // that only a program that never acts runs out of it.
    static constexpr std::chrono::seconds patience{120};

private:
    // A test event: "test event: frame 12: key 66 down" is {12, "key 66 down"}.
    struct Event {
        std::int64_t frame;
        std::string what;
    };

    bool hasEnded() const;
    // Takes in the events the program has told of since the last look.
    void readEvents();
    // Waits until `done`, which looks at the events read, holds; throws if the
    // program ends first or does not get there within the patience.
    void waitUntil(const std::function<bool()>& done, const std::string& what);
    // Whether an event after the first `from` is `what`.
    bool eventSince(std::size_t from, const std::string& what) const;
    // Waits until an event after the first `from` is `what`.
    void waitForEvent(std::size_t from, const std::string& what);
    // Holds the key down, or lets it go, until the program has seen it; nothing for no key.
    void holdKey(const std::string& key, bool down);
    void turnWheel(int notches);
    void movePointer(const std::string& windowId, int x, int y);
    // Presses and lets go of an xdotool mouse button: 1 left, 3 right.
    void clickButton(int xButton);
    // Presses or lets go of it.
    void mouseButton(int xButton, bool down);

    std::filesystem::path workDir_;
    pid_t pid_ = -1;
    bool exited_ = false;
    std::vector<Event> events_;
    std::uintmax_t errorBytesRead_ = 0;
};

// Output of a shell command, trailing newline removed.
std::string commandOutput(const std::string& command);

// The whole of a file, empty where it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace TalvineTest
