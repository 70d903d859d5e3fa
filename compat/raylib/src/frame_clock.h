// Frame timing of the raylib stand-in: pacing to the target frame rate by sleeping until the
// frame's deadline, the last frame's duration, and raylib's rolling frames-per-second average.
#pragma once

#include <array>
#include <chrono>

namespace Talvine::RaylibStandin {

class FrameClock {
public:
    FrameClock();

    // Starts the first frame; the clock's time origin stays where it was constructed.
    void startFirstFrame();
    // Waits until targetSeconds have passed since the previous frame ended (0: no wait), then
    // ends this frame.
    void endFrame(double targetSeconds);
    double frameSeconds() const { return frameSeconds_; }
    // Rounded inverse of the mean of the last 30 frame times, sampled at most every 1/60 s.
    int averageFps();

private:
    using Clock = std::chrono::steady_clock;

    double secondsSinceStart() const;

    Clock::time_point start_;
    Clock::time_point frameEnd_;
    double frameSeconds_ = 0.0;

    static constexpr std::size_t fpsSamples = 30;
    static constexpr double fpsSampleInterval = 0.5 / fpsSamples;
    std::array<double, fpsSamples> fpsHistory_{};
    std::size_t fpsIndex_ = 0;
    double fpsAverage_ = 0.0;
    double lastFpsSample_ = 0.0;
};

} // namespace Talvine::RaylibStandin
