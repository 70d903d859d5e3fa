/*
 * Turns steady-clock readings into per-frame and per-phase samples, and those into medians and a
 * 90th percentile. frameShown stores the time since the previous frame's end; with phases timed,
 * phaseDone first charges each stretch since the last mark to a phase, and frameShown then files
 * those sums and resets them. The summaries sort copies, so the samples stay in recorded order.
 */
#include "frame_times.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Talvine {

namespace {

double millisecondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The times after the warm-up, sorted; empty when there are none.
std::vector<double> afterWarmUp(const std::vector<double>& times)
{
    // Exactly 30 samples still count as none; the 31st is the first one kept.
    if (times.size() <= FrameTimes::warmUpFrames) {
        return {};
    }
    std::vector<double> sorted(times.begin() + static_cast<std::ptrdiff_t>(FrameTimes::warmUpFrames), times.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The nearest-rank percentile: the smallest time that at least that share of the times does not exceed.
double rank(const std::vector<double>& sorted, double share)
{
    // Ten times at share 0.9 give rank 9, so index 8. An even count takes the lower middle value
    // as median, with no averaging. The list must not be empty; both summaries check that first.
    const auto index = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(index, 1, sorted.size()) - 1];
}

// Indexed by FramePhase value, so the order must match the enum's.
constexpr const char* phaseNames[] = {"update", "marks", "upload", "glow", "swap"};

} // namespace

void FrameTimes::phaseDone(FramePhase phase)
{
    if (!phasesTimed) {
        return;
    }
    // Without this wait, GL work still queued would be charged to a later phase.
    glFinish();
    const Clock::time_point now = Clock::now();
    // Adds up, so a phase ended twice in one frame keeps both stretches.
    thisFrame[static_cast<std::size_t>(phase)] += millisecondsBetween(phaseStart, now);
    phaseStart = now;
}

void FrameTimes::frameShown()
{
    const Clock::time_point now = Clock::now();
    add(millisecondsBetween(lastEnd, now));
    lastEnd = now;
    if (phasesTimed) {
        for (std::size_t phase = 0; phase < phaseCount; ++phase) {
            phases[phase].push_back(thisFrame[phase]);
        }
        thisFrame.fill(0.0);
        phaseStart = now;
    }
}

std::string FrameTimes::summary() const
{
    const std::vector<double> sorted = afterWarmUp(times);
    if (sorted.empty()) {
        return "frame times: none after the first " + std::to_string(warmUpFrames) + " frames";
    }
    char line[128];
    std::snprintf(line, sizeof line, "frame times: median %.2f ms, p90 %.2f ms over %zu frames", rank(sorted, 0.5),
                  rank(sorted, 0.9), sorted.size());
    return line;
}

std::string FrameTimes::phaseSummary() const
{
    std::string line = "frame phases:";
    std::size_t frames = 0;
    for (std::size_t phase = 0; phase < phaseCount; ++phase) {
        const std::vector<double> sorted = afterWarmUp(phases[phase]);
        if (sorted.empty()) {
            return "frame phases: none after the first " + std::to_string(warmUpFrames) + " frames";
        }
        char part[64];
        std::snprintf(part, sizeof part, "%s %s %.2f ms", phase == 0 ? "" : ",", phaseNames[phase], rank(sorted, 0.5));
        line += part;
        frames = sorted.size();
    }
    return line + " (medians over " + std::to_string(frames) + " frames)";
}

} // namespace Talvine
