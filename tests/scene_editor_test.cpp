// Editing with the mouse, without a window: the pointer as the frame loop
// hands it over, and the room and notice it leaves.
#include "scene_editor.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Talvine {
namespace {

using Testing::expectPoints;

// The reach of the pointer in these tests. A press at (903, 97) is about 4.2 from the corner (900,
// 100) and grabs it.
constexpr float pick = 10.0f;
// Listed without repeating the first corner, the form in which corners() returns them.
const PointList square{{100, 100}, {900, 100}, {900, 700}, {100, 700}};
// Has the fewest corners a room can have, so deleting any one of them must be refused.
const PointList triangle{{100, 100}, {500, 100}, {100, 500}};

// Each test feeds single frames to one editor, which acts on the room and notice kept here. The
// square is set directly on the room, not through the editor, so it is not a step that undo can
// take back.
class Editing : public Testing::RoomSettingsTest {
protected:
    void SetUp() override
    {
        RoomSettingsTest::SetUp();
        room.setCorners(square);
        editor.begin();
    }

    // The flags go by position: a press frame sets the first two, a drag frame only the second, a
    // release frame only the third, and a right click only the fourth.
    void press(Point2f at) { frame({at, true, true, false, false, 0.0f}); }
    void dragTo(Point2f at, float wheel = 0.0f) { frame({at, false, true, false, false, wheel}); }
    void release(Point2f at) { frame({at, false, false, true, false, 0.0f}); }
    void click(Point2f at)
    {
        press(at);
        release(at);
    }
    void rightClick(Point2f at) { frame({at, false, false, false, true, 0.0f}); }
    void wheel(Point2f at, float notches) { frame({at, false, false, false, false, notches}); }
    void frame(const PointerInput& input) { editor.handlePointer(room, input, notice); }

    PointList corners() const { return openCorners(room); }
    // Matches part of the text, so a test depends on the key words of a notice and not on its full
    // wording.
    bool noticeSays(const std::string& part) const { return notice.text().find(part) != std::string::npos; }

