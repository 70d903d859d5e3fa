// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): unified shared memory. Both
// kinds live in host memory here; programs must still treat device memory as
// out of the host's reach, as on a real GPU.
#pragma once

#include <sycl/properties.hpp>
#include <sycl/queue.hpp>

#include <cstddef>
#include <limits>

namespace sycl {

// Each returns null when the memory cannot be had; none throws for that.
void* malloc_device(std::size_t numBytes, const queue& q, const property_list& props = {});
void* malloc_shared(std::size_t numBytes, const queue& q, const property_list& props = {});

template <typename T>
T* malloc_device(std::size_t count, const queue& q, const property_list& props = {})
{
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
        return nullptr;
    }
    return static_cast<T*>(malloc_device(count * sizeof(T), q, props));
}

template <typename T>
T* malloc_shared(std::size_t count, const queue& q, const property_list& props = {})
{
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
        return nullptr;
    }
    return static_cast<T*>(malloc_shared(count * sizeof(T), q, props));
}

// Releases a USM allocation; a null pointer is ignored.
void free(void* ptr, const queue& q);

} // namespace sycl
