// The command line: which words set what, which are only warned about, and
// which stop the run before it starts.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The parser receives its default paths from the caller, so these two strings stand for whatever a
// program passes in; a test that sees them again knows that no word replaced them.
const std::string defaultRoom = "rooms/load.room";
const std::string defaultParticles = "particles/load.prtc";

// Builds the list a real program would get, with its own name in front, so that the first test
// word lands at index 1. The list is taken by value: the insertion leaves the caller's words
// alone, and the tables below can still print their first word.
Talvine::Options parse(std::vector<std::string_view> words)
{
    words.insert(words.begin(), "talvineCL");
    return Talvine::parseCommandLine(words, defaultRoom, defaultParticles);
}

TEST(CommandLine, NoArgumentsKeepEveryDefault)
{
    const Talvine::Options options = parse({});
    EXPECT_EQ(options.roomPath, defaultRoom);
    EXPECT_EQ(options.particlesPath, defaultParticles);
    EXPECT_FALSE(options.rotating);
    // Not given is a state of its own, distinct from DeviceKind::any, which the word "any" sets.
    EXPECT_FALSE(options.device);
    EXPECT_FALSE(options.frames);
    EXPECT_FALSE(options.recordPath);
    EXPECT_FALSE(options.window);
    EXPECT_FALSE(options.showHelp);
    EXPECT_FALSE(options.showVersion);
    EXPECT_TRUE(options.warnings.empty());
}

TEST(CommandLine, RotationSwitchCountsWhereverItStandsAndOnlyExactly)
{
    struct Case {
        std::vector<std::string_view> words;
        bool rotating;
    };
    // The switch counts before or after other options, and repeating it does no harm: "-r -r" sets
    // rotation rather than toggling it back. Matching is by the whole word and by case, so the
    // shortened "--rot" is not completed to "--rotate".
    const std::vector<Case> cases{
        {{"-r"}, true},
        {{"--rotate"}, true},
        {{"--frames", "5", "-r"}, true},
        {{"extra", "--rotate", "--frames=5"}, true},
        {{"-r", "-r"}, true},
        {{"-R"}, false},
        {{"--rotates"}, false},
        {{"--rot"}, false},
        {{"--ROTATE"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.words).rotating, c.rotating) << c.words.front();
    }
    // Calls the parser directly, because parse() would put a name in front. Here "-r" itself
    // stands at index 0, the place of the program's name.
    const std::vector<std::string_view> namedSwitch{"-r"};
    EXPECT_TRUE(Talvine::parseCommandLine(namedSwitch, defaultRoom, defaultParticles).rotating)
        << "the program's own name has always counted";
}

TEST(CommandLine, ValuesComeFromTheNextWordOrAfterEquals)
{
    // Mixes both forms in one line: a value taken from the next word must use that word up, or
    // "30" would be left over as a stray word and the list of warnings would not be empty.
    const Talvine::Options options =
        parse({"--room", "/tmp/a.room", "--particles=b c.prtc", "--frames", "30", "--device=cpu"});
    EXPECT_EQ(options.roomPath, "/tmp/a.room");
    EXPECT_EQ(options.particlesPath, "b c.prtc");
    EXPECT_EQ(options.frames, 30);
    EXPECT_EQ(options.device, Talvine::DeviceKind::cpu);
    EXPECT_TRUE(options.warnings.empty());

    // The parentheses around WindowSize are needed: the preprocessor does not treat braces as
    // grouping, so the comma in {960, 540} would split the macro's arguments.
    EXPECT_EQ(parse({"--window", "960x540"}).window, (Talvine::WindowSize{960, 540}));
    EXPECT_EQ(parse({"--window=800X600"}).window, (Talvine::WindowSize{800, 600}));
    EXPECT_EQ(parse({"--record", "out/clip.webp"}).recordPath, "out/clip.webp");
    EXPECT_EQ(parse({"--device", "gpu"}).device, Talvine::DeviceKind::gpu);
    EXPECT_EQ(parse({"--device", "any"}).device, Talvine::DeviceKind::any);
    EXPECT_EQ(parse({"--room", "-r"}).roomPath, "-r") << "a value is taken as it is, as getopt does";
}

