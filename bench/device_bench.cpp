// The device figures of the benchmark, measured on an in-order GPU queue as the
// simulation builds it: what one launch and its wait cost, a streaming update
// over two million floats, and an 8 MB copy.
#include "device_bench.h"

#include "device.h"
#include "timing.h"

#include <sycl/sycl.hpp>

#include <cstddef>
#include <cstdio>
#include <vector>

namespace Talvine::Bench {

namespace {

constexpr int samples = 200;
constexpr int warmups = 20;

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
    const Device::FloatBuffer positions(q, Device::Memory::shared, count, "positions");
    const Device::FloatBuffer velocities(q, Device::Memory::device, count, "velocities");
    Device::copyAndWait(q, positions.get(), ones.data(), positions.bytes());
    Device::copyAndWait(q, velocities.get(), ones.data(), velocities.bytes());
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
    constexpr std::size_t floats = 2'000'000; // 8 MB
    const std::vector<float> host(floats, 1.0f);
    const Device::FloatBuffer device(q, Device::Memory::device, floats, "copy target");
    return medianMicroseconds(samples, warmups, [&] { Device::copyAndWait(q, device.get(), host.data(), device.bytes()); });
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
