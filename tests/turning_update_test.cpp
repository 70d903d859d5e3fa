// A turning room's update in one launch (Room::updateAndRotate) against the two
// calls it stands for, updateFields and then rotateRoom: update after update,
// time run forwards and back, on either lanes, the same bits of every
// particle, clock, rescue count, corner and body, the same fields left after
// the dying ones, and the same bounce log, in rooms with bodies of every kind,
// glass, many walls and none.
#include "col_code.h"
#include "passes/passes.h"
#include "room_fixtures.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace Talvine {
namespace {

using Testing::discCorners;
using Testing::RoomSettingsTest;
using Testing::sameBits;

struct TurnCase {
    std::string name;
    std::function<Room()> make;
    float turn; // degrees per update
    int updates;
    bool recording = false;
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

Room sceneOf(const char* roomFile, const char* particlesFile)
{
    Room room(1920, 1080, 60);
    room.loadRoom(roomFile);
    room.loadParticles(particlesFile);
    room.addFields();
    return room;
}

// A square room with a smooth mirror disc, a flat mirror pentagon, an open
// mirror chain and an absorber, a cloud that lasts and one that fades and dies
// at update 51.
Room bodiesRoom()
{
    Room room = Testing::roomOf({{560, 140}, {1360, 140}, {1360, 940}, {560, 940}});
    room.setBodies({{Surface::mirror, true, true, discCorners({960, 540}, 200, 48)},
                    {Surface::mirror, true, false, discCorners({700, 280}, 40, 5)},
                    {Surface::mirror, false, false, {{1200, 300}, {1300, 400}}},
                    {Surface::absorber, false, false, {{600, 850}, {750, 850}}}});
    room.initField({2000, 700, 700, 0, 360, 0, 0, "green"});
    room.initField({500, 1300, 200, 0, 360, 10, 0.02f, "red"});
    room.initField({700, 1250, 800, 0, 360, 0, 0, "blue"});
    return room;
}

// A cloud in a room without walls, which no turn moves.
Room roomWithoutCorners()
{
    Room room(1920, 1080, 60);
    room.initField({100, 960, 540, 0, 360, 0, 0, "red"});
    return room;
}

bool bounceBefore(const WallBounce& a, const WallBounce& b)
{
    return std::tuple(a.wall, a.along, a.sine) < std::tuple(b.wall, b.along, b.sine);
}

// The log's records in one order, since they come in none.
std::vector<WallBounce> sortedBounces(const Room& room)
{
    std::vector<WallBounce> records = room.getWallBounces().records;
    std::sort(records.begin(), records.end(), bounceBefore);
    return records;
}

// Everything of the room that an update or a turn changes, bit for bit.
::testing::AssertionResult sameRooms(const Room& combined, const Room& pair)
{
    if (const ::testing::AssertionResult particles = Testing::sameParticles(combined, pair); !particles)
        return particles;
    for (int f = 0; f < pair.getFieldCount(); ++f) {
        if (std::bit_cast<std::uint32_t>(combined.getField(f).getTime()) !=
            std::bit_cast<std::uint32_t>(pair.getField(f).getTime()))
            return ::testing::AssertionFailure() << "clocks of field " << f << " differ";
        if (ParticleField::ColCode::of(combined.getField(f)).rescueCount() !=
            ParticleField::ColCode::of(pair.getField(f)).rescueCount())
            return ::testing::AssertionFailure() << "rescue counts of field " << f << " differ";
    }
    if (!sameBits(combined.getCorners(), pair.getCorners()))
        return ::testing::AssertionFailure() << "corners differ";
    for (std::size_t k = 0; k < pair.getBodies().size(); ++k)
        if (!sameBits(combined.getBodies()[k].corners, pair.getBodies()[k].corners))
            return ::testing::AssertionFailure() << "corners of body " << k << " differ";
    const std::vector<WallBounce> bounces = sortedBounces(combined);
    const std::vector<WallBounce> expected = sortedBounces(pair);
    if (bounces.size() != expected.size() || combined.getWallBounces().dropped != pair.getWallBounces().dropped ||
        (!bounces.empty() && std::memcmp(bounces.data(), expected.data(), bounces.size() * sizeof(WallBounce)) != 0))
        return ::testing::AssertionFailure()
               << "bounce logs differ: " << bounces.size() << " records against " << expected.size();
    return ::testing::AssertionSuccess();
}

class TurningUpdate : public RoomSettingsTest, public ::testing::WithParamInterface<TurnCase> {
protected:
    void TearDown() override
    {
        useLanes(Lanes::wide);
        RoomSettingsTest::TearDown();
    }
};

// Both rooms run in step; any difference shows at the update that made it.
// Time runs backwards over the second half.
TEST_P(TurningUpdate, GivesTheBitsOfTheUpdateAndThenTheTurn)
{
    const TurnCase& c = GetParam();
    std::vector<Lanes> lanes{Lanes::plain};
    if (wideLanesAvailable())
        lanes.push_back(Lanes::wide);
    for (const Lanes lane : lanes) {
        SCOPED_TRACE(lane == Lanes::wide ? "wide lanes" : "plain lanes");
        useLanes(lane);
        Room combined = c.make();
        Room pair = c.make();
        ASSERT_GT(pair.getFieldCount(), 0);
        combined.recordWallBounces(c.recording);
        pair.recordWallBounces(c.recording);
        std::size_t bounces = 0;
        for (int update = 1; update <= c.updates; ++update) {
            if (update == c.updates / 2) {
                // The interval is shared by all rooms, so the second room's fields only take it up.
                combined.reverseInterval();
                pair.adjustInterval(0.0f);
            }
            combined.updateAndRotate(c.turn);
            pair.updateFields();
            pair.rotateRoom(c.turn);
            ASSERT_TRUE(sameRooms(combined, pair)) << "after update " << update;
            bounces += pair.getWallBounces().records.size();
        }
        EXPECT_EQ(bounces > 0, c.recording) << "the log records exactly when asked to";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, TurningUpdate,
    ::testing::Values(
        TurnCase{"DefaultScene", Testing::defaultRoom, Testing::turnPerUpdate, 240},
        TurnCase{"DefaultSceneRecording", Testing::defaultRoom, 1.0f, 120, true},
        TurnCase{"BodiesOfEveryKind", bodiesRoom, 1.0f, 200, true},
        TurnCase{"GlassPrism", [] { return sceneOf("rooms/prism.room", "particles/prism.prtc"); }, 0.5f, 120, true},
        TurnCase{"FlowersManyWalls", Testing::flowerRoom, 1.0f, 120},
        TurnCase{"SpiralCorridor", [] { return sceneOf("tests/fixtures/spiral.room", "tests/fixtures/spiral.prtc"); },
                 1.0f, 60, true},
        TurnCase{"NoCorners", roomWithoutCorners, 1.0f, 20}),
    [](const ::testing::TestParamInfo<TurnCase>& caseInfo) { return caseInfo.param.name; });

} // namespace
} // namespace Talvine
