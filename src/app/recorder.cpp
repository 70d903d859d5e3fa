// Recording through ffmpeg. The encoder is started with an argument vector,
// never through a shell, since the clip's name comes from the user; the name
// is handed over as a "file:" URL so that ffmpeg reads it neither as an
// option nor as a network address.
#include "recorder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace Talvine {

namespace {

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; });
}

std::string errorText(int code) { return std::strerror(code); }

std::string framesText(std::int64_t count) { return std::to_string(count) + (count == 1 ? " frame" : " frames"); }

// What a stopped encoder left behind, for the message that reports it. An
// MP4's index comes last, so a clip cut short has none and does not play.
std::string whatIsLeft(const std::string& path)
{
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) {
        return "nothing was written to " + path;
    }
    if (clipFormatOf(path) == ClipFormat::mp4) {
        return path + " is cut short without the index at an MP4's end, and does not play";
    }
    return path + " is cut short, and may not play to its end";
}

// posix_spawn's attributes and file actions, released however the start ends.
class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// While frames are written, a vanished encoder must show as a failed write,
// not end this process: SIGPIPE is ignored for the life of the program.
void ignoreBrokenPipes()
{
    static const bool ignored = [] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        return sigaction(SIGPIPE, &ignore, nullptr) == 0;
    }();
    if (!ignored) {
        throw std::runtime_error("cannot ignore SIGPIPE: " + errorText(errno));
    }
}

} // namespace

std::optional<ClipFormat> clipFormatOf(std::string_view path)
{
    if (endsWithIgnoringCase(path, ".mp4")) {
        return ClipFormat::mp4;
    }
    if (endsWithIgnoringCase(path, ".webp")) {
        return ClipFormat::webp;
    }
    if (endsWithIgnoringCase(path, ".gif")) {
        return ClipFormat::gif;
    }
    return std::nullopt;
}

std::vector<std::string> encoderArguments(const std::string& path, ClipFormat format, int width, int height,
                                          int framesPerSecond)
{
    std::vector<std::string> args{"ffmpeg",      "-hide_banner",
                                  "-loglevel",   "error",
                                  "-f",          "rawvideo",
                                  "-pix_fmt",    "rgba",
                                  "-video_size", std::to_string(width) + "x" + std::to_string(height),
                                  "-framerate",  std::to_string(framesPerSecond),
                                  "-i",          "pipe:0"};
    switch (format) {
    case ClipFormat::mp4:
        // H.264 in 4:2:0 wants even sides; a pad of one black line keeps every pixel.
        args.insert(args.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-preset", "veryfast",
                                 "-pix_fmt", "yuv420p", "-f", "mp4"});
        break;
    case ClipFormat::webp:
        args.insert(args.end(), {"-c:v", "libwebp_anim", "-quality", "80", "-loop", "0", "-f", "webp"});
        break;
    case ClipFormat::gif:
        // A palette per frame, so the encoder never holds the whole clip in memory.
        args.insert(args.end(), {"-vf", "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1",
                                 "-loop", "0", "-f", "gif"});
        break;
    }
    args.insert(args.end(), {"-y", "file:" + path});
    return args;
}

Recorder::Recorder(std::string path, int width, int height, int framesPerSecond)
    : clipPath(std::move(path)), frameBytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
{
    const auto format = clipFormatOf(clipPath);
    if (!format) {
        throw std::runtime_error("cannot record to " + clipPath + ": the name must end in .mp4, .webp or .gif");
    }
    ignoreBrokenPipes();
    std::vector<std::string> args = encoderArguments(clipPath, *format, width, height, framesPerSecond);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot record: no pipe for ffmpeg: " + errorText(errno));
    }
    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, ends[0], STDIN_FILENO);
    // The encoder gets the default SIGPIPE back, whatever this process ignores.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&setup.attributes, &pipeSignal);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF);
    const int started = posix_spawnp(&encoder, "ffmpeg", &setup.actions, &setup.attributes, argv.data(), environ);
    close(ends[0]);
    if (started != 0) {
        close(ends[1]);
        encoder = -1;
        throw std::runtime_error("cannot record: ffmpeg cannot be started (" + errorText(started) +
                                 "); install ffmpeg to record clips");
    }
    pipeFd = ends[1];
}

Recorder::~Recorder() { waitForEncoder(); }

void Recorder::addFrame(std::span<const std::uint8_t> rgba)
{
    if (rgba.size() != frameBytes) {
        throw std::logic_error("a recorded frame must have the size the recording started with");
    }
    if (pipeFd < 0) {
        throw std::logic_error("the recording is already finished");
    }
    std::size_t sent = 0;
    while (sent < rgba.size()) {
        const ssize_t written = write(pipeFd, rgba.data() + sent, rgba.size() - sent);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            const int code = errno;
            const int status = waitForEncoder();
            throw std::runtime_error("recording stopped after " + framesText(frames) + ": ffmpeg took no more (" +
                                     errorText(code) + ", exit status " + std::to_string(status) + "); " +
                                     whatIsLeft(clipPath));
        }
        sent += static_cast<std::size_t>(written);
    }
    ++frames;
}

void Recorder::finish()
{
    if (pipeFd < 0 && encoder < 0) {
        throw std::logic_error("the recording is already finished");
    }
    const int status = waitForEncoder();
    if (status != 0) {
        throw std::runtime_error("recording failed: ffmpeg ended with status " + std::to_string(status) + " after " +
                                 framesText(frames) + "; " + whatIsLeft(clipPath));
    }
}

// Closes the pipe, so the encoder sees the end of the clip, and reaps it:
// its exit status, or 128 + the signal that ended it.
int Recorder::waitForEncoder()
{
    if (pipeFd >= 0) {
        close(pipeFd);
        pipeFd = -1;
    }
    if (encoder < 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(encoder, &status, 0) < 0) {
        if (errno != EINTR) {
            encoder = -1;
            return -1;
        }
    }
    encoder = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace Talvine
