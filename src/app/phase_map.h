// The room's boundary map: each meeting of a particle with the room's own
// walls placed by where along the walls it was (0 to 1 from the first corner,
// by arc length) and the sine of its angle to the wall's normal (-1 to 1),
// counted into a grid of bins that fills over time.
#pragma once

#include "talvineCL.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Talvine {

class PhaseMap {
public:
    static constexpr int columns = 240;
    static constexpr int rows = 120;

    PhaseMap() : counts(columns * rows, 0) {}

    // The meetings of one update, with the room's corners as they stood.
    void add(const PointList& corners, const WallBounces& bounces);
    void clear();

    std::uint32_t count(int column, int row) const { return counts[static_cast<std::size_t>(row * columns + column)]; }
    std::uint32_t densest() const { return most; }
    // Goes up whenever a bin changes, so that a picture of the map is made anew only then.
    std::uint64_t revision() const { return changes; }

private:
    std::vector<std::uint32_t> counts; // row 0 holds the sines nearest 1
    std::uint32_t most = 0;
    std::uint64_t changes = 0;
};

// A place on the map: the arc fraction along the walls and the sine.
struct PhasePoint {
    float along;
    float sine;
};

// Where a meeting at `at` with the way `way` it came in lies on the map, as
// the room's records would place it: on the room's wall nearest to `at`,
// which must lie within `reach` scene pixels; nothing when no wall of the
// room is that near (the meeting was with a body).
std::optional<PhasePoint> phasePointOf(const PointList& corners, Point2f at, Point2f way, float reach);

// Where a ray starts that leaves the room's walls at arc fraction `along`
// with the sine `sine` to their normal: just inside the wall there, and its
// way into the room. Nothing for a room without walls.
struct RayStart {
    Point2f at;
    Point2f way;
};
std::optional<RayStart> rayFromWalls(const Room& room, float along, float sine);

} // namespace Talvine
