// The speed ladder and the count of simulated time.
#include "time_control.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Talvine {

namespace {

constexpr std::array<std::string_view, 7> speedNames{"1/8", "1/4", "1/2", "1", "2", "4", "8"};

} // namespace

std::optional<int> TimeControl::parseSpeed(std::string_view text)
{
    if (text.ends_with('x') || text.ends_with('X')) {
        text.remove_suffix(1);
    }
    const auto found = std::ranges::find(speedNames, text);
    if (found == speedNames.end()) {
        return std::nullopt;
    }
    return static_cast<int>(found - speedNames.begin()) + slowestPower;
}

void TimeControl::setSpeedPower(int newPower) { power = std::clamp(newPower, slowestPower, fastestPower); }

bool TimeControl::faster()
{
    if (power == fastestPower) {
        return false;
    }
    ++power;
    return true;
}

bool TimeControl::slower()
{
    if (power == slowestPower) {
        return false;
    }
    --power;
    return true;
}

std::string TimeControl::speedLabel() const
{
    return std::string(speedNames[static_cast<std::size_t>(power - slowestPower)]) + "x";
}

int TimeControl::updatesForFrame()
{
    if (power >= 0) {
        framesWaited = 0;
        return 1 << power;
    }
    if (++framesWaited < (1 << -power)) {
        return 0;
    }
    framesWaited = 0;
    return 1;
}

void TimeControl::countUpdates(int updates, bool reversed) { steps += reversed ? -updates : updates; }

double TimeControl::seconds(float step) const
{
    return static_cast<double>(steps) * std::fabs(static_cast<double>(step));
}

void TimeControl::restart()
{
    steps = 0;
    framesWaited = 0;
}

} // namespace Talvine
