// A line of text shown at the foot of the window for a few seconds: what was
// saved, which scene is shown, what editing refused.
#pragma once

#include <string>

namespace Talvine {

class Notice {
public:
    static constexpr int shownFrames = 180; // three seconds at 60 frames per second

    void say(std::string text);
    // One frame gone.
    void tick();
    // The text on show, empty when there is none.
    const std::string& text() const { return message; }

private:
    std::string message;
    int framesLeft = 0;
};

// Draws the notice centred at the foot of a window of the given size.
void drawNotice(const Notice& notice, int windowWidth, int windowHeight);

} // namespace Talvine
