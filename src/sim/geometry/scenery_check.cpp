// Whether the bodies of a scenery can stand in its room: enough corners, glass
// closed and of an index it can have, and walls that neither cross nor touch
// the room's or each other's, nor their own list's, with every body inside the
// room and none inside a closed body (glass is one); and whether the room's
// own walls keep clear of each other. Glass may lie against the room's walls
// and against mirrors and absorbers, a wall of it along one of theirs. Decided
// exactly, with the side test the update crosses walls by, except how near a
// wall of glass must lie to another to lie along it.
#include "geometry/scenery_check.h"

#include "files/input_file.h"
#include "files/room_file.h"
#include "geometry/geometry.h"
#include "geometry/orientation.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Talvine {

namespace {

// Whether the closed segments ab and cd share a point.
bool segmentsTouch(Point2f a, Point2f b, Point2f c, Point2f d)
{
    using Geometry::orientation;
    const int cSide = orientation(a, b, c);
    const int dSide = orientation(a, b, d);
    const int aSide = orientation(c, d, a);
    const int bSide = orientation(c, d, b);
    if (cSide * dSide > 0 || aSide * bSide > 0)
        return false;
    if (cSide != 0 || dSide != 0 || aSide != 0 || bSide != 0)
        return true;
    // On one line: they touch where their spans overlap along both axes.
    const auto overlap = [](float p, float q, float r, float s) {
        return std::max(std::min(p, q), std::min(r, s)) <= std::min(std::max(p, q), std::max(r, s));
    };
    return overlap(a.x, b.x, c.x, d.x) && overlap(a.y, b.y, c.y, d.y);
}

bool chainsTouch(const PointList& first, const PointList& second)
{
    for (std::size_t i = 1; i < first.size(); ++i)
        for (std::size_t k = 1; k < second.size(); ++k)
            if (segmentsTouch(first[i - 1], first[i], second[k - 1], second[k]))
                return true;
    return false;
}

// Whether the wall of the glass from corner i - 1 to corner i lies along a wall of the chain.
bool alongTheChain(const PointList& glass, std::size_t i, const PointList& chain)
{
    for (std::size_t k = 1; k < chain.size(); ++k)
        if (Geometry::liesAlong(glass[i - 1], glass[i], chain[k - 1], chain[k]))
            return true;
    return false;
}

// Whether the closed glass meets the walls of a mirror or an absorber (the
// room's included) other than where it lies against them. A wall of the
// glass may lie along one of theirs, and a wall of the glass may end at a
// corner of such a wall and leave it on the glass's side.
bool glassTouches(const PointList& glass, const PointList& chain)
{
    const int insideSide = static_cast<int>(Geometry::orientationOf(glass));
    const std::size_t walls = glass.size() - 1;
    // The wall before corner i, of walls counted from 1, and the one after it, going round.
    const auto before = [&](std::size_t i) { return i == 0 ? walls : i; };
    const auto after = [&](std::size_t i) { return i == walls ? 1 : i + 1; };
    for (std::size_t i = 1; i < glass.size(); ++i) {
        if (alongTheChain(glass, i, chain))
            continue;
        for (std::size_t k = 1; k < chain.size(); ++k) {
            if (!segmentsTouch(glass[i - 1], glass[i], chain[k - 1], chain[k]))
                continue;
            // Leaving the corner where a wall along the chain ends, into the glass's side of that wall.
            const auto leaves = [&](std::size_t corner, std::size_t lying, Point2f far) {
                return Geometry::liesOn(glass[corner], chain[k - 1], chain[k]) && alongTheChain(glass, lying, chain) &&
                       Geometry::orientation(glass[lying - 1], glass[lying], far) == insideSide;
            };
            if (leaves(i - 1, before(i - 1), glass[i]) || leaves(i, after(i), glass[i - 1]))
                continue;
            return true;
        }
    }
    return false;
}

// Whether two bodies meet: glass and a mirror or an absorber may lie against each other.
bool bodiesTouch(const Body& one, const Body& other)
{
    const bool oneGlass = one.surface == Surface::glass;
    const bool otherGlass = other.surface == Surface::glass;
    if (oneGlass && !otherGlass)
        return glassTouches(one.corners, other.corners);
    if (otherGlass && !oneGlass)
        return glassTouches(other.corners, one.corners);
    return chainsTouch(one.corners, other.corners);
}

// A point of the body that lies on no other's walls nor the room's, where
// its walls may touch theirs (glass against a mirror): inside a closed body,
// on an open chain the middle of its first wall that meets none of theirs.
// Its first corner where there is no such point, as for a body that touches
// nothing: all its points lie on one side of the others' walls.
Point2f pointOf(const Scenery& scenery, std::size_t index)
{
    const Body& body = scenery.bodies[index];
    if (body.closed) {
        const std::optional<Point2f> inside = Geometry::pointInside(body.corners);
        return inside ? *inside : body.corners.front();
    }
    const auto meetsAny = [&](Point2f a, Point2f b) {
        const auto meets = [&](const PointList& chain) {
            for (std::size_t k = 1; k < chain.size(); ++k)
                if (segmentsTouch(a, b, chain[k - 1], chain[k]))
                    return true;
            return false;
        };
        if (meets(scenery.corners))
            return true;
        for (std::size_t other = 0; other < scenery.bodies.size(); ++other)
            if (other != index && meets(scenery.bodies[other].corners))
                return true;
        return false;
    };
    const PointList& corners = body.corners;
    for (std::size_t i = 1; i < corners.size(); ++i)
        if (!meetsAny(corners[i - 1], corners[i]))
            return {(corners[i - 1].x + corners[i].x) / 2.0f, (corners[i - 1].y + corners[i].y) / 2.0f};
    return corners.front();
}

// The sign of b - a along one axis, exactly: -1, 0 or +1.
int stepSign(float a, float b) { return (a < b) - (b < a); }

// Whether walls p-q and q-r, which meet at q, fold back over each other
// there: on one line, with p and r on the same side of q.
bool foldsBack(Point2f p, Point2f q, Point2f r)
{
    if (Geometry::orientation(p, q, r) != 0)
        return false;
    const int alongX = stepSign(q.x, p.x) * stepSign(q.x, r.x);
    return alongX != 0 ? alongX > 0 : stepSign(q.y, p.y) * stepSign(q.y, r.y) > 0;
}

// A wall of a corner list, by the corner it starts at, with its span along x.
struct ListWall {
    std::size_t start;
    Point2f from;
    Point2f to;
    float lowX() const { return std::min(from.x, to.x); }
    float highX() const { return std::max(from.x, to.x); }
};

bool spansOverlapInY(const ListWall& a, const ListWall& b)
{
    return std::max(std::min(a.from.y, a.to.y), std::min(b.from.y, b.to.y)) <=
           std::min(std::max(a.from.y, a.to.y), std::max(b.from.y, b.to.y));
}

std::string cornerNumber(std::size_t corner) { return std::to_string(corner + 1); }

std::optional<std::string> cornersFlaw(const Body& body)
{
    if (body.closed)
        return RoomFile::containmentFlaw(body.corners);
    if (const auto far = std::ranges::find_if(body.corners, RoomFile::isTooFar); far != body.corners.end())
        return "a corner lies beyond 10000000 px, too far off";
    const bool twoApart = std::ranges::any_of(body.corners, [&](Point2f corner) {
        return corner.x != body.corners.front().x || corner.y != body.corners.front().y;
    });
    if (!twoApart)
        return body.corners.empty() ? "no corners" : "1 distinct corner";
    return std::nullopt;
}

// The wavelengths glass is judged over: its index is monotonic in the
// wavelength, so that it lies within bounds at both ends if it does between.
constexpr float shortestWavelength = 400.0f;
constexpr float longestWavelength = 700.0f;
constexpr float lowestIndex = 1.0f;
constexpr float highestIndex = 4.0f;

bool isIndex(float index) { return index >= lowestIndex && index <= highestIndex; }

std::optional<std::string> glassFlaw(const Body& glass)
{
    if (!glass.closed)
        return "glass must be closed";
    if (!isIndex(glass.index))
        return "its index " + InputFile::shown(glass.index) + " lies outside 1 to 4";
    for (const float wavelength : {shortestWavelength, longestWavelength}) {
        const float index = refractiveIndexAt(glass.index, glass.dispersion, wavelength);
        if (!isIndex(index))
            return "its index at " + InputFile::shown(wavelength) + " nm, " + InputFile::shown(index) +
                   ", lies outside 1 to 4";
    }
    return std::nullopt;
}

} // namespace

