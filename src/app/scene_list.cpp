// Scenes are found by listing rooms/ and keeping the names that particles/ has too.
#include "scene_list.h"

#include "data_files.h"

#include <algorithm>
#include <map>
#include <system_error>

namespace Talvine {

namespace {

// Names with both files under one directory.
std::vector<std::string> scenesUnder(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms keep a missing or unreadable directory from throwing: the loop then
    // just ends with the names found so far. increment() sets error anew, so a failed look at one
    // entry does not stop the rest.
    for (std::filesystem::directory_iterator entry(dir / "rooms", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path& room = entry->path();
        if (room.extension() != ".room" || !entry->is_regular_file(error)) {
            continue;
        }
        const std::string name = room.stem().string();
        if (std::filesystem::is_regular_file(dir / "particles" / (name + ".prtc"), error)) {
            names.push_back(name);
        }
    }
    return names;
}

std::string roomFileOf(const std::string& name) { return "rooms/" + name + ".room"; }

std::string particlesFileOf(const std::string& name) { return "particles/" + name + ".prtc"; }

// A path that cannot be looked at counts as missing.
bool exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

std::vector<SceneFiles> listScenes(const std::filesystem::path& workDir, const std::filesystem::path& shippedDir)
{
    std::map<std::string, SceneFiles> byName;
    // An empty shippedDir would turn into the relative path rooms and list the current directory
    // instead.
    if (!shippedDir.empty()) {
        for (const std::string& name : scenesUnder(shippedDir)) {
            byName[name] = {name, (shippedDir / roomFileOf(name)).string(),
                            (shippedDir / particlesFileOf(name)).string()};
        }
    }
    // Runs second so that a scene in the working directory replaces the installed one as a whole,
    // never one file of each. These paths stay relative, the form that sceneNameOf() recognises.
    for (const std::string& name : scenesUnder(workDir)) {
        byName[name] = {name, roomFileOf(name), particlesFileOf(name)};
    }
    std::vector<SceneFiles> scenes;
    for (auto& [name, files] : byName) {
        scenes.push_back(std::move(files));
    }
    return scenes;
}

std::string sceneNames(const std::vector<SceneFiles>& scenes)
{
    if (scenes.empty()) {
        return "none";
    }
    std::string names;
    for (const SceneFiles& scene : scenes) {
        names += (names.empty() ? "" : ", ") + scene.name;
    }
    return names;
}

std::optional<std::string> sceneNameOf(const std::string& roomPath, const std::string& particlesPath)
{
    const std::filesystem::path room(roomPath);
    const std::string name = room.stem().string();
    // Compares the text of the paths, not the files they lead to: rooms/circle.room with
    // particles/circle.prtc gives circle, while ./rooms/circle.room or two different names give
    // nothing.
    if (roomPath == roomFileOf(name) && particlesPath == particlesFileOf(name)) {
        return name;
    }
    return std::nullopt;
}

std::optional<std::string> missingChoice(const Options& options, const std::vector<SceneFiles>& scenes,
                                         const std::filesystem::path& shippedDir)
{
    // A scene of the list has both its files.
    if (options.sceneName) {
        // A scene name settles the question alone; the room and particles paths are then not
        // looked at.
        if (std::ranges::find(scenes, *options.sceneName, &SceneFiles::name) != scenes.end()) {
            return std::nullopt;
        }
        return "there is no scene '" + *options.sceneName + "' (" + roomFileOf(*options.sceneName) + " and " +
               particlesFileOf(*options.sceneName) + "); the scenes are: " + sceneNames(scenes);
    }
    // The check is on the path findDataFile() comes back with, but the message names the one in
    // the options.
    if (options.roomGiven && !exists(findDataFile(options.roomPath, shippedDir))) {
        return "the room file '" + options.roomPath + "' does not exist";
    }
    if (options.particlesGiven && !exists(findDataFile(options.particlesPath, shippedDir))) {
        return "the particles file '" + options.particlesPath + "' does not exist";
    }
    return std::nullopt;
}

} // namespace Talvine
