// raylib::RenderTexture: stand-in for raylib-cpp's render-texture owner, written from its
// documented behaviour and used only when the real raylib-cpp is missing. It is a ::RenderTexture
// (so its texture member is public) that unloads itself while raylib reports it valid.
#pragma once

#include "./RaylibException.hpp"
#include "./raylib.hpp"

namespace raylib {

class RenderTexture : public ::RenderTexture {
public:
    RenderTexture(int width, int height) : ::RenderTexture(::LoadRenderTexture(width, height))
    {
        if (!::IsRenderTextureValid(*this)) {
            throw RaylibException("Failed to create RenderTexture");
        }
    }

    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    RenderTexture(RenderTexture&& other) noexcept : ::RenderTexture(other) { other.clear(); }

    RenderTexture& operator=(RenderTexture&& other) noexcept
    {
        if (this != &other) {
            Unload();
            ::RenderTexture::operator=(other);
            other.clear();
        }
        return *this;
    }

    ~RenderTexture() { Unload(); }

    // The texture and depth fields keep their values, as in raylib-cpp.
    void Unload()
    {
        if (::IsRenderTextureValid(*this)) {
            ::UnloadRenderTexture(*this);
            id = 0;
        }
    }

private:
    void clear()
    {
        id = 0;
        texture = ::Texture{};
        depth = ::Texture{};
    }
};

using RenderTexture2D = RenderTexture;

} // namespace raylib

using RRenderTexture = raylib::RenderTexture;
using RRenderTexture2D = raylib::RenderTexture2D;