TEST(CommandLine, SceneNamesBothFilesAndLaterOptionsWin)
{
    const Talvine::Options scene = parse({"--scene", "ellipse"});
    EXPECT_EQ(scene.roomPath, "rooms/ellipse.room");
    EXPECT_EQ(scene.particlesPath, "particles/ellipse.prtc");

    // Words apply from left to right. The scene fills both paths, then --room replaces one of them
    // and leaves the scene's particles in place.
    const Talvine::Options roomAfter = parse({"--scene", "ellipse", "--room", "own.room"});
    EXPECT_EQ(roomAfter.roomPath, "own.room");
    EXPECT_EQ(roomAfter.particlesPath, "particles/ellipse.prtc");

    const Talvine::Options sceneAfter = parse({"--room", "own.room", "--scene=stadium"});
    EXPECT_EQ(sceneAfter.roomPath, "rooms/stadium.room");
}

// Files named on the command line must exist; the defaults need not.
TEST(CommandLine, KnowsWhichFilesWereNamedAndWhichScene)
{
    const Talvine::Options none = parse({});
    EXPECT_FALSE(none.roomGiven || none.particlesGiven || none.sceneName);
    const Talvine::Options scene = parse({"--scene", "ellipse"});
    EXPECT_TRUE(scene.roomGiven && scene.particlesGiven);
    EXPECT_EQ(scene.sceneName, "ellipse");
    const Talvine::Options roomAfter = parse({"--scene", "ellipse", "--room", "own.room"});
    // Replacing either file of a scene breaks the pair, so the name is dropped, while the
    // particles path the scene set still counts as given.
    EXPECT_FALSE(roomAfter.sceneName) << "no longer the pair of a scene";
    EXPECT_TRUE(roomAfter.particlesGiven);
    const Talvine::Options particles = parse({"--particles", "p.prtc"});
    EXPECT_TRUE(particles.particlesGiven);
    EXPECT_FALSE(particles.roomGiven);
}

TEST(CommandLine, SpeedAndTheListOfScenes)
{
    EXPECT_FALSE(parse({}).speedPower);
    // The speed is held as an exponent of two: 4 is 2^2 and gives 2, 1/8 is 2^-3 and gives -3. No
    // whole exponent gives 3, so that word is refused.
    EXPECT_EQ(parse({"--speed", "4"}).speedPower, 2);
    EXPECT_EQ(parse({"--speed=1/8"}).speedPower, -3);
    EXPECT_THROW(parse({"--speed", "3"}), Talvine::CommandLineError);
    EXPECT_TRUE(parse({"--list-scenes"}).listScenes);
    EXPECT_THROW(parse({"--list-scenes=all"}), Talvine::CommandLineError);
}

TEST(CommandLine, LongExposureStartsInTheLightLook)
{
    const Talvine::Options plain = parse({});
    EXPECT_FALSE(plain.light || plain.longExposure);
    const Talvine::Options light = parse({"--light"});
    EXPECT_TRUE(light.light && !light.longExposure);
    const Talvine::Options longExposure = parse({"--long-exposure"});
    EXPECT_TRUE(longExposure.light && longExposure.longExposure);
}

TEST(CommandLine, HelpAndVersionAreAskedForByTheirSwitches)
{
    EXPECT_TRUE(parse({"--help"}).showHelp);
    EXPECT_TRUE(parse({"-r", "-h"}).showHelp);
    EXPECT_TRUE(parse({"--version"}).showVersion);
    EXPECT_FALSE(parse({"--version"}).showHelp);
}