    Room room;
    SceneEditor editor{pick};
    Notice notice;
};

TEST_F(Editing, DraggingACornerMovesItAndUndoPutsItBack)
{
    // The press is 3 off in x and y, yet the corner ends exactly at the pointer's last position:
    // the offset of the grab is not carried along.
    press({903, 97});
    dragTo({950, 80});
    dragTo({1000, 50});
    release({1000, 50});
    expectPoints(corners(), {{100, 100}, {1000, 50}, {900, 700}, {100, 700}});
    EXPECT_EQ(room.getMaxX(), 1000.0f) << "the box follows the corners";
    // Both drag frames form one step, so a single undo returns to the square and the next finds
    // nothing.
    editor.undo(room, notice);
    expectPoints(corners(), square);
    editor.undo(room, notice);
    EXPECT_TRUE(noticeSays("nothing to undo"));
}

TEST_F(Editing, ACornerIsNeverDraggedOrDeletedIntoARoomThatCannotHoldParticles)
{
    room.setCorners(triangle);
    press({500, 100});
    // At x = 100 the moved corner lines up with (100, 100) and (100, 500), leaving no area.
    dragTo({100, 300}); // onto the line of the other two
    release({100, 300});
    expectPoints(corners(), triangle);
    EXPECT_TRUE(noticeSays("refused"));

    for (const Point2f at : triangle) {
        editor.deleteAt(room, at, notice);
        expectPoints(corners(), triangle);
    }
    rightClick({100, 500});
    expectPoints(corners(), triangle);
    EXPECT_TRUE(noticeSays("1 distinct corner") || noticeSays("2 distinct corners")) << notice.text();
    editor.undo(room, notice);
    EXPECT_TRUE(noticeSays("nothing to undo")) << "refused steps leave nothing to undo";
}

TEST_F(Editing, AClickOnAWallInsertsACornerThereThatDeleteRemovesAndUndoRestores)
{
    // The click is 3 away from the wall, and the new corner is put on the wall itself at y = 100,
    // between the two corners it joins.
    click({500, 103});
    expectPoints(corners(), {{100, 100}, {500, 100}, {900, 100}, {900, 700}, {100, 700}});
    click({100, 400}); // the closing wall, from the last corner back to the first
    expectPoints(corners(), {{100, 100}, {500, 100}, {900, 100}, {900, 700}, {100, 700}, {100, 400}});
    editor.deleteAt(room, Point2f{500, 100}, notice);
    rightClick({900, 700});
    expectPoints(corners(), {{100, 100}, {900, 100}, {100, 700}, {100, 400}});
    // Takes back, newest first, the two deletions and the corner on the closing wall; the first
    // inserted corner is still there until the fourth undo.
    for (int i = 0; i < 3; ++i) {
        editor.undo(room, notice);
    }
    expectPoints(corners(), {{100, 100}, {500, 100}, {900, 100}, {900, 700}, {100, 700}});
    editor.undo(room, notice);
    expectPoints(corners(), square);
}

TEST_F(Editing, ANewRoomIsDrawnClickByClickAndClosedOnItsFirstCorner)
{
    editor.startNewRoom(notice);
    click({200, 200});
    click({600, 200});
    // About 7.1 from the first corner, within reach, so this click tries to close the room instead
    // of adding a corner. The refusal keeps the two corners drawn so far.
    click({205, 195});
    EXPECT_TRUE(noticeSays("at least three corners")) << "two corners do not close";
    expectPoints(corners(), square);
    click({400, 600});
    click({300, 700});
    editor.undo(room, notice); // drops the last corner drawn
    // Exactly 5 from the first corner: it closes the room and adds no corner of its own.
    click({203, 204});
    expectPoints(corners(), {{200, 200}, {600, 200}, {400, 600}});
    // The mean is over the three drawn corners, 1200 / 3 = 400. Counting the closing repeat of
    // (200, 200) would give 350.
    EXPECT_EQ(room.getCenter().x, (200.0f + 600.0f + 400.0f) * (1.0f / 3.0f));
    editor.undo(room, notice);
    expectPoints(corners(), square);

    editor.startNewRoom(notice);
    click({100, 100});
    click({200, 200});
    click({300, 300});
    click({100, 100});
    EXPECT_TRUE(noticeSays("one line"));
    expectPoints(corners(), square);
    // Called with a drawing still open after the refused close, this ends the drawing instead of
    // beginning another.
    editor.startNewRoom(notice);
    EXPECT_FALSE(editor.newRoomCorners());
}

TEST_F(Editing, SourcesArePlacedByDraggingFromTheirPoint)
{
    const std::vector<std::string> colours = colorNames();
    click({500, 400});
    ASSERT_EQ(room.getSources().size(), 1u);
    // A copy, since placing the next source changes the list.
    const Room::fieldInfo ring = room.getSources()[0];
    EXPECT_EQ(ring.count, SceneEditor::newSourceCount);
    EXPECT_EQ(ring.x, 500.0f);
    EXPECT_EQ(ring.angleStart, 0.0f);
    EXPECT_EQ(ring.angleEnd, 360.0f) << "a click is a whole ring";
    EXPECT_EQ(ring.color, colours[0]);

    // Aimed down (90 degrees), then swept a quarter turn on towards 180, and two notches more.
    press({300, 300});
    // Only 4 from the press and so under the pick distance of 10: the source is still a whole
    // ring.
    dragTo({300, 304});
    EXPECT_EQ(editor.sourceBeingPlaced()->angleEnd, 360.0f) << "still within the point";
    // Leaving the point fixes the start angle at 90. The next frames point to 135 and then 180,
    // which move the end, and the wheel adds its two notches on top of 180.
    dragTo({300, 400});
    dragTo({250, 350});
    dragTo({200, 300}, 2.0f);
    release({200, 300});
    ASSERT_EQ(room.getSources().size(), 2u);
    const Room::fieldInfo fan = room.getSources()[1];
    EXPECT_FLOAT_EQ(fan.angleStart, 90.0f);
    EXPECT_FLOAT_EQ(fan.angleEnd, 90.0f + 90.0f + 2.0f * SceneEditor::degreesPerNotch);
    EXPECT_EQ(fan.color, colours[1]);

    click({50, 50});
    EXPECT_EQ(room.getSources().size(), 2u);
    EXPECT_TRUE(noticeSays("inside the room"));
    // Two undos empty the list because the refused click at (50, 50) left no step.
    editor.undo(room, notice);
    editor.undo(room, notice);
    EXPECT_TRUE(room.getSources().empty());
}

TEST_F(Editing, TheWheelColourDragAndDeleteChangeTheSourceUnderThePointer)
{
    click({500, 400});
    // A notch doubles or halves the count: 4000 becomes 8000, then two notches back give 4000 and
    // 2000.
    wheel({502, 401}, 1.0f);
    EXPECT_EQ(room.getSources()[0].count, 8000);
    wheel({502, 401}, -1.0f);
    wheel({502, 401}, -1.0f);
    EXPECT_EQ(room.getSources()[0].count, 2000);
    wheel({700, 400}, 1.0f);
    EXPECT_EQ(room.getSources()[0].count, 2000) << "no source under the pointer";

    const std::vector<std::string> colours = colorNames();
    editor.cycleColour(room, Point2f{500, 400}, notice);
    EXPECT_EQ(room.getSources()[0].color, colours[1]);
    // With no pointer position, the change falls on the source last touched.
    editor.cycleColour(room, std::nullopt, notice);
    EXPECT_EQ(room.getSources()[0].color, colours[2]) << "the last source touched";

    press({500, 400});
    dragTo({600, 450});
    dragTo({2000, 450}); // outside the room: refused, the source stays where it was
    release({2000, 450});
    EXPECT_EQ(room.getSources()[0].x, 600.0f);
    EXPECT_TRUE(noticeSays("inside the room"));

    rightClick({600, 450});
    EXPECT_TRUE(room.getSources().empty());
    // The first undo brings the deleted source back at (600, 450); the second takes back the whole
    // drag, to x = 500.
    editor.undo(room, notice);
    editor.undo(room, notice);
    ASSERT_EQ(room.getSources().size(), 1u);
    EXPECT_EQ(room.getSources()[0].x, 500.0f);
}

} // namespace
} // namespace Talvine
