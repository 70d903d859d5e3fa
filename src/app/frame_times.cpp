/*
 * Collects the milliseconds between successive calls of frameShown and condenses them into one
 * line of text. The summary leaves out the warm-up frames and sorts a copy, so it can be asked for
 * without disturbing the recorded order.
 */
#include "frame_times.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Talvine {

void FrameTimes::frameShown()
{
    const Clock::time_point now = Clock::now();
    add(std::chrono::duration<double, std::milli>(now - lastEnd).count());
    lastEnd = now;
}

std::string FrameTimes::summary() const
{
    if (times.size() <= warmUpFrames) {
        return "frame times: none after the first " + std::to_string(warmUpFrames) + " frames";
    }
    std::vector<double> sorted(times.begin() + static_cast<std::ptrdiff_t>(warmUpFrames), times.end());
    std::sort(sorted.begin(), sorted.end());
    // The nearest-rank percentile: the smallest time that at least that share of frames does not exceed.
    const auto rank = [&](double share) {
        // With 10 times, a share of 0.9 gives rank 9, which is sorted[8]; for 4 times the median
        // is the lower middle one, sorted[1].
        const auto index = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
        return sorted[std::clamp<std::size_t>(index, 1, sorted.size()) - 1];
    };
    char line[128];
    std::snprintf(line, sizeof line, "frame times: median %.2f ms, p90 %.2f ms over %zu frames", rank(0.5), rank(0.9),
                  sorted.size());
    return line;
}

} // namespace Talvine
