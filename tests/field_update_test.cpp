// The update step through the device passes: clock, fading and death of one
// field, and the room's per-frame update that removes the dead fields.
#include "col_code.h"
#include "device/device.h"
#include "room_fixtures.h"
#include "talvineCL.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <string>
#include <vector>

namespace Talvine {
namespace {

using Testing::RoomSettingsTest;

constexpr float frame = 1.0f / 60.0f;

struct Step {
    std::int32_t alpha;
    bool dead;
};

std::int32_t alphaOf(const ParticleField& field) { return field.getColor()[3]; }

// Runs the updates against no walls and records alpha and death after each.
std::vector<Step> runUpdates(ParticleField& field, int updates)
{
    std::vector<Step> steps;
    for (int i = 0; i < updates; ++i) {
        field.updateField({});
        steps.push_back({alphaOf(field), field.isDead()});
    }
    return steps;
}

void expectSteps(const std::vector<Step>& actual, const std::vector<Step>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].alpha, expected[i].alpha) << "after update " << i + 1;
        EXPECT_EQ(actual[i].dead, expected[i].dead) << "after update " << i + 1;
    }
}

ParticleField fadingField(float interval, float period, float fraction)
{
    ParticleField field;
    field.setColor("green");
    field.setInterval(interval);
    field.setDecay(period, fraction);
    return field;
}

TEST(FieldUpdate, MovesParticlesOneEulerStep)
{
    ParticleField field;
    field.addParticle(8, 4, 90, -45);
    field.setInterval(frame);
    field.updateField({});
    ASSERT_EQ(field.getSize(), 1u);
    EXPECT_EQ(field.getPositions()[0].x, 9.5f);
    EXPECT_EQ(field.getPositions()[0].y, 3.25f);
    EXPECT_EQ(field.getVelocities()[0].x, 90.0f);
    EXPECT_EQ(field.getVelocities()[0].y, -45.0f);
    EXPECT_EQ(field.getTime(), frame);
}

TEST(FieldUpdate, BouncesOffTheWallsItIsGiven)
{
    ParticleField field;
    field.addParticle(10, 50, 90, 0);
    field.setInterval(frame);
    // A wall 1 pixel ahead of a particle that moves 1.5 pixels.
    field.updateField({{11, 0}, {11, 100}});
    EXPECT_LT(field.getVelocities()[0].x, 0.0f);
    EXPECT_LE(field.getPositions()[0].x, 11.0f);
}

TEST(FieldUpdate, FieldThatDoesNotFadeNeverDies)
{
    ParticleField field;
    field.setColor("red");
    field.setInterval(frame);
    expectSteps(runUpdates(field, 3), {{255, false}, {255, false}, {255, false}});

    ParticleField transparent;
    transparent.setInterval(frame);
    expectSteps(runUpdates(transparent, 2), {{0, false}, {0, false}});
}

TEST(FieldUpdate, FadesEveryUpdateUntilTheClockPassesTheFadingPeriod)
{
    // Sixty single-precision steps of 1/60 stay just below 1.0, so all sixty fade.
    ParticleField field = fadingField(frame, 1.0f, 0.01f);
    ASSERT_EQ(field.getDecayRate(), 2);
    const std::vector<Step> steps = runUpdates(field, 90);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::int32_t expected = i < 60 ? 255 - 2 * static_cast<std::int32_t>(i + 1) : 135;
        EXPECT_EQ(steps[i].alpha, expected) << "after update " << i + 1;
        EXPECT_FALSE(steps[i].dead) << "after update " << i + 1;
    }
    EXPECT_GT(field.getTime(), 1.0f);
}

