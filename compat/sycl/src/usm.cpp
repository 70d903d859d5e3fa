// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): USM allocation. Device and
// shared allocations are both host memory, aligned for vector loads. Freed
// blocks are kept for reuse, as GPU runtimes pool USM: a program that allocates
// and frees the same buffers every frame then touches no fresh pages.
#include <sycl/usm.hpp>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>

#include <unistd.h>

namespace sycl {

namespace {

constexpr std::size_t alignment = 64;
// Each block starts with one aligned header holding its usable size.
constexpr std::size_t header_size = alignment;
constexpr std::size_t max_cached_bytes = std::size_t{1} << 30;

// Under AddressSanitizer blocks go straight back to the system, so that a use
// after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool reuse_blocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool reuse_blocks = false;
#else
constexpr bool reuse_blocks = true;
#endif
#else
constexpr bool reuse_blocks = true;
#endif

// Like a GPU's memory, the emulated device's is bounded: here by the host's
// physical memory, so an impossible request fails at once instead of being
// promised by the kernel's overcommit.
std::size_t device_memory_size()
{
    static const std::size_t bytes = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long page_size = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || page_size <= 0) {
            return std::numeric_limits<std::size_t>::max() / 2;
        }
        return static_cast<std::size_t>(pages) * static_cast<std::size_t>(page_size);
    }();
    return bytes;
}

std::size_t& block_size(std::byte* block) { return *reinterpret_cast<std::size_t*>(block); }

class block_cache {
public:
    std::byte* take(std::size_t size)
    {
        const std::scoped_lock lock{mutex_};
        const auto found = blocks_.find(size);
        if (found == blocks_.end()) {
            return nullptr;
        }
        std::byte* const block = found->second;
        blocks_.erase(found);
        cached_bytes_ -= size;
        return block;
    }

    // Returns false when keeping the block would hold too much memory idle.
    bool keep(std::byte* block, std::size_t size)
    {
        const std::scoped_lock lock{mutex_};
        if (cached_bytes_ + size > max_cached_bytes) {
            return false;
        }
        blocks_.emplace(size, block);
        cached_bytes_ += size;
        return true;
    }

private:
    std::mutex mutex_;
    std::multimap<std::size_t, std::byte*> blocks_;
    std::size_t cached_bytes_ = 0;
};

// Never destroyed, so that memory freed during static destruction still finds it.
block_cache& cache()
{
    static block_cache* const instance = new block_cache;
    return *instance;
}

// Zero bytes still give a distinct allocation, as std::malloc(0) may.
void* allocate(std::size_t bytes)
{
    if (bytes > device_memory_size()) {
        return nullptr;
    }
    const std::size_t size = std::max<std::size_t>(1, (bytes + alignment - 1) / alignment) * alignment;
    std::byte* block = reuse_blocks ? cache().take(size) : nullptr;
    if (block == nullptr) {
        block = static_cast<std::byte*>(std::aligned_alloc(alignment, header_size + size));
        if (block == nullptr) {
            return nullptr;
        }
        block_size(block) = size;
    }
    return block + header_size;
}

} // namespace

void* malloc_device(std::size_t numBytes, const queue&, const property_list&) { return allocate(numBytes); }

void* malloc_shared(std::size_t numBytes, const queue&, const property_list&) { return allocate(numBytes); }

void free(void* ptr, const queue&)
{
    if (ptr == nullptr) {
        return;
    }
    std::byte* const block = static_cast<std::byte*>(ptr) - header_size;
    if (!reuse_blocks || !cache().keep(block, block_size(block))) {
        std::free(block);
    }
}

} // namespace sycl
