// The boundary map's bins, and the ray that starts from a point of it.
#include "phase_map.h"

#include <algorithm>
#include <cmath>

namespace Talvine {

namespace {

// The arc length along the walls up to the start of each wall, and the whole.
std::vector<double> lengthsBefore(const PointList& corners)
{
    std::vector<double> before{0.0};
    for (std::size_t k = 1; k < corners.size(); ++k)
        before.push_back(before.back() + std::hypot(static_cast<double>(corners[k].x) - corners[k - 1].x,
                                                    static_cast<double>(corners[k].y) - corners[k - 1].y));
    return before;
}

int binOf(double fraction, int bins) { return std::clamp(static_cast<int>(std::floor(fraction * bins)), 0, bins - 1); }

} // namespace

void PhaseMap::add(const PointList& corners, const WallBounces& bounces)
{
    const std::vector<double> before = lengthsBefore(corners);
    const double whole = before.back();
    if (!(whole > 0.0) || bounces.records.empty())
        return;
    ++changes;
    for (const WallBounce& bounce : bounces.records) {
        const auto wall = static_cast<std::size_t>(bounce.wall);
        if (wall + 1 >= before.size())
            continue;
        const double along = (before[wall] + bounce.along * (before[wall + 1] - before[wall])) / whole;
        const int column = binOf(along, columns);
        const int row = binOf((1.0 - static_cast<double>(bounce.sine)) / 2.0, rows);
        std::uint32_t& bin = counts[static_cast<std::size_t>(row * columns + column)];
        bin += 1;
        most = std::max(most, bin);
    }
}

void PhaseMap::clear()
{
    std::fill(counts.begin(), counts.end(), 0u);
    most = 0;
    ++changes;
}

std::optional<PhasePoint> phasePointOf(const PointList& corners, Point2f at, Point2f way, float reach)
{
    const std::vector<double> before = lengthsBefore(corners);
    const double speed = std::hypot(static_cast<double>(way.x), static_cast<double>(way.y));
    if (corners.size() < 2 || !(before.back() > 0.0) || !(speed > 0.0))
        return std::nullopt;
    std::optional<PhasePoint> nearest;
    double nearestDistance = reach;
    for (std::size_t wall = 0; wall + 1 < corners.size(); ++wall) {
        const double length = before[wall + 1] - before[wall];
        if (!(length > 0.0))
            continue;
        const double ux = (static_cast<double>(corners[wall + 1].x) - corners[wall].x) / length;
        const double uy = (static_cast<double>(corners[wall + 1].y) - corners[wall].y) / length;
        const double dx = static_cast<double>(at.x) - corners[wall].x;
        const double dy = static_cast<double>(at.y) - corners[wall].y;
        const double t = std::clamp(dx * ux + dy * uy, 0.0, length);
        const double distance = std::hypot(dx - t * ux, dy - t * uy);
        if (distance <= nearestDistance) {
            nearestDistance = distance;
            nearest = PhasePoint{static_cast<float>((before[wall] + t) / before.back()),
                                 static_cast<float>((way.x * ux + way.y * uy) / speed)};
        }
    }
    return nearest;
}

std::optional<RayStart> rayFromWalls(const Room& room, float along, float sine)
{
    const PointList corners = room.getCorners();
    const std::vector<double> before = lengthsBefore(corners);
    if (corners.size() < 2 || !(before.back() > 0.0))
        return std::nullopt;
    const double target = std::clamp(static_cast<double>(along), 0.0, 1.0) * before.back();
    std::size_t wall = 0;
    while (wall + 2 < corners.size() && before[wall + 1] < target)
        ++wall;
    const Point2f a = corners[wall];
    const Point2f b = corners[wall + 1];
    const double length = before[wall + 1] - before[wall];
    const double t = length > 0.0 ? (target - before[wall]) / length : 0.0;
    const double ux = (b.x - a.x) / length;
    const double uy = (b.y - a.y) / length;
    // The wall's normal towards the room: the inside test of a point a little way along it.
    const double px = a.x + t * (b.x - a.x);
    const double py = a.y + t * (b.y - a.y);
    constexpr double inset = 0.01; // scene pixels inside the wall
    double nx = -uy;
    double ny = ux;
    if (!room.contains({static_cast<float>(px + nx * inset), static_cast<float>(py + ny * inset)})) {
        nx = -nx;
        ny = -ny;
    }
    // The sine is the way's share along the wall, as the records count it.
    const double s = std::clamp(static_cast<double>(sine), -1.0, 1.0);
    const double c = std::sqrt(1.0 - s * s);
    return RayStart{{static_cast<float>(px + nx * inset), static_cast<float>(py + ny * inset)},
                    {static_cast<float>(s * ux + c * nx), static_cast<float>(s * uy + c * ny)}};
}

} // namespace Talvine
