// The walls of a corner list as the kernels read them, and the device array
// that holds them for an update or for the sweep of one turn.
#pragma once

#include "device/device.h"
#include "kernels/particle_update.h"
#include "talvineCL.h"
#include "geometry/wall_grid.h"

#include <sycl/sycl.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Talvine {

// The walls of a scenery in the order the kernels keep them: the room's, then
// the closed bodies', then the open chains'. The first roomEdges of them bound
// the room by the even-odd rule: all but the chains' in a closed room, none
// otherwise. A scenery of corners alone gives the walls of those corners.
struct WallList {
    std::vector<Kernels::Wall> walls;
    std::size_t roomWalls = 0; // the room's own, first in the list
    std::size_t roomEdges = 0;
    // The glass's walls, body after body, between the closed bodies' and the chains'.
    std::size_t glassFirst = 0;
    std::size_t glassEnd = 0;
};
WallList wallListOf(const Scenery& scenery);
WallList wallListOf(const PointList& corners);
// The walls as the fused update reads them from an array of them, every step
// tested against every wall, with a bounce log that records nothing.
Kernels::RoomWalls roomWallsOf(const Kernels::Wall* walls, const WallList& list);
// The grid over the walls, its rows listing those that bound the room.
WallGrid gridOf(const WallList& list);

// The walls of a scenery in shared memory, with the grid of those walls in a
// room of many, written by the host only when the scenery changed and only
// while the device is idle (between passes); or, for the sweep of one turn,
// the old walls followed by the new.
class DeviceWalls {
public:
    // The walls of the scenery as the fused update reads them, from the device.
    Kernels::RoomWalls of(sycl::queue& queue, const Scenery& scenery);
    // For the sweep of one turn: the old walls followed by the new in one
    // array on the device. The old walls are read as the fused update reads
    // them, with their grid (without cells for a room of few), so that the
    // update against them can run in the sweep's own launch.
    struct Turn {
        Kernels::RoomWalls old; // the new walls follow old.wallCount of them
        std::size_t glassFirst; // in each list
        std::size_t glassEnd;
    };
    Turn turned(sycl::queue& queue, const Scenery& before, const Scenery& after);

private:
    // Builds the grid of the walls and writes it for the device; the view of the device's copy.
    WallGridView writeGrid(sycl::queue& queue, const WallList& list);

    Device::DeviceArray<Kernels::Wall> wallArray{Device::Memory::shared};
    Device::DeviceArray<std::uint32_t> cellStarts{Device::Memory::shared};
    Device::DeviceArray<std::uint32_t> cellWalls{Device::Memory::shared};
    Device::DeviceArray<std::uint32_t> rowStarts{Device::Memory::shared};
    Device::DeviceArray<std::uint32_t> rowWalls{Device::Memory::shared};
    Device::DeviceArray<float> rowWallRights{Device::Memory::shared};
    Kernels::RoomWalls updateWalls{}; // what of() gave for sceneryOnDevice
    Scenery sceneryOnDevice;          // what wallArray holds walls of, when it holds an update's
    bool holdsUpdateWalls = false;
};

} // namespace Talvine
