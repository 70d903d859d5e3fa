// Reading the command line: one table of options drives both the reading and
// the Options part of --help. A long option takes its value either in the
// next word or after "="; -r and -h are the short forms.
#include "command_line.h"

#include "key_table.h"
#include "recorder.h"
#include "scene_folder.h"
#include "time_control.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace Talvine {

namespace {

constexpr int largestWindowSide = 16384;
constexpr int mostFramesPerSecond = 1000;
constexpr std::int64_t mostFrames = std::numeric_limits<std::int64_t>::max();

// A word read as a decimal integer.
template <typename Integer>
struct WholeNumber {
    bool valid = false; // the whole word is digits, a minus sign before them or not
    bool fits = false;  // and its value fits in Integer
    Integer value{};

    bool within(Integer fewest, Integer most) const { return fits && value >= fewest && value <= most; }
};

template <typename Integer>
WholeNumber<Integer> wholeNumber(std::string_view text)
{
    WholeNumber<Integer> number;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number.value);
    number.valid = !text.empty() && stop == end && (error == std::errc() || error == std::errc::result_out_of_range);
    number.fits = number.valid && error == std::errc();
    return number;
}

// Being noreturn lets the callers use the checked value straight after the call, and lets
// deviceKind end in its catch block without a return.
[[noreturn]] void badValue(std::string_view option, std::string_view value, std::string_view expected)
{
    throw CommandLineError("option '" + std::string(option) + "' got '" + std::string(value) +
                           "': " + std::string(expected));
}

std::int64_t frameCount(std::string_view option, std::string_view value)
{
    const auto frames = wholeNumber<std::int64_t>(value);
    if (!frames.valid) {
        badValue(option, value, "expected a whole number of frames, 1 or more");
    }
    if (!frames.within(1, mostFrames)) {
        badValue(option, value, "expected 1 to " + std::to_string(mostFrames) + " frames");
    }
    return frames.value;
}

int framesPerSecond(std::string_view option, std::string_view value)
{
    const auto fps = wholeNumber<int>(value);
    if (!fps.valid) {
        badValue(option, value, "expected a whole number of frames a second, 0 (as fast as it can) to 1000");
    }
    if (!fps.within(0, mostFramesPerSecond)) {
        badValue(option, value,
                 "expected 0 (as fast as it can) to " + std::to_string(mostFramesPerSecond) + " frames a second");
    }
    return fps.value;
}

WindowSize windowSize(std::string_view option, std::string_view value)
{
    const std::size_t cross = value.find_first_of("xX");
    const auto width = wholeNumber<int>(value.substr(0, cross));
    const auto height =
        cross == std::string_view::npos ? WholeNumber<int>{} : wholeNumber<int>(value.substr(cross + 1));
    if (!width.valid || !height.valid) {
        badValue(option, value, "expected WIDTHxHEIGHT in pixels, for example 960x540");
    }
    if (!width.within(1, largestWindowSide) || !height.within(1, largestWindowSide)) {
        badValue(option, value,
                 "expected a width and a height of 1 to " + std::to_string(largestWindowSide) + " pixels each");
    }
    return WindowSize{width.value, height.value};
}

std::string shotPath(std::string_view option, std::string_view value)
{
    // The comparison is case sensitive: "a.PNG" is refused here, before the run starts.
    if (!value.ends_with(".png")) {
        badValue(option, value, "the file name must end in .png");
    }
    return std::string(value);
}

DeviceKind deviceKind(std::string_view option, std::string_view value)
{
    // parseDeviceKind reports a bad name as std::invalid_argument. It is turned into a
    // CommandLineError here, keeping its list of choices, so that callers of parseCommandLine have
    // one type to catch for bad values.
    try {
        return parseDeviceKind(value);
    } catch (const std::invalid_argument& error) {
        badValue(option, value, error.what());
    }
}

std::string clipPath(std::string_view option, std::string_view value)
{
    if (!clipFormatOf(value)) {
        badValue(option, value, "the file name must end in .mp4, .webp or .gif");
    }
    return std::string(value);
}

int speedPower(std::string_view option, std::string_view value)
{
    const std::optional<int> power = TimeControl::parseSpeed(value);
    // This asks whether a power came back, not whether it is nonzero, so a power of 0 would be
    // accepted.
    if (!power) {
        badValue(option, value, "expected a speed of 1/8, 1/4, 1/2, 1, 2, 4 or 8");
    }
    return *power;
}

// A scene is a name, never a path: it picks the user's NAME.room and
// NAME.prtc, or else rooms/NAME.room and particles/NAME.prtc.
void chooseScene(Options& options, std::string_view option, std::string_view name)
{
    if (const std::optional<std::string> flaw = sceneNameFlaw(name)) {
        badValue(option, name, "expected the name of a scene, for example ellipse: " + *flaw);
    }
    options.roomPath = "rooms/" + std::string(name) + ".room";
    options.particlesPath = "particles/" + std::string(name) + ".prtc";
    options.roomGiven = true;
    options.particlesGiven = true;
    options.sceneName = std::string(name);
}

