// raylib-cpp.hpp: stand-in for raylib-cpp's umbrella header, written from raylib-cpp's documented
// behaviour and used only when the real raylib-cpp is missing. It holds the exception type and the
// owners of the window, render textures and shaders.
#pragma once

#include "./RaylibException.hpp"
#include "./RenderTexture.hpp"
#include "./Shader.hpp"
#include "./Window.hpp"
#include "./raylib.hpp"
