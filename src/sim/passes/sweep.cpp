// The sweep of turning walls: the particles of all fields that a wall passed
// over while the room turned are put back inside it, in one launch over the
// room's arrays, alone or after the fields' update in the same launch.
#include "device/room_arrays.h"

#include "device/device.h"
#include "device/device_walls.h"
#include "geometry/geometry.h"
#include "kernels/sweep_kernel.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace Talvine {

namespace {

// Throws std::invalid_argument when the walls before and after a turn differ in number.
void requireTheSameWalls(const Scenery& before, const Scenery& after)
{
    const auto wallsIn = [](const Scenery& scenery) {
        std::size_t count = scenery.corners.size();
        for (const Body& body : scenery.bodies)
            count += body.corners.size();
        return count;
    };
    if (wallsIn(before) != wallsIn(after) || before.bodies.size() != after.bodies.size())
        throw std::invalid_argument("walls turned from " + std::to_string(wallsIn(before)) + " corners into " +
                                    std::to_string(wallsIn(after)));
}

// The turn as the sweep reads it: the walls on the device before and after it, about center.
Kernels::TurnedWalls turnedWallsOf(const DeviceWalls::Turn& turned, const Scenery& after, Point2f center, float sine,
                                   float cosine)
{
    const Kernels::RoomWalls& old = turned.old;
    const std::optional<Point2f> interior = Geometry::pointInside(after);
    return {old.walls,
            old.walls + old.wallCount,
            old.wallCount,
            old.roomEdges,
            old.grid,
            center,
            sine,
            cosine,
            interior.has_value(),
            interior.value_or(Point2f{0.0f, 0.0f}),
            Room::velocity,
            turned.glassFirst,
            turned.glassEnd};
}

} // namespace

void RoomArrays::submitSweep(sycl::queue& queue, const Scenery& before, const Scenery& after, Point2f center,
                             float sine, float cosine)
{
    requireTheSameWalls(before, after);
    const std::size_t blocks = prepareFields(queue);
    if (blocks == 0)
        return;
    const DeviceWalls::Turn turned = walls.turned(queue, before, after);
    Device::submitKernel(
        queue, blocks,
        Kernels::sweepFields{turnedWallsOf(turned, after, center, sine, cosine), fieldTable.get(), fieldCount});
}

void RoomArrays::submitUpdateAndSweep(sycl::queue& queue, const Scenery& before, const Scenery& after, Point2f center,
                                      float sine, float cosine, Kernels::BounceLog log)
{
    requireTheSameWalls(before, after);
    const std::size_t blocks = prepareFields(queue);
    if (blocks == 0)
        return;
    const DeviceWalls::Turn turned = walls.turned(queue, before, after);
    const Kernels::updateAndSweepFields kernel{Kernels::recordingInto(turned.old, log),
                                               turnedWallsOf(turned, after, center, sine, cosine), fieldTable.get(),
                                               fieldCount};
    Device::submitKernel(queue, blocks, Device::onLanesInUse(kernel));
}

} // namespace Talvine
