// The walls of a corner list as the kernels read them, and the device array
// that holds them for an update or for the sweep of one turn.
#pragma once

#include "device.h"
#include "particle_update.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <cstddef>
#include <vector>

namespace Talvine {

// The walls of a corner list: wall k joins corners k - 1 and k.
std::vector<Kernels::Wall> wallsOf(const PointList& corners);
std::size_t wallCountOf(const PointList& corners);
// The walls that the safety net's inside test uses: all of a closed room, none of an open list.
std::size_t roomEdgesOf(const PointList& corners);
// The walls of these corners as the fused update reads them, from their device array.
Kernels::RoomWalls roomWallsOf(const Kernels::Wall* deviceWalls, const PointList& corners);

// The walls of a corner list in a device array, copied only when the corners
// changed; or, for the sweep of one turn, the old walls followed by the new.
class DeviceWalls {
public:
    const Kernels::Wall* of(sycl::queue& queue, const PointList& corners);
    const Kernels::Wall* turned(sycl::queue& queue, const PointList& before, const PointList& after);

private:
    // Copies the staged walls into wallArray; the caller waits before staging changes.
    void submitStaging(sycl::queue& queue);

    Device::DeviceArray<Kernels::Wall> wallArray;
    std::vector<Kernels::Wall> staging; // host side of a wall copy, alive until the queue drains
    PointList cornersOnDevice;          // what wallArray holds walls of, when it holds an update's
    bool holdsUpdateWalls = false;
};

} // namespace Talvine
