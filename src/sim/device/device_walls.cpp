// The walls of a scenery as the kernels read them, and their device array.
#include "device/device_walls.h"

#include "geometry/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace Talvine {

namespace {

bool sameCorners(const PointList& a, const PointList& b)
{
    // Bits, not values: a NaN corner is the same corner as itself.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), Device::bytesOf(a)) == 0);
}

bool sameScenery(const Scenery& a, const Scenery& b)
{
    if (!sameCorners(a.corners, b.corners) || a.smooth != b.smooth || a.bodies.size() != b.bodies.size())
        return false;
    for (std::size_t k = 0; k < a.bodies.size(); ++k) {
        const Body& first = a.bodies[k];
        const Body& second = b.bodies[k];
        if (first.surface != second.surface || first.closed != second.closed || first.smooth != second.smooth ||
            !sameCorners(first.corners, second.corners) ||
            std::memcmp(&first.index, &second.index, sizeof first.index) != 0 ||
            std::memcmp(&first.dispersion, &second.dispersion, sizeof first.dispersion) != 0)
            return false;
    }
    return true;
}

// Rooms of fewer walls are faster tested against every wall, eight particles at a time, than through a grid.
constexpr std::size_t fewestGridWalls = 8;

// Writes a host list into a shared array grown to hold it. The device is idle
// between passes, so the host writes in place and no copy is ordered: on a
// runtime where every command costs tens of microseconds, a turning room's
// walls cost none.
template <typename T>
void writeList(sycl::queue& queue, Device::DeviceArray<T>& array, const std::vector<T>& list, const char* name)
{
    array.reserve(queue, list.size(), name);
    std::copy(list.begin(), list.end(), array.get());
}

struct Normal {
    double x;
    double y;
};

// The unit normal (-y, x) of a wall; nothing for one of no length.
std::optional<Normal> normalOf(const Kernels::Wall& wall)
{
    const double length = std::hypot(static_cast<double>(wall.vector.x), static_cast<double>(wall.vector.y));
    if (!(length > 0.0) || !std::isfinite(length))
        return std::nullopt;
    return Normal{-wall.vector.y / length, wall.vector.x / length};
}

Point2f asPoint(Normal n) { return {static_cast<float>(n.x), static_cast<float>(n.y)}; }

// The normal at a corner between two walls: the mean of theirs, or, where
// they turn back on each other so that the mean vanishes, the wall's own.
Normal cornerNormal(Normal own, const std::optional<Normal>& neighbour)
{
    if (!neighbour)
        return own;
    const Normal sum{own.x + neighbour->x, own.y + neighbour->y};
    const double length = std::hypot(sum.x, sum.y);
    if (!(length > 1e-6))
        return own;
    return {sum.x / length, sum.y / length};
}

// Gives the walls of a smooth chain (walls [first, end) of the list) the
// normals of their corners. A closed chain's first and last walls meet at
// its first corner; an open chain's end corners take their wall's own.
// Walls of no length are never crossed and keep none; their neighbours meet
// across them.
void smoothen(std::vector<Kernels::Wall>& walls, std::size_t first, std::size_t end, bool closed)
{
    std::vector<std::optional<Normal>> normals;
    for (std::size_t k = first; k < end; ++k)
        normals.push_back(normalOf(walls[k]));
    const std::size_t count = normals.size();
    // The nearest wall of some length before or after wall k, in the chain's order.
    const auto neighbour = [&](std::size_t k, bool after) -> std::optional<Normal> {
        for (std::size_t step = 1; step < count; ++step) {
            const bool beyondEnd = after ? k + step >= count : step > k;
            if (beyondEnd && !closed)
                return std::nullopt;
            const std::size_t other = after ? (k + step) % count : (k + count - step) % count;
            if (normals[other])
                return normals[other];
        }
        return std::nullopt;
    };
    for (std::size_t k = 0; k < count; ++k) {
        Kernels::Wall& wall = walls[first + k];
        wall.smooth = 1;
        if (!normals[k])
            continue;
        wall.startNormal = asPoint(cornerNormal(*normals[k], neighbour(k, false)));
        wall.endNormal = asPoint(cornerNormal(*normals[k], neighbour(k, true)));
    }
}

// Appends the walls of a chain of corners (wall k from corner k - 1 to k),
// each made from `like`, smoothened for a smooth chain.
void appendChain(WallList& list, const PointList& corners, const Kernels::Wall& like, bool smooth)
{
    const bool closed = Geometry::isClosed(corners);
    const std::size_t first = list.walls.size();
    for (std::size_t k = 1; k < corners.size(); ++k) {
        Kernels::Wall wall = like;
        const Kernels::Wall between = Kernels::wallBetween(corners[k - 1], corners[k]);
        wall.start = between.start;
        wall.end = between.end;
        wall.vector = between.vector;
        wall.length = between.length;
        list.walls.push_back(wall);
    }
    if (smooth)
        smoothen(list.walls, first, list.walls.size(), closed);
    if (like.glass != 0)
        for (std::size_t k = first; k < list.walls.size(); ++k) {
            list.walls[k].bodyFirst = static_cast<std::int32_t>(first);
            list.walls[k].bodyEnd = static_cast<std::int32_t>(list.walls.size());
        }
}

// What the walls of a body are to the particles that meet them.
Kernels::Wall wallsOfBody(const Body& body)
{
    Kernels::Wall like{};
    like.absorbs = body.surface == Surface::absorber ? 1 : 0;
    if (body.surface == Surface::glass) {
        like.glass = 1;
        like.twoSided = 1;
        like.index = body.index;
        like.dispersion = body.dispersion;
        // The outside of a closed body lies on the side opposite its orientation.
        like.outside = -static_cast<std::int32_t>(Geometry::orientationOf(body.corners));
    } else if (body.closed) {
        // A closed body keeps particles on its outside.
        like.orientation = -Geometry::orientationOf(body.corners);
    } else {
        like.twoSided = 1;
    }
    return like;
}

bool boxesMeet(const Kernels::Wall& a, const Kernels::Wall& b)
{
    const auto apart = [](float lowA, float highA, float lowB, float highB) {
        return static_cast<double>(lowA) > highB + Geometry::alongTolerance ||
               static_cast<double>(lowB) > highA + Geometry::alongTolerance;
    };
    return !apart(std::min(a.start.x, a.end.x), std::max(a.start.x, a.end.x), std::min(b.start.x, b.end.x),
                  std::max(b.start.x, b.end.x)) &&
           !apart(std::min(a.start.y, a.end.y), std::max(a.start.y, a.end.y), std::min(b.start.y, b.end.y),
                  std::max(b.start.y, b.end.y));
}

// A wall of glass that lies along a mirror's or an absorber's, the room's
// included, is that wall, flat, to the particles that meet it: the glass's
// inside mirrors or absorbs there, and what it mirrors stays in the glass.
// Its body keeps it for the inside test of its glass.
void backGlassWithWallsAlongIt(WallList& list)
{
    for (std::size_t k = list.glassFirst; k < list.glassEnd; ++k) {
        Kernels::Wall& glass = list.walls[k];
        for (std::size_t j = 0; j < list.walls.size(); ++j) {
            const Kernels::Wall& other = list.walls[j];
            if ((j >= list.glassFirst && j < list.glassEnd) || !boxesMeet(glass, other) ||
                !Geometry::liesAlong(glass.start, glass.end, other.start, other.end))
                continue;
            glass.glass = 0;
            glass.absorbs = other.absorbs;
            glass.smooth = 0;
            break;
        }
    }
}

std::vector<Geometry::Edge> edgesOf(const WallList& list)
{
    std::vector<Geometry::Edge> edges;
    edges.reserve(list.walls.size());
    for (const Kernels::Wall& wall : list.walls)
        edges.push_back({wall.start, wall.end});
    return edges;
}

} // namespace

