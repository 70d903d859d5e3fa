// The device figures of the benchmark, measured on an in-order GPU queue as the
// simulation builds it: what one launch and its wait cost, a streaming update
// over two million floats, and an 8 MB copy.
#include "device_bench.h"

#include "timing.h"

#include <sycl/sycl.hpp>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

namespace Talvine::Bench {

namespace {

constexpr int samples = 200;
constexpr int warmups = 20;

// A USM allocation released with the queue it came from.
struct UsmDeleter {
    sycl::queue* queue;
    void operator()(void* p) const { sycl::free(p, *queue); }
};
template <typename T>
using UsmPtr = std::unique_ptr<T[], UsmDeleter>;

template <typename T>
UsmPtr<T> allocateShared(sycl::queue& q, std::size_t count)
{
    UsmPtr<T> p{sycl::malloc_shared<T>(count, q), UsmDeleter{&q}};
    if (!p) {
        throw std::bad_alloc{};
    }
    return p;
}

template <typename T>
UsmPtr<T> allocateDevice(sycl::queue& q, std::size_t count)
{
    UsmPtr<T> p{sycl::malloc_device<T>(count, q), UsmDeleter{&q}};
    if (!p) {
        throw std::bad_alloc{};
    }
    return p;
}

void copy(sycl::queue& q, void* dest, const void* src, std::size_t bytes)
{
    q.submit([&](sycl::handler& h) { h.memcpy(dest, src, bytes); });
    q.wait();
}

double emptyLaunch(sycl::queue& q, std::size_t items)
{
    return medianMicroseconds(samples, warmups, [&] {
        q.submit([&](sycl::handler& h) { h.parallel_for(sycl::range<1>(items), [=](sycl::id<1>) {}); });
        q.wait();
    });
}

double streamingUpdate(sycl::queue& q)
{
    constexpr std::size_t count = 2'000'000;
    const std::vector<float> ones(count, 1.0f);
    const float dt = 1.0f / 60.0f;
    auto positions = allocateShared<float>(q, count);
    auto velocities = allocateDevice<float>(q, count);
    copy(q, positions.get(), ones.data(), count * sizeof(float));
    copy(q, velocities.get(), ones.data(), count * sizeof(float));
    float* const p = positions.get();
    const float* const v = velocities.get();
    return medianMicroseconds(samples, warmups, [&] {
        q.submit([&](sycl::handler& h) {
            h.parallel_for(sycl::range<1>(count), [=](sycl::id<1> i) { p[i] += v[i] * dt; });
        });
        q.wait();
    });
}

double largeCopy(sycl::queue& q)
{
    constexpr std::size_t bytes = 8'000'000;
    const std::vector<std::byte> host(bytes, std::byte{1});
    auto device = allocateDevice<std::byte>(q, bytes);
    return medianMicroseconds(samples, warmups, [&] { copy(q, device.get(), host.data(), bytes); });
}

} // namespace

void runDeviceBenchmarks()
{
    sycl::queue q{sycl::gpu_selector_v, sycl::property::queue::in_order{}};
    std::printf("device: %s\n", q.get_device().get_info<sycl::info::device::name>().c_str());
    std::printf("empty parallel_for(range<1>(1)) + wait: %10.2f us (median of %d)\n", emptyLaunch(q, 1), samples);
    std::printf("empty parallel_for(range<1>(0)) + wait: %10.2f us\n", emptyLaunch(q, 0));
    std::printf("empty parallel_for(range<1>(100,000)) + wait: %10.2f us (large enough to be split)\n",
                emptyLaunch(q, 100'000));
    std::printf("p[i] += v[i] * dt, 2,000,000 floats + wait: %10.2f us\n", streamingUpdate(q));
    std::printf("8 MB memcpy host to device + wait: %10.2f us\n", largeCopy(q));
    std::fflush(stdout);
}

} // namespace Talvine::Bench
