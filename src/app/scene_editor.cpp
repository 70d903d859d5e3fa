// The editor's rules. Positions are scene pixels; angles are degrees from +x
// towards +y, as in the particles file.
#include "scene_editor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Talvine {

namespace {

// The wheel walks a source's count along these steps.
constexpr std::array<std::int32_t, 14> countSteps{100,   250,   500,   1000,   2000,   4000,   8000,
                                                  16000, 32000, 64000, 125000, 250000, 500000, 1000000};
constexpr float fullTurn = 360.0f;

float distance(Point2f a, Point2f b) { return std::hypot(a.x - b.x, a.y - b.y); }

float degreesTowards(Point2f from, Point2f to)
{
    return std::atan2(to.y - from.y, to.x - from.x) * 180.0f / std::numbers::pi_v<float>;
}

// The change of angle from one direction to the next, the short way round.
float turnBetween(float from, float to)
{
    // The remainder lies strictly between -360 and 360, so one correction by a full turn is
    // enough. From 170 to -170 the difference is -340, which becomes 20; the result is above -180
    // and at most 180.
    float turn = std::fmod(to - from, fullTurn);
    if (turn > 180.0f) {
        turn -= fullTurn;
    } else if (turn <= -180.0f) {
        turn += fullTurn;
    }
    return turn;
}

// The nearest point of the wall from a to b, as a fraction of the way along it.
float alongWall(Point2f a, Point2f b, Point2f at)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    // Two corners on the same spot would make the division below 0 / 0.
    if (lengthSquared == 0.0f) {
        return 0.0f;
    }
    // Projects the point onto the wall and clamps it to the ends. For a wall from (0, 0) to (10,
    // 0) and a point at (4, 3) this is 40 / 100 = 0.4; a point at (-5, 3) gives 0, the first
    // corner.
    return std::clamp(((at.x - a.x) * dx + (at.y - a.y) * dy) / lengthSquared, 0.0f, 1.0f);
}

Point2f pointAlong(Point2f a, Point2f b, float fraction)
{
    return {a.x + (b.x - a.x) * fraction, a.y + (b.y - a.y) * fraction};
}

// Count need not be in the table itself: 3000 goes up to 4000 and down to 2000. At either end the
// count stays on the last entry, and one outside the table is brought to that end.
std::int32_t nextCount(std::int32_t count, bool up)
{
    if (up) {
        const auto larger = std::ranges::upper_bound(countSteps, count);
        return larger == countSteps.end() ? countSteps.back() : *larger;
    }
    const auto notSmaller = std::ranges::lower_bound(countSteps, count);
    return notSmaller == countSteps.begin() ? countSteps.front() : *(notSmaller - 1);
}

std::string refusal(const std::string& flaw)
{
    return "refused: a room needs three corners not on one line (that would leave " + flaw + ")";
}

} // namespace

PointList openCorners(const Room& room)
{
    PointList corners = room.getCorners();
    // The editor's indexes count open corners, so a closing copy must not become a second handle
    // on the first one. One corner is left even if all coincide.
    while (corners.size() > 1 && corners.back().x == corners.front().x && corners.back().y == corners.front().y) {
        corners.pop_back();
    }
    return corners;
}

SceneEditor::SceneEditor(float radius) : pickRadius(radius) {}

void SceneEditor::begin()
{
    steps.clear();
    grab = Grab::none;
    beforeDrag.reset();
    placement.reset();
    newRoom.reset();
    selected.reset();
}

void SceneEditor::handlePointer(Room& room, const PointerInput& input, Notice& notice)
{
    // With the cursor off the scene neither a press nor a drag runs, but a release still does, so
    // a drag cannot outlast the button.
    if (input.cursor && input.leftPressed) {
        press(room, *input.cursor, notice);
    } else if (input.cursor && input.leftDown) {
        drag(room, *input.cursor, notice);
    }
    // Also runs in frames where the button is simply up, which ends a drag whose release was not
    // reported.
    if (input.leftReleased || (!input.leftDown && !input.leftPressed)) {
        release(room, notice);
    }
    // Deleting during a left drag could shift the list that grabbed indexes.
    if (input.rightPressed && !input.leftDown) {
        deleteAt(room, input.cursor, notice);
    }
    if (input.wheel != 0.0f) {
        wheel(room, input.cursor, input.wheel);
    }
}