TEST(CommandLine, UnknownOptionsAndStrayWordsAreWarnedAboutByName)
{
    // Five words give three warnings, in the order of the words: "3" belongs to --frames and is
    // not a stray.
    const Talvine::Options options = parse({"--rotat", "extra", "-x", "--frames", "3"});
    // An ASSERT, because the lines below index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(options.warnings.size(), 3u);
    // The quotes are part of the search, so the warning must hold the word exactly as typed; a
    // mention of '--rotate' would not match.
    EXPECT_NE(options.warnings[0].find("'--rotat'"), std::string::npos) << options.warnings[0];
    EXPECT_NE(options.warnings[0].find("--help"), std::string::npos) << options.warnings[0];
    EXPECT_NE(options.warnings[1].find("'extra'"), std::string::npos) << options.warnings[1];
    EXPECT_NE(options.warnings[2].find("'-x'"), std::string::npos) << options.warnings[2];
    EXPECT_EQ(options.frames, 3) << "the run goes on with the rest";
}

TEST(CommandLine, MissingOrBadValuesStopTheRun)
{
    struct Case {
        std::vector<std::string_view> words;
        // The option that the error message must contain, which need not be the first word of the
        // case.
        std::string_view named;
    };
    // An empty value after "=" is refused like a missing one. Numbers must be used up to their
    // last character ("12x" fails), be at least 1 and fit their type: the twenty nines exceed even
    // 64 bits. Switches such as --rotate refuse any value.
    const std::vector<Case> cases{
        {{"--room"}, "--room"},
        {{"-r", "--particles"}, "--particles"},
        {{"--room="}, "--room"},
        {{"--frames", "x"}, "--frames"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "-4"}, "--frames"},
        {{"--frames", "12x"}, "--frames"},
        {{"--frames", "99999999999999999999"}, "--frames"},
        {{"--device", "tpu"}, "--device"},
        {{"--device", "GPU"}, "--device"},
        {{"--scene", "../load"}, "--scene"},
        {{"--record", "clip.png"}, "--record"},
        {{"--record", "mp4"}, "--record"},
        {{"--window", "960"}, "--window"},
        {{"--window", "960x"}, "--window"},
        {{"--window", "0x540"}, "--window"},
        {{"--window", "960x-540"}, "--window"},
        {{"--window", "960x540x2"}, "--window"},
        {{"--window", "99999x540"}, "--window"},
        {{"--rotate=yes"}, "--rotate"},
        {{"--help=all"}, "--help"},
    };
    for (const Case& c : cases) {
        // EXPECT_THROW would check only the type; catching the error here also lets the test read
        // its message. A case that is wrongly accepted is reported without ending the loop, so the
        // remaining cases still run.
        try {
            parse(c.words);
            ADD_FAILURE() << c.words.front() << " was accepted";
        } catch (const Talvine::CommandLineError& error) {
            EXPECT_NE(std::string_view(error.what()).find(c.named), std::string_view::npos) << error.what();
        }
    }
}

