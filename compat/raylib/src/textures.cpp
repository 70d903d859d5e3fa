// Textures of pixels the program computes, for the raylib stand-in: stand-in for raylib's
// LoadTextureFromImage, UpdateTexture, UnloadTexture, LoadImageFromTexture and ExportImage,
// written from raylib's documented behaviour and used only when the real library is missing.
// It knows the formats this project uploads: R8G8B8A8 and the 32-bit float ones.
#include "graphics.h"
#include "screenshot.h"
#include "trace_log.h"

#include <raylib.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace Talvine::RaylibStandin {
namespace {

struct GlFormat {
    GLint internal;
    GLenum layout;
    GLenum type;
    int bytesPerPixel;
    const char* name;
};

std::optional<GlFormat> glFormatOf(int format)
{
    switch (format) {
    case PIXELFORMAT_UNCOMPRESSED_R8G8B8A8:
        return GlFormat{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, "R8G8B8A8"};
    case PIXELFORMAT_UNCOMPRESSED_R32:
        return GlFormat{GL_R32F, GL_RED, GL_FLOAT, 4, "R32"};
    case PIXELFORMAT_UNCOMPRESSED_R32G32B32:
        return GlFormat{GL_RGB32F, GL_RGB, GL_FLOAT, 12, "R32G32B32"};
    case PIXELFORMAT_UNCOMPRESSED_R32G32B32A32:
        return GlFormat{GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, "R32G32B32A32"};
    default:
        return std::nullopt;
    }
}

} // namespace
} // namespace Talvine::RaylibStandin

using namespace Talvine::RaylibStandin;

extern "C" {

Texture2D LoadTextureFromImage(Image image)
{
    if (activeGraphics() == nullptr) {
        traceLog(LOG_WARNING, "GL: GPU is not ready to load data, trying to load before InitWindow()?");
        return Texture2D{};
    }
    const std::optional<GlFormat> format = glFormatOf(image.format);
    if (image.width <= 0 || image.height <= 0 || !format) {
        traceLog(LOG_WARNING, "IMAGE: Data is not valid to load texture");
        return Texture2D{};
    }
    GlTexture texture = generate<GlTexture>(glGenTextures);
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format->internal, image.width, image.height, 0, format->layout, format->type,
                 image.data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    traceLog(LOG_INFO, "TEXTURE: [ID %u] Texture loaded successfully (%ix%i | %s | 1 mipmaps)", texture.get(),
             image.width, image.height, format->name);
    return Texture2D{texture.release(), image.width, image.height, 1, image.format};
}

bool IsTextureValid(Texture2D texture)
{
    return texture.id > 0 && texture.width > 0 && texture.height > 0 && texture.format > 0 && texture.mipmaps > 0;
}

void UnloadTexture(Texture2D texture)
{
    // After CloseWindow the texture went with its GL context.
    if (texture.id == 0 || activeGraphics() == nullptr) {
        return;
    }
    glDeleteTextures(1, &texture.id);
    traceLog(LOG_INFO, "TEXTURE: [ID %u] Unloaded texture data from VRAM (GPU)", texture.id);
}

void UpdateTexture(Texture2D texture, const void* pixels)
{
    const std::optional<GlFormat> format = glFormatOf(texture.format);
    if (activeGraphics() == nullptr || texture.id == 0 || !format) {
        return;
    }
    // Queued geometry that samples the texture is drawn with the pixels it had when it was queued.
    activeGraphics()->batch().flush();
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width, texture.height, format->layout, format->type, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Rows come in GL's order, the texture's first row first: a render texture's image is upside down.
Image LoadImageFromTexture(Texture2D texture)
{
    const std::optional<GlFormat> format = glFormatOf(texture.format);
    if (activeGraphics() == nullptr || texture.id == 0 || !format) {
        traceLog(LOG_WARNING, "TEXTURE: [ID %u] Failed to retrieve pixel data", texture.id);
        return Image{};
    }
    activeGraphics()->batch().flush();
    const std::size_t bytes = static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height) *
                              static_cast<std::size_t>(format->bytesPerPixel);
    void* data = std::malloc(bytes);
    if (data == nullptr) {
        traceLog(LOG_WARNING, "TEXTURE: [ID %u] Failed to retrieve pixel data", texture.id);
        return Image{};
    }
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format->layout, format->type, data);
    glBindTexture(GL_TEXTURE_2D, 0);
    traceLog(LOG_INFO, "TEXTURE: [ID %u] Pixel data retrieved successfully", texture.id);
    return Image{data, texture.width, texture.height, 1, texture.format};
}

// PNG files of R8G8B8A8 images; other formats and file types are refused with raylib's warning.
bool ExportImage(Image image, const char* fileName)
{
    const std::string_view name = fileName != nullptr ? fileName : "";
    const bool valid = image.data != nullptr && image.width > 0 && image.height > 0;
    if (!valid || image.format != PIXELFORMAT_UNCOMPRESSED_R8G8B8A8 || !name.ends_with(".png")) {
        traceLog(LOG_WARNING, "FILEIO: [%s] Failed to export image", fileName != nullptr ? fileName : "");
        return false;
    }
    return exportPng(fileName, image.width, image.height, static_cast<const unsigned char*>(image.data));
}
}