WallList wallListOf(const Scenery& scenery)
{
    WallList list;
    Kernels::Wall roomWall{};
    roomWall.orientation = Geometry::orientationOf(scenery.corners);
    appendChain(list, scenery.corners, roomWall, scenery.smooth);
    list.roomWalls = list.walls.size();
    for (const Body& body : scenery.bodies)
        if (Geometry::keepsParticlesOut(body))
            appendChain(list, body.corners, wallsOfBody(body), body.smooth);
    list.roomEdges = Geometry::isClosed(scenery.corners) ? list.walls.size() : 0;
    list.glassFirst = list.walls.size();
    for (const Body& body : scenery.bodies)
        if (body.surface == Surface::glass)
            appendChain(list, body.corners, wallsOfBody(body), body.smooth);
    list.glassEnd = list.walls.size();
    for (const Body& body : scenery.bodies)
        if (!Geometry::keepsParticlesOut(body) && body.surface != Surface::glass)
            appendChain(list, body.corners, wallsOfBody(body), body.smooth);
    backGlassWithWallsAlongIt(list);
    return list;
}

WallList wallListOf(const PointList& corners) { return wallListOf(Scenery{corners, false, {}}); }

Kernels::RoomWalls roomWallsOf(const Kernels::Wall* walls, const WallList& list)
{
    return {walls,          list.walls.size(),
            list.roomEdges, everyWallOf(static_cast<std::uint32_t>(list.walls.size())),
            Room::velocity, {nullptr, nullptr, 0, list.roomWalls}};
}

