// A scene changed by the program rather than read from files: corners and
// sources set whole, the check that refuses a room that cannot hold particles,
// and the two files written back, which read as the same scene bit for bit.
#include "talvineCL.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Talvine {
namespace {

using Testing::RoomSettingsTest;
using Testing::TempFile;
using SceneEdit = RoomSettingsTest;

// Equality on floats would accept 0.0f for -0.0f, so the round trip is judged on bit patterns,
// where the sign of zero and the last digit both count.
std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

void expectSameBits(const PointList& actual, const PointList& expected)
{
    // A size mismatch ends only this helper, which keeps the loop from indexing past the shorter
    // list; the calling test carries on with its next check.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(bitsOf(actual[i].x), bitsOf(expected[i].x)) << "point " << i;
        EXPECT_EQ(bitsOf(actual[i].y), bitsOf(expected[i].y)) << "point " << i;
    }
}

// Corners and center must agree to the bit. The box edges are compared by value, so a zero of
// either sign passes there.
void expectSameShape(const Room& actual, const Room& expected)
{
    expectSameBits(actual.getCorners(), expected.getCorners());
    EXPECT_EQ(bitsOf(actual.getCenter().x), bitsOf(expected.getCenter().x));
    EXPECT_EQ(bitsOf(actual.getCenter().y), bitsOf(expected.getCenter().y));
    EXPECT_EQ(actual.getMinX(), expected.getMinX());
    EXPECT_EQ(actual.getMaxX(), expected.getMaxX());
    EXPECT_EQ(actual.getMinY(), expected.getMinY());
    EXPECT_EQ(actual.getMaxY(), expected.getMaxY());
}

// Nothing is checked here, so a zero count or an empty colour reaches the room exactly as the test
// wrote it.
Room::fieldInfo source(std::int32_t count, float x, float y, float start, float end, std::string color)
{
    Room::fieldInfo s;
    s.count = count;
    s.x = x;
    s.y = y;
    s.angleStart = start;
    s.angleEnd = end;
    s.color = std::move(color);
    return s;
}

TEST_F(SceneEdit, RoomFlawNamesWhatKeepsParticlesOut)
{
    // An empty flaw stands for a room that is accepted; otherwise the text must match in full.
    struct Case {
        PointList corners;
        std::optional<std::string> flaw;
    };
    for (const Case& c : {
             // Repeats do not count as corners: three copies of one point are 1 distinct corner,
             // and two points given twice are 2. The last case shows that repeating the first
             // corner at the end is no flaw.
             Case{{}, "no corners"},
             Case{{{5, 5}, {5, 5}, {5, 5}}, "1 distinct corner"},
             Case{{{0, 0}, {10, 0}, {0, 0}, {10, 0}}, "2 distinct corners"},
             Case{{{0, 0}, {10, 10}, {20, 20}, {0, 0}}, "the corners lie on one line and enclose no area"},
             Case{{{0, 0}, {10, 0}, {0, 10}}, std::nullopt},
             Case{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, std::nullopt},
         }) {
        EXPECT_EQ(roomFlaw(c.corners), c.flaw) << c.corners.size() << " corners";
    }
}

// The corner list closed: its first corner again at its end.
PointList closed(PointList corners)
{
    corners.push_back(corners.front());
    return corners;
}