TEST(FieldUpdate, FadingSequences)
{
    const struct {
        const char* what;
        float interval;
        float period;
        float fraction;
        bool colored;
        std::vector<Step> steps;
    } cases[] = {
        {"alpha 1 still lives; below 1 dies", frame, 10, 0.5f, true, {{128, false}, {1, false}, {-126, true}}},
        {"full rate dies at once and stays dead", frame, 10, 1, true, {{0, true}, {-255, true}}},
        {"uncoloured field dies at once though its period is over", frame, 0.001f, 0.5f, false, {{0, true}}},
        {"uncoloured field dies at once with a zero rate", frame, 1, 0, false, {{0, true}}},
        {"a clock equal to the period still fades",
         0.25f,
         0.5f,
         0.01f,
         true,
         {{253, false}, {251, false}, {251, false}}},
        {"a zero interval keeps fading", 0, 0.001f, 0.5f, true, {{128, false}, {1, false}, {-126, true}}},
        {"a NaN period never fades",
         frame,
         std::numeric_limits<float>::quiet_NaN(),
         1,
         true,
         {{255, false}, {255, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleField field;
        if (c.colored)
            field.setColor("blue");
        field.setInterval(c.interval);
        field.setDecay(c.period, c.fraction);
        expectSteps(runUpdates(field, static_cast<int>(c.steps.size())), c.steps);
    }
}

TEST(FieldUpdate, ZeroIntervalKeepsPositionsAndClock)
{
    ParticleField field = fadingField(0, 1, 0.01f);
    field.addParticle(3, 4, 90, 90);
    runUpdates(field, 3);
    EXPECT_EQ(field.getPositions()[0].x, 3.0f);
    EXPECT_EQ(field.getPositions()[0].y, 4.0f);
    EXPECT_EQ(field.getTime(), 0.0f);
    EXPECT_EQ(alphaOf(field), 249);
}

TEST(FieldUpdate, NegativeIntervalRunsTheClockBackAndFadingResumes)
{
    ParticleField field = fadingField(frame, 0.02f, 0.01f);
    field.addParticle(0, 0, 60, 0);
    expectSteps(runUpdates(field, 2), {{253, false}, {253, false}});
    EXPECT_EQ(field.getPositions()[0].x, 2.0f);

    field.setInterval(-frame);
    expectSteps(runUpdates(field, 1), {{251, false}});
    EXPECT_EQ(field.getPositions()[0].x, 1.0f);
    EXPECT_EQ(field.getTime(), frame + frame - frame);
}

TEST(FieldUpdate, AlphaStopsAtTheLowestInt32)
{
    // A saturated rate on an interval of 0 would take alpha past int32 at the second update.
    ParticleField field = fadingField(0, 1, 1e10f);
    expectSteps(runUpdates(field, 3), {{255 - std::numeric_limits<std::int32_t>::max(), true},
                                       {std::numeric_limits<std::int32_t>::min(), true},
                                       {std::numeric_limits<std::int32_t>::min(), true}});
}

TEST(FieldUpdate, SetColorRestoresOpacityButNotLife)
{
    // 215 off 255 leaves 40.
    ParticleField fading = fadingField(frame, 10, 215.5f / 255.0f);
    ASSERT_EQ(fading.getDecayRate(), 215);
    runUpdates(fading, 1);
    ASSERT_EQ(alphaOf(fading), 40);
    fading.setColor("cyan");
    EXPECT_EQ((std::array{fading.getColor()[0], fading.getColor()[1], fading.getColor()[2], alphaOf(fading)}),
              (std::array<std::int32_t, 4>{0, 255, 255, 255}));
    EXPECT_FALSE(fading.isDead());

    ParticleField dead = fadingField(frame, 10, 1);
    runUpdates(dead, 1);
    ASSERT_TRUE(dead.isDead());
    dead.setColor("cyan");
    EXPECT_EQ(alphaOf(dead), 255);
    EXPECT_TRUE(dead.isDead());
}

TEST(FieldUpdate, CopyCarriesClockAndDeathAndStaysIndependent)
{
    ParticleField field = fadingField(frame, 10, 1);
    field.addParticle(1, 2, 60, 0);
    runUpdates(field, 1);
    const ParticleField copy = field;
    EXPECT_EQ(copy.getTime(), frame);
    EXPECT_TRUE(copy.isDead());
    EXPECT_EQ(alphaOf(copy), 0);
    EXPECT_EQ(copy.getPositions()[0].x, 2.0f);

    field.updateField({});
    EXPECT_EQ(copy.getTime(), frame);
    EXPECT_EQ(copy.getPositions()[0].x, 2.0f);
}

// A field's lists are the same objects through its updates, holding each
// update's results: a program may know a field by the address of its list.
TEST(FieldUpdate, ListsStayTheSameObjectsThroughUpdates)
{
    ParticleField field;
    field.setInterval(1.0f);
    field.addParticle(10, 10, 1, 0);
    const PointList* const positions = &field.getPositions();
    const PointList* const velocities = &field.getVelocities();
    for (int update = 1; update <= 3; ++update) {
        field.updateField({});
        EXPECT_EQ(&field.getPositions(), positions) << "after update " << update;
        EXPECT_EQ(&field.getVelocities(), velocities) << "after update " << update;
        EXPECT_EQ((*positions)[0].x, 10.0f + static_cast<float>(update)) << "after update " << update;
    }
}

// The device's copy of a field, which the picture reads, holds what the host
// copy shows after every change, of either side; on a device that reads host
// memory it is the host copy itself. (The stand-in's separate-memory run of
// this test takes the other way.)
TEST(FieldUpdate, DeviceCopyHoldsWhatTheHostCopyShows)
{
    sycl::queue& queue = ParticleField::ColCode::q_shared();
    const auto expectDeviceCopyMatches = [&](const ParticleField& field, const char* after) {
        SCOPED_TRACE(after);
        const PointList& positions = field.getPositions();
        const PointList& velocities = field.getVelocities();
        if (Device::readsHostMemory(queue)) {
            EXPECT_EQ(field.getDevicePositions(), positions.data());
            EXPECT_EQ(field.getDeviceVelocities(), velocities.data());
        }
        PointList devicePositions(field.getSize());
        PointList deviceVelocities(field.getSize());
        Device::submitCopy(queue, devicePositions.data(), field.getDevicePositions(), Device::bytesOf(positions));
        Device::submitCopy(queue, deviceVelocities.data(), field.getDeviceVelocities(), Device::bytesOf(velocities));
        queue.wait();
        EXPECT_TRUE(Testing::sameBits(devicePositions, positions));
        EXPECT_TRUE(Testing::sameBits(deviceVelocities, velocities));
    };
    const PointList square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    ParticleField field;
    field.setInterval(frame);
    field.addParticle(10, 10, 60, 30);
    field.addParticle(99, 50, 90, 0);
    expectDeviceCopyMatches(field, "particles added");
    field.updateField(square);
    expectDeviceCopyMatches(field, "an update");
    field.addParticle(50, 50, -30, 60);
    field.deleteParticle(0);
    expectDeviceCopyMatches(field, "particles added and deleted after an update");
    field.updateField(square);
    field.updateField(square);
    expectDeviceCopyMatches(field, "two updates");
}

#ifdef TALVINE_SYCL_STANDIN
// The queue is built once per process, so the hidden device is seen by a child
// process started afresh; only the stand-in can hide its device.
TEST(FieldUpdateWithoutDevice, FailedPassLeavesClockAndFadingAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(setenv("SYCL_STANDIN_HIDE_DEVICE", "1", 1), 0);
    const auto updateWithoutDevice = [] {
        ParticleField field = fadingField(frame, 10, 1); // a completed update would kill it
        try {
            field.updateField({});
        } catch (const std::exception&) {
            const bool untouched = field.getTime() == 0.0f && alphaOf(field) == 255 && !field.isDead();
            std::exit(untouched ? 3 : 4);
        }
        std::exit(0);
    };
    EXPECT_EXIT(updateWithoutDevice(), testing::ExitedWithCode(3), "");
    unsetenv("SYCL_STANDIN_HIDE_DEVICE");
}

// The room submits every field's device work before it waits: a failure leaves every field's clock alone.
TEST(FieldUpdateWithoutDevice, FailedRoomUpdateLeavesEveryClockAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(setenv("SYCL_STANDIN_HIDE_DEVICE", "1", 1), 0);
    const auto updateWithoutDevice = [] {
        Room room;
        room.initField({3, 10, 10, 0, 360, 0, 0, "red"});
        room.initField({3, 20, 20, 0, 360, 0, 0, "blue"});
        try {
            room.updateFields();
        } catch (const std::exception&) {
            const bool untouched = room.getField(0).getTime() == 0.0f && room.getField(1).getTime() == 0.0f;
            std::exit(untouched ? 3 : 4);
        }
        std::exit(0);
    };
    EXPECT_EXIT(updateWithoutDevice(), testing::ExitedWithCode(3), "");
    unsetenv("SYCL_STANDIN_HIDE_DEVICE");
}
#endif

using RoomUpdate = RoomSettingsTest;

TEST_F(RoomUpdate, EmptyRoomStaysEmpty)
{
    Room room;
    room.updateFields();
    EXPECT_EQ(room.getFieldCount(), 0);
}

TEST_F(RoomUpdate, DeadFieldsGoAfterAllUpdatesAndSurvivorsKeepTheirOrder)
{
    Room room;
    room.initField({1, 0, 0, 0, 0, 0, 0, "red"});
    room.initField({2, 0, 0, 0, 0, 10, 1, "blue"}); // dies at its first update
    room.initField({3, 0, 0, 0, 0, 10, 0.01f, "green"});
    room.updateFields();
    ASSERT_EQ(room.getFieldCount(), 2);
    EXPECT_EQ(room.getField(0).getCount(), 1);
    EXPECT_EQ(room.getField(1).getCount(), 3);
    EXPECT_EQ(room.getField(1).getColor()[1], 255);
    // Every field was updated once, the last included.
    EXPECT_EQ(room.getField(0).getTime(), frame);
    EXPECT_EQ(room.getField(1).getTime(), frame);
    EXPECT_EQ(room.getField(1).getColor()[3], 253);

    room.initField({4, 0, 0, 0, 0, 10, 1, "cyan"});
    room.initField({5, 0, 0, 0, 0, 10, 1, "cyan"});
    room.updateFields();
    ASSERT_EQ(room.getFieldCount(), 2);
    EXPECT_EQ(room.getField(0).getCount(), 1);
    EXPECT_EQ(room.getField(1).getCount(), 3);
}

TEST_F(RoomUpdate, EveryFieldMeetsTheSameWalls)
{
    Room room;
    room.addCorner(11, 0);
    room.addCorner(11, 100);
    room.initField({1, 10, 50, 0, 0, 0, 0, "red"});
    room.initField({1, 10, 50, 0, 0, 0, 0, "blue"});
    const PointList walls = room.getCorners();
    room.updateFields();
    ASSERT_EQ(room.getFieldCount(), 2);
    EXPECT_LT(room.getField(0).getVelocities()[0].x, 0.0f);
    EXPECT_LT(room.getField(1).getVelocities()[0].x, 0.0f);
    const PointList after = room.getCorners();
    ASSERT_EQ(after.size(), walls.size());
    EXPECT_EQ(after[0].x, walls[0].x);
    EXPECT_EQ(after[1].y, walls[1].y);
}

} // namespace
} // namespace Talvine
