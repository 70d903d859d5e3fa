// The fused pass against the reference passes: whole rooms over many updates
// give the same bits, and TALVINE_PASSES chooses between them.
#include "passes/passes.h"
#include "room_fixtures.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace Talvine {
namespace {

using Testing::RoomSettingsTest;

void updateWith(Passes passes, Room& room, float turn)
{
    usePasses(passes);
    room.updateFields();
    if (turn != 0.0f)
        room.rotateRoom(turn);
}

struct RoomCase {
    std::string name;
    std::function<Room()> make;
    float turn;
    int updates = 1000;
    int unitUpdates = 100;
};

// The reference passes launch some sixty kernels per field and update, so the
// unit run takes each case's first unitUpdates (past every death of the dying
// fields), and the long label, which sets TALVINE_PASSES_IN_FULL, all of them.
int updatesOf(const RoomCase& c)
{
    return std::getenv("TALVINE_PASSES_IN_FULL") != nullptr ? c.updates : std::min(c.updates, c.unitUpdates);
}

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.name; }

// Fields whose particles fill no whole number of blocks of eight, one of them
// empty, spread over the upper bar and both legs of the notched room.
Room unevenFieldsRoom()
{
    Room room = Testing::notchedRoom(9);
    room.initField({1, 700, 300, 0, 360, 0, 0, "red"});
    room.initField({0, 960, 320, 0, 360, 0, 0, "blue"});
    room.initField({7, 450, 700, 0, 360, 0, 0, "green"});
    room.initField({8 * 100 + 3, 1350, 700, 30, 300, 0, 0, "yellow"});
    return room;
}

// Fading clouds between lasting ones in the notched room, dying at updates 51,
// 128 and 255 (alpha 255 less 5, 2 or 1 an update): each death moves the
// fields after it to other blocks, and the fused pass rebuilds its field table.
Room dyingFieldsRoom()
{
    Room room = Testing::notchedRoom(300);
    room.initField({300, 700, 300, 0, 360, 10, 0.02f, "red"});
    room.initField({205, 1300, 350, 10, 350, 0, 0, "blue"});
    room.initField({99, 450, 700, 0, 360, 10, 0.008f, "green"});
    room.initField({13, 1350, 700, 90, 400, 10, 0.004f, "yellow"});
    room.initField({42, 1000, 300, 0, 360, 0, 0, "cyan"});
    return room;
}

// A star of 30 spikes: walls of 400 px running across many cells at every angle.
Room spikedRoom()
{
    Room room =
        Testing::roomOf(Testing::polarCorners(60, 500.0f, 500.0f, [](int k) { return k % 2 == 0 ? 1.0 : 0.3; }));
    room.initField({3000, 1060, 540, 0, 360, 0, 0, "green"});
    return room;
}

// Fields that fade out and die at different updates, in a room of 200 walls.
Room dyingGridFieldsRoom()
{
    Room room = Testing::ellipseRoom(200, 500, {960, 140});
    room.initField({700, 700, 150, 0, 360, 1.0f, 0.02f, "blue"});
    room.initField({300, 1200, 940, 0, 180, 3.0f, 0.005f, "yellow"});
    room.initField({50, 960, 300, 0, 360, 0.5f, 1.0f, "cyan"});
    return room;
}

class FusedPass : public RoomSettingsTest, public ::testing::WithParamInterface<RoomCase> {};

