// Recording through ffmpeg: every frame reaches the clip in the format its
// name asks for, the name is never read as anything but a file, and an
// encoder that is missing or stops is reported, keeping what it wrote.
#include "recorder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and returns its standard output without trailing newlines.
// The exit status is dropped, so a command that fails or cannot start shows only as missing text;
// an empty result makes std::stoi in framesIn throw.
std::string commandOutput(const std::string& command)
{
    // unique_ptr skips its deleter for a null pointer, so a failed popen does not reach pclose.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 256> chunk{};
    while (pipe && std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe.get()) != nullptr) {
        output += chunk.data();
    }
    while (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    return output;
}

// Single-quoted for the test's own shell commands.
std::string quoted(const fs::path& path)
{
    std::string text = "'";
    for (const char c : path.string()) {
        // A quote inside the text closes the quoting, adds an escaped quote and opens it again:
        // it's.gif becomes 'it'\''s.gif'.
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return text + "'";
}

// Frames as ffprobe counts them by decoding; this ffmpeg cannot decode
// animated WebP, so ImageMagick counts those.
int framesIn(const fs::path& clip)
{
    // identify prints one line per frame, so the line count is the frame count.
    if (clip.extension() == ".webp") {
        return std::stoi(commandOutput("identify " + quoted(clip) + " | wc -l"));
    }
    // csv=p=0 leaves the bare number, without a section name in front that std::stoi would reject.
    return std::stoi(commandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                   "stream=nb_read_frames -of csv=p=0 " +
                                   quoted(clip)));
}

class Recording : public ::testing::Test {
protected:
    Recording()
    {
        std::string pattern = (fs::temp_directory_path() / "talvine-record-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the writable string, which then holds the
        // real name.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a scratch directory");
        }
        dir = pattern;
    }
    ~Recording() override
    {
        // PATH belongs to the whole process, so a replaced one would carry over into later tests.
        if (!savedPath.empty()) {
            setenv("PATH", savedPath.c_str(), 1);
        }
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(dir, ignored);
    }

    // Puts a fake ffmpeg, a shell script, first on the search path.
    void useFakeEncoder(const std::string& script)
    {
        const fs::path bin = dir / "bin";
        fs::create_directories(bin);
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before anything runs it.
        std::ofstream(bin / "ffmpeg") << "#!/bin/sh\n" << script;
        fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
        // The system directories stay on the path because the scripts themselves call head and
        // cat.
        searchPath((bin.string() + ":/usr/bin:/bin").c_str());
    }

    void searchPath(const char* path)
    {
        // Copied before setenv, which may invalidate the pointer getenv returned. Call this once
        // per test at most: a second call would save the replacement as the path to restore.
        savedPath = std::getenv("PATH");
        setenv("PATH", path, 1);
    }

    // Frames of one flat colour each, a different one every frame.
    static std::vector<std::uint8_t> frame(int width, int height, int index)
    {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height) * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            // Index 3 gives red 60 and green 195. Up to index 12 the values fit a byte; 13 would
            // give 260 and wrap to 4.
            rgba[i] = static_cast<std::uint8_t>(index * 20);
            rgba[i + 1] = static_cast<std::uint8_t>(255 - index * 20);
            rgba[i + 2] = 128;
            rgba[i + 3] = 255;
        }
        return rgba;
    }

    fs::path dir;
    // Empty as long as the test has not touched PATH; the destructor relies on that.
    std::string savedPath;
};

TEST(ClipFormat, IsNamedByTheExtensionInAnyCase)
{
    struct Case {
        const char* path;
        std::optional<Talvine::ClipFormat> format;
    };
    // Only the last extension counts: the dot in dir.x is no part of it, a.mp4.txt ends in .txt,
    // and a bare mp4 has none.
    for (const Case& c : {Case{"a.mp4", Talvine::ClipFormat::mp4}, Case{"dir.x/A.MP4", Talvine::ClipFormat::mp4},
                          Case{"a.webp", Talvine::ClipFormat::webp}, Case{"a.Gif", Talvine::ClipFormat::gif},
                          Case{"a.png", std::nullopt}, Case{"mp4", std::nullopt}, Case{"a.mp4.txt", std::nullopt},
                          Case{"", std::nullopt}}) {
        EXPECT_EQ(Talvine::clipFormatOf(c.path), c.format) << c.path;
    }
}

