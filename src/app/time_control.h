// The pace of a run: how many updates each frame makes at the chosen speed,
// and the simulated time they add up to. Every update has the same step
// whatever the speed, so a run reaches the same state bit for bit at the same
// simulated time at any speed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Talvine {

class TimeControl {
public:
    // Speeds are powers of two: 1/8x to 8x.
    static constexpr int slowestPower = -3;
    static constexpr int fastestPower = 3;

    // "1/8", "1/4", "1/2", "1", "2", "4" or "8" (an "x" after it is allowed): the power of two; nothing for anything else.
    static std::optional<int> parseSpeed(std::string_view text);

    void setSpeedPower(int power);
    // One step up or down the ladder; false at its end.
    bool faster();
    bool slower();
    int speedPower() const { return power; }
    // "1/8x" ... "8x".
    std::string speedLabel() const;

    // The updates this frame makes: 2^k of them above 1x, and below 1x one in
    // every 2^-k frames, counted from the last update.
    int updatesForFrame();

    // Counts updates made, forward or with time reversed.
    void countUpdates(int updates, bool reversed);
    // The simulated time of the updates counted, for steps of the given length.
    double seconds(float step) const;
    // Time 0, the speed kept.
    void restart();

private:
    int power = 0;
    int framesWaited = 0;
    std::int64_t steps = 0; // forward updates less reversed ones
};

} // namespace Talvine