// Walls of one list that cross or touch anywhere but where neighbours meet,
// or fold back over each other there, are a flaw of the room and of a body;
// walls of no length and corners on a straight line are not.
TEST_F(SceneEdit, SceneryFlawFindsWallsOfOneListThatCrossOrTouchEachOther)
{
    const PointList room{{100, 100}, {1800, 100}, {1800, 1000}, {100, 1000}};
    const auto scenery = [&](PointList corners) { return Scenery{closed(std::move(corners)), false, {}}; };
    const std::string crossing = "its walls cross or touch each other: ";
    struct Case {
        const char* what;
        PointList corners;
        std::optional<std::string> flaw;
    };
    for (const Case& c : {
             Case{"a square", room, std::nullopt},
             Case{"a bow-tie",
                  {{100, 100}, {900, 100}, {100, 700}, {900, 700}},
                  "the room: " + crossing + "the wall from corner 2 to 3 and the one from corner 4 to 1"},
             Case{"a corner dragged across the far wall",
                  {{100, 100}, {1800, 100}, {1000, 50}, {100, 1000}},
                  "the room: " + crossing + "the wall from corner 1 to 2 and the one from corner 3 to 4"},
             Case{"a corner on a wall that is not its own",
                  {{100, 100}, {900, 100}, {900, 700}, {500, 100}},
                  "the room: " + crossing + "the wall from corner 1 to 2 and the one from corner 3 to 4"},
             Case{"a wall folded back over the one before",
                  {{100, 100}, {900, 100}, {900, 700}, {900, 400}, {100, 700}},
                  "the room: " + crossing + "the wall from corner 2 to 3 and the one from corner 3 to 4"},
             Case{"the closing wall laid back over the first",
                  {{100, 100}, {900, 100}, {500, 500}, {500, 100}},
                  "the room: " + crossing + "the wall from corner 1 to 2 and the one from corner 3 to 4"},
             Case{"a corner visited twice",
                  {{100, 100}, {900, 100}, {500, 500}, {900, 900}, {100, 900}, {500, 500}},
                  "the room: " + crossing + "the wall from corner 2 to 3 and the one from corner 5 to 6"},
             Case{"a corner repeated", {{100, 100}, {900, 100}, {900, 100}, {900, 700}, {100, 700}}, std::nullopt},
             Case{"corners on a straight wall", {{100, 100}, {500, 100}, {900, 100}, {900, 700}}, std::nullopt},
             Case{"a star",
                  {{960, 100}, {1060, 440}, {1400, 540}, {1060, 640}, {960, 980}, {860, 640}, {520, 540}, {860, 440}},
                  std::nullopt},
         }) {
        EXPECT_EQ(sceneryFlaw(scenery(c.corners)), c.flaw) << c.what;
    }

    const Scenery inRoom{closed(room), false, {}};
    const auto bodyFlawOf = [&](Body body) {
        Scenery withBody = inRoom;
        if (body.closed)
            body.corners = closed(std::move(body.corners));
        withBody.bodies.push_back(std::move(body));
        return bodyFlaw(withBody, 0);
    };
    EXPECT_EQ(bodyFlawOf({Surface::mirror, true, false, {{300, 300}, {500, 300}, {300, 500}, {500, 500}}}),
              crossing + "the wall from corner 2 to 3 and the one from corner 4 to 1");
    EXPECT_EQ(bodyFlawOf({Surface::mirror, false, false, {{300, 300}, {500, 300}, {400, 300}}}),
              crossing + "the wall from corner 1 to 2 and the one from corner 2 to 3")
        << "a chain folded back on itself";
    EXPECT_EQ(bodyFlawOf({Surface::absorber, false, false, {{300, 300}, {500, 500}, {500, 300}, {300, 500}}}),
              crossing + "the wall from corner 1 to 2 and the one from corner 3 to 4");
    EXPECT_EQ(bodyFlawOf({Surface::mirror, false, false, {{300, 300}, {500, 300}, {500, 500}, {300, 500}}}),
              std::nullopt)
        << "an open chain's ends are no neighbours, and apart they do not meet";
    EXPECT_EQ(sceneryFlaw(
                  Scenery{closed(room),
                          false,
                          {{Surface::mirror, true, false, closed({{300, 300}, {500, 300}, {300, 500}, {500, 500}})}}}),
              "body 1: " + crossing + "the wall from corner 2 to 3 and the one from corner 4 to 1");
}

