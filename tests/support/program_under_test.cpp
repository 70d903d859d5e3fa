// Process, window and screenshot helpers for the end-to-end tests.
#include "program_under_test.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace TalvineTest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string commandOutput(const std::string& command)
{
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        throw std::runtime_error("cannot run: " + command);
    }
    std::string output;
    std::array<char, 4096> chunk{};
    while (const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) {
        output.append(chunk.data(), got);
    }
    while (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    return output;
}

std::string readWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

constexpr std::string_view eventPrefix = "test event: frame ";

// Reads the next whitespace-separated header token of a binary PPM.
int ppmHeaderNumber(std::istream& in)
{
    int value = 0;
    in >> value;
    return value;
}

// A copy of the program built, in a directory of its own inside the working directory.
fs::path copyOfProgram(const fs::path& workDir)
{
    const fs::path copy = workDir / "program" / fs::path(TALVINE_BINARY).filename();
    fs::create_directories(copy.parent_path());
    fs::copy_file(TALVINE_BINARY, copy, fs::copy_options::overwrite_existing);
    return copy;
}

// Says on standard error why the child does not run the program, and ends it.
[[noreturn]] void childFails(const std::string& why)
{
    const std::string line = "cannot run the program: " + why + "\n";
    const ssize_t written = write(2, line.data(), line.size());
    static_cast<void>(written);
    _exit(127);
}

} // namespace

Screenshot Screenshot::ofScreen(const fs::path& scratch)
{
    const fs::path file = scratch / "screen.ppm";
    const int status = std::system(("import -window root -depth 8 " + file.string()).c_str());
    if (status != 0) {
        throw std::runtime_error("screenshot failed");
    }
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    in >> magic;
    Screenshot shot;
    shot.width_ = ppmHeaderNumber(in);
    shot.height_ = ppmHeaderNumber(in);
    const int maxValue = ppmHeaderNumber(in);
    in.get();
    if (magic != "P6" || maxValue != 255 || shot.width_ <= 0 || shot.height_ <= 0) {
        throw std::runtime_error("unexpected screenshot format");
    }
    shot.pixels_.resize(static_cast<std::size_t>(shot.width_) * static_cast<std::size_t>(shot.height_) * 3);
    in.read(reinterpret_cast<char*>(shot.pixels_.data()), static_cast<std::streamsize>(shot.pixels_.size()));
    fs::remove(file);
    return shot;
}

Rgb Screenshot::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return Rgb{0, 0, 0};
    }
    const std::size_t offset =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3;
    return Rgb{pixels_[offset], pixels_[offset + 1], pixels_[offset + 2]};
}

Rgb Screenshot::brightestNear(int x, int y, int radius) const
{
    Rgb best{0, 0, 0};
    int bestSum = -1;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const Rgb c = at(x + dx, y + dy);
            const int sum = c.r + c.g + c.b;
            if (sum > bestSum) {
                best = c;
                bestSum = sum;
            }
        }
    }
    return best;
}

Scratch::Scratch(bool withShaders)
{
    std::string pattern = (fs::temp_directory_path() / "talvine-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch directory");
    }
    dir_ = pattern;
    if (withShaders) {
        for (const char* shader :
             {"shaders/halve.fs", "shaders/blur2.fs", "shaders/glow.fs", "shaders/rotate.fs", "shaders/marks.fs"}) {
            copyFromRepository(shader);
        }
    }
}

Scratch::~Scratch()
{
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

void Scratch::writeFile(const fs::path& relative, const std::string& text) const
{
    fs::create_directories((dir_ / relative).parent_path());
    std::ofstream(dir_ / relative, std::ios::binary) << text;
}

void Scratch::copyFromRepository(const fs::path& relative) const
{
    fs::create_directories((dir_ / relative).parent_path());
    fs::copy_file(fs::path(TALVINE_SOURCE_DIR) / relative, dir_ / relative, fs::copy_options::overwrite_existing);
}

ProgramUnderTest::ProgramUnderTest(const fs::path& workDir, const std::vector<std::string>& args, bool display,
                                   const std::function<void()>& inChild)
    : ProgramUnderTest(copyOfProgram(workDir), workDir, args, display, inChild)
{
}

ProgramUnderTest::ProgramUnderTest(const fs::path& binary, const fs::path& workDir,
                                   const std::vector<std::string>& args, bool display,
                                   const std::function<void()>& inChild)
    : workDir_(workDir)
{
    std::vector<std::string> argvStrings{binary.string()};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvStrings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const std::string out = (workDir / "stdout.txt").string();
    const std::string err = (workDir / "stderr.txt").string();

    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) {
            _exit(127);
        }
        if (chdir(workDir.c_str()) != 0) {
            childFails("cannot enter " + workDir.string() + ": " + std::strerror(errno));
        }
        if (!display) {
            unsetenv("DISPLAY");
        }
        setenv("TALVINE_TEST_EVENTS", "1", 1);
        // The user's scenes go into the working directory, never into the home of whoever runs the tests.
        setenv("XDG_DATA_HOME", (workDir / "data").c_str(), 1);
        if (inChild) {
            try {
                inChild();
            } catch (const std::exception& error) {
                childFails(error.what());
            }
        }
        execv(argv[0], argv.data());
        childFails(std::string(argv[0]) + ": " + std::strerror(errno));
    }
}

