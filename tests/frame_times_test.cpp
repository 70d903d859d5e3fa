// The figures of --stats: the first frames are left out, and the median and
// 90th percentile are the nearest-rank ones of the rest.
#include "frame_times.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameTimes, TheWarmUpFramesAreLeftOutAndTheRestRanked)
{
    Talvine::FrameTimes times;
    for (std::size_t frame = 0; frame < Talvine::FrameTimes::warmUpFrames; ++frame) {
        times.add(1000.0); // warm-up frames, far slower than the rest
    }
    EXPECT_EQ(times.summary(), "frame times: none after the first 30 frames");
    for (int ms = 10; ms >= 1; --ms) {
        times.add(ms);
    }
    EXPECT_EQ(times.summary(), "frame times: median 5.00 ms, p90 9.00 ms over 10 frames");
    times.add(0.5);
    EXPECT_EQ(times.summary(), "frame times: median 5.00 ms, p90 9.00 ms over 11 frames");
}

TEST(FrameTimes, PhasesAreOnlyReportedWhenTimed)
{
    Talvine::FrameTimes times;
    EXPECT_FALSE(times.timesPhases());
    // Without timing, a phase's end waits for nothing and needs no GL context.
    times.phaseDone(Talvine::FramePhase::update);
    EXPECT_EQ(times.phaseSummary(), "frame phases: none after the first 30 frames");
}

} // namespace
