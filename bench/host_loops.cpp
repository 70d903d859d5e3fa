// The host loops of the benchmark. They keep the library's arithmetic
// operation for operation (the same products, sums and quotients in the same
// order), so that with strict IEEE evaluation they give its results bit for
// bit; only the layout of the work differs between the two loops.
//
// One particle's update: predict its step; bounce off the nearest wall the step
// crosses (unless the particle lies on it and heads into the room); test the
// new step again, skipping the wall just left and counting only crossings out
// of the room, up to maxBounces rounds; move. A particle still crossing after
// that, or one found outside the room although it started inside, stays where
// it started and turns back.
#include "host_loops.h"

#include "geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Talvine::Bench {

namespace {

// The library's constants.
constexpr float noCrossing = 1000000.0f;
constexpr float parallelSine = 1e-5f;
constexpr float bounceOffset = 1e-4f;
constexpr int maxBounces = 4;

struct Wall {
    Point2f start;
    Point2f vector;
    float length;
};

// Wall k joins corners k - 1 and k.
Wall wallOf(const PointList& corners, std::size_t k)
{
    const Point2f start = corners[k - 1];
    const Point2f vector{corners[k].x - start.x, corners[k].y - start.y};
    return {start, vector, std::hypot(vector.x, vector.y)};
}

bool sameWall(const Wall& a, const Wall& b)
{
    return a.start.x == b.start.x && a.start.y == b.start.y && a.vector.x == b.vector.x && a.vector.y == b.vector.y;
}

// What the walls are to a particle's tests: their number, the room's
// orientation (0 when they enclose none) and whether the safety net applies.
struct Room {
    std::size_t walls;
    float orientation;
    bool closed;
};

Room roomOf(const PointList& corners)
{
    return {corners.empty() ? 0 : corners.size() - 1, Geometry::orientationOf(corners), Geometry::isClosed(corners)};
}

Point2f advanced(Point2f position, Point2f velocity, float dt)
{
    return {position.x + velocity.x * dt, position.y + velocity.y * dt};
}

// The particle's step in this update: the predicted position minus the
// current one, so that it carries the rounding of the prediction.
Point2f stepOf(Point2f position, Point2f velocity, float dt)
{
    const Point2f predicted = advanced(position, velocity, dt);
    return {predicted.x - position.x, predicted.y - position.y};
}

// a.x * b.y - a.y * b.x: zero when a and b are parallel.
float cross(Point2f a, Point2f b)
{
    return a.x * b.y - a.y * b.x;
}

struct Hit {
    float den;       // cross(wall, step)
    float wallParam; // t along the wall
    float stepParam; // u along the step
    bool valid;
};

// Where the step meets the wall. The quotients are formed even for a
// (nearly) parallel pair, whose result is then not valid: that keeps the
// function free of branches for the blocked loop, and a quotient that is not
// used cannot change a result.
Hit hitOf(const Wall& wall, Point2f position, Point2f step, float stepLength)
{
    const float den = cross(wall.vector, step);
    const bool crossing = std::fabs(den) > (wall.length * parallelSine) * stepLength;
    const Point2f r{position.x - wall.start.x, position.y - wall.start.y};
    const float t = cross(r, step) / den;
    const float u = cross(r, wall.vector) / den;
    // Both ends count; a NaN fails. Bitwise, not short-circuit: every test is
    // evaluated, which lets the blocked loop keep the lanes in vector registers.
    const bool valid = crossing & (t >= 0.0f) & (t <= 1.0f) & (u >= 0.0f) & (u <= 1.0f);
    return {den, t, u, valid};
}

struct Nearest {
    Wall wall;
    float wallParam;
    float stepParam; // noCrossing: none
};

// The nearest valid crossing of the step, the first in the list on equal u.
// After a bounce off `left`, only crossings out of the room count, and not
// that wall's own.
template <typename WallAt>
Nearest nearestCrossing(const Room& room, const WallAt& wallAt, Point2f position, Point2f step, const Wall* left)
{
    const float stepLength = std::hypot(step.x, step.y);
    Nearest nearest{{}, 0.0f, noCrossing};
    for (std::size_t k = 0; k < room.walls; ++k) {
        const Wall wall = wallAt(k);
        const Hit hit = hitOf(wall, position, step, stepLength);
        if (!hit.valid || !(hit.stepParam < nearest.stepParam))
            continue;
        const bool outwards = room.orientation == 0.0f || hit.den * room.orientation < 0.0f;
        if (left != nullptr && (!outwards || sameWall(wall, *left)))
            continue;
        nearest = {wall, hit.wallParam, hit.stepParam};
    }
    return nearest;
}

// Mirrors the velocity about the wall and leaves the particle 1e-4 px from
// the crossing point on the side its old velocity was heading to.
void bounce(const Nearest& hit, Point2f& position, Point2f& velocity)
{
    const Wall& wall = hit.wall;
    float nx = -wall.vector.y / wall.length;
    float ny = wall.vector.x / wall.length;
    float s = nx * velocity.x + ny * velocity.y;
    if (s > 0.0f) {
        nx = -nx;
        ny = -ny;
        s = -s;
    }
    velocity = {velocity.x - (s * 2.0f) * nx, velocity.y - (s * 2.0f) * ny};
    const float hitX = wall.start.x + hit.wallParam * wall.vector.x;
    const float hitY = wall.start.y + hit.wallParam * wall.vector.y;
    position = {hitX - nx * bounceOffset, hitY - ny * bounceOffset};
}

// A particle inside a closed room whose first crossing is of a wall it lies on
// while its step heads into the room: that crossing is not bounced, only
// tested again like a step after a bounce off that wall.
bool movesIntoRoom(const PointList& corners, const Room& room, Point2f start, Point2f step, const Wall& wall)
{
    return room.orientation != 0.0f && !(cross(wall.vector, step) * room.orientation < 0.0f) &&
           Geometry::insideCorners(corners, start);
}

// From the first crossing of the particle's step, found from `start`: bounce,
// and again while the new step crosses a wall. Returns whether the particle
// is still crossing after maxBounces rounds.
template <typename WallAt>
bool bounceUntilClear(const PointList& corners, const Room& room, const WallAt& wallAt, float dt, Nearest hit,
                      Point2f start, Point2f& position, Point2f& velocity)
{
    for (int round = 0; hit.stepParam < noCrossing; ++round) {
        if (round == maxBounces)
            return true;
        if (round > 0 || !movesIntoRoom(corners, room, start, stepOf(position, velocity, dt), hit.wall))
            bounce(hit, position, velocity);
        const Wall left = hit.wall;
        hit = nearestCrossing(room, wallAt, position, stepOf(position, velocity, dt), &left);
    }
    return false;
}

// The safety net's verdict on a moved particle: `endInside` is the even-odd
// test of where it ended. The start's test is made only when the end is out.
bool mustTurnBack(const PointList& corners, const Room& room, bool stuck, bool endInside, Point2f start)
{
    return stuck || (room.closed && !endInside && Geometry::insideCorners(corners, start));
}

void turnBack(Point2f start, Point2f startVelocity, Point2f& position, Point2f& velocity)
{
    position = start;
    velocity = {-startVelocity.x, -startVelocity.y};
}

void updateParticle(const PointList& corners, const Room& room, float dt, Point2f& position, Point2f& velocity)
{
    const auto wallAt = [&corners](std::size_t k) { return wallOf(corners, k + 1); };
    const Point2f start = position;
    const Point2f startVelocity = velocity;
    const Nearest first = nearestCrossing(room, wallAt, position, stepOf(position, velocity, dt), nullptr);
    const bool stuck = bounceUntilClear(corners, room, wallAt, dt, first, start, position, velocity);
    position = advanced(position, velocity, dt);
    if (mustTurnBack(corners, room, stuck, Geometry::insideCorners(corners, position), start))
        turnBack(start, startVelocity, position, velocity);
}

constexpr std::size_t lanes = 8;

// The walls of a closed room as the even-odd test reads them.
struct Edge {
    Point2f from;
    Point2f to;
    Point2f delta; // to - from
};

// One block of up to eight particles starting at `first`. Lanes past the end
// of the field hold particles at rest, which cross nothing and are not stored.
// The first crossing test and the inside test run on all lanes at once; the
// few particles that bounce go on one by one.
void updateBlock(const PointList& corners, const Room& room, const std::vector<Wall>& walls,
                 const std::vector<Edge>& edges, float dt, std::size_t first, std::size_t count, Point2f* positions,
                 Point2f* velocities)
{
    std::array<Point2f, lanes> start{};
    std::array<Point2f, lanes> startVelocity{};
    for (std::size_t lane = 0; lane < count; ++lane) {
        start[lane] = positions[first + lane];
        startVelocity[lane] = velocities[first + lane];
    }
    std::array<float, lanes> px{}, py{}, dx{}, dy{}, stepLength{}, nearestWallParam{};
    std::array<float, lanes> nearestStep{};
    std::array<std::int32_t, lanes> nearestWall{};
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        const Point2f step = stepOf(start[lane], startVelocity[lane], dt);
        px[lane] = start[lane].x;
        py[lane] = start[lane].y;
        dx[lane] = step.x;
        dy[lane] = step.y;
        stepLength[lane] = std::hypot(step.x, step.y);
        nearestStep[lane] = noCrossing;
    }
    for (std::size_t w = 0; w < walls.size(); ++w) {
        const Wall wall = walls[w];
#pragma omp simd
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            const Hit hit = hitOf(wall, {px[lane], py[lane]}, {dx[lane], dy[lane]}, stepLength[lane]);
            const bool nearer = hit.valid & (hit.stepParam < nearestStep[lane]);
            nearestStep[lane] = nearer ? hit.stepParam : nearestStep[lane];
            nearestWallParam[lane] = nearer ? hit.wallParam : nearestWallParam[lane];
            nearestWall[lane] = nearer ? static_cast<std::int32_t>(w) : nearestWall[lane];
        }
    }

    const auto wallAt = [&walls](std::size_t k) { return walls[k]; };
    std::array<Point2f, lanes> position = start;
    std::array<Point2f, lanes> velocity = startVelocity;
    std::array<bool, lanes> stuck{};
    for (std::size_t lane = 0; lane < count; ++lane) {
        if (nearestStep[lane] < noCrossing) {
            const Nearest hit{walls[static_cast<std::size_t>(nearestWall[lane])], nearestWallParam[lane],
                              nearestStep[lane]};
            stuck[lane] = bounceUntilClear(corners, room, wallAt, dt, hit, start[lane], position[lane], velocity[lane]);
        }
        position[lane] = advanced(position[lane], velocity[lane], dt);
        px[lane] = position[lane].x;
        py[lane] = position[lane].y;
    }

    // The even-odd test of where each particle ended, as the room's geometry
    // makes it; int flags, which the compiler keeps in vector registers.
    std::array<std::int32_t, lanes> inside{};
    for (const Edge& edge : edges) {
#pragma omp simd
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            const bool spans = (edge.from.y > py[lane]) != (edge.to.y > py[lane]);
            const bool left = px[lane] < edge.from.x + (py[lane] - edge.from.y) * edge.delta.x / edge.delta.y;
            inside[lane] ^= spans & left;
        }
    }

    for (std::size_t lane = 0; lane < count; ++lane) {
        if (mustTurnBack(corners, room, stuck[lane], inside[lane] != 0, start[lane]))
            turnBack(start[lane], startVelocity[lane], position[lane], velocity[lane]);
        positions[first + lane] = position[lane];
        velocities[first + lane] = velocity[lane];
    }
}

