// Process, window and screenshot helpers for the end-to-end tests.
#include "program_under_test.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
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

namespace {

std::string readWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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

std::optional<std::string> ProgramUnderTest::waitForWindow(std::chrono::seconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // A process that has ended shows no window; it stays to be reaped by waitForExit.
        siginfo_t ended{};
        if (exited_ || (waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                        ended.si_pid == pid_)) {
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

void ProgramUnderTest::press(const std::string& key) const
{
    // raylib samples the keys once a frame and misses a press released within
    // it, so the key stays down across several frames even when frames are
    // slow; 0.4 s is still short of the X server's autorepeat delay (0.66 s).
    const std::string command = "xdotool keydown " + key + " && sleep 0.4 && xdotool keyup " + key;
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("xdotool failed for key " + key);
    }
}

// raylib sees a press only as the button up at one frame and down at the next. So, like a hand
// that moves the mouse and comes to rest before it clicks, the button stays up at the new place
// and then down, each across the slow frames of a loaded machine; otherwise the release of an
// earlier click and this press can fall in one frame and show as the button held.
void ProgramUnderTest::click(const std::string& windowId, int x, int y) const
{
    const std::string command = "xdotool mousemove --window " + windowId + " " + std::to_string(x) + " " +
                                std::to_string(y) +
                                " && sleep 0.5 && xdotool mousedown 1 && sleep 0.5 && xdotool mouseup 1";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("xdotool failed to click at " + std::to_string(x) + "," + std::to_string(y));
    }
}

namespace {

void runPointer(const std::string& command, const std::string& what)
{
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("xdotool failed to " + what);
    }
}

std::string moveTo(const std::string& windowId, int x, int y)
{
    return "xdotool mousemove --window " + windowId + " " + std::to_string(x) + " " + std::to_string(y);
}

} // namespace

// Every step rests across a few frames, for the same reason as a click's.
void ProgramUnderTest::drag(const std::string& windowId, const std::vector<std::pair<int, int>>& path,
                            int wheelNotches) const
{
    if (path.empty()) {
        return;
    }
    std::string command =
        moveTo(windowId, path.front().first, path.front().second) + " && sleep 0.5 && xdotool mousedown 1";
    for (std::size_t i = 1; i < path.size(); ++i) {
        command += " && sleep 0.2 && " + moveTo(windowId, path[i].first, path[i].second);
    }
    // raylib keeps one scroll a frame, so each notch has frames of its own.
    for (int i = 0; i < wheelNotches; ++i) {
        command += " && sleep 0.12 && xdotool click 4";
    }
    command += " && sleep 0.5 && xdotool mouseup 1 && sleep 0.3";
    runPointer(command, "drag");
}

void ProgramUnderTest::rightClick(const std::string& windowId, int x, int y) const
{
    runPointer(moveTo(windowId, x, y) + " && sleep 0.5 && xdotool mousedown 3 && sleep 0.5 && xdotool mouseup 3",
               "right-click");
}

void ProgramUnderTest::pointAt(const std::string& windowId, int x, int y) const
{
    runPointer(moveTo(windowId, x, y) + " && sleep 0.3", "move the pointer");
}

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

std::string ProgramUnderTest::standardError() const { return readWholeFile(workDir_ / "stderr.txt"); }

} // namespace TalvineTest