// Either file named on its own is no longer the pair of a scene.
void chooseRoom(Options& options, std::string_view, std::string_view path)
{
    options.roomPath = path;
    options.roomGiven = true;
    options.sceneName.reset();
}

// The mirror of chooseRoom: the room path stays as it was, whether it is the default or came from
// an earlier --scene.
void chooseParticles(Options& options, std::string_view, std::string_view path)
{
    options.particlesPath = path;
    options.particlesGiven = true;
    options.sceneName.reset();
}

using Value = std::string_view;

const std::array options{
    CommandLineOption{"--room", "", "FILE", "read the walls from FILE (default rooms/load.room)", chooseRoom},
    CommandLineOption{"--particles", "", "FILE", "read the particle sources from FILE (default particles/load.prtc)",
                      chooseParticles},
    CommandLineOption{"--scene", "", "NAME",
                      "the scene NAME: yours, NAME.room and NAME.prtc in\n"
                      "$XDG_DATA_HOME/talvineCL/scenes, or else --room\n"
                      "rooms/NAME.room --particles particles/NAME.prtc",
                      chooseScene},
    CommandLineOption{"--list-scenes", "", "",
                      "list the scenes there are, yours and the shipped ones,\n"
                      "each with where it lies, and exit",
                      [](Options& o, Value, Value) { o.listScenes = true; }},
    CommandLineOption{"--rotate", "-r", "", "start with the room turning",
                      [](Options& o, Value, Value) { o.rotating = true; }},
    CommandLineOption{"--device", "", "KIND", "run the particles on a gpu (default), a cpu or any device",
                      [](Options& o, Value n, Value v) { o.device = deviceKind(n, v); }},
    CommandLineOption{"--frames", "", "N", "end the run after N frames",
                      [](Options& o, Value n, Value v) { o.frames = frameCount(n, v); }},
    CommandLineOption{"--record", "", "FILE",
                      "write the frames shown to FILE, an .mp4, .webp or .gif clip\n"
                      "(needs ffmpeg), until Esc or the end of --frames",
                      [](Options& o, Value n, Value v) { o.recordPath = clipPath(n, v); }},
    CommandLineOption{"--window", "", "WxH", "open a W x H window showing the whole 1920 x 1080 scene scaled",
                      [](Options& o, Value n, Value v) { o.window = windowSize(n, v); }},
    CommandLineOption{"--speed", "", "S", "start at speed S: 1/8, 1/4, 1/2, 1 (default), 2, 4 or 8",
                      [](Options& o, Value n, Value v) { o.speedPower = speedPower(n, v); }},
    CommandLineOption{"--light", "", "", "start in the light look (key A)",
                      [](Options& o, Value, Value) { o.light = true; }},
    CommandLineOption{"--long-exposure", "", "", "start in the light look with long exposure on (key P)",
                      [](Options& o, Value, Value) {
                          o.light = true;
                          o.longExposure = true;
                      }},
    CommandLineOption{"--phase-space", "", "", "start with the phase-space panel shown (key G)",
                      [](Options& o, Value, Value) { o.phaseSpace = true; }},
    CommandLineOption{"--fps", "", "N", "at most N frames a second (default 60; 0: as fast as it can)",
                      [](Options& o, Value n, Value v) { o.framesPerSecond = framesPerSecond(n, v); }},
    CommandLineOption{"--stats", "", "",
                      "at the end, print the median and 90th percentile frame\n"
                      "times of the frames after the first 30",
                      [](Options& o, Value, Value) { o.stats = true; }},
    CommandLineOption{"--phases", "", "",
                      "--stats, and the median time of each phase of a frame\n"
                      "(update, marks, upload, glow, swap), each waited for at\n"
                      "its end, which slows the frame",
                      [](Options& o, Value, Value) {
                          o.stats = true;
                          o.phases = true;
                      }},
    CommandLineOption{"--shot", "", "FILE",
                      "save the last of --frames N frames as FILE, a .png of the\n"
                      "whole 1920 x 1080 scene whatever the window's size",
                      [](Options& o, Value n, Value v) { o.shotPath = shotPath(n, v); }},
    CommandLineOption{"--help", "-h", "", "show this help and exit",
                      [](Options& o, Value, Value) { o.showHelp = true; }},
    CommandLineOption{"--version", "", "", "show the version and exit",
                      [](Options& o, Value, Value) { o.showVersion = true; }},
};

const CommandLineOption* optionNamed(std::string_view name)
{
    const auto named = std::ranges::find_if(
        options, [&](const CommandLineOption& option) { return option.name == name || option.shortName == name; });
    return named == options.end() ? nullptr : &*named;
}

constexpr std::string_view usageText = R"(Usage: talvineCL [OPTION]...
Particles fly out of their sources and bounce off the walls of a room.

Options:
)";

constexpr std::string_view afterOptionsText =
    R"(A value may also follow its option after '=' (--frames=600). A later option
