// raylib::Shader: stand-in for raylib-cpp's shader owner, written from its documented behaviour
// and used only when the real raylib-cpp is missing. Loading is not checked (raylib falls back to
// its default shader); the shader is unloaded while it holds a location table.
#pragma once

#include "./raylib.hpp"

#include <string>

namespace raylib {

class Shader : public ::Shader {
public:
    Shader(const std::string& vsFileName, const std::string& fsFileName)
        : ::Shader(::LoadShader(vsFileName.c_str(), fsFileName.c_str()))
    {
    }

    // A null name keeps raylib's default for that stage without trying to read a file.
    Shader(const char* vsFileName, const char* fsFileName) : ::Shader(::LoadShader(vsFileName, fsFileName)) {}

    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    Shader(Shader&& other) noexcept : ::Shader(other) { other.clear(); }

    Shader& operator=(Shader&& other) noexcept
    {
        if (this != &other) {
            Unload();
            ::Shader::operator=(other);
            other.clear();
        }
        return *this;
    }

    ~Shader() { Unload(); }

    // The id keeps its value, as in raylib-cpp.
    void Unload()
    {
        if (locs != nullptr) {
            ::UnloadShader(*this);
            locs = nullptr;
        }
    }

    int GetLocation(const std::string& uniformName) const { return ::GetShaderLocation(*this, uniformName.c_str()); }

    Shader& SetValue(int uniformLoc, const void* value, int uniformType)
    {
        ::SetShaderValue(*this, uniformLoc, value, uniformType);
        return *this;
    }

private:
    void clear()
    {
        id = 0;
        locs = nullptr;
    }
};

} // namespace raylib

using RShader = raylib::Shader;
