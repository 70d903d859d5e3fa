// The pace of time: the speed ladder, the updates each frame makes, and the
// same run bit for bit at every speed at the same simulated time, also with
// each frame's updates on a thread of their own, and with the phase space
// shown, which turns the room by a call of its own after each update.
#include "simulation_step.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace Talvine {
namespace {

using Testing::RoomSettingsTest;
using SimulationStep = RoomSettingsTest;

TEST(TimeControl, SpeedsRunFromAnEighthToEightTimes)
{
    struct Case {
        const char* text;
        std::optional<int> power;
    };
    // The result is the exponent of two: "1/8" gives -3 because 2^-3 is an eighth, and "8x" gives
    // 3. A trailing x of either case is optional, while decimals and numbers off the ladder give
    // nothing.
    for (const Case& c :
         {Case{"1/8", -3}, Case{"1/4x", -2}, Case{"1/2", -1}, Case{"1", 0}, Case{"2X", 1}, Case{"4", 2}, Case{"8x", 3},
          Case{"16", std::nullopt}, Case{"3", std::nullopt}, Case{"", std::nullopt}, Case{"0.5", std::nullopt}}) {
        EXPECT_EQ(TimeControl::parseSpeed(c.text), c.power) << c.text;
    }
    TimeControl time;
    std::vector<std::string> labels{time.speedLabel()};
    // A new TimeControl stands at 1x. slower() returns false at the lowest rung, which ends the
    // loop after three steps.
    while (time.slower()) {
        labels.push_back(time.speedLabel());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"1x", "1/2x", "1/4x", "1/8x"}));
    EXPECT_FALSE(time.slower());
    // The climb starts from 1/8x, where the loop above stopped, so the first label is 1/4x.
    for (const char* label : {"1/4x", "1/2x", "1x", "2x", "4x", "8x"}) {
        EXPECT_TRUE(time.faster());
        EXPECT_EQ(time.speedLabel(), label);
    }
    EXPECT_FALSE(time.faster());
}

TEST(TimeControl, UpdatesPerFrameFollowTheSpeed)
{
    struct Case {
        int power;
        std::vector<int> updates; // for the first frames
    };
    // Below normal speed the update falls on the last frame of each group: at power -1 on every
    // second frame, at -3 on the eighth. The ninth frame of that row shows that the count starts
    // again.
    for (const Case& c : {Case{0, {1, 1, 1}}, Case{2, {4, 4}}, Case{3, {8}}, Case{-1, {0, 1, 0, 1}},
                          Case{-3, {0, 0, 0, 0, 0, 0, 0, 1, 0}}}) {
        // A fresh object for each row, so no waiting frames carry over from the row before.
        TimeControl time;
        time.setSpeedPower(c.power);
        std::vector<int> made;
        for (std::size_t i = 0; i < c.updates.size(); ++i) {
            made.push_back(time.updatesForFrame());
        }
        EXPECT_EQ(made, c.updates) << "power " << c.power;
    }
}

TEST(TimeControl, SimulatedTimeCountsForwardAndBackAndRestartsAtZero)
{
    TimeControl time;
    time.countUpdates(120, false);
    // The expected value is built from the same float interval, because 1.0f / 60.0f widened to
    // double differs from 1.0 / 60.0.
    EXPECT_DOUBLE_EQ(time.seconds(1.0f / 60.0f), 120.0 * (1.0f / 60.0f));
    time.countUpdates(30, true);
    // 120 updates forward and 30 back leave 90. The interval is negative while time runs back, but
    // the seconds stay positive.
    EXPECT_DOUBLE_EQ(time.seconds(-1.0f / 60.0f), 90.0 * (1.0f / 60.0f));
    time.restart();
    EXPECT_EQ(time.seconds(1.0f / 60.0f), 0.0);
}

// What two runs are compared by. Positions and velocities hold one list per field, at the field's
// index.
struct RunState {
    PointList corners;
    std::vector<PointList> positions;
    std::vector<PointList> velocities;
};

