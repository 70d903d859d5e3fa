// Editing a scene with the mouse: corners dragged, inserted on a wall and
// removed, a new room drawn corner by corner, sources placed by dragging from
// their point, moved, resized with the wheel, recoloured and removed, and each
// step undone in turn. Every change goes straight to the room, and a change
// that would leave a room unable to hold particles is refused with a notice.
#pragma once

#include "notice.h"
#include "talvineCL.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Talvine {

// The pointer in scene pixels, as the frame found it.
struct PointerInput {
    std::optional<Point2f> cursor; // nothing off the scene
    bool leftPressed = false;
    bool leftDown = false;
    bool leftReleased = false;
    bool rightPressed = false;
    float wheel = 0.0f; // notches, away from the user positive
};

class SceneEditor {
public:
    static constexpr std::int32_t newSourceCount = 4000;
    // A wheel notch turns the range of a source being placed by this much.
    static constexpr float degreesPerNotch = 15.0f;

    // Handles within `pickRadius` scene pixels of the pointer are under it.
    explicit SceneEditor(float pickRadius);

    // Starts a new editing session on the room: nothing grabbed, nothing drawn, no steps to undo.
    void begin();
    void handlePointer(Room& room, const PointerInput& input, Notice& notice);
    // Delete: the corner or source at the point.
    void deleteAt(Room& room, std::optional<Point2f> at, Notice& notice);
    // C: the next colour of the table for the source at the point, or else the last one touched.
    void cycleColour(Room& room, std::optional<Point2f> at, Notice& notice);
    // N: starts drawing a new room, or drops the one being drawn.
    void startNewRoom(Notice& notice);
    // Ctrl+Z: the last corner of a room being drawn, else the last step.
    void undo(Room& room, Notice& notice);

    // What the handles show.
    const std::optional<PointList>& newRoomCorners() const { return newRoom; }
    std::optional<Room::fieldInfo> sourceBeingPlaced() const;
    std::optional<std::size_t> selectedSource() const { return selected; }

private:
    struct Snapshot {
        PointList corners; // open: without the copy of the first that closes them
        std::vector<Room::fieldInfo> sources;
    };
    // A source being placed: its point, and once the drag has left the point,
    // where the fan starts and how far the drag has swept around it.
    struct Placement {
        Point2f at;
        bool aimed = false;
        float start = 0.0f;
        float lastAngle = 0.0f;
        float swept = 0.0f;
    };
    enum class Grab { none, corner, source };

    void press(Room& room, Point2f at, Notice& notice);
    void drag(Room& room, Point2f at, Notice& notice);
    void release(Room& room, Notice& notice);
    void wheel(Room& room, std::optional<Point2f> at, float notches);
    void addNewRoomCorner(Room& room, Point2f at, Notice& notice);

    std::optional<std::size_t> cornerAt(const PointList& corners, Point2f at) const;
    std::optional<std::size_t> sourceAt(const Room& room, Point2f at) const;
    // The wall under the point, by the index of its first corner.
    std::optional<std::size_t> wallAt(const PointList& corners, Point2f at) const;

    // Remembers the room as it is, as the step to undo next.
    void remember(const Room& room);
    // Applies corners if they can hold particles; says why not otherwise.
    bool applyCorners(Room& room, PointList corners, Notice& notice);

    float pickRadius;
    std::vector<Snapshot> steps;
    Grab grab = Grab::none;
    std::size_t grabbed = 0;
    // The room before a drag, remembered as a step once the drag changes it.
    std::optional<Snapshot> beforeDrag;
    std::optional<Placement> placement;
    std::optional<PointList> newRoom;
    std::optional<std::size_t> selected;
    std::size_t nextColour = 0;
};

// The room's corners without the copies of the first that close them.
PointList openCorners(const Room& room);

} // namespace Talvine
