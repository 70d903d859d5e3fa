// A field's particles, which stay on the device between updates. Private to
// the simulation library.
#pragma once

#include "device/device.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Talvine {

// The positions and velocities of a field's particles in two sets on the
// device: the current one, which a pass reads, and the next, which it writes.
// They swap when the pass has completed, so a pass that fails leaves the last
// good state whole. The host copy that the field's lists show is brought up to
// date only when it is asked for. On a device whose kernels read host memory
// the two sets are host lists and the current one is the host copy: nothing is
// copied at all, and a completed pass swaps the two lists' buffers, so that the
// host copy stays the same list objects for as long as the field lives. Also
// the safety net's count, which every pass adds to.
class ParticleSets {
public:
    ParticleSets() = default;
    // A copy holds the same particles and the safety net's count so far, in memory of its own.
    ParticleSets(const ParticleSets& other);
    ParticleSets& operator=(const ParticleSets& other);
    ParticleSets(ParticleSets&&) noexcept = default;
    ParticleSets& operator=(ParticleSets&&) noexcept = default;
    ~ParticleSets() = default;

    // The host copy, brought up to date: the same lists for as long as these sets live.
    const PointList& positions() const;
    const PointList& velocities() const;
    std::size_t size() const;

    // Changes on the host; a failed one changes nothing.
    void reserve(std::size_t n);
    void add(Point2f position, Point2f velocity);
    void erase(std::size_t index);
    // Replaces every particle. Throws std::length_error for lists of different lengths.
    void assign(PointList positions, PointList velocities);

    // What one pass on the queue reads and writes.
    struct Pass {
        const Point2f* positions;
        const Point2f* velocities;
        Point2f* nextPositions;
        Point2f* nextVelocities;
        std::int32_t* rescues;
    };
    // The current set on the device, up to date, and room in the next one for
    // every particle, with the copy in (when the host copy changed) submitted
    // but not waited for. Memory that runs out throws and changes nothing.
    Pass preparePass(sycl::queue& queue);
    // Once the prepared pass has completed: the set it wrote becomes the current one.
    void completePass();

    // The current set on the device, up to date, for a kernel that only reads it.
    struct Current {
        const Point2f* positions;
        const Point2f* velocities;
    };
    Current onDevice(sycl::queue& queue) const;

    // Room for n rescue counts, the counts so far surviving growth in the total.
    std::int32_t* rescuesFor(sycl::queue& queue, std::size_t n);
    std::int64_t rescueCount() const;

private:
    struct HostSet {
        PointList positions;
        PointList velocities;
    };
    struct DeviceSet {
        Device::DeviceArray<Point2f> positions;
        Device::DeviceArray<Point2f> velocities;
    };

    HostSet& hostCopy() { return host[0]; }
    const HostSet& hostCopy() const { return host[0]; }
    // The host copy before a change: up to date, and the device's copy then behind it.
    HostSet& changing();
    // The device's sets, made at the first call.
    std::array<DeviceSet, 2>& deviceSets() const;
    // The device's copy of the current set, copied in if the host copy changed since.
    void submitCopyIn(sycl::queue& queue) const;

    // The host copy is host[0]. On a device that reads host memory it is the
    // current set and host[1] the next; elsewhere it stands beside the device's sets.
    mutable std::array<HostSet, 2> host;
    // Made at the first pass on a device that does not read host memory.
    mutable std::unique_ptr<std::array<DeviceSet, 2>> device;
    std::size_t current = 0;
    mutable bool hostBehind = false;  // the device's current set is newer than the host copy
    mutable bool deviceBehind = true; // the host copy changed since the device's set was copied from it
    // In shared memory, zeroed and summed by the host while the device is idle.
    Device::DeviceArray<std::int32_t> rescues{Device::Memory::shared};
    std::int64_t earlierRescues = 0;
};

} // namespace Talvine