ProgramUnderTest::~ProgramUnderTest()
{
    if (!exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool ProgramUnderTest::hasEnded() const
{
    // A process that has ended stays to be reaped by waitForExit.
    siginfo_t ended{};
    return exited_ ||
           (waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid_);
}

std::optional<std::string> ProgramUnderTest::waitForWindow(std::chrono::seconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (hasEnded()) {
            return std::nullopt;
        }
        const std::string id =
            commandOutput("xdotool search --onlyvisible --name '^talvineCL$' 2>/dev/null | head -n 1");
        if (!id.empty()) {
            return id;
        }
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

void ProgramUnderTest::readEvents()
{
    std::ifstream in(workDir_ / "stderr.txt", std::ios::binary);
    in.seekg(static_cast<std::streamoff>(errorBytesRead_));
    std::string line;
    // Only whole lines: the rest is read again once the program has finished writing it.
    while (std::getline(in, line) && !in.eof()) {
        errorBytesRead_ += line.size() + 1;
        if (!line.starts_with(eventPrefix)) {
            continue;
        }
        const std::string_view rest = std::string_view(line).substr(eventPrefix.size());
        Event event{};
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), event.frame);
        const std::string_view afterFrame(end, static_cast<std::size_t>(rest.data() + rest.size() - end));
        if (error != std::errc() || !afterFrame.starts_with(": ")) {
            throw std::runtime_error("a test event the tests cannot read: " + line);
        }
        event.what = afterFrame.substr(2);
        events_.push_back(std::move(event));
    }
}

void ProgramUnderTest::waitUntil(const std::function<bool()>& done, const std::string& what)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // Ended or not, the events it told of before count.
        const bool ended = hasEnded();
        readEvents();
        if (done()) {
            return;
        }
        if (ended) {
            throw std::runtime_error("the program ended before it told of " + what + "; its standard error:\n" +
                                     standardError());
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the program did not tell of " + what + " within " +
                                     std::to_string(patience.count()) + " s");
        }
        std::this_thread::sleep_for(5ms);
    }
}

bool ProgramUnderTest::eventSince(std::size_t from, const std::string& what) const
{
    return std::any_of(events_.begin() + static_cast<std::ptrdiff_t>(std::min(from, events_.size())), events_.end(),
                       [&](const Event& event) { return event.what == what; });
}

void ProgramUnderTest::waitForEvent(std::size_t from, const std::string& what)
{
    waitUntil([&] { return eventSince(from, what); }, "'" + what + "'");
}

void ProgramUnderTest::waitForFrames(int count)
{
    readEvents();
    const std::int64_t frame = (events_.empty() ? 0 : events_.back().frame) + count;
    waitUntil(
        [&] {
            return std::any_of(events_.rbegin(), events_.rend(),
                               [&](const Event& event) { return event.what == "shown" && event.frame >= frame; });
        },
        "frame " + std::to_string(frame) + " shown");
}

namespace {

void runXdotool(const std::string& arguments)
{
    if (std::system(("xdotool " + arguments).c_str()) != 0) {
        throw std::runtime_error("xdotool " + arguments + " failed");
    }
}

// raylib's key code (GLFW's) for an xdotool key name.
int keyCode(const std::string& name)
{
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
        return std::toupper(static_cast<unsigned char>(name[0]));
    }
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) {
        return name[0];
    }
    static const std::map<std::string, int> named{
        {"space", 32},   {"minus", 45},   {"equal", 61},      {"bracketleft", 91}, {"bracketright", 93},
        {"Escape", 256}, {"Return", 257}, {"BackSpace", 259}, {"Delete", 261},     {"Right", 262},
        {"Down", 264},   {"Up", 265},     {"Prior", 266},     {"Next", 267},       {"F12", 301},
        {"shift", 340},  {"ctrl", 341},
    };
    const auto found = named.find(name);
    if (found == named.end()) {
        throw std::logic_error("no raylib key code known for the key " + name);
    }
    return found->second;
}

// The keys of "ctrl+s": ctrl and s.
std::vector<int> keyCodes(const std::string& keys)
{
    std::vector<int> codes;
    std::size_t start = 0;
    for (std::size_t plus = keys.find('+', 1); plus != std::string::npos; plus = keys.find('+', start + 1)) {
        codes.push_back(keyCode(keys.substr(start, plus - start)));
        start = plus + 1;
    }
    codes.push_back(keyCode(keys.substr(start)));
    return codes;
}

} // namespace

