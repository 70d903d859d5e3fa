// raylib::Window: stand-in for raylib-cpp's window owner, written from its documented behaviour
// and used only when the real raylib-cpp is missing. The window is opened by the constructor and
// closed by the destructor, only while raylib reports it ready.
#pragma once

#include "./RaylibException.hpp"
#include "./raylib.hpp"

#include <string>

namespace raylib {

class Window {
public:
    // Configuration flags need raylib's SetConfigFlags, which the raylib stand-in does not have:
    // non-zero flags are reported in the log and otherwise ignored.
    Window(int width, int height, const std::string& title = "raylib", unsigned int flags = 0,
           TraceLogLevel logLevel = LOG_ALL)
    {
        if (flags != 0) {
            ::TraceLog(LOG_WARNING, "SYSTEM: Window flags 0x%x are not supported here and are ignored", flags);
        }
        ::SetTraceLogLevel(logLevel);
        ::InitWindow(width, height, title.c_str());
        if (!::IsWindowReady()) {
            throw RaylibException("Failed to create Window");
        }
    }

    ~Window()
    {
        if (::IsWindowReady()) {
            ::CloseWindow();
        }
    }

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
};

} // namespace raylib

using RWindow = raylib::Window;
