// Whole rooms over many updates: a cloud emitted inside a closed, still polygon
// keeps its particles and their speed, and every one of them stays inside,
// corners included: the step after a bounce is tested against the walls too.
#include "talvineCL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Talvine::Point2f;
using Talvine::PointList;
using Talvine::Room;

constexpr std::int32_t particleCount = 10000;
constexpr float speed = 90.0f;

// Crossing-number test against the walls of a closed corner list.
bool inside(const PointList& corners, Point2f p)
{
    bool in = false;
    for (std::size_t k = 1; k < corners.size(); ++k) {
        const Point2f a = corners[k - 1];
        const Point2f b = corners[k];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            in = !in;
    }
    return in;
}

struct RunResult {
    std::size_t mostOutsideAtOnce = 0;
    std::size_t outsideAtEnd = 0;
    std::size_t everOutside = 0;
};

// Emits one cloud from `source` into the polygon and updates the room `updates` times,
// checking the particle count and the speeds after every update.
RunResult simulate(const PointList& polygon, Point2f source, int updates)
{
    Room room(1920, 1080, 60);
    for (const Point2f corner : polygon)
        room.addCorner(corner.x, corner.y);
    room.checkCorners();
    Room::fieldInfo cloud;
    cloud.count = particleCount;
    cloud.x = source.x;
    cloud.y = source.y;
    cloud.angleStart = 0;
    cloud.angleEnd = 360;
    cloud.color = "cyan";
    room.initField(cloud);
    const PointList corners = room.getCorners();
    if (!inside(corners, source))
        ADD_FAILURE() << "the source lies outside the polygon";

    RunResult result;
    std::vector<bool> wasOutside(particleCount, false);
    for (int update = 1; update <= updates; ++update) {
        room.updateFields();
        if (room.getFieldCount() != 1) {
            ADD_FAILURE() << "the field is gone after update " << update;
            return result;
        }
        const Talvine::ParticleField& field = room.getField(0);
        const PointList& positions = field.getPositions();
        const PointList& velocities = field.getVelocities();
        if (field.getCount() != particleCount || positions.size() != std::size_t{particleCount} ||
            velocities.size() != std::size_t{particleCount}) {
            ADD_FAILURE() << "the particle count changed at update " << update;
            return result;
        }
        std::size_t outside = 0;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const float particleSpeed = std::hypot(velocities[i].x, velocities[i].y);
            if (!(std::fabs(particleSpeed - speed) <= 1e-3f * speed)) {
                ADD_FAILURE() << "particle " << i << " flies at " << particleSpeed << " px/s after update " << update;
                return result;
            }
            if (!inside(corners, positions[i])) {
                ++outside;
                wasOutside[i] = true;
            }
        }
        result.mostOutsideAtOnce = std::max(result.mostOutsideAtOnce, outside);
        result.outsideAtEnd = outside;
    }
    result.everOutside = static_cast<std::size_t>(std::count(wasOutside.begin(), wasOutside.end(), true));
    EXPECT_EQ(room.getCorners().size(), corners.size());
    return result;
}

void reportAndBound(const std::string& roomName, const RunResult& result, int updates)
{
    const auto percent = [](std::size_t n) { return 100.0 * static_cast<double>(n) / particleCount; };
    std::printf("%s: %zu of %d particles outside after %d updates (%.2f %%), at most %zu at once, "
                "%zu ever (%.2f %%)\n",
                roomName.c_str(), result.outsideAtEnd, particleCount, updates, percent(result.outsideAtEnd),
                result.mostOutsideAtOnce, result.everOutside, percent(result.everOutside));
    EXPECT_EQ(result.mostOutsideAtOnce, 0u);
    EXPECT_EQ(result.everOutside, 0u);
}

TEST(RoomSimulation, RectangleKeepsItsCloud)
{
    // The screen-fraction rectangle 0.1 .. 0.9 of 1920 x 1080, source in the middle.
    const PointList rectangle{{192, 108}, {1728, 108}, {1728, 972}, {192, 972}};
    constexpr int updates = 1800;

    const RunResult result = simulate(rectangle, {960, 540}, updates);

    reportAndBound("rectangle", result, updates);
}

TEST(RoomSimulation, NonConvexRoomKeepsItsCloud)
{
    // A block with a notch cut up from its lower edge; the cloud starts in the upper bar.
    const PointList notched{{300, 200},  {1600, 200}, {1600, 900}, {1100, 900},
                            {1100, 450}, {800, 450},  {800, 900},  {300, 900}};
    constexpr int updates = 600;

    const RunResult result = simulate(notched, {960, 320}, updates);

    reportAndBound("notched block", result, updates);
}

} // namespace
