// Frame pacing and the frames-per-second average of the raylib stand-in.
#include "frame_clock.h"

#include <cmath>
#include <thread>

namespace Talvine::RaylibStandin {

FrameClock::FrameClock() : start_(Clock::now()), frameEnd_(start_) {}

void FrameClock::startFirstFrame() { frameEnd_ = Clock::now(); }

void FrameClock::endFrame(double targetSeconds)
{
    if (targetSeconds > 0.0) {
        const auto deadline =
            frameEnd_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(targetSeconds));
        std::this_thread::sleep_until(deadline);
    }
    const Clock::time_point now = Clock::now();
    frameSeconds_ = std::chrono::duration<double>(now - frameEnd_).count();
    frameEnd_ = now;
}

int FrameClock::averageFps()
{
    if (frameSeconds_ == 0.0) {
        return 0;
    }
    const double now = secondsSinceStart();
    if (now - lastFpsSample_ > fpsSampleInterval) {
        lastFpsSample_ = now;
        fpsIndex_ = (fpsIndex_ + 1) % fpsSamples;
        fpsAverage_ -= fpsHistory_[fpsIndex_];
        fpsHistory_[fpsIndex_] = frameSeconds_ / fpsSamples;
        fpsAverage_ += fpsHistory_[fpsIndex_];
    }
    // Like raylib, the history starts at zero, so the first values after start-up run high.
    return fpsAverage_ > 0.0 ? static_cast<int>(std::lround(1.0 / fpsAverage_)) : 0;
}

double FrameClock::secondsSinceStart() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

} // namespace Talvine::RaylibStandin
