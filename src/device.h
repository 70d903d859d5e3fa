// Device memory for one pass on the shared queue: owners of per-call USM float
// buffers, and the copy and kernel-launch steps, each followed by a wait.
#pragma once

#include <sycl/sycl.hpp>

#include <cstddef>

namespace Talvine::Device {

// Fields hold fewer particles than this, so that 2n fits a positive 32-bit signed value.
inline constexpr std::size_t maxParticles = std::size_t{1} << 30;

// Number of particles of a field whose position and velocity lists have these lengths.
// Throws std::length_error when the lengths differ or reach maxParticles.
std::size_t particleCount(std::size_t positionCount, std::size_t velocityCount);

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

// Submits one copy of `bytes` bytes; the caller waits.
void submitCopy(sycl::queue& queue, void* destination, const void* source, std::size_t bytes);

// One copy command group, then a wait for the queue to drain.
void copyAndWait(sycl::queue& queue, void* destination, const void* source, std::size_t bytes);

// One kernel over range<1>(workItems), then a wait. An empty range submits nothing:
// some runtimes fault on a zero-size launch, and there is no work to order.
template <typename Kernel>
void runAndWait(sycl::queue& queue, std::size_t workItems, const Kernel& kernel)
{
    if (workItems == 0)
        return;
    queue.submit([&](sycl::handler& handler) {
        handler.parallel_for(sycl::range<1>(workItems), kernel);
    });
    queue.wait();
}

} // namespace Talvine::Device