// Decides what a left press takes hold of, in order of priority: the room being drawn, a corner, a
// source, a wall, and last the free space inside the room, where a new source begins.
void SceneEditor::press(Room& room, Point2f at, Notice& notice)
{
    if (newRoom) {
        addNewRoomCorner(room, at, notice);
        return;
    }
    PointList corners = openCorners(room);
    if (const std::optional<std::size_t> corner = cornerAt(corners, at)) {
        grab = Grab::corner;
        grabbed = *corner;
        // Only a copy is taken here. It becomes an undo step in drag() at the first real change,
        // so a click that moves nothing leaves no step.
        beforeDrag = Snapshot{corners, room.getSources()};
        return;
    }
    if (const std::optional<std::size_t> source = sourceAt(room, at)) {
        grab = Grab::source;
        grabbed = *source;
        selected = *source;
        beforeDrag = Snapshot{corners, room.getSources()};
        return;
    }
    if (const std::optional<std::size_t> wall = wallAt(corners, at)) {
        const Point2f a = corners[*wall];
        const Point2f b = corners[(*wall + 1) % corners.size()];
        remember(room);
        // Wall i runs from corner i to the next, so its new corner goes in at i + 1. On the
        // closing wall of four corners, wall 3, that is index 4, the end of the list.
        const auto inserted = corners.begin() + static_cast<std::ptrdiff_t>(*wall) + 1;
        corners.insert(inserted, pointAlong(a, b, alongWall(a, b, at)));
        if (applyCorners(room, corners, notice)) {
            // The new corner can be dragged on with the same press.
            grab = Grab::corner;
            grabbed = *wall + 1;
            // The insertion is already a step, so dragging the new corner on adds none, and one
            // undo takes back both.
            beforeDrag.reset();
        } else {
            steps.pop_back();
        }
        return;
    }
    if (!room.contains(at)) {
        notice.say("refused: a source must lie inside the room");
        return;
    }
    placement = Placement{at};
}

void SceneEditor::drag(Room& room, Point2f at, Notice& notice)
{
    if (grab == Grab::corner) {
        PointList corners = openCorners(room);
        if (grabbed >= corners.size() || (corners[grabbed].x == at.x && corners[grabbed].y == at.y)) {
            return;
        }
        corners[grabbed] = at;
        // After a refusal the corner stays at its last accepted position. beforeDrag is moved out
        // at the first accepted change, so a whole drag is a single step.
        if (applyCorners(room, corners, notice) && beforeDrag) {
            steps.push_back(std::move(*beforeDrag));
            beforeDrag.reset();
        }
    } else if (grab == Grab::source) {
        std::vector<Room::fieldInfo> sources = room.getSources();
        if (grabbed >= sources.size() || (sources[grabbed].x == at.x && sources[grabbed].y == at.y)) {
            return;
        }
        if (!room.contains(at)) {
            notice.say("refused: a source must lie inside the room");
            return;
        }
        if (beforeDrag) {
            steps.push_back(std::move(*beforeDrag));
            beforeDrag.reset();
        }
        sources[grabbed].x = at.x;
        sources[grabbed].y = at.y;
        room.setSources(std::move(sources));
    } else if (placement) {
        Placement& p = *placement;
        if (!p.aimed) {
            if (distance(p.at, at) > pickRadius) {
                p.aimed = true;
                p.start = degreesTowards(p.at, at);
                p.lastAngle = p.start;
            }
            return;
        }
        const float angle = degreesTowards(p.at, at);
        // Adds up small turns instead of comparing with the start, so the sweep keeps its sense
        // and can pass 180 degrees. With lastAngle 170 and the pointer now at -170, swept grows by
        // 20.
        p.swept = std::clamp(p.swept + turnBetween(p.lastAngle, angle), -fullTurn, fullTurn);
        p.lastAngle = angle;
    }
}

