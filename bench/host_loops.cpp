// The host loops of the benchmark. They keep the device kernels' arithmetic
// operation for operation (the same products, sums and quotients in the same
// order), so that with strict IEEE evaluation they give the library's results
// bit for bit; only the layout of the work differs between the two loops.
#include "host_loops.h"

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

// The device kernels' constants.
constexpr float noCrossing = 1000000.0f;
constexpr float parallelSine = 1e-5f;
constexpr float bounceOffset = 1e-4f;
constexpr int maxBounces = 4;

struct Wall {
    Point2f start;
    Point2f end;
    Point2f vector;
    float length;
};

// Wall k joins corners k - 1 and k.
Wall wallOf(const PointList& corners, std::size_t k)
{
    const Point2f start = corners[k - 1];
    const Point2f vector{corners[k].x - start.x, corners[k].y - start.y};
    return {start, corners[k], vector, std::hypot(vector.x, vector.y)};
}

std::vector<Wall> wallsOf(const PointList& corners)
{
    std::vector<Wall> walls;
    for (std::size_t k = 1; k < corners.size(); ++k)
        walls.push_back(wallOf(corners, k));
    return walls;
}

// What the library's containment needs of the corner list: whether it closes a
// room, and which way round (the sign of its area; 0 for an open list).
struct RoomShape {
    bool closed;
    float orientation;
};

RoomShape shapeOf(const PointList& corners)
{
    const bool closed = corners.size() >= 4 && corners.front().x == corners.back().x &&
                        corners.front().y == corners.back().y;
    if (!closed)
        return {false, 0.0f};
    double twiceArea = 0.0;
    for (std::size_t k = 1; k < corners.size(); ++k)
        twiceArea += static_cast<double>(corners[k - 1].x) * corners[k].y -
                     static_cast<double>(corners[k].x) * corners[k - 1].y;
    return {true, twiceArea > 0.0 ? 1.0f : twiceArea < 0.0 ? -1.0f : 0.0f};
}

// Even-odd rule, with the side of an edge taken as a cross product in double.
bool inside(const std::vector<Wall>& walls, Point2f p)
{
    bool in = false;
    for (const Wall& wall : walls) {
        const Point2f a = wall.start;
        const Point2f b = wall.end;
        if ((a.y > p.y) == (b.y > p.y))
            continue;
        const double side = (static_cast<double>(b.x) - a.x) * (static_cast<double>(p.y) - a.y) -
                            (static_cast<double>(b.y) - a.y) * (static_cast<double>(p.x) - a.x);
        if ((b.y > a.y) ? side > 0.0 : side < 0.0)
            in = !in;
    }
    return in;
}

// The particle's step in this update: the predicted position minus the
// current one, so that it carries the rounding of the prediction.
Point2f stepOf(Point2f position, Point2f velocity, float dt)
{
    const float predictedX = velocity.x * dt + position.x;
    const float predictedY = velocity.y * dt + position.y;
    return {predictedX - position.x, predictedY - position.y};
}

struct Hit {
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
    const float den = wall.vector.x * step.y - wall.vector.y * step.x;
    const bool crossing = std::fabs(den) > (wall.length * parallelSine) * stepLength;
    const float rx = position.x - wall.start.x;
    const float ry = position.y - wall.start.y;
    const float t = (rx * step.y - ry * step.x) / den;
    const float u = (rx * wall.vector.y - ry * wall.vector.x) / den;
    // Both ends count; a NaN fails. Bitwise, not short-circuit: every test is
    // evaluated, which lets the blocked loop keep the lanes in vector registers.
    const bool valid = crossing & (t >= 0.0f) & (t <= 1.0f) & (u >= 0.0f) & (u <= 1.0f);
    return {t, u, valid};
}

// Mirrors the velocity about the wall and leaves the particle 1e-4 px from
// the crossing point on the side its old velocity was heading to.
void bounce(const Wall& wall, float wallParam, Point2f& position, Point2f& velocity)
{
    float nx = -wall.vector.y / wall.length;
    float ny = wall.vector.x / wall.length;
    float s = nx * velocity.x + ny * velocity.y;
    if (s > 0.0f) {
        nx = -nx;
        ny = -ny;
        s = -s;
    }
    velocity = {velocity.x - (s * 2.0f) * nx, velocity.y - (s * 2.0f) * ny};
    const float hitX = wall.start.x + wallParam * wall.vector.x;
    const float hitY = wall.start.y + wallParam * wall.vector.y;
    position = {hitX - nx * bounceOffset, hitY - ny * bounceOffset};
}

void move(Point2f& position, Point2f velocity, float dt)
{
    position = {position.x + velocity.x * dt, position.y + velocity.y * dt};
}

// Whether a crossing of this wall by this step leads out of the room.
bool outward(RoomShape room, const Wall& wall, Point2f step)
{
    const float den = wall.vector.x * step.y - wall.vector.y * step.x;
    return room.orientation == 0.0f || den * room.orientation < 0.0f;
}

