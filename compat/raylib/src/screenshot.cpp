// Screenshots for the raylib stand-in, read back from the window and written with stb_image_write.
#include "screenshot.h"

#include "trace_log.h"

#include <epoxy/gl.h>
#include <raylib.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace Talvine::RaylibStandin {
namespace {

// Copies the window's back buffer into top-down RGBA rows, encodes such rows as PNG in memory, and
// passes the finished bytes to a file or an installed callback. takeScreenshot runs the whole
// chain, while exportPng can also be called alone with pixels from elsewhere. The counter and the
// callback pointer last for the whole process, and reading pixels needs a current GL context.
int screenshotCounter = 0;
SaveFileDataCallback saveFileDataCallback = nullptr;

// stb_image_write may deliver its output in several pieces, so each call appends; context is the
// vector that exportPng passes in.
void appendToBuffer(void* context, void* data, int size)
{
    auto& buffer = *static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), bytes, bytes + size);
}

} // namespace

std::vector<unsigned char> readBackBuffer(int width, int height)
{
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> bottomUp(rowBytes * static_cast<std::size_t>(height));
    GLint previousReadFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousReadFramebuffer);
    // GL_BACK names a buffer of framebuffer 0 only, so a bound render target is set aside for the
    // read and bound again afterwards.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // The buffer has no padding between rows. An alignment of 8 would stretch the 12-byte rows of
    // a 3-pixel-wide image to 16 and write past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousReadFramebuffer));

    // GL rows run bottom-up; images run top-down. Alpha is forced opaque, as raylib does, so
    // that translucent drawing does not leave holes in the picture.
    std::vector<unsigned char> topDown(bottomUp.size());
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
        const auto source = bottomUp.begin() + static_cast<std::ptrdiff_t>(row * rowBytes);
        // With height 3, row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
        const auto target =
            topDown.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(height) - 1 - row) * rowBytes);
        std::copy(source, source + static_cast<std::ptrdiff_t>(rowBytes), target);
    }
    for (std::size_t alpha = 3; alpha < topDown.size(); alpha += 4) {
        topDown[alpha] = 255;
    }
    return topDown;
}

namespace {

// raylib's SaveFileData: fopen "wb" (an existing file is replaced), and a success once the file
// closes, whatever the write said.
bool saveFileData(const std::string& path, std::vector<unsigned char>& data)
{
    if (saveFileDataCallback != nullptr) {
        return saveFileDataCallback(path.c_str(), data.data(), static_cast<int>(data.size()));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        traceLog(LOG_WARNING, "FILEIO: [%s] Failed to open file", path.c_str());
        return false;
    }
    const std::size_t count = std::fwrite(data.data(), 1, data.size(), file);
    if (count == 0) {
        traceLog(LOG_WARNING, "FILEIO: [%s] Failed to write file", path.c_str());
    } else if (count != data.size()) {
        traceLog(LOG_WARNING, "FILEIO: [%s] File partially written", path.c_str());
    } else {
        traceLog(LOG_INFO, "FILEIO: [%s] File saved successfully", path.c_str());
    }
    // fwrite may only have filled the stream's buffer, so an error in writing it out can first
    // show up here.
    return std::fclose(file) == 0;
}

} // namespace

bool exportPng(const std::string& path, int width, int height, const unsigned char* rgba)
{
    std::vector<unsigned char> png;
    // The && keeps a failed encoding from opening, and so emptying, an existing file.
    const bool saved =
        stbi_write_png_to_func(appendToBuffer, &png, width, height, 4, rgba, width * 4) != 0 && saveFileData(path, png);
    if (saved) {
        traceLog(LOG_INFO, "FILEIO: [%s] Image exported successfully", path.c_str());
    } else {
        traceLog(LOG_WARNING, "FILEIO: [%s] Failed to export image", path.c_str());
    }
    return saved;
}

void takeScreenshot(const std::string& directory, int width, int height)
{
    char fileName[32];
    // The number is used up even when saving fails. %03i is a minimum width, so 7 gives
    // screenshot007.png and 1000 gives screenshot1000.png.
    std::snprintf(fileName, sizeof fileName, "screenshot%03i.png", screenshotCounter++);
    const std::string path = directory + "/" + fileName;

    const std::vector<unsigned char> pixels = readBackBuffer(width, height);
    exportPng(path, width, height, pixels.data());
    // As raylib, the file being there afterwards is what counts as taken.
    if (std::filesystem::exists(path)) {
        traceLog(LOG_INFO, "SYSTEM: [%s] Screenshot taken successfully", path.c_str());
    } else {
        traceLog(LOG_WARNING, "SYSTEM: [%s] Screenshot could not be saved", path.c_str());
    }
}

} // namespace Talvine::RaylibStandin

// Passing null brings back writing through fopen.
void SetSaveFileDataCallback(SaveFileDataCallback callback) { Talvine::RaylibStandin::saveFileDataCallback = callback; }