// Both rooms run in step; any difference shows at the update that made it.
TEST_P(FusedPass, MovesEveryParticleAsTheReferencePassesDo)
{
    const RoomCase& c = GetParam();
    Room fused = c.make();
    Room reference = c.make();
    const int updates = updatesOf(c);
    for (int update = 1; update <= updates; ++update) {
        if (update == updates / 2) {
            // T pressed: the clouds run back the way they came. The interval is
            // shared by all rooms, so the second room's fields only take it up.
            fused.reverseInterval();
            reference.adjustInterval(0.0f);
        }
        updateWith(Passes::fused, fused, c.turn);
        updateWith(Passes::reference, reference, c.turn);
        ASSERT_TRUE(Testing::sameParticles(fused, reference)) << "after update " << update;
    }
    usePasses(Passes::fused);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, FusedPass,
    ::testing::Values(RoomCase{"DefaultRoom", Testing::defaultRoom, 0.0f},
                      RoomCase{"NonConvexRoom", [] { return Testing::notchedRoom(3000); }, 0.0f},
                      RoomCase{"TurningRoom", Testing::defaultRoom, Testing::turnPerUpdate},
                      RoomCase{"UnevenFields", unevenFieldsRoom, 0.0f},
                      RoomCase{"DyingFields", dyingFieldsRoom, 0.0f, 1000, 260},
                      RoomCase{"DyingFieldsTurning", dyingFieldsRoom, Testing::turnPerUpdate, 1000, 260},
                      RoomCase{"FlowerTurning", Testing::flowerRoom, Testing::turnPerUpdate, 300, 30},
                      RoomCase{"Ellipse2000",
                               [] {
                                   return Testing::ellipseRoom(2000, 1000, {960, 110});
                               },
                               0.0f, 100, 25},
                      RoomCase{"Ellipse2000Turning",
                               [] {
                                   return Testing::ellipseRoom(2000, 1000, {960, 110});
                               },
                               Testing::turnPerUpdate, 100, 25},
                      RoomCase{"WallsAcrossCells", spikedRoom, 0.0f, 500},
                      RoomCase{"GridFieldsThatDie", dyingGridFieldsRoom, 0.0f, 400}),
    [](const ::testing::TestParamInfo<RoomCase>& caseInfo) { return caseInfo.param.name; });

// passesInUse reads TALVINE_PASSES until usePasses decides, so each case runs in a fresh child process.
void expectPassesFromEnvironment(const char* value, const std::function<bool()>& check)
{
    Testing::expectInFreshProcess("TALVINE_PASSES", value,
                                  [&] { return check() ? std::string() : std::string("the check failed\n"); });
}

TEST(PassChoice, EnvironmentChoosesAndUsePassesOverrides)
{
    expectPassesFromEnvironment(nullptr, [] { return passesInUse() == Passes::fused; });
    expectPassesFromEnvironment("fused", [] { return passesInUse() == Passes::fused; });
    expectPassesFromEnvironment("reference", [] { return passesInUse() == Passes::reference; });
    expectPassesFromEnvironment("reference", [] {
        usePasses(Passes::fused);
        return passesInUse() == Passes::fused;
    });
}

TEST(PassChoice, EnvironmentIsReadOnce)
{
    expectPassesFromEnvironment("reference", [] {
        const Passes first = passesInUse();
        ::setenv("TALVINE_PASSES", "fused", 1);
        return first == Passes::reference && passesInUse() == Passes::reference;
    });
}

TEST(PassChoice, UnknownNameIsAnErrorNamingTheChoices)
{
    for (const char* bad : {"", "Fused", "ref", "fused "}) {
        expectPassesFromEnvironment(bad, [] {
            try {
                passesInUse();
            } catch (const std::invalid_argument& error) {
                const std::string what = error.what();
                return what.find("fused") != std::string::npos && what.find("reference") != std::string::npos;
            }
            return false;
        });
    }
}

// lanesInUse reads TALVINE_LANES once, like the passes; wide lanes run only where the CPU has them.
TEST(LaneChoice, EnvironmentChoosesAndUseLanesOverrides)
{
    const Lanes wideWhereAvailable = wideLanesAvailable() ? Lanes::wide : Lanes::plain;
    const auto lanesAre = [](Lanes expected) {
        return [expected] { return lanesInUse() == expected ? std::string() : std::string("other lanes in use\n"); };
    };
    Testing::expectInFreshProcess("TALVINE_LANES", nullptr, lanesAre(wideWhereAvailable));
    Testing::expectInFreshProcess("TALVINE_LANES", "wide", lanesAre(wideWhereAvailable));
    Testing::expectInFreshProcess("TALVINE_LANES", "plain", lanesAre(Lanes::plain));
    Testing::expectInFreshProcess("TALVINE_LANES", "plain", [&] {
        useLanes(Lanes::wide);
        return lanesAre(wideWhereAvailable)();
    });
    Testing::expectInFreshProcess("TALVINE_LANES", "narrow", [] {
        try {
            lanesInUse();
        } catch (const std::invalid_argument& error) {
            const std::string what = error.what();
            if (what.find("narrow") != std::string::npos && what.find("wide") != std::string::npos &&
                what.find("plain") != std::string::npos)
                return std::string();
        }
        return std::string("no error naming the choices\n");
    });
}

} // namespace
} // namespace Talvine