// The rest of a particle's update once its first wall test found the wall
// `hitWall` (-1: none) at t = hitWallParam. As in the library: a particle on a
// wall of a closed room, inside it and moving in, is not bounced off it; after
// a bounce the new step is tested again, against every wall but that one and
// in a closed room only for crossings out of it, for up to maxBounces rounds;
// a step still crossing after that, or a closed room left, and the particle
// stays where it started and turns back.
void finishUpdate(const std::vector<Wall>& walls, RoomShape room, float dt, std::int32_t hitWall, float hitWallParam,
                  Point2f& position, Point2f& velocity)
{
    const Point2f start = position;
    const Point2f startVelocity = velocity;
    bool stuck = false;
    for (int round = 0; hitWall >= 0; ++round) {
        if (round == maxBounces) {
            stuck = true;
            break;
        }
        const Wall bounced = walls[static_cast<std::size_t>(hitWall)];
        const bool intoRoom = round == 0 && room.orientation != 0.0f &&
                              !outward(room, bounced, stepOf(start, startVelocity, dt)) && inside(walls, start);
        if (!intoRoom)
            bounce(bounced, hitWallParam, position, velocity);
        const Point2f step = stepOf(position, velocity, dt);
        float nearestStep = noCrossing;
        hitWall = -1;
        for (std::size_t k = 0; k < walls.size(); ++k) {
            const Wall& wall = walls[k];
            const Hit hit = hitOf(wall, position, step, std::hypot(step.x, step.y));
            const bool same = wall.start.x == bounced.start.x && wall.start.y == bounced.start.y &&
                              wall.vector.x == bounced.vector.x && wall.vector.y == bounced.vector.y;
            if (hit.valid && outward(room, wall, step) && !same && hit.stepParam < nearestStep) {
                nearestStep = hit.stepParam;
                hitWallParam = hit.wallParam;
                hitWall = static_cast<std::int32_t>(k);
            }
        }
    }
    move(position, velocity, dt);
    if (stuck || (room.closed && !inside(walls, position) && inside(walls, start))) {
        position = start;
        velocity = {-startVelocity.x, -startVelocity.y};
    }
}

void updateParticle(const PointList& corners, const std::vector<Wall>& walls, RoomShape room, float dt,
                    Point2f& position, Point2f& velocity)
{
    const Point2f step = stepOf(position, velocity, dt);
    float nearestStep = noCrossing;
    float nearestWallParam = 0.0f;
    std::int32_t nearestWall = -1;
    for (std::size_t k = 1; k < corners.size(); ++k) {
        const Wall wall = wallOf(corners, k);
        const Hit hit = hitOf(wall, position, step, std::hypot(step.x, step.y));
        // Strictly nearer: on equal u the wall earlier in the list stays.
        if (hit.valid && hit.stepParam < nearestStep) {
            nearestStep = hit.stepParam;
            nearestWallParam = hit.wallParam;
            nearestWall = static_cast<std::int32_t>(k - 1);
        }
    }
    finishUpdate(walls, room, dt, nearestWall, nearestWallParam, position, velocity);
}

constexpr std::size_t lanes = 8;

// One block of up to eight particles starting at `first`. Lanes past the end
// of the field hold particles at rest, which cross nothing and are not stored.
void updateBlock(const std::vector<Wall>& walls, RoomShape room, float dt, std::size_t first, std::size_t count,
                 Point2f* positions, Point2f* velocities)
{
    std::array<Point2f, lanes> position{};
    std::array<Point2f, lanes> velocity{};
    for (std::size_t lane = 0; lane < count; ++lane) {
        position[lane] = positions[first + lane];
        velocity[lane] = velocities[first + lane];
    }
    std::array<float, lanes> px{}, py{}, dx{}, dy{}, stepLength{}, nearestWallParam{};
    std::array<float, lanes> nearestStep{};
    std::array<std::int32_t, lanes> nearestWall{};
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        const Point2f step = stepOf(position[lane], velocity[lane], dt);
        px[lane] = position[lane].x;
        py[lane] = position[lane].y;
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
    for (std::size_t lane = 0; lane < count; ++lane) {
        finishUpdate(walls, room, dt, nearestStep[lane] < noCrossing ? nearestWall[lane] : -1, nearestWallParam[lane],
                     position[lane], velocity[lane]);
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
    const std::vector<Wall> walls = wallsOf(corners);
    const RoomShape room = shapeOf(corners);
    for (std::size_t i = 0; i < field.positions.size(); ++i)
        updateParticle(corners, walls, room, field.interval, field.positions[i], field.velocities[i]);
}

void updateBlocked(const PointList& corners, HostField& field)
{
    requireEqualLengths(field);
    const std::vector<Wall> walls = wallsOf(corners);
    const RoomShape room = shapeOf(corners);
    const std::size_t n = field.positions.size();
    const auto blocks = static_cast<std::int64_t>((n + lanes - 1) / lanes);
    Point2f* const positions = field.positions.data();
    Point2f* const velocities = field.velocities.data();
    const float dt = field.interval;
#pragma omp parallel for schedule(dynamic, 64)
    for (std::int64_t block = 0; block < blocks; ++block) {
        const std::size_t first = static_cast<std::size_t>(block) * lanes;
        updateBlock(walls, room, dt, first, std::min(lanes, n - first), positions, velocities);
    }
}

} // namespace Talvine::Bench