// The loops index both lists by the positions' length.
void requireEqualLengths(const HostField& field)
{
    if (field.positions.size() != field.velocities.size())
        throw std::invalid_argument("host field holds " + std::to_string(field.positions.size()) +
                                    " positions but " + std::to_string(field.velocities.size()) + " velocities");
}

} // namespace

void updateNaive(const PointList& corners, HostField& field)
{
    requireEqualLengths(field);
    const Room room = roomOf(corners);
    for (std::size_t i = 0; i < field.positions.size(); ++i)
        updateParticle(corners, room, field.interval, field.positions[i], field.velocities[i]);
}

void updateBlocked(const PointList& corners, HostField& field)
{
    requireEqualLengths(field);
    const Room room = roomOf(corners);
    std::vector<Wall> walls;
    std::vector<Edge> edges;
    for (std::size_t k = 1; k < corners.size(); ++k) {
        walls.push_back(wallOf(corners, k));
        if (room.closed)
            edges.push_back({corners[k - 1], corners[k], walls.back().vector});
    }
    const std::size_t n = field.positions.size();
    const auto blocks = static_cast<std::int64_t>((n + lanes - 1) / lanes);
    Point2f* const positions = field.positions.data();
    Point2f* const velocities = field.velocities.data();
    const float dt = field.interval;
    // Dynamic: on a shared machine a thread that loses its core does not hold up the rest.
#pragma omp parallel for schedule(dynamic, 64)
    for (std::int64_t block = 0; block < blocks; ++block) {
        const std::size_t first = static_cast<std::size_t>(block) * lanes;
        updateBlock(corners, room, walls, edges, dt, first, std::min(lanes, n - first), positions, velocities);
    }
}

} // namespace Talvine::Bench