namespace Geometry {

std::optional<WallCrossing> crossingWalls(const PointList& corners, bool closed)
{
    // Walls of no length are passed over: the walls on either side of one meet as neighbours do.
    std::vector<ListWall> walls;
    for (std::size_t i = 1; i < corners.size(); ++i)
        if (corners[i - 1].x != corners[i].x || corners[i - 1].y != corners[i].y)
            walls.push_back({i - 1, corners[i - 1], corners[i]});
    const std::size_t count = walls.size();
    // Walls in order of their left ends: each is tested only against those whose span along x reaches it.
    std::vector<std::size_t> byLeft(count);
    std::iota(byLeft.begin(), byLeft.end(), std::size_t{0});
    std::ranges::stable_sort(byLeft, {}, [&](std::size_t w) { return walls[w].lowX(); });
    std::optional<WallCrossing> first;
    for (std::size_t i = 0; i < count; ++i) {
        const ListWall& left = walls[byLeft[i]];
        for (std::size_t k = i + 1; k < count && walls[byLeft[k]].lowX() <= left.highX(); ++k) {
            const std::size_t a = std::min(byLeft[i], byLeft[k]);
            const std::size_t b = std::max(byLeft[i], byLeft[k]);
            const ListWall& one = walls[a];
            const ListWall& other = walls[b];
            if (!spansOverlapInY(one, other))
                continue;
            // Neighbours meet at their shared corner: one after the other, or a closed list's last and first.
            const bool closing = closed && count > 2 && a == 0 && b == count - 1;
            bool meet = false;
            if (b == a + 1)
                meet = foldsBack(one.from, one.to, other.to);
            else if (closing)
                meet = foldsBack(other.from, other.to, one.to);
            else
                meet = segmentsTouch(one.from, one.to, other.from, other.to);
            const WallCrossing found{one.start, other.start};
            if (meet && (!first || std::pair{found.first, found.second} < std::pair{first->first, first->second}))
                first = found;
        }
    }
    return first;
}

std::optional<std::string> crossingFlaw(const PointList& corners, bool closed)
{
    const std::optional<WallCrossing> crossing = crossingWalls(corners, closed);
    if (!crossing)
        return std::nullopt;
    // A closed list's last corner is a copy of its first.
    const auto end = [&](std::size_t start) { return closed && start + 2 == corners.size() ? 0 : start + 1; };
    return "its walls cross or touch each other: the wall from corner " + cornerNumber(crossing->first) + " to " +
           cornerNumber(end(crossing->first)) + " and the one from corner " + cornerNumber(crossing->second) + " to " +
           cornerNumber(end(crossing->second));
}

std::optional<BodyFault> bodyFault(const Scenery& scenery, std::size_t index)
{
    const Body& body = scenery.bodies.at(index);
    if (body.surface == Surface::absorber && body.smooth)
        return BodyFault{"an absorber cannot be smooth", std::nullopt};
    if (body.surface == Surface::glass)
        if (std::optional<std::string> flaw = glassFlaw(body))
            return BodyFault{std::move(*flaw), std::nullopt};
    if (std::optional<std::string> flaw = cornersFlaw(body))
        return BodyFault{std::move(*flaw), std::nullopt};
    if (std::optional<std::string> flaw = crossingFlaw(body.corners, body.closed))
        return BodyFault{std::move(*flaw), std::nullopt};
    const bool glass = body.surface == Surface::glass;
    if (glass ? glassTouches(body.corners, scenery.corners) : chainsTouch(body.corners, scenery.corners))
        return BodyFault{"it crosses or touches the room's walls", std::nullopt};
    const Point2f own = pointOf(scenery, index);
    if (!insideCorners(scenery.corners, own))
        return BodyFault{"it lies outside the room", std::nullopt};
    for (std::size_t other = 0; other < index; ++other) {
        const Body& earlier = scenery.bodies[other];
        if (bodiesTouch(body, earlier))
            return BodyFault{"it crosses or touches", other};
        if (earlier.closed && insideCorners(earlier.corners, own))
            return BodyFault{"it lies inside", other};
        if (body.closed && insideCorners(body.corners, pointOf(scenery, other)))
            return BodyFault{"it holds", other};
    }
    return std::nullopt;
}

} // namespace Geometry

std::optional<std::string> bodyFlaw(const Scenery& scenery, std::size_t index)
{
    const std::optional<Geometry::BodyFault> fault = Geometry::bodyFault(scenery, index);
    if (!fault)
        return std::nullopt;
    return fault->other ? fault->reason + " body " + std::to_string(*fault->other + 1) : fault->reason;
}

std::optional<std::string> sceneryFlaw(const Scenery& scenery)
{
    if (const std::optional<std::string> flaw = RoomFile::containmentFlaw(scenery.corners))
        return "the room: " + *flaw;
    if (const std::optional<std::string> flaw = Geometry::crossingFlaw(scenery.corners, true))
        return "the room: " + *flaw;
    for (std::size_t k = 0; k < scenery.bodies.size(); ++k)
        if (const std::optional<std::string> flaw = bodyFlaw(scenery, k))
            return "body " + std::to_string(k + 1) + ": " + *flaw;
    return std::nullopt;
}

} // namespace Talvine