TEST_F(Recording, EveryFrameReachesAClipOfTheFormatItsNameAsksFor)
{
    // An odd size: H.264 needs even sides, which the encoder pads.
    constexpr int width = 63;
    constexpr int height = 35;
    constexpr int frames = 12;
    for (const char* name : {"clip.mp4", "clip.webp", "clip.gif", "upper.GIF"}) {
        const fs::path clip = dir / name;
        Talvine::Recorder recorder(clip.string(), width, height, 60);
        for (int i = 0; i < frames; ++i) {
            recorder.addFrame(frame(width, height, i));
        }
        recorder.finish();
        EXPECT_EQ(recorder.framesWritten(), frames);
        ASSERT_TRUE(fs::exists(clip)) << name;
        EXPECT_EQ(framesIn(clip), frames) << name;
        // An animation yields one line per frame, so head keeps the first.
        const std::string format = commandOutput("identify -format '%m\\n' " + quoted(clip) + " | head -n 1");
        // The comparison is case-sensitive, so upper.GIF reaches the last branch, which expects
        // GIF as well.
        EXPECT_EQ(format, clip.extension() == ".mp4" ? "MP4" : clip.extension() == ".webp" ? "WEBP" : "GIF") << name;
    }
}

TEST_F(Recording, TheNameIsAFileNeverAnOptionAShellWordOrAnAddress)
{
    for (const char* name : {"-y.mp4", "$(touch pwned) a;b.gif", "http:clip.webp"}) {
        Talvine::Recorder recorder((dir / name).string(), 16, 16, 60);
        recorder.addFrame(frame(16, 16, 1));
        recorder.finish();
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    }
    const fs::path relative = fs::current_path();
    fs::current_path(dir);
    {
        // In the loop above the scratch directory's path stands before each name. Here the name is
        // passed bare, so its leading dash comes first.
        Talvine::Recorder recorder("-loglevel.mp4", 16, 16, 60);
        recorder.addFrame(frame(16, 16, 1));
        recorder.finish();
    }
    fs::current_path(relative);
    EXPECT_TRUE(fs::exists(dir / "-loglevel.mp4"));
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    // The loop ran in this directory, so a touch started by a shell would have left its file here.
    EXPECT_FALSE(fs::exists(relative / "pwned"));
}

TEST_F(Recording, AMissingEncoderIsAClearError)
{
    // This directory is never created, so the search finds no ffmpeg.
    searchPath((dir / "empty").c_str());
    try {
        Talvine::Recorder recorder((dir / "clip.mp4").string(), 16, 16, 60);
        ADD_FAILURE() << "started without ffmpeg";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("ffmpeg"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(dir / "clip.mp4"));
}

// The script's loop leaves the last argument in out and strips a leading file: from it, so the
// fake relies on the recorder passing the clip's name last.
TEST_F(Recording, AnEncoderThatStopsHalfwayIsReportedAndKeepsWhatItWrote)
{
    // Takes three frames of 16 x 16 RGBA into the clip, then fails.
    useFakeEncoder("for a; do out=$a; done\nhead -c 3072 > \"${out#file:}\"\nexit 3\n");
    const fs::path clip = dir / "clip.mp4";
    Talvine::Recorder recorder(clip.string(), 16, 16, 60);
    try {
        // Each frame is 16 * 16 * 4 = 1024 bytes, so the whole loop offers about 100 MB, far more
        // than a pipe buffers: writing must run into the closed end long before the loop is over.
        for (int i = 0; i < 100000; ++i) {
            // The remainder keeps the index below 10, within the range where frame's colours do
            // not wrap.
            recorder.addFrame(frame(16, 16, i % 10));
        }
        ADD_FAILURE() << "the stopped encoder went unnoticed";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("recording stopped after"), std::string::npos) << message;
        EXPECT_NE(message.find("exit status 3"), std::string::npos) << message;
        EXPECT_NE(message.find(clip.string() + " is cut short without the index at an MP4's end, and does not play"),
                  std::string::npos)
            << message;
    }
    EXPECT_EQ(fs::file_size(clip), 3072u);
}

TEST_F(Recording, AnEncoderThatFailsAtTheEndFailsTheRecording)
{
    // cat takes all the input, so addFrame meets no closed pipe and the failure shows only in the
    // exit status that finish collects. No clip is created, hence the expected "nothing was
    // written".
    useFakeEncoder("cat > /dev/null\nexit 2\n");
    Talvine::Recorder recorder((dir / "clip.gif").string(), 16, 16, 60);
    recorder.addFrame(frame(16, 16, 0));
    try {
        recorder.finish();
        ADD_FAILURE() << "a failed encoder was taken for success";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("status 2"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("nothing was written"), std::string::npos) << error.what();
    }
}

} // namespace
