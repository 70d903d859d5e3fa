// Internal logging of the raylib stand-in: raylib's TraceLog format, with the format string
// checked by the compiler for the stand-in's own messages.
#pragma once

namespace Talvine::RaylibStandin {

void traceLog(int logLevel, const char* format, ...) __attribute__((format(printf, 2, 3)));

}
