// Where the program finds its data files (room, particles, shaders): in the
// working directory first, as always, then among the files installed with it.
#pragma once

#include <filesystem>
#include <string>

namespace Talvine {

// The directory of the files installed with this program, found from the
// program's own location; empty when that location cannot be read.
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

} // namespace Talvine