WallGrid gridOf(const WallList& list) { return WallGrid(edgesOf(list), list.roomEdges); }

Kernels::RoomWalls DeviceWalls::of(sycl::queue& queue, const Scenery& scenery)
{
    updateWalls.freeSpeed = Room::velocity;
    if (holdsUpdateWalls && sameScenery(scenery, sceneryOnDevice))
        return updateWalls;
    holdsUpdateWalls = false;
    const WallList list = wallListOf(scenery);
    writeList(queue, wallArray, list.walls, "walls");
    updateWalls = roomWallsOf(wallArray.get(), list);
    if (updateWalls.wallCount >= fewestGridWalls)
        updateWalls.grid = writeGrid(queue, list);
    sceneryOnDevice = scenery;
    holdsUpdateWalls = true;
    return updateWalls;
}

WallGridView DeviceWalls::writeGrid(sycl::queue& queue, const WallList& list)
{
    const WallGrid grid = gridOf(list);
    writeList(queue, cellStarts, grid.cellStarts(), "grid cells");
    writeList(queue, cellWalls, grid.cellWalls(), "grid cell walls");
    writeList(queue, rowStarts, grid.rowStarts(), "grid rows");
    writeList(queue, rowWalls, grid.rowWalls(), "grid row walls");
    writeList(queue, rowWallRights, grid.rowWallRights(), "grid row wall ends");
    WallGridView view = grid.view();
    view.cellStarts = cellStarts.get();
    view.cellWalls = cellWalls.get();
    view.rowStarts = rowStarts.get();
    view.rowWalls = rowWalls.get();
    view.rowWallRights = rowWallRights.get();
    return view;
}

DeviceWalls::Turn DeviceWalls::turned(sycl::queue& queue, const Scenery& before, const Scenery& after)
{
    const WallList oldList = wallListOf(before);
    const WallList newList = wallListOf(after);
    // The update of the old walls left their grid on the device, as a rule.
    WallGridView oldGrid = everyWallOf(static_cast<std::uint32_t>(oldList.walls.size()));
    if (holdsUpdateWalls && sameScenery(before, sceneryOnDevice))
        oldGrid = updateWalls.grid;
    else if (oldList.walls.size() >= fewestGridWalls)
        oldGrid = writeGrid(queue, oldList);
    holdsUpdateWalls = false;
    std::vector<Kernels::Wall> both = oldList.walls;
    both.insert(both.end(), newList.walls.begin(), newList.walls.end());
    writeList(queue, wallArray, both, "walls");
    Kernels::RoomWalls old = roomWallsOf(wallArray.get(), oldList);
    old.grid = oldGrid;
    return {old, oldList.glassFirst, oldList.glassEnd};
}

} // namespace Talvine
