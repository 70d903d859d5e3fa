// The bounce points of a ray, from its velocity before and after each update.
#include "ray_trail.h"

#include <cmath>
#include <optional>

namespace Talvine {

namespace {

// Where the line through `from` along `in` meets the line through `to` along
// `out`, if the two meet within a step's reach of both points; a bounce in a
// corner, twice in one update, may send the ray back parallel to its way in.
std::optional<Point2f> meetingOf(Point2f from, Point2f in, Point2f to, Point2f out)
{
    const double cross = static_cast<double>(in.x) * out.y - static_cast<double>(in.y) * out.x;
    const double inLength = std::hypot(in.x, in.y);
    const double outLength = std::hypot(out.x, out.y);
    if (!(std::fabs(cross) > 1e-6 * inLength * outLength))
        return std::nullopt;
    const double dx = static_cast<double>(to.x) - from.x;
    const double dy = static_cast<double>(to.y) - from.y;
    const double a = (dx * out.y - dy * out.x) / cross;
    const Point2f meeting{static_cast<float>(from.x + a * in.x), static_cast<float>(from.y + a * in.y)};
    const double reach = std::hypot(dx, dy) + 2.0;
    if (!(std::hypot(meeting.x - from.x, meeting.y - from.y) <= reach &&
          std::hypot(meeting.x - to.x, meeting.y - to.y) <= reach))
        return std::nullopt;
    return meeting;
}

} // namespace

RayTrail::RayTrail(Point2f from, Point2f velocity) : start(from), now(from), way(velocity) {}

std::optional<RayBounce> RayTrail::follow(Point2f position, Point2f velocity)
{
    std::optional<RayBounce> bounce;
    if (velocity.x != way.x || velocity.y != way.y) {
        // Where the ways do not meet nearby, the point it left from stands for the bounce.
        const Point2f at = meetingOf(now, way, position, velocity).value_or(now);
        bounce = RayBounce{at, way};
        corners.push_back(at);
        if (corners.size() > keptBounces)
            corners.pop_front();
        ++bounces;
        way = velocity;
    }
    now = position;
    return bounce;
}

std::vector<Point2f> RayTrail::polyline() const
{
    std::vector<Point2f> line;
    if (static_cast<std::size_t>(bounces) <= keptBounces)
        line.push_back(start);
    line.insert(line.end(), corners.begin(), corners.end());
    line.push_back(now);
    return line;
}

bool SingleRay::launch(Room& room, Point2f at, Point2f direction)
{
    if (!room.contains(at) || (direction.x == 0.0f && direction.y == 0.0f))
        return false;
    clear(room);
    const float degrees = static_cast<float>(std::atan2(direction.y, direction.x) * 180.0 / std::acos(-1.0));
    // One particle: the source's fan starts, and ends, at its direction.
    room.initField({1, at.x, at.y, degrees, degrees + 360.0f, 0.0f, 0.0f, "white"});
    const ParticleField& field = room.getField(room.getFieldCount() - 1);
    particle = &field.getPositions();
    path.emplace(field.getPositions().front(), field.getVelocities().front());
    return true;
}

std::optional<int> SingleRay::fieldIndex(const Room& room) const
{
    if (!path)
        return std::nullopt;
    for (int k = room.getFieldCount() - 1; k >= 0; --k)
        if (&room.getField(k).getPositions() == particle)
            return k;
    return std::nullopt;
}

void SingleRay::follow(const Room& room)
{
    const std::optional<int> index = fieldIndex(room);
    if (!index) {
        forget();
        return;
    }
    // A bounce point lies on the wall it met within rounding; a corner's double bounce, near one of its two.
    constexpr float wallReach = 2.0f; // scene pixels
    const ParticleField& field = room.getField(*index);
    const std::optional<RayBounce> bounce = path->follow(field.getPositions().front(), field.getVelocities().front());
    if (!bounce)
        return;
    // The way it went: against its velocity while time runs backwards.
    const float forwards = Room::interval < 0.0f ? -1.0f : 1.0f;
    const Point2f way{forwards * bounce->velocity.x, forwards * bounce->velocity.y};
    if (const std::optional<PhasePoint> point = phasePointOf(room.getCorners(), bounce->at, way, wallReach)) {
        onMap.push_back(*point);
        if (onMap.size() > RayTrail::keptBounces)
            onMap.pop_front();
    }
}

bool SingleRay::clear(Room& room)
{
    const std::optional<int> index = fieldIndex(room);
    if (index)
        room.removeField(*index);
    const bool had = path.has_value();
    forget();
    return had;
}

void SingleRay::forget()
{
    path.reset();
    onMap.clear();
    particle = nullptr;
}

} // namespace Talvine
