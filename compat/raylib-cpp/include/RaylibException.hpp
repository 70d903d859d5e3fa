// raylib::RaylibException: stand-in for raylib-cpp's exception type, written from its documented
// behaviour and used only when the real raylib-cpp is missing.
#pragma once

#include "./raylib.hpp"

#include <stdexcept>
#include <string>

namespace raylib {

class RaylibException : public std::runtime_error {
public:
    explicit RaylibException(const std::string& message) noexcept : std::runtime_error(message) {}

    // Writes the message to raylib's log; the message is used as the format string.
    void TraceLog(int logLevel = LOG_ERROR) { ::TraceLog(logLevel, std::runtime_error::what()); }
};

} // namespace raylib

using RRaylibException = raylib::RaylibException;
