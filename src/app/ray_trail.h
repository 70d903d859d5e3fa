// The path of a single ray: one particle of the simulation, launched alone,
// whose last bounces are kept as the corners of a polyline from where it
// bounced to where it is. A bounce is told by its velocity: a particle in
// free flight keeps its velocity bit for bit, and one that met a wall in an
// update has a new one, so the bounce point is where its way in and its way
// out meet.
#pragma once

#include "phase_map.h"
#include "talvineCL.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace Talvine {

// A bounce the trail has just seen: where, and the velocity the ray met it with.
struct RayBounce {
    Point2f at;
    Point2f velocity;
};

class RayTrail {
public:
    static constexpr std::size_t keptBounces = 200;

    RayTrail(Point2f start, Point2f velocity);

    // The ray's particle after an update (or a turn of the room) from where the
    // trail last saw it: a new velocity is a bounce, which it returns.
    std::optional<RayBounce> follow(Point2f position, Point2f velocity);

    std::int64_t bounceCount() const { return bounces; }
    Point2f position() const { return now; }
    // Where it started (while none of its bounces has been dropped), its last
    // keptBounces bounce points, and where it is.
    std::vector<Point2f> polyline() const;

private:
    Point2f start;
    Point2f now;
    Point2f way; // the velocity it flies with
    std::deque<Point2f> corners;
    std::int64_t bounces = 0;
};

// The ray in a room: a field of one particle, which the room updates and
// turns with the others, found again by its particle list (which stays where
// it is while the room moves the field in its list), and the ray's trail.
class SingleRay {
public:
    // Launches the ray from a point inside the room along `direction`, at the
    // speed of the medium there, in place of any ray before it. Does nothing
    // and returns false at a point outside the room or without a direction.
    bool launch(Room& room, Point2f at, Point2f direction);
    // After an update or a turn of the room; a ray whose field is gone is forgotten.
    void follow(const Room& room);
    // Takes the ray out of the room; false if there is none.
    bool clear(Room& room);
    // The room's fields were made anew: the ray went with them.
    void forget();
    const std::optional<RayTrail>& trail() const { return path; }
    // Where its last bounces off the room's own walls lie on the boundary map,
    // placed with the walls as they stood at each; bounces off bodies have no place there.
    const std::deque<PhasePoint>& mapPoints() const { return onMap; }

private:
    std::optional<int> fieldIndex(const Room& room) const;

    const PointList* particle = nullptr;
    std::optional<RayTrail> path;
    std::deque<PhasePoint> onMap;
};

} // namespace Talvine
