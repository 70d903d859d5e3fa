// A field's two sets of particles on the device, its host copy and its safety net's count.
#include "device/particle_sets.h"

#include "col_code.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace Talvine {

namespace {

// Asked once: every pass runs on the one shared queue.
bool onHostMemory(const sycl::queue& queue)
{
    static const bool reads = Device::readsHostMemory(queue);
    return reads;
}

} // namespace

ParticleSets::ParticleSets(const ParticleSets& other) : earlierRescues(other.rescueCount())
{
    other.positions();
    host[0] = other.hostCopy();
}

ParticleSets& ParticleSets::operator=(const ParticleSets& other)
{
    if (this != &other)
        *this = ParticleSets(other);
    return *this;
}

const PointList& ParticleSets::positions() const
{
    if (hostBehind) {
        // Only where the sets are the device's own: the host copy is of the sets' length.
        sycl::queue& queue = ParticleField::ColCode::q_shared();
        HostSet& copy = host[0];
        const DeviceSet& from = deviceSets()[current];
        Device::submitCopy(queue, copy.positions.data(), from.positions.get(), Device::bytesOf(copy.positions));
        Device::submitCopy(queue, copy.velocities.data(), from.velocities.get(), Device::bytesOf(copy.velocities));
        queue.wait();
        hostBehind = false;
    }
    return hostCopy().positions;
}

const PointList& ParticleSets::velocities() const
{
    positions();
    return hostCopy().velocities;
}

std::size_t ParticleSets::size() const { return hostCopy().positions.size(); }

ParticleSets::HostSet& ParticleSets::changing()
{
    positions();
    deviceBehind = true;
    return hostCopy();
}

void ParticleSets::reserve(std::size_t n)
{
    HostSet& set = hostCopy();
    set.positions.reserve(n);
    set.velocities.reserve(n);
}

void ParticleSets::add(Point2f position, Point2f velocity)
{
    HostSet& set = changing();
    set.positions.push_back(position);
    try {
        set.velocities.push_back(velocity);
    } catch (...) {
        // Keep the two lists the same length when the second cannot grow.
        set.positions.pop_back();
        throw;
    }
}

void ParticleSets::erase(std::size_t index)
{
    HostSet& set = changing();
    set.positions.erase(set.positions.begin() + static_cast<std::ptrdiff_t>(index));
    set.velocities.erase(set.velocities.begin() + static_cast<std::ptrdiff_t>(index));
}

void ParticleSets::assign(PointList positions, PointList velocities)
{
    Device::particleCount(positions.size(), velocities.size());
    HostSet& set = changing();
    set.positions = std::move(positions);
    set.velocities = std::move(velocities);
}

std::array<ParticleSets::DeviceSet, 2>& ParticleSets::deviceSets() const
{
    if (!device)
        device = std::make_unique<std::array<DeviceSet, 2>>();
    return *device;
}

void ParticleSets::submitCopyIn(sycl::queue& queue) const
{
    const HostSet& from = hostCopy();
    DeviceSet& to = deviceSets()[current];
    to.positions.reserve(queue, from.positions.size(), "positions");
    to.velocities.reserve(queue, from.velocities.size(), "velocities");
    Device::submitCopy(queue, to.positions.get(), from.positions.data(), Device::bytesOf(from.positions));
    Device::submitCopy(queue, to.velocities.get(), from.velocities.data(), Device::bytesOf(from.velocities));
}

ParticleSets::Pass ParticleSets::preparePass(sycl::queue& queue)
{
    const std::size_t n = Device::particleCount(hostCopy().positions.size(), hostCopy().velocities.size());
    std::int32_t* const counts = rescuesFor(queue, n);
    if (onHostMemory(queue)) {
        HostSet& now = host[0];
        HostSet& next = host[1];
        next.positions.resize(n);
        next.velocities.resize(n);
        return {now.positions.data(), now.velocities.data(), next.positions.data(), next.velocities.data(), counts};
    }
    DeviceSet& next = deviceSets()[1 - current];
    next.positions.reserve(queue, n, "next positions");
    next.velocities.reserve(queue, n, "next velocities");
    // Cleared once the pass completes: until then the host copy is the state.
    if (deviceBehind)
        submitCopyIn(queue);
    const DeviceSet& now = deviceSets()[current];
    return {now.positions.get(), now.velocities.get(), next.positions.get(), next.velocities.get(), counts};
}

void ParticleSets::completePass()
{
    if (onHostMemory(ParticleField::ColCode::q_shared())) {
        // The buffers change hands; the lists stay where they are.
        std::swap(host[0], host[1]);
        return;
    }
    current = 1 - current;
    deviceBehind = false;
    hostBehind = true;
}

ParticleSets::Current ParticleSets::onDevice(sycl::queue& queue) const
{
    if (onHostMemory(queue))
        return {hostCopy().positions.data(), hostCopy().velocities.data()};
    if (deviceBehind)
        submitCopyIn(queue);
    const DeviceSet& now = deviceSets()[current];
    return {now.positions.get(), now.velocities.get()};
}

std::int32_t* ParticleSets::rescuesFor(sycl::queue& queue, std::size_t n)
{
    if (n > rescues.capacity()) {
        // The counts so far are kept in the total before their array is replaced.
        earlierRescues = rescueCount();
        rescues.reserve(queue, n, "rescues");
        std::fill_n(rescues.get(), rescues.capacity(), 0);
    }
    return rescues.get();
}

std::int64_t ParticleSets::rescueCount() const
{
    const std::int32_t* const counts = rescues.get();
    return std::accumulate(counts, counts + rescues.capacity(), earlierRescues);
}

} // namespace Talvine
