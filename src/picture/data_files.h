// Where the program finds its data files (room, particles, shaders): in the
// working directory first, as always, then among the files installed with it,
// or the source tree's for the program in the build tree it was built in.
#pragma once

#include <raylib-cpp.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Talvine {

// The directory of the files shipped with this program, found from the
// program's own location: the source tree for the program in its build
// directory, else the installed files; empty when that location cannot be read.
std::filesystem::path shippedDataDir();

// The path to open for a data file named relative to the working directory
// (for example "rooms/load.room"): the name itself when the working directory
// has anything by that name (a bad file is reported, never passed over), else
// the copy under shippedDir when there is one, else the name itself, so that a
// missing file is reported under the name the user knows. An absolute name is
// returned as it is.
std::string findDataFile(const std::string& name, const std::filesystem::path& shippedDir);

// findDataFile with shippedDataDir().
std::string findDataFile(const std::string& name);

// The path of a shader file found as findDataFile finds it, when it is a
// regular file that opens for reading. Otherwise one line on standard error,
// "warning: PATH: REASON: WITHOUT_IT", and nothing. The kind of file is
// checked before opening, so a FIFO never blocks the start.
std::optional<std::string> findShaderFile(const std::string& name, std::string_view withoutIt);

// A fragment shader loaded from a file findShaderFile found, with raylib's
// default vertex shader; raylib's default shader stands in when there is none.
raylib::Shader loadFragmentShader(const std::optional<std::string>& file);

} // namespace Talvine
