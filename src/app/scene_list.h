// The scenes a run can show: the names NAME with both rooms/NAME.room and
// particles/NAME.prtc, in the working directory or among the files installed
// with the program, and the check that the files a command line names exist.
#pragma once

#include "command_line.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Talvine {

struct SceneFiles {
    std::string name;
    std::string roomPath;
    std::string particlesPath;
};

// The scenes by name, each from the working directory if it has both files
// there, else from the installed files; sorted by name.
std::vector<SceneFiles> listScenes(const std::filesystem::path& workDir, const std::filesystem::path& shippedDir);

// "circle, ellipse, load" or "none".
std::string sceneNames(const std::vector<SceneFiles>& scenes);

// The scene a room path and a particles path make, when they are
// rooms/NAME.room and particles/NAME.prtc.
std::optional<std::string> sceneNameOf(const std::string& roomPath, const std::string& particlesPath);

// What keeps the run from starting: a scene that is not there (the message
// lists those that are), or a room or particles file named on the command
// line that does not exist. The default files may be missing: the run then
// says so and goes on.
std::optional<std::string> missingChoice(const Options& options, const std::vector<SceneFiles>& scenes,
                                         const std::filesystem::path& shippedDir);

} // namespace Talvine
