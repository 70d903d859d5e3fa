// Plain geometry of the room's corners, shared by host code and device kernels:
// the even-odd inside test and the turn of a point about the room's center.
#pragma once

#include "geometry/orientation.h"
#include "talvineCL.h"

#include <cstddef>
#include <optional>

namespace Talvine::Geometry {

struct Edge {
    Point2f from;
    Point2f to;
};

// Whether the edge spans p's height, its lower end included: only such an edge
// can cross a ray from p towards +x.
inline bool spansHeight(Edge edge, Point2f p) { return (edge.from.y > p.y) != (edge.to.y > p.y); }

// Whether a ray from p towards +x crosses the edge, given on which side of the
// edge p lies (whether cross(edge.to - edge.from, p - edge.from) is positive,
// negative or neither): one step of the even-odd rule. Every test is made (&,
// not &&), so that a loop over many points runs free of branches.
inline bool rayCrossesOnSide(Edge edge, Point2f p, bool positive, bool negative)
{
    const Point2f a = edge.from;
    const Point2f b = edge.to;
    // The ray crosses an edge that spans p's height when p lies on its -x side.
    const bool upwards = b.y > a.y;
    return spansHeight(edge, p) & ((upwards & positive) | (!upwards & negative));
}

inline bool rayCrossesOnSide(Edge edge, Point2f p, int side) { return rayCrossesOnSide(edge, p, side > 0, side < 0); }

// rayCrossesOnSide with the side decided exactly (orientation.h): in plain
// float, a point 2e-5 px inside a wall at x = 1720, below the spacing of
// floats there, can come out on the wrong side.
inline bool rayCrosses(Edge edge, Point2f p) { return rayCrossesOnSide(edge, p, orientation(edge.from, edge.to, p)); }

// Even-odd rule: p is inside when a ray from p towards +x crosses an odd number
// of the edges edgeAt(0) ... edgeAt(edgeCount - 1). No edges: nothing is inside.
template <typename EdgeAt>
bool insidePolygon(std::size_t edgeCount, const EdgeAt& edgeAt, Point2f p)
{
    bool inside = false;
    for (std::size_t k = 0; k < edgeCount; ++k)
        inside = inside != rayCrosses(edgeAt(k), p);
    return inside;
}

// A corner list encloses a room when it ends where it starts and has at least three walls.
inline bool isClosed(const PointList& corners)
{
    return corners.size() >= 4 && corners.front().x == corners.back().x && corners.front().y == corners.back().y;
}

// The closed corner list's own inside test; an open list encloses nothing.
inline bool insideCorners(const PointList& corners, Point2f p)
{
    const std::size_t edges = isClosed(corners) ? corners.size() - 1 : 0;
    return insidePolygon(
        edges,
        [&](std::size_t k) {
            return Edge{corners[k], corners[k + 1]};
        },
        p);
}

// A closed mirror or absorber: particles stay outside it. Glass lets them in.
inline bool keepsParticlesOut(const Body& body) { return body.closed && body.surface != Surface::glass; }

// Inside the room's closed walls and outside every body that keeps particles
// out: the even-odd rule over the walls of both. Host code.
bool insideScenery(const Scenery& scenery, Point2f p);

// How far a glass wall may lie from a mirror's or an absorber's and still lie
// along it, in px: far more than the rounding that turning the room gives
// their corners apart, far less than anything drawn.
inline constexpr double alongTolerance = 0.01;

// p lies on the segment cd, within alongTolerance of it. Host code.
bool liesOn(Point2f p, Point2f c, Point2f d);

// The wall ab lies along the wall cd: both its ends lie on it. Host code.
inline bool liesAlong(Point2f a, Point2f b, Point2f c, Point2f d) { return liesOn(a, c, d) && liesOn(b, c, d); }

// +1 when a closed list runs anticlockwise with y up (the room lies to the left
// of each wall), -1 when it runs the other way, 0 for an open list or no area.
// Host code: the area is summed in double.
float orientationOf(const PointList& corners);

// A point that insideCorners puts inside the closed list, where one is found
// (in the middle of the room's widest span along a few horizontal lines);
// none for an open list or one with no area. Host code.
std::optional<Point2f> pointInside(const PointList& corners);
// The same for the room less its closed bodies (insideScenery).
std::optional<Point2f> pointInside(const Scenery& scenery);

// p turned about center by the angle with this sine and cosine, in single
// precision and in this order, so that every turn of the walls rounds alike.
inline Point2f turnedAbout(Point2f p, Point2f center, float sine, float cosine)
{
    const float dx = p.x - center.x;
    const float dy = p.y - center.y;
    return {(dx * cosine - dy * sine) + center.x, (dy * cosine + dx * sine) + center.y};
}

} // namespace Talvine::Geometry
