// The device memory of a room's bounce log: the records of one update and
// the count of the meetings. Private to the simulation library.
#pragma once

#include "device/device.h"
#include "kernels/bounce_log.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <cstdint>

namespace Talvine {

class BounceBuffer {
public:
    // Submits the count's reset, making the memory at the first call; the log
    // the update writes to, for the walls' list to give its room walls.
    Kernels::BounceLog submitReset(sycl::queue& queue);
    // Once the update has been submitted: its records and drops, waited for.
    void read(sycl::queue& queue, WallBounces& bounces);

private:
    Device::DeviceArray<WallBounce> records;
    Device::DeviceArray<std::uint32_t> met;
    std::uint32_t metOnHost = 0; // the host side of the count's copies, alive until the queue drains
};

} // namespace Talvine
