// The bounce log's device memory, reset before an update and read after it.
#include "device/bounce_buffer.h"

#include <algorithm>

namespace Talvine {

Kernels::BounceLog BounceBuffer::submitReset(sycl::queue& queue)
{
    records.reserve(queue, WallBounces::wallBounceCapacity, "wall bounces");
    met.reserve(queue, 1, "wall bounce count");
    metOnHost = 0;
    Device::submitCopy(queue, met.get(), &metOnHost, sizeof metOnHost);
    return {records.get(), met.get(), static_cast<std::uint32_t>(WallBounces::wallBounceCapacity), 0};
}

void BounceBuffer::read(sycl::queue& queue, WallBounces& bounces)
{
    Device::copyAndWait(queue, &metOnHost, met.get(), sizeof metOnHost);
    const std::uint64_t kept = std::min<std::uint64_t>(metOnHost, WallBounces::wallBounceCapacity);
    bounces.records.resize(static_cast<std::size_t>(kept));
    bounces.dropped = metOnHost - kept;
    if (kept > 0)
        Device::copyAndWait(queue, bounces.records.data(), records.get(), bounces.records.size() * sizeof(WallBounce));
}

} // namespace Talvine
