// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): USM allocation. Device and
// shared allocations are both host memory, aligned for vector loads.
#include <sycl/usm.hpp>

#include <cstdlib>

namespace sycl {

namespace {

constexpr std::size_t allocation_alignment = 64;

// Zero bytes still give a distinct allocation, as std::malloc(0) may.
void* allocate(std::size_t bytes)
{
    if (bytes > std::numeric_limits<std::size_t>::max() - allocation_alignment) {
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