// Glass is closed and of an index from 1 to 4 over 400 to 700 nm; a mirror's
// or an absorber's index and dispersion are no part of it.
TEST_F(SceneEdit, BodyFlawJudgesGlassByItsIndexAndClosure)
{
    const PointList room{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
    const PointList triangle{{100, 100}, {300, 100}, {200, 300}, {100, 100}};
    const PointList chain{{100, 100}, {300, 100}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        Surface surface;
        bool closed;
        float index;
        float dispersion;
        const char* flaw; // nothing for none
    };
    const Case cases[] = {
        {Surface::glass, true, 1.5f, 20000.0f, nullptr},
        {Surface::glass, true, 1.0f, 0.0f, nullptr},
        {Surface::glass, true, 4.0f, 0.0f, nullptr},
        {Surface::glass, false, 1.5f, 0.0f, "glass must be closed"},
        {Surface::glass, true, nan, 0.0f, "its index nan lies outside 1 to 4"},
        {Surface::glass, true, 1.5f, nan, "its index at 400 nm, nan, lies outside 1 to 4"},
        {Surface::glass, true, 1.5f, -infinity, "its index at 400 nm, -inf, lies outside 1 to 4"},
        {Surface::glass, true, 1.0f, -1.0f, "its index at 400 nm, 0.999997, lies outside 1 to 4"},
        {Surface::mirror, true, 0.0f, nan, nullptr},
        {Surface::absorber, false, 9.0f, 0.0f, nullptr},
    };
    for (const Case& c : cases) {
        const Scenery scenery{
            room, false, {{c.surface, c.closed, false, c.closed ? triangle : chain, c.index, c.dispersion}}};
        const std::optional<std::string> flaw = c.flaw ? std::optional<std::string>(c.flaw) : std::nullopt;
        EXPECT_EQ(bodyFlaw(scenery, 0), flaw) << c.index << " " << c.dispersion;
        EXPECT_EQ(sceneryFlaw(scenery), flaw ? std::optional("body 1: " + *flaw) : std::nullopt);
    }
}

// Glass may lie against the room's walls, a mirror or an absorber, a wall of
// it along one of theirs, but not cross them, leave the room by a corner it
// shares with them, or touch other glass.
TEST_F(SceneEdit, GlassMayLieAgainstMirrorsAndAbsorbersButNotCrossThem)
{
    const PointList room{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
    const auto glass = [](PointList corners) {
        return Body{Surface::glass, true, false, closed(std::move(corners)), 1.5f, 0.0f};
    };
    const Body mirrorSquare{Surface::mirror, true, false, closed({{400, 400}, {600, 400}, {600, 600}, {400, 600}})};
    const Body absorberLine{Surface::absorber, false, false, {{100, 700}, {900, 700}}};
    const std::string touchesRoom = "body 1: it crosses or touches the room's walls";
    struct Case {
        const char* what;
        std::vector<Body> bodies;
        std::optional<std::string> flaw;
    };
    for (const Case& c : {
             Case{"a slab on the floor", {glass({{200, 1000}, {200, 900}, {500, 900}, {500, 1000}})}, std::nullopt},
             Case{"a slab in a corner", {glass({{0, 1000}, {0, 900}, {300, 900}, {300, 1000}})}, std::nullopt},
             Case{"a slab along the floor, a hundredth of a pixel off it",
                  {glass({{200, 999.995f}, {200, 900}, {500, 900}, {500, 999.995f}})},
                  std::nullopt},
             Case{"a triangle on the floor by one wall", {glass({{200, 1000}, {350, 800}, {500, 1000}})}, std::nullopt},
             Case{"on a mirror square", {mirrorSquare, glass({{450, 400}, {550, 400}, {500, 300}})}, std::nullopt},
             Case{
                 "a mirror square on glass", {glass({{450, 400}, {550, 400}, {500, 300}}), mirrorSquare}, std::nullopt},
             Case{"on an open absorber", {absorberLine, glass({{300, 700}, {600, 700}, {450, 600}})}, std::nullopt},
             Case{"a slab whose side leaves the room where it meets the floor",
                  {glass({{200, 1000}, {200, 900}, {500, 900}, {500, 1000}, {600, 1100}, {300, 1000}})},
                  touchesRoom},
             Case{"a slab across the floor", {glass({{200, 1050}, {200, 900}, {500, 900}, {500, 1050}})}, touchesRoom},
             Case{"a slab on the floor from outside the room",
                  {glass({{200, 1000}, {500, 1000}, {500, 1100}, {200, 1100}})},
                  "body 1: it lies outside the room"},
             Case{"a triangle touching the floor at a corner alone",
                  {glass({{200, 900}, {300, 1000}, {400, 900}})},
                  touchesRoom},
             Case{"glass inside the mirror square, on its floor",
                  {mirrorSquare, glass({{450, 600}, {500, 500}, {550, 600}})},
                  "body 2: it lies inside body 1"},
             Case{"glass on glass",
                  {glass({{200, 1000}, {200, 900}, {500, 900}, {500, 1000}}),
                   glass({{200, 900}, {200, 800}, {500, 800}, {500, 900}})},
                  "body 2: it crosses or touches body 1"},
         }) {
        EXPECT_EQ(sceneryFlaw(Scenery{room, false, c.bodies}), c.flaw) << c.what;
    }
}

// The center and box come out as if the room had been read from a file of the same corners.
TEST_F(SceneEdit, SetCornersGivesTheRoomAFileOfThoseCornersWouldGive)
{
    const PointList corners{{100.5f, 200.25f}, {1700.0f, 150.0f}, {1650.0f, 990.75f}, {90.0f, 900.0f}};
    std::ostringstream file;
    writeRoomFile(file, corners);
    const TempFile written(file.str());
    Room loaded;
    loaded.loadRoom(written.name());

    // Starting from another room means that a center or box left over from the old corners would
    // show up as a difference.
    Room edited;
    edited.loadRoom(TALVINE_SOURCE_DIR "/rooms/star.room");
    edited.setCorners(corners);
    expectSameShape(edited, loaded);
    EXPECT_EQ(edited.getCorners().size(), corners.size() + 1) << "the corners are closed";
}

TEST_F(SceneEdit, SetCornersRefusesAFlawedRoomAndKeepsTheOldOne)
{
    Room room;
    room.loadRoom(TALVINE_SOURCE_DIR "/rooms/circle.room");
    // The copy is taken once, before any attempt, so damage from one refused list would also fail
    // the rounds after it.
    const Room before = room;
    // One list for each way to fail: no corners, too few distinct ones, and three on the line y =
    // x.
    for (const PointList& flawed : {PointList{}, PointList{{1, 1}, {2, 2}}, PointList{{0, 0}, {1, 1}, {2, 2}}}) {
        EXPECT_THROW(room.setCorners(flawed), std::invalid_argument);
        expectSameShape(room, before);
    }
}

TEST_F(SceneEdit, SetSourcesReplacesTheSourcesAndClearFieldsEveryField)
{
    Room room;
    room.loadRoom(TALVINE_SOURCE_DIR "/rooms/load.room");
    room.loadParticles(TALVINE_SOURCE_DIR "/particles/load.prtc");
    room.addFields();
    const int loadedFields = room.getFieldCount();
    // With a single loaded field, the drop to one field at the end would prove nothing.
    ASSERT_GT(loadedFields, 1);

    // Sources only describe fields. The existing fields are untouched by this call, and addFields
    // builds from whatever sources are set when it runs, so the order is set, clear, add.
    room.setSources({source(7, 900, 500, 0, 90, "red")});
    EXPECT_EQ(room.getFieldCount(), loadedFields) << "fields stay until cleared";
    room.clearFields();
    EXPECT_EQ(room.getFieldCount(), 0);
    room.addFields();
    // Stops the test here if the count is wrong, since the lines below index field 0.
    ASSERT_EQ(room.getFieldCount(), 1);
    EXPECT_EQ(room.getField(0).getCount(), 7);
    EXPECT_EQ(room.getField(0).getColor()[0], 255);
    EXPECT_EQ(room.getField(0).getColor()[1], 0);
}

// A room as turned and edited and sources placed by hand: floats with no
// short decimal form, negative zero, the smallest normal, a colour not in the table.
TEST_F(SceneEdit, WrittenFilesReadBackAsTheSameSceneBitForBit)
{
    Room original;
    original.loadRoom(TALVINE_SOURCE_DIR "/rooms/flower.room");
    original.rotateRoom(17.3f);
    // A copy, because inserting must not touch the room until setCorners takes the whole list.
    PointList corners = original.getCorners();
    corners.insert(corners.begin() + 3, Point2f{1000.0f / 3.0f, std::numeric_limits<float>::min()});
    // The offset counts the corner just inserted at index 3, so one original corner stays between
    // the two new ones. The room needs at least four corners for this offset to be in range.
    corners.insert(corners.begin() + 5, Point2f{-0.0f, 123456.789f});
    original.setCorners(corners);
    // Besides awkward floats, these cover a count of zero, a fan whose start equals its end, a
    // negative angle and an empty colour.
    original.setSources({source(4000, 1110.0f / 7.0f, 600.1f, 0.0f, 360.0f, "green"),
                         source(1, -0.0f, 1e-7f, -45.5f, 1.0f / 3.0f, "sunset"),
                         source(0, 960.0f, 540.0f, 10.0f, 10.0f, "")});

    std::ostringstream roomText;
    writeRoomFile(roomText, original.getCorners());
    std::ostringstream particlesText;
    writeParticlesFile(particlesText, original.getSources());
    const TempFile roomFile(roomText.str());
    const TempFile particlesFile(particlesText.str());
    Room reloaded;
    reloaded.loadRoom(roomFile.name());
    reloaded.loadParticles(particlesFile.name());

    expectSameShape(reloaded, original);
    // References into both rooms, valid here because neither room's sources change again.
    const std::vector<Room::fieldInfo>& want = original.getSources();
    const std::vector<Room::fieldInfo>& got = reloaded.getSources();
    ASSERT_EQ(got.size(), want.size()) << particlesText.str();
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].count, want[i].count);
        EXPECT_EQ(bitsOf(got[i].x), bitsOf(want[i].x)) << i;
        EXPECT_EQ(bitsOf(got[i].y), bitsOf(want[i].y)) << i;
        EXPECT_EQ(bitsOf(got[i].angleStart), bitsOf(want[i].angleStart)) << i;
        EXPECT_EQ(bitsOf(got[i].angleEnd), bitsOf(want[i].angleEnd)) << i;
        // An empty colour comes back as "white", the one value allowed to differ. A name outside
        // the colour table, such as "sunset", must survive unchanged.
        EXPECT_EQ(got[i].color, want[i].color.empty() ? "white" : want[i].color) << i;
    }
    EXPECT_EQ(roomText.str().front(), 'p');
    EXPECT_EQ(particlesText.str().substr(0, 2), "p\n");
}

} // namespace
} // namespace Talvine
