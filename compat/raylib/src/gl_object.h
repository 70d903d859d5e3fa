// Scoped owners of OpenGL object names for the raylib stand-in: each deletes its object when it
// goes out of scope, and release() hands the name over to a raylib struct that the caller owns.
#pragma once

#include <epoxy/gl.h>

#include <utility>

namespace Talvine::RaylibStandin {

template <class Deleter>
class GlObject {
public:
    GlObject() = default;
    explicit GlObject(GLuint name) : name_(name) {}
    ~GlObject() { reset(); }
    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;
    GlObject(GlObject&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    GlObject& operator=(GlObject&& other) noexcept
    {
        if (this != &other) {
            reset();
            name_ = std::exchange(other.name_, 0);
        }
        return *this;
    }

    GLuint get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    GLuint release() { return std::exchange(name_, 0); }

private:
    void reset()
    {
        if (name_ != 0) {
            Deleter{}(name_);
            name_ = 0;
        }
    }

    GLuint name_ = 0;
};

struct TextureDeleter {
    void operator()(GLuint name) const { glDeleteTextures(1, &name); }
};
struct BufferDeleter {
    void operator()(GLuint name) const { glDeleteBuffers(1, &name); }
};
struct VertexArrayDeleter {
    void operator()(GLuint name) const { glDeleteVertexArrays(1, &name); }
};
struct FramebufferDeleter {
    void operator()(GLuint name) const { glDeleteFramebuffers(1, &name); }
};
struct RenderbufferDeleter {
    void operator()(GLuint name) const { glDeleteRenderbuffers(1, &name); }
};
struct ShaderObjectDeleter {
    void operator()(GLuint name) const { glDeleteShader(name); }
};
struct ProgramDeleter {
    void operator()(GLuint name) const { glDeleteProgram(name); }
};

using GlTexture = GlObject<TextureDeleter>;
using GlBuffer = GlObject<BufferDeleter>;
using GlVertexArray = GlObject<VertexArrayDeleter>;
using GlFramebuffer = GlObject<FramebufferDeleter>;
using GlRenderbuffer = GlObject<RenderbufferDeleter>;
using GlShaderObject = GlObject<ShaderObjectDeleter>;
using GlProgram = GlObject<ProgramDeleter>;

// Creates one object with its glGen* function and takes ownership of the name,
// e.g. generate<GlTexture>(glGenTextures).
template <class Object, class Generator>
Object generate(Generator glGen)
{
    GLuint name = 0;
    glGen(1, &name);
    return Object(name);
}

} // namespace Talvine::RaylibStandin
