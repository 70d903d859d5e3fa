// The help panel's lines: every key, and the state of the run as it is.
#include "help_overlay.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Talvine {
namespace {

using Testing::RoomSettingsTest;

class HelpPanel : public RoomSettingsTest {};

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST_F(HelpPanel, NamesEveryKey)
{
    const std::string text = joined(helpLines(LoopState{}, Room()));
    for (const char* key : {"Space", "T ", "R ", "D ", "B ", "L ", "F ", "A ", "H ", "click", "Esc"}) {
        EXPECT_NE(text.find(key), std::string::npos) << key;
    }
}

TEST_F(HelpPanel, SaysHowTheRunStands)
{
    Room empty(1920, 1080, 60);
    Room withParticles(1920, 1080, 60);
    Room::fieldInfo source;
    source.count = 2500;
    withParticles.initField(source);
    source.count = 500;
    withParticles.initField(source);
    struct Case {
        LoopState state;
        const Room* room;
        bool reversed;
        std::vector<std::string> shows;
    };
    LoopState paused;
    paused.paused = true;
    paused.blurOn = false;
    LoopState turningBack;
    turningBack.rotating = true;
    turningBack.rotationStep = -initialRotationStep;
    turningBack.showWalls = false;
    turningBack.deviceName = "some device";
    LoopState turning;
    turning.rotating = true;
    LoopState additive;
    additive.light = ParticleLight::additive;
    for (const Case& c :
         {Case{LoopState{}, &empty, false,
               {"running, time forward", "room not turning", "blur on, walls on", "particles 0\n",
                "device not in use yet"}},
          Case{paused, &withParticles, true, {"paused, time reversed", "blur off, walls on", "particles 3000\n"}},
          Case{turningBack, &empty, false, {"room turning anticlockwise", "walls off", "device some device"}},
          Case{turning, &empty, false, {"room turning clockwise", "light solid"}},
          Case{additive, &empty, false, {"light additive"}}}) {
        Room::interval = c.reversed ? -1.0f / 60.0f : 1.0f / 60.0f;
        const std::string text = joined(helpLines(c.state, *c.room));
        for (const std::string& part : c.shows) {
            EXPECT_NE(text.find(part), std::string::npos) << "'" << part << "' missing from:\n" << text;
        }
    }
}

} // namespace
} // namespace Talvine
