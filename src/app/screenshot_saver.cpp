// The picture goes through the same savePicture as --shot; only its name and
// the no-replace rename are F12's own.
#include "screenshot_saver.h"

#include <fcntl.h>
#include <stdio.h> // renameat2
#include <unistd.h>

#include <raylib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

namespace Talvine {

namespace {

constexpr int largestNumber = 999;
constexpr int unfinishedNames = 100;

bool dropFile(const char* /*fileName*/, void* /*data*/, int /*dataSize*/) { return false; }

std::string numbered(int number)
{
    std::array<char, 32> name{}; // room for any int
    std::snprintf(name.data(), name.size(), "screenshot%03d.png", number);
    return name.data();
}

std::string failure(const std::string& file, const std::string& reason)
{
    return "could not save the screenshot " + file + ": " + reason;
}

ScreenshotOutcome allTaken()
{
    return {false,
            "could not save the screenshot: " + numbered(0) + " to " + numbered(largestNumber) + " are all taken"};
}

// The first screenshotNNN.png that dir does not have, from `from` on. A dangling link counts as taken.
std::optional<int> firstFreeNumber(const std::filesystem::path& dir, int from)
{
    for (int number = from; number <= largestNumber; ++number) {
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(dir / numbered(number), error))) {
            return number;
        }
    }
    return std::nullopt;
}

// A new, empty file of this run's own in dir, removed again unless renamed away.
class UnfinishedFile {
public:
    explicit UnfinishedFile(const std::filesystem::path& dir)
    {
        for (int attempt = 0; attempt < unfinishedNames; ++attempt) {
            path_ =
                dir / ("screenshot-unfinished-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".png");
            const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                ::close(fd);
                created = true;
                return;
            }
            error_ = errno;
            if (error_ != EEXIST) {
                return;
            }
        }
    }
    ~UnfinishedFile()
    {
        if (created) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
        }
    }
    UnfinishedFile(const UnfinishedFile&) = delete;
    UnfinishedFile& operator=(const UnfinishedFile&) = delete;

    // 0 once the file is made, or the error number of the last attempt.
    int error() const { return created ? 0 : error_; }
    const std::filesystem::path& path() const { return path_; }
    void renamedAway() { created = false; }

private:
    std::filesystem::path path_;
    bool created = false;
    int error_ = 0;
};

} // namespace

RaylibScreenshotTurnedAway::RaylibScreenshotTurnedAway() { SetSaveFileDataCallback(dropFile); }

RaylibScreenshotTurnedAway::~RaylibScreenshotTurnedAway() { SetSaveFileDataCallback(nullptr); }

ScreenshotOutcome saveScreenshot(const RenderResources& render, const std::filesystem::path& dir)
{
    std::optional<int> number = firstFreeNumber(dir, 0);
    if (!number) {
        return allTaken();
    }
    UnfinishedFile unfinished(dir);
    if (const int error = unfinished.error(); error != 0) {
        return {false, failure(numbered(*number), std::strerror(error))};
    }
    if (!render.savePicture(unfinished.path().string())) {
        return {false, failure(numbered(*number), "the picture could not be written (raylib's log says why)")};
    }
    // A name taken between the look and the rename is passed over.
    while (number) {
        const std::filesystem::path target = dir / numbered(*number);
        if (::renameat2(AT_FDCWD, unfinished.path().c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            unfinished.renamedAway();
            return {true, "saved " + numbered(*number)};
        }
        if (errno != EEXIST) {
            return {false, failure(numbered(*number), std::strerror(errno))};
        }
        number = firstFreeNumber(dir, *number + 1);
    }
    return allTaken();
}

} // namespace Talvine
