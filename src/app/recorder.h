// Recording: the frames of the window piped as raw pixels to an ffmpeg
// process, which writes them as an MP4, WebP or GIF clip.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Talvine {

enum class ClipFormat { mp4, webp, gif };

// The clip format named by the file's extension (any case), or nothing.
std::optional<ClipFormat> clipFormatOf(std::string_view path);

// The ffmpeg command that reads width x height RGBA frames at framesPerSecond
// from its standard input and writes them to path.
std::vector<std::string> encoderArguments(const std::string& path, ClipFormat format, int width, int height,
                                          int framesPerSecond);

// One running encoder. Frames go to it through a pipe; finish() closes the
// pipe and waits for the encoder, whose exit status says whether the clip is
// whole. Destroying an unfinished recorder finishes it quietly.
class Recorder {
public:
    // Starts the encoder; throws std::runtime_error if it cannot be started.
    Recorder(std::string path, int width, int height, int framesPerSecond);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Hands one top-down RGBA frame to the encoder. Throws std::runtime_error
    // if the encoder has stopped taking frames; what it wrote stays in place.
    void addFrame(std::span<const std::uint8_t> rgba);
    // Throws std::runtime_error unless the encoder wrote the whole clip.
    void finish();

    std::int64_t framesWritten() const { return frames; }
    const std::string& path() const { return clipPath; }

private:
    int waitForEncoder();

    std::string clipPath;
    std::size_t frameBytes;
    int pipeFd = -1;
    pid_t encoder = -1;
    std::int64_t frames = 0;
};

} // namespace Talvine
