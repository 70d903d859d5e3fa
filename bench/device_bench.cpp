// The device figures of the benchmark, on a queue of its own on the device the
// library chooses (TALVINE_DEVICE, as the shared queue reads it): what one
// launch and its wait cost, a movement step streaming over two million floats,
// and an 8 MB copy.
#include "device_bench.h"

#include <talvineCL.h>

#include <benchmark/benchmark.h>
#include <sycl/sycl.hpp>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Talvine::Bench {

namespace {

constexpr std::size_t streamedFloats = 2'000'000; // 8 MB

sycl::queue& benchQueue()
{
    static sycl::queue queue = [] {
        const char* named = std::getenv("TALVINE_DEVICE");
        const sycl::property_list inOrder{sycl::property::queue::in_order{}};
        switch (named != nullptr ? parseDeviceKind(named) : DeviceKind::gpu) {
        case DeviceKind::cpu:
            return sycl::queue{sycl::cpu_selector_v, inOrder};
        case DeviceKind::any:
            return sycl::queue{sycl::default_selector_v, inOrder};
        case DeviceKind::gpu:
            break;
        }
        return sycl::queue{sycl::gpu_selector_v, inOrder};
    }();
    return queue;
}

void copy(sycl::queue& queue, float* destination, const float* source)
{
    queue.submit([&](sycl::handler& h) { h.memcpy(destination, source, streamedFloats * sizeof(float)); });
}

// A device allocation of floats, freed on the queue it came from.
std::shared_ptr<float> deviceFloats(sycl::queue& queue, std::size_t count)
{
    float* const made = sycl::malloc_device<float>(count, queue);
    if (made == nullptr)
        throw std::runtime_error("the benchmark could not allocate its device floats");
    return {made, [&queue](float* data) { sycl::free(data, queue); }};
}

void emptyLaunch(benchmark::State& state, std::size_t items)
{
    sycl::queue& q = benchQueue();
    for (auto _ : state) {
        q.submit([&](sycl::handler& h) { h.parallel_for(sycl::range<1>(items), [=](sycl::id<1>) {}); });
        q.wait();
    }
}

void streamingUpdate(benchmark::State& state)
{
    sycl::queue& q = benchQueue();
    const std::vector<float> ones(streamedFloats, 1.0f);
    const std::shared_ptr<float> positions = deviceFloats(q, streamedFloats);
    const std::shared_ptr<float> velocities = deviceFloats(q, streamedFloats);
    copy(q, positions.get(), ones.data());
    copy(q, velocities.get(), ones.data());
    q.wait();
    float* const p = positions.get();
    const float* const v = velocities.get();
    const float dt = Room::interval;
    for (auto _ : state) {
        q.submit([&](sycl::handler& h) {
            h.parallel_for(sycl::range<1>(streamedFloats), [=](sycl::id<1> i) { p[i] = p[i] + v[i] * dt; });
        });
        q.wait();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(2 * streamedFloats * sizeof(float)));
}

void largeCopy(benchmark::State& state)
{
    sycl::queue& q = benchQueue();
    const std::vector<float> host(streamedFloats, 1.0f);
    const std::shared_ptr<float> device = deviceFloats(q, streamedFloats);
    for (auto _ : state) {
        copy(q, device.get(), host.data());
        q.wait();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(streamedFloats * sizeof(float)));
}

} // namespace

void registerDeviceBenchmarks()
{
    for (const std::size_t items : {std::size_t{1}, std::size_t{100'000}}) {
        benchmark::RegisterBenchmark(("device/launch+wait/items:" + std::to_string(items)).c_str(),
                                     [items](benchmark::State& state) { emptyLaunch(state, items); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("device/stream p+=v*dt/floats:2000000", streamingUpdate)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("device/copy host-to-device/bytes:8000000", largeCopy)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

} // namespace Talvine::Bench