void SceneEditor::release(Room& room, Notice& notice)
{
    grab = Grab::none;
    beforeDrag.reset();
    if (!placement) {
        return;
    }
    // Read before placement is cleared, since sourceBeingPlaced() builds its answer from it;
    // placement is set here, so placed holds a value.
    const std::optional<Room::fieldInfo> placed = sourceBeingPlaced();
    placement.reset();
    remember(room);
    std::vector<Room::fieldInfo> sources = room.getSources();
    sources.push_back(*placed);
    selected = sources.size() - 1;
    room.setSources(std::move(sources));
    ++nextColour;
    notice.say("source of " + std::to_string(placed->count) + " " + placed->color + " particles placed");
}

void SceneEditor::wheel(Room& room, std::optional<Point2f> at, float notches)
{
    if (placement) {
        // The wheel alone can aim a source: if the drag has not left the point, start is still 0,
        // and three notches give a fan from 0 to 45 degrees.
        placement->aimed = placement->aimed || notches != 0.0f;
        placement->swept = std::clamp(placement->swept + notches * degreesPerNotch, -fullTurn, fullTurn);
        return;
    }
    const std::optional<std::size_t> source = at ? sourceAt(room, *at) : std::nullopt;
    if (!source) {
        return;
    }
    std::vector<Room::fieldInfo> sources = room.getSources();
    const std::int32_t count = nextCount(sources[*source].count, notches > 0.0f);
    if (count == sources[*source].count) {
        return;
    }
    remember(room);
    sources[*source].count = count;
    selected = *source;
    room.setSources(std::move(sources));
}

// Expects newRoom to be set, as press() checks. A click away from the first corner adds a corner;
// one within the pick radius of it tries to close the room and is not itself added.
void SceneEditor::addNewRoomCorner(Room& room, Point2f at, Notice& notice)
{
    PointList& drawn = *newRoom;
    if (drawn.empty() || distance(drawn.front(), at) > pickRadius) {
        drawn.push_back(at);
        return;
    }
    if (drawn.size() < 3) {
        notice.say("refused: a room needs at least three corners");
        return;
    }
    remember(room);
    if (!applyCorners(room, drawn, notice)) {
        steps.pop_back();
        return;
    }
    newRoom.reset();
    notice.say("new room of " + std::to_string(drawn.size()) + " corners");
}

void SceneEditor::deleteAt(Room& room, std::optional<Point2f> at, Notice& notice)
{
    if (!at) {
        return;
    }
    PointList corners = openCorners(room);
    if (const std::optional<std::size_t> corner = cornerAt(corners, *at)) {
        remember(room);
        corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(*corner));
        if (!applyCorners(room, corners, notice)) {
            steps.pop_back();
        }
        return;
    }
    if (const std::optional<std::size_t> source = sourceAt(room, *at)) {
        remember(room);
        std::vector<Room::fieldInfo> sources = room.getSources();
        sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(*source));
        // Sources behind the erased one move down by one, so the selected index could now mean
        // another source.
        selected.reset();
        room.setSources(std::move(sources));
        return;
    }
    notice.say("nothing to delete under the pointer: point at a corner or a source");
}

void SceneEditor::cycleColour(Room& room, std::optional<Point2f> at, Notice& notice)
{
    std::optional<std::size_t> source = at ? sourceAt(room, *at) : std::nullopt;
    if (!source && selected && *selected < room.getSources().size()) {
        source = selected;
    }
    const std::vector<std::string> colours = colorNames();
    if (!source || colours.empty()) {
        notice.say("point at a source to change its colour");
        return;
    }
    remember(room);
    std::vector<Room::fieldInfo> sources = room.getSources();
    std::string& colour = sources[*source].color;
    const auto current = std::ranges::find(colours, colour);
    colour = current == colours.end() || current + 1 == colours.end() ? colours.front() : *(current + 1);
    selected = source;
    // colour refers into sources, so the message is made before the list is moved away.
    notice.say("source colour " + colour);
    room.setSources(std::move(sources));
}

