// Device memory on the shared queue: owners of per-call USM float buffers (the
// reference passes), owners of device arrays that live with a field and grow
// with it (the fused pass), and the copy and kernel-launch steps.
#pragma once

#include "passes/passes.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>

namespace Talvine::Device {

// Fields hold fewer particles than this, so that 2n fits a positive 32-bit signed value.
inline constexpr auto maxParticles = static_cast<std::size_t>(particleLimit);

// Number of particles of a field whose position and velocity lists have these lengths.
// Throws std::length_error when the lengths differ or reach maxParticles.
std::size_t particleCount(std::size_t positionCount, std::size_t velocityCount);

// Bytes of a list of points, as one copy moves them.
inline std::size_t bytesOf(const PointList& points) { return points.size() * sizeof(Point2f); }

enum class Memory { shared, device };

// One USM allocation of floats on a queue, freed with sycl::free when the owner goes.
// A failed non-empty allocation throws sycl::exception (errc::memory_allocation),
// so a pass stops before it has copied anything back into the record.
class FloatBuffer {
public:
    FloatBuffer(sycl::queue& queue, Memory memory, std::size_t count, const char* name);
    ~FloatBuffer();
    FloatBuffer(const FloatBuffer&) = delete;
    FloatBuffer& operator=(const FloatBuffer&) = delete;
    FloatBuffer(FloatBuffer&&) = delete;
    FloatBuffer& operator=(FloatBuffer&&) = delete;

    float* get() const { return data; }
    std::size_t bytes() const { return count * sizeof(float); }

private:
    sycl::queue& queue;
    std::size_t count;
    float* data;
};

// Throws the sycl::exception (errc::memory_allocation) of a failed allocation.
[[noreturn]] void throwAllocationFailure(const char* name, std::size_t count, const char* elements, Memory memory);

// Frees a USM allocation on the queue it came from.
struct UsmFree {
    std::optional<sycl::queue> queue;
    void operator()(void* data) const
    {
        if (queue)
            sycl::free(data, *queue);
    }
};

// A USM allocation of T, device memory unless made for shared memory, that
// lives as long as its owner and grows on demand. Growing does not keep the
// contents: the owner copies in what it needs.
template <typename T>
class DeviceArray {
public:
    explicit DeviceArray(Memory memory = Memory::device) : kind(memory) {}

    // Makes room for at least `count` elements, growing by half again at least, so that
    // a field that grows a little at a time is not reallocated at every update.
    // Returns true when it reallocated.
    bool reserve(sycl::queue& queue, std::size_t count, const char* name)
    {
        if (count <= held)
            return false;
        const std::size_t grown = std::max(count, held + held / 2);
        data.reset();
        held = 0;
        T* const made =
            kind == Memory::shared ? sycl::malloc_shared<T>(grown, queue) : sycl::malloc_device<T>(grown, queue);
        if (made == nullptr)
            throwAllocationFailure(name, grown, "elements", kind);
        data = std::unique_ptr<T[], UsmFree>(made, UsmFree{queue});
        held = grown;
        return true;
    }

    T* get() const { return data.get(); }
    std::size_t capacity() const { return held; }

private:
    Memory kind;
    std::unique_ptr<T[], UsmFree> data;
    std::size_t held = 0;
};

// Whether the queue's kernels read the host's own memory (std::vector's, say)
// as it is, as a device on the host does: then nothing needs copying to it.
bool readsHostMemory(const sycl::queue& queue);

// Submits one copy of `bytes` bytes; the caller waits.
void submitCopy(sycl::queue& queue, void* destination, const void* source, std::size_t bytes);

// One copy command group, then a wait for the queue to drain.
void copyAndWait(sycl::queue& queue, void* destination, const void* source, std::size_t bytes);

#ifdef __ACPP_ENABLE_LLVM_SSCP_TARGET__
// AdaptiveCpp's generic target compiles a kernel at its first launch for the
// work-group size it runs with, and on the CPU it derives that size from the
// range when none is given: every new particle count cost another compilation
// of some seconds. Launched in groups of a fixed size, each kernel compiles once.
inline constexpr std::size_t workGroupSize = 128;
#endif

// Submits one kernel over work items 0 to workItems - 1; the caller waits. An empty range
// submits nothing: some runtimes fault on a zero-size launch, and there is no work to order.
template <typename Kernel>
void submitKernel(sycl::queue& queue, std::size_t workItems, const Kernel& kernel)
{
    if (workItems == 0)
        return;
#ifdef __ACPP_ENABLE_LLVM_SSCP_TARGET__
    const std::size_t groups = (workItems + workGroupSize - 1) / workGroupSize;
    const sycl::nd_range<1> range(sycl::range<1>(groups * workGroupSize), sycl::range<1>(workGroupSize));
    queue.submit([&](sycl::handler& handler) {
        handler.parallel_for(range, [=](sycl::nd_item<1> item) {
            const std::size_t index = item.get_global_id(0);
            if (index < workItems)
                kernel(sycl::id<1>(index));
        });
    });
#else
    queue.submit([&](sycl::handler& handler) { handler.parallel_for(sycl::range<1>(workItems), kernel); });
#endif
}

#ifdef TALVINE_WIDE_LANES
// A kernel whose work-items run on AVX2's 256-bit vectors when launched wide:
// runWide is compiled for AVX2 and inlines everything the kernel calls
// (flatten), so the lane loops take eight floats an instruction instead of
// four. AVX2 brings no fused multiply-add (that is the FMA extension, which
// -mno-fma keeps out besides), so the bits are those of the plain call, which
// any x86-64 runs. The update measured 10 to 13 % faster on one thread on wide
// lanes; the sweep measured slower on them and launches plain.
template <typename Kernel>
struct OnLanes {
    Kernel kernel;
    bool wide;

    void operator()(sycl::id<1> id) const
    {
        if (wide)
            runWide(id);
        else
            kernel(id);
    }

    [[gnu::target("avx2"), gnu::flatten]] void runWide(sycl::id<1> id) const { kernel(id); }
};

// The kernel on the lanes in use (lanesInUse).
template <typename Kernel>
OnLanes<Kernel> onLanesInUse(const Kernel& kernel)
{
    return {kernel, lanesInUse() == Lanes::wide};
}
#else
// Where a SYCL compiler builds the kernels its own way, or off x86-64, the kernel as it is.
template <typename Kernel>
const Kernel& onLanesInUse(const Kernel& kernel)
{
    return kernel;
}
#endif

// One kernel over range<1>(workItems), then a wait.
template <typename Kernel>
void runAndWait(sycl::queue& queue, std::size_t workItems, const Kernel& kernel)
{
    submitKernel(queue, workItems, kernel);
    queue.wait();
}

} // namespace Talvine::Device
