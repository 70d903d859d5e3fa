// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): USM allocation. Device and
// shared allocations are both host memory, aligned for vector loads.
#include <sycl/usm.hpp>

#include <cstdlib>
#include <limits>

#include <unistd.h>

namespace sycl {

namespace {

constexpr std::size_t allocation_alignment = 64;

// Like a GPU's memory, the emulated device's is bounded: here by the host's
// physical memory, so an impossible request fails at once instead of being
// promised by the kernel's overcommit.
std::size_t device_memory_size()
{
    static const std::size_t bytes = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long page_size = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || page_size <= 0) {
            return std::numeric_limits<std::size_t>::max() - allocation_alignment;
        }
        return static_cast<std::size_t>(pages) * static_cast<std::size_t>(page_size);
    }();
    return bytes;
}

// Zero bytes still give a distinct allocation, as std::malloc(0) may.
void* allocate(std::size_t bytes)
{
    if (bytes > device_memory_size()) {
        return nullptr;
    }
    const std::size_t blocks = bytes == 0 ? 1 : (bytes + allocation_alignment - 1) / allocation_alignment;
    return std::aligned_alloc(allocation_alignment, blocks * allocation_alignment);
}

} // namespace

void* malloc_device(std::size_t numBytes, const queue&, const property_list&) { return allocate(numBytes); }

void* malloc_shared(std::size_t numBytes, const queue&, const property_list&) { return allocate(numBytes); }

void free(void* ptr, const queue&) { std::free(ptr); }

} // namespace sycl