// A number of the right form past an option's limits says what the limits
// are; a word of the wrong form says what form is expected.
TEST(CommandLine, AValuePastItsLimitNamesTheLimit)
{
    struct Case {
        std::vector<std::string_view> words;
        std::string_view says;
    };
    const std::vector<Case> cases{
        {{"--window", "99999x99999"}, "': expected a width and a height of 1 to 16384 pixels each"},
        {{"--window", "960x99999999999999"}, "1 to 16384 pixels each"},
        {{"--window", "0x540"}, "1 to 16384 pixels each"},
        {{"--window", "960x-540"}, "1 to 16384 pixels each"},
        {{"--window", "960"}, "expected WIDTHxHEIGHT in pixels"},
        {{"--window", "99999x"}, "expected WIDTHxHEIGHT in pixels"},
        {{"--window", "960x540x2"}, "expected WIDTHxHEIGHT in pixels"},
        {{"--frames", "99999999999999999999"}, "': expected 1 to 9223372036854775807 frames"},
        {{"--frames", "0"}, "expected 1 to 9223372036854775807 frames"},
        {{"--frames", "-99999999999999999999"}, "expected 1 to 9223372036854775807 frames"},
        {{"--frames", "12x"}, "expected a whole number of frames"},
        {{"--fps", "1001"}, "': expected 0 (as fast as it can) to 1000 frames a second"},
        {{"--fps", "99999999999"}, "0 (as fast as it can) to 1000 frames a second"},
        {{"--fps", "fast"}, "expected a whole number of frames a second"},
    };
    for (const Case& c : cases) {
        try {
            parse(c.words);
            ADD_FAILURE() << c.words.back() << " was accepted";
        } catch (const Talvine::CommandLineError& error) {
            const std::string expected =
                "option '" + std::string(c.words.front()) + "' got '" + std::string(c.words.back()) + "'";
            EXPECT_TRUE(std::string_view(error.what()).starts_with(expected)) << error.what();
            EXPECT_NE(std::string_view(error.what()).find(c.says), std::string_view::npos) << error.what();
        }
    }
    EXPECT_EQ(parse({"--window", "16384x1"}).window, (Talvine::WindowSize{16384, 1}));
    EXPECT_EQ(parse({"--frames", "9223372036854775807"}).frames, 9223372036854775807);
    EXPECT_EQ(parse({"--fps", "1000"}).framesPerSecond, 1000);
}

// The table of options is what the command line is read by and what --help lists.
TEST(CommandLine, EveryOptionOfTheTableIsReadAndListedInTheHelp)
{
    const std::string help = Talvine::helpText();
    for (const Talvine::CommandLineOption& option : Talvine::commandLineOptions()) {
        std::string label = "\n  ";
        if (!option.shortName.empty()) {
            label += std::string(option.shortName) + ", ";
        }
        label += std::string(option.name) + (option.valueName.empty() ? "" : " " + std::string(option.valueName));
        const std::size_t listed = help.find(label + " ");
        ASSERT_NE(listed, std::string::npos) << label;
        const std::string firstHelpLine(option.help.substr(0, option.help.find('\n')));
        EXPECT_EQ(help.substr(listed + 23 + 1, firstHelpLine.size()), firstHelpLine) << label;

        for (const std::string_view name : {option.name, option.shortName}) {
            if (name.empty()) {
                continue;
            }
            if (option.valueName.empty()) {
                EXPECT_TRUE(parse({name}).warnings.empty()) << name;
                if (name == option.name) {
                    const std::string withValue = std::string(name) + "=x";
                    EXPECT_THROW(parse({withValue}), Talvine::CommandLineError) << name;
                }
            } else {
                try {
                    parse({name});
                    ADD_FAILURE() << name << " was accepted without its value";
                } catch (const Talvine::CommandLineError& error) {
                    EXPECT_NE(std::string_view(error.what()).find("needs a value"), std::string_view::npos)
                        << error.what();
                }
            }
        }
    }
}

TEST(CommandLine, HelpNamesEveryOptionKeyAndFileFormat)
{
    const std::string help = Talvine::helpText();
    for (const char* word : {"--room FILE",
                             "--particles FILE",
                             "--scene NAME",
                             "-r, --rotate",
                             "--device",
                             "--frames N",
                             "--record FILE",
                             "--window WxH",
                             "--speed S",
                             "--list-scenes",
                             "--light",
                             "--long-exposure",
                             "--phase-space",
                             "--fps N",
                             "--stats",
                             "--shot FILE",
                             "-h, --help",
                             "--version",
                             "Space",
                             "A      solid marks or light",
                             "[ ]    light: exposure down or up",
                             "P      light: long exposure",
                             "H      help panel",
                             "O      scene list; editing: glass lens",
                             "Ctrl+Shift+S",
                             "Ctrl+Y",
                             "left click",
                             "Esc",
                             "$XDG_DATA_HOME/talvineCL/scenes",
                             "Room file",
                             "mirror [open] [smooth]",
                             "absorber [open]",
                             "glass N [B] [smooth]",
                             "spectrum",
                             "Particles file"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

} // namespace
