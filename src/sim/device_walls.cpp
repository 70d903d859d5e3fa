// The walls of a corner list, and their device array.
#include "device_walls.h"

#include "geometry.h"

#include <cstring>

namespace Talvine {

namespace {

bool sameCorners(const PointList& a, const PointList& b)
{
    // Bits, not values: a NaN corner is the same corner as itself.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), Device::bytesOf(a)) == 0);
}

} // namespace

std::vector<Kernels::Wall> wallsOf(const PointList& corners)
{
    std::vector<Kernels::Wall> walls;
    for (std::size_t k = 1; k < corners.size(); ++k)
        walls.push_back(Kernels::wallBetween(corners[k - 1], corners[k]));
    return walls;
}

std::size_t wallCountOf(const PointList& corners) { return corners.empty() ? 0 : corners.size() - 1; }

std::size_t roomEdgesOf(const PointList& corners)
{
    return Geometry::isClosed(corners) ? wallCountOf(corners) : 0;
}

Kernels::RoomWalls roomWallsOf(const Kernels::Wall* deviceWalls, const PointList& corners)
{
    return {deviceWalls, wallCountOf(corners), roomEdgesOf(corners), Geometry::orientationOf(corners)};
}

const Kernels::Wall* DeviceWalls::of(sycl::queue& queue, const PointList& corners)
{
    if (holdsUpdateWalls && sameCorners(corners, cornersOnDevice))
        return wallArray.get();
    holdsUpdateWalls = false;
    staging = wallsOf(corners);
    submitStaging(queue);
    cornersOnDevice = corners;
    holdsUpdateWalls = true;
    return wallArray.get();
}

const Kernels::Wall* DeviceWalls::turned(sycl::queue& queue, const PointList& before, const PointList& after)
{
    holdsUpdateWalls = false;
    staging = wallsOf(before);
    const std::vector<Kernels::Wall> turnedWalls = wallsOf(after);
    staging.insert(staging.end(), turnedWalls.begin(), turnedWalls.end());
    submitStaging(queue);
    return wallArray.get();
}

void DeviceWalls::submitStaging(sycl::queue& queue)
{
    wallArray.reserve(queue, staging.size(), "walls");
    if (!staging.empty())
        Device::submitCopy(queue, wallArray.get(), staging.data(), staging.size() * sizeof(Kernels::Wall));
}

} // namespace Talvine
