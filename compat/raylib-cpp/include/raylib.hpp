// raylib.hpp: stand-in for raylib-cpp's bridge to raylib's C header, written from raylib-cpp's
// documented behaviour and used only when the real raylib-cpp is missing.
#pragma once

#ifndef RAYLIB_H_FILE
#define RAYLIB_H_FILE "raylib.h"
#endif
#include RAYLIB_H_FILE

#if !defined(RAYLIB_VERSION_MAJOR) || !defined(RAYLIB_VERSION_MINOR) || RAYLIB_VERSION_MAJOR != 6
#error "raylib-cpp targets raylib 6"
#endif