// Compares more strictly than == on floats, which takes 0.0 and -0.0 as equal. Each point gives
// two entries, x before y.
std::vector<std::uint32_t> bitsOf(const PointList& points)
{
    std::vector<std::uint32_t> bits;
    for (const Point2f p : points) {
        bits.push_back(std::bit_cast<std::uint32_t>(p.x));
        bits.push_back(std::bit_cast<std::uint32_t>(p.y));
    }
    return bits;
}

// The default scene, turning, run frame by frame at a speed, each frame's
// updates in the loop's thread or on their own while a frame would be drawn.
// With the phase space shown, each update and its turn run as two calls, the
// map reading the room between them; without, as one.
RunState runAtSpeed(int power, int frames, bool whileDrawing = false, bool phaseSpace = false)
{
    Room room(1920, 1080, 60);
    room.loadRoom(TALVINE_SOURCE_DIR "/rooms/load.room");
    room.loadParticles(TALVINE_SOURCE_DIR "/particles/load.prtc");
    room.addFields();
    LoopState state;
    state.rotating = true;
    state.showPhaseSpace = phaseSpace;
    state.time.setSpeedPower(power);
    UpdatesWhileDrawing updates;
    for (int i = 0; i < frames; ++i) {
        if (whileDrawing) {
            updates.start(state, room);
            updates.finish();
        } else {
            advanceFrame(state, room);
        }
    }
    EXPECT_DOUBLE_EQ(state.time.seconds(Room::interval), 240.0 * Room::interval) << "power " << power;
    RunState run{room.getCorners(), {}, {}};
    for (int i = 0; i < room.getFieldCount(); ++i) {
        run.positions.push_back(room.getField(i).getPositions());
        run.velocities.push_back(room.getField(i).getVelocities());
    }
    return run;
}

TEST_F(SimulationStep, EverySpeedReachesTheSameStateBitForBitAtTheSameTime)
{
    const RunState normal = runAtSpeed(0, 240);
    ASSERT_FALSE(normal.positions.empty());
    struct Case {
        int power;
        int frames;
        bool whileDrawing;
        bool phaseSpace = false;
    };
    for (const Case& c : {Case{2, 60, false}, Case{3, 30, false}, Case{1, 120, false}, Case{-2, 960, false},
                          Case{0, 240, true}, Case{2, 60, true}, Case{0, 240, false, true}, Case{2, 60, true, true}}) {
        const RunState other = runAtSpeed(c.power, c.frames, c.whileDrawing, c.phaseSpace);
        EXPECT_EQ(bitsOf(other.corners), bitsOf(normal.corners)) << "power " << c.power;
        ASSERT_EQ(other.positions.size(), normal.positions.size());
        for (std::size_t f = 0; f < normal.positions.size(); ++f) {
            EXPECT_EQ(bitsOf(other.positions[f]), bitsOf(normal.positions[f])) << "power " << c.power << " field " << f;
            EXPECT_EQ(bitsOf(other.velocities[f]), bitsOf(normal.velocities[f])) << "power " << c.power;
        }
    }
}

TEST_F(SimulationStep, PausedOrEditingHoldsStillAndAStepMakesOneUpdate)
{
    Room room(1920, 1080, 60);
    room.loadRoom(TALVINE_SOURCE_DIR "/rooms/load.room");
    room.loadParticles(TALVINE_SOURCE_DIR "/particles/load.prtc");
    room.addFields();
    const PointList start = room.getField(0).getPositions();
    LoopState state;
    // At this speed a frame that did not hold still would make eight updates.
    state.time.setSpeedPower(3);
    state.paused = true;
    advanceFrame(state, room);
    // The pause is lifted before editing is set, so each flag has to hold the room by itself.
    state.paused = false;
    state.editing = true;
    advanceFrame(state, room);
    EXPECT_EQ(bitsOf(room.getField(0).getPositions()), bitsOf(start));
    EXPECT_EQ(state.time.seconds(Room::interval), 0.0);
    // Editing is still on: the flags hold back advanceFrame, while a direct call makes exactly the
    // number of updates asked for, whatever the speed, and counts them.
    makeUpdates(state, room, 1);
    EXPECT_NE(bitsOf(room.getField(0).getPositions()), bitsOf(start));
    EXPECT_DOUBLE_EQ(state.time.seconds(Room::interval), Room::interval);
}

} // namespace
} // namespace Talvine
