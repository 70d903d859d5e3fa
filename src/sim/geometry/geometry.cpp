// The host side of the room's geometry: the orientation of a corner list, a
// point inside it, and whether a wall lies along another.
#include "geometry/geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Talvine::Geometry {

bool insideScenery(const Scenery& scenery, Point2f p)
{
    if (!isClosed(scenery.corners))
        return false;
    bool inside = insideCorners(scenery.corners, p);
    for (const Body& body : scenery.bodies)
        if (keepsParticlesOut(body))
            inside = inside != insideCorners(body.corners, p);
    return inside;
}

bool liesOn(Point2f p, Point2f c, Point2f d)
{
    const double wallX = static_cast<double>(d.x) - c.x;
    const double wallY = static_cast<double>(d.y) - c.y;
    const double length = std::hypot(wallX, wallY);
    if (!(length > 0.0))
        return std::hypot(static_cast<double>(p.x) - c.x, static_cast<double>(p.y) - c.y) <= alongTolerance;
    const double offsetX = static_cast<double>(p.x) - c.x;
    const double offsetY = static_cast<double>(p.y) - c.y;
    const double across = (wallX * offsetY - wallY * offsetX) / length;
    const double along = (wallX * offsetX + wallY * offsetY) / length;
    return std::fabs(across) <= alongTolerance && along >= -alongTolerance && along <= length + alongTolerance;
}

float orientationOf(const PointList& corners)
{
    if (!isClosed(corners))
        return 0.0f;
    double twiceArea = 0.0;
    for (std::size_t k = 1; k < corners.size(); ++k)
        twiceArea +=
            static_cast<double>(corners[k - 1].x) * corners[k].y - static_cast<double>(corners[k].x) * corners[k - 1].y;
    return twiceArea > 0.0 ? 1.0f : twiceArea < 0.0 ? -1.0f : 0.0f;
}

namespace {

// Where the edges of the room's closed list and of the closed bodies cross
// the line at height y, sorted.
std::vector<double> crossingsAtHeight(const Scenery& scenery, float y)
{
    std::vector<double> xs;
    const auto add = [&](const PointList& corners) {
        for (std::size_t k = 1; k < corners.size(); ++k) {
            const Edge edge{corners[k - 1], corners[k]};
            if (!spansHeight(edge, {edge.from.x, y}))
                continue;
            const double fraction =
                (static_cast<double>(y) - edge.from.y) / (static_cast<double>(edge.to.y) - edge.from.y);
            xs.push_back(edge.from.x + fraction * (static_cast<double>(edge.to.x) - edge.from.x));
        }
    };
    add(scenery.corners);
    for (const Body& body : scenery.bodies)
        if (keepsParticlesOut(body))
            add(body.corners);
    std::sort(xs.begin(), xs.end());
    return xs;
}

} // namespace

std::optional<Point2f> pointInside(const PointList& corners) { return pointInside(Scenery{corners, false, {}}); }

std::optional<Point2f> pointInside(const Scenery& scenery)
{
    const PointList& corners = scenery.corners;
    if (!isClosed(corners))
        return std::nullopt;
    std::vector<float> heights;
    for (const Point2f corner : corners)
        heights.push_back(corner.y);
    std::sort(heights.begin(), heights.end());
    // The middles of the widest gaps between the corners' heights, widest first:
    // along such a line the room is widest where no corner pinches it.
    std::vector<std::pair<float, float>> gaps;
    for (std::size_t k = 1; k < heights.size(); ++k)
        gaps.emplace_back(heights[k] - heights[k - 1], heights[k - 1] + (heights[k] - heights[k - 1]) / 2.0f);
    std::sort(gaps.begin(), gaps.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    constexpr std::size_t linesTried = 8;
    for (std::size_t line = 0; line < gaps.size() && line < linesTried; ++line) {
        const float y = gaps[line].second;
        const std::vector<double> xs = crossingsAtHeight(scenery, y);
        // The even-odd rule: the room lies between crossings 0 and 1, 2 and 3, ...
        std::vector<std::pair<double, double>> spans;
        for (std::size_t k = 1; k < xs.size(); k += 2)
            spans.emplace_back(xs[k] - xs[k - 1], (xs[k - 1] + xs[k]) / 2.0);
        std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& span : spans) {
            const Point2f candidate{static_cast<float>(span.second), y};
            if (insideScenery(scenery, candidate))
                return candidate;
        }
    }
    return std::nullopt;
}

} // namespace Talvine::Geometry