overrides an earlier one that sets the same thing. A file or scene named on
the command line must exist. Your scenes are kept as NAME.room and NAME.prtc
in $XDG_DATA_HOME/talvineCL/scenes (~/.local/share/talvineCL/scenes when it
is unset) and come before a shipped scene of the same name; Ctrl+S saves one
of yours under its name and asks a name for any other, Ctrl+Shift+S always
asks. Esc, Page Up or Down, a number key or the list ask before they leave
a scene with unsaved changes. The keys 1 to 9 show the scenes in the order
of --list-scenes, O lists them all. F12 saves the whole 1920 x 1080 scene,
as --shot does, as the first screenshotNNN.png not there yet: it never
overwrites a file. F shows the frame rate and the simulated time beside it.

)";

constexpr std::string_view fileFormatsText = R"(
Room file: a mode letter alone on the first line ('r': fractions of the
screen, anything else: pixels), then the corners as x y pairs, then any of
these sections, each a line that begins with its keyword and the corners of
its body after it, in the file's mode:
  smooth                    the room's walls are smooth (right after its corners)
  mirror [open] [smooth]    a closed mirror (3 corners or more) or an open
                            chain of mirror walls (2 or more)
  absorber [open]           a closed or open absorber, which stops particles
  glass N [B] [smooth]      closed glass (3 corners or more, from the next
                            line on) of index N at 550 nm, 1 to 4, and
                            dispersion B in nm^2 (default 0): its index at
                            wavelength w is N + B (1/w^2 - 1/550^2), which
                            must stay within 1 to 4 from 400 to 700 nm
A body that cannot stand in the room is named with its line and left out;
bodies may not cross, touch or hold one another. Sources may lie in glass.
Particles file: a mode letter ('s': fractions of the screen, 'r': -1 to 1
across the room, anything else: pixels), then one source per line:
  count x y first-angle end-angle colour
angles in degrees (0 right, 90 down), colours red blue green orange yellow
indigo violet cyan darkgreen magenta (anything else is white), or spectrum:
particles spread from 400 to 700 nm by their order, each drawn in its own
wavelength's colour and bent by glass by its own wavelength.
)";

// "  --frames N           end the run after N frames", its further lines under the first.
std::string optionHelp(const CommandLineOption& option)
{
    constexpr std::size_t textColumn = 23;
    std::string line = "  ";
    if (!option.shortName.empty()) {
        line.append(option.shortName).append(", ");
    }
    line.append(option.name);
    if (!option.valueName.empty()) {
        line.append(" ").append(option.valueName);
    }
    std::string lines;
    std::string_view rest = option.help;
    for (;;) {
        const std::size_t end = rest.find('\n');
        line.resize(std::max(textColumn, line.size() + 2), ' ');
        lines.append(line).append(rest.substr(0, end)).append("\n");
        if (end == std::string_view::npos) {
            return lines;
        }
        rest.remove_prefix(end + 1);
        line.clear();
    }
}

} // namespace

std::span<const CommandLineOption> commandLineOptions() { return options; }

Options parseCommandLine(std::span<const std::string_view> args, const std::string& defaultRoom,
                         const std::string& defaultParticles)
{
    Options parsed;
    parsed.roomPath = defaultRoom;
    parsed.particlesPath = defaultParticles;
    if (args.empty()) {
        return parsed;
    }
    // The program's own name has always counted as a rotation switch too.
    const CommandLineOption* ownName = optionNamed(args.front());
    parsed.rotating = ownName != nullptr && ownName->name == "--rotate";

    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view word = args[i];
        const std::size_t equals = word.starts_with("--") ? word.find('=') : std::string_view::npos;
        const std::string_view name = word.substr(0, equals);
        const CommandLineOption* option = optionNamed(name);
        if (option == nullptr) {
            const bool looksLikeOption = word.size() > 1 && word.front() == '-';
            parsed.warnings.push_back((looksLikeOption ? "unknown option '" : "unexpected argument '") +
                                      std::string(word) + "' ignored; see 'talvineCL --help'");
            continue;
        }
        std::string_view value;
        if (option->valueName.empty()) {
            if (equals != std::string_view::npos) {
                throw CommandLineError("option '" + std::string(name) + "' takes no value");
            }
        } else if (equals != std::string_view::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            throw CommandLineError("option '" + std::string(name) + "' needs a value; see 'talvineCL --help'");
        }
        if (!option->valueName.empty() && value.empty()) {
            throw CommandLineError("option '" + std::string(name) + "' got an empty value");
        }
        option->apply(parsed, name, value);
    }
    if (parsed.shotPath && !parsed.frames) {
        throw CommandLineError("option '--shot' saves the last of --frames N frames: give --frames too");
    }
    return parsed;
}

std::string helpText()
{
    std::string text(usageText);
    for (const CommandLineOption& option : options) {
        text += optionHelp(option);
    }
    text += afterOptionsText;
    text += "Keys:\n";
    for (const KeyBinding& binding : keyBindings()) {
        text += "  " + keyHelpLine(binding) + "\n";
    }
    return text + std::string(fileFormatsText);
}

} // namespace Talvine
