// How long the frames of a run take, for --stats: the frame from one frame's
// end to the next, and with --phases each phase of it (update, marks, upload,
// glow, swap), every phase's GL work waited for at its end so that the phases
// add up to the frame, which the waits slow. Figures leave out the first few
// frames, which still warm up caches, the device and the window.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace Talvine {

enum class FramePhase { update, marks, upload, glow, swap };

class FrameTimes {
public:
    static constexpr std::size_t warmUpFrames = 30;

    FrameTimes() : lastEnd(Clock::now()), phaseStart(lastEnd) {}

    // Times the phases too, from now on.
    void timePhases() { phasesTimed = true; }
    bool timesPhases() const { return phasesTimed; }
    // The end of a phase of this frame: its GL work is finished first when phases are timed.
    void phaseDone(FramePhase phase);
    // Called once a frame, right after it was shown.
    void frameShown();
    // Adds a frame of the given length without a clock, for tests.
    void add(double milliseconds) { times.push_back(milliseconds); }

    // "frame times: median X ms, p90 Y ms over N frames", or why there are none.
    std::string summary() const;
    // "frame phases: update X ms, marks Y ms, ... (medians over N frames)".
    std::string phaseSummary() const;

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t phaseCount = 5;

    Clock::time_point lastEnd;
    Clock::time_point phaseStart;
    bool phasesTimed = false;
    std::vector<double> times; // milliseconds, every frame's
    std::array<double, phaseCount> thisFrame{};
    std::array<std::vector<double>, phaseCount> phases;
};

} // namespace Talvine
