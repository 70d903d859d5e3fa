// How long the frames of a run take, from one frame's end to the next, for
// --stats: the median and the 90th percentile of the frames after the first
// few, which still warm up caches, the device and the window.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace Talvine {

class FrameTimes {
public:
    static constexpr std::size_t warmUpFrames = 30;

    FrameTimes() : lastEnd(Clock::now()) {}

    // Called once a frame, right after it was shown.
    void frameShown();
    // Adds a frame of the given length without a clock, for tests.
    void add(double milliseconds) { times.push_back(milliseconds); }

    // "frame times: median X ms, p90 Y ms over N frames", or why there are none.
    std::string summary() const;

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastEnd;
    std::vector<double> times; // milliseconds, every frame's
};

} // namespace Talvine
