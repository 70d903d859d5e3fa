// Median wall-clock cost of a repeated operation, for the headless benchmark.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace Talvine::Bench {

// Runs operation `warmups` times untimed, then `samples` times timed one by
// one, and returns the median in microseconds.
template <typename Operation>
double medianMicroseconds(int samples, int warmups, Operation&& operation)
{
    for (int n = 0; n < warmups; ++n) {
        operation();
    }
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(samples));
    for (int n = 0; n < samples; ++n) {
        const auto start = std::chrono::steady_clock::now();
        operation();
        const auto stop = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    }
    const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    return *middle;
}

} // namespace Talvine::Bench