void SceneEditor::startNewRoom(Notice& notice)
{
    if (newRoom) {
        newRoom.reset();
        notice.say("new room dropped");
        return;
    }
    newRoom.emplace();
    placement.reset();
    // Lets go of what was grabbed in the old room, so a button still held does not go on dragging
    // it.
    grab = Grab::none;
    notice.say("new room: click its corners, then its first corner again to close it");
}

void SceneEditor::undo(Room& room, Notice& notice)
{
    if (newRoom) {
        if (newRoom->empty()) {
            // newRoom is set, so this call takes the branch that drops the drawing.
            startNewRoom(notice);
        } else {
            newRoom->pop_back();
        }
        return;
    }
    if (steps.empty()) {
        notice.say("nothing to undo");
        return;
    }
    Snapshot& last = steps.back();
    // Corners go first because only they can be refused, which leaves the sources untouched. last
    // refers into steps, so pop_back() waits until its sources are moved out.
    if (!applyCorners(room, last.corners, notice)) {
        return;
    }
    room.setSources(std::move(last.sources));
    steps.pop_back();
    selected.reset();
    notice.say("undone");
}

std::optional<Room::fieldInfo> SceneEditor::sourceBeingPlaced() const
{
    if (!placement) {
        return std::nullopt;
    }
    const std::vector<std::string> colours = colorNames();
    Room::fieldInfo source;
    source.count = newSourceCount;
    source.x = placement->at.x;
    source.y = placement->at.y;
    // A click that never left the point makes a whole ring.
    source.angleStart = placement->aimed ? placement->start : 0.0f;
    // The sweep is signed, so the end may lie below the start: 30 with a sweep of -90 ends at -60.
    source.angleEnd = placement->aimed ? placement->start + placement->swept : fullTurn;
    source.color = colours.empty() ? std::string() : colours[nextColour % colours.size()];
    return source;
}

std::optional<std::size_t> SceneEditor::cornerAt(const PointList& corners, Point2f at) const
{
    std::optional<std::size_t> nearest;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (distance(corners[i], at) <= pickRadius &&
            (!nearest || distance(corners[i], at) < distance(corners[*nearest], at))) {
            nearest = i;
        }
    }
    return nearest;
}

// Takes the topmost source within reach, not the nearest as cornerAt() does.
std::optional<std::size_t> SceneEditor::sourceAt(const Room& room, Point2f at) const
{
    const std::vector<Room::fieldInfo>& sources = room.getSources();
    // The last placed lies on top.
    for (std::size_t i = sources.size(); i-- > 0;) {
        if (distance({sources[i].x, sources[i].y}, at) <= pickRadius) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> SceneEditor::wallAt(const PointList& corners, Point2f at) const
{
    if (corners.size() < 2) {
        return std::nullopt;
    }
    std::optional<std::size_t> nearest;
    float nearestDistance = pickRadius;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point2f a = corners[i];
        const Point2f b = corners[(i + 1) % corners.size()];
        const float d = distance(pointAlong(a, b, alongWall(a, b, at)), at);
        if (d <= nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    return nearest;
}

// Reads the room itself, so it must be called before the change is applied; a caller whose change
// is refused pops the step again.
void SceneEditor::remember(const Room& room) { steps.push_back({openCorners(room), room.getSources()}); }

// The editor's corner changes, undo included, reach the room only through here. On a flaw the room
// is not touched.
bool SceneEditor::applyCorners(Room& room, PointList corners, Notice& notice)
{
    if (const std::optional<std::string> flaw = roomFlaw(corners)) {
        notice.say(refusal(*flaw));
        return false;
    }
    room.setCorners(std::move(corners));
    return true;
}

} // namespace Talvine