void ProgramUnderTest::press(const std::string& key)
{
    const std::vector<int> codes = keyCodes(key);
    readEvents();
    std::size_t from = events_.size();
    // Escape may end the run, in the frame that handled it: then nothing more is told of.
    const bool mayEnd = key == "Escape";
    const auto seen = [&](std::size_t since, const std::string& what) {
        if (!mayEnd) {
            waitForEvent(since, what);
            return;
        }
        waitUntil([&] { return hasEnded() || eventSince(since, what); }, "'" + what + "' or its end");
    };
    runXdotool("keydown " + key);
    for (const int code : codes) {
        seen(from, "key " + std::to_string(code) + " down");
    }
    from = events_.size();
    runXdotool("keyup " + key);
    for (const int code : codes) {
        seen(from, "key " + std::to_string(code) + " up");
    }
}

void ProgramUnderTest::type(const std::string& text)
{
    for (const char c : text) {
        press(c == '-' ? "minus" : std::string(1, c));
    }
}

std::string ProgramUnderTest::footLine()
{
    readEvents();
    const auto foot = std::find_if(events_.rbegin(), events_.rend(), [](const Event& event) {
        return event.what == "foot" || event.what.starts_with("foot ");
    });
    return foot == events_.rend() || foot->what == "foot" ? std::string() : foot->what.substr(5);
}

void ProgramUnderTest::movePointer(const std::string& windowId, int x, int y)
{
    const std::string at = "pointer " + std::to_string(x) + " " + std::to_string(y);
    readEvents();
    const auto lastPointer = std::find_if(events_.rbegin(), events_.rend(),
                                          [](const Event& event) { return event.what.starts_with("pointer "); });
    // Where the program has the pointer already, moving it there makes no event to tell of.
    if (lastPointer != events_.rend() && lastPointer->what == at) {
        return;
    }
    const std::size_t from = events_.size();
    runXdotool("mousemove --window " + windowId + " " + std::to_string(x) + " " + std::to_string(y));
    waitForEvent(from, at);
}

void ProgramUnderTest::mouseButton(int xButton, bool down)
{
    // X numbers the buttons 1 left, 2 middle, 3 right; raylib 0 left, 1 right, 2 middle.
    const int raylibButton = xButton == 1 ? 0 : xButton == 3 ? 1 : 2;
    readEvents();
    const std::size_t from = events_.size();
    runXdotool(std::string(down ? "mousedown " : "mouseup ") + std::to_string(xButton));
    waitForEvent(from, "button " + std::to_string(raylibButton) + (down ? " down" : " up"));
}

void ProgramUnderTest::clickButton(int xButton)
{
    mouseButton(xButton, true);
    mouseButton(xButton, false);
}

void ProgramUnderTest::click(const std::string& windowId, int x, int y)
{
    movePointer(windowId, x, y);
    clickButton(1);
}

void ProgramUnderTest::holdKey(const std::string& key, bool down)
{
    if (key.empty()) {
        return;
    }
    readEvents();
    const std::size_t from = events_.size();
    runXdotool(std::string(down ? "keydown " : "keyup ") + key);
    waitForEvent(from, "key " + std::to_string(keyCode(key)) + (down ? " down" : " up"));
}

void ProgramUnderTest::turnWheel(int notches)
{
    // raylib keeps one turn of the wheel a frame, so each waits for the one before to be seen.
    for (int i = 0; i < std::abs(notches); ++i) {
        readEvents();
        const std::size_t from = events_.size();
        runXdotool(notches > 0 ? "click 4" : "click 5");
        waitForEvent(from, notches > 0 ? "wheel 1" : "wheel -1");
    }
}

void ProgramUnderTest::drag(const std::string& windowId, const std::vector<std::pair<int, int>>& path, int wheelNotches,
                            const std::string& holding)
{
    if (path.empty()) {
        return;
    }
    movePointer(windowId, path.front().first, path.front().second);
    holdKey(holding, true);
    mouseButton(1, true);
    for (std::size_t i = 1; i < path.size(); ++i) {
        movePointer(windowId, path[i].first, path[i].second);
    }
    turnWheel(wheelNotches);
    mouseButton(1, false);
    holdKey(holding, false);
}

void ProgramUnderTest::wheel(const std::string& windowId, int x, int y, int notches, const std::string& holding)
{
    movePointer(windowId, x, y);
    holdKey(holding, true);
    turnWheel(notches);
    holdKey(holding, false);
}

void ProgramUnderTest::rightClick(const std::string& windowId, int x, int y)
{
    movePointer(windowId, x, y);
    clickButton(3);
}

void ProgramUnderTest::pointAt(const std::string& windowId, int x, int y) { movePointer(windowId, x, y); }

std::optional<int> ProgramUnderTest::waitForExit(std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

std::string ProgramUnderTest::standardOutput() const { return readWholeFile(workDir_ / "stdout.txt"); }

std::string ProgramUnderTest::standardError() const
{
    std::istringstream all(standardErrorWithEvents());
    std::string withoutEvents;
    for (std::string line; std::getline(all, line);) {
        if (!line.starts_with(eventPrefix)) {
            withoutEvents += line + (all.eof() ? "" : "\n");
        }
    }
    return withoutEvents;
}

std::string ProgramUnderTest::standardErrorWithEvents() const { return readWholeFile(workDir_ / "stderr.txt"); }

} // namespace TalvineTest
