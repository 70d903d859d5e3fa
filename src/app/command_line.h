// The command line of talvineCL: what a run is asked to do, read GNU style
// from one table of options, and the help text built from that table.
#pragma once

#include "letterbox.h"
#include "talvineCL.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Talvine {

struct Options {
    std::string roomPath;
    std::string particlesPath;
    // Set by --room, --particles and --scene: such files must exist, while
    // the default ones may be missing.
    bool roomGiven = false;
    bool particlesGiven = false;
    std::optional<std::string> sceneName;
    bool listScenes = false;
    std::optional<int> speedPower; // a power of two, as TimeControl has it
    bool rotating = false;
    std::optional<DeviceKind> device;
    std::optional<std::int64_t> frames;
    std::optional<std::string> recordPath;
    std::optional<WindowSize> window;
    bool light = false;
    bool longExposure = false;
    bool phaseSpace = false;
    int framesPerSecond = 60; // 0: as fast as it can
    bool stats = false;
    bool phases = false;
    std::optional<std::string> shotPath;
    bool showHelp = false;
    bool showVersion = false;
    // Unknown options and stray words: the run goes on without them.
    std::vector<std::string> warnings;
};

// A missing or unusable value: the run must not start.
class CommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One option of the command line: its names, its value and its share of --help.
struct CommandLineOption {
    std::string_view name;      // "--frames"
    std::string_view shortName; // "-r", or empty
    std::string_view valueName; // its value as --help calls it ("N"); empty for a switch
    std::string_view help;      // what it does; each '\n' starts a further line under the first
    // Sets what the option asks for; `value` is empty for a switch. Throws
    // CommandLineError for a value that cannot be used, naming `name`.
    void (*apply)(Options&, std::string_view name, std::string_view value);
};

// Every option, in the order --help lists them.
std::span<const CommandLineOption> commandLineOptions();

// Reads the whole argument vector, the program's name first. The paths start
// as the given defaults. Throws CommandLineError for a missing or bad value.
Options parseCommandLine(std::span<const std::string_view> args, const std::string& defaultRoom,
                         const std::string& defaultParticles);

// Usage, options, keys and both file formats in brief.
std::string helpText();

} // namespace Talvine
