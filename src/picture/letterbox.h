// Fitting the scene into a window of another size: the largest rectangle of
// the scene's shape that the window holds, centred, with black bars beside it.
#pragma once

#include "talvineCL.h"

#include <optional>

namespace Talvine {

struct WindowSize {
    int width;
    int height;
    bool operator==(const WindowSize&) const = default;
};

class Letterbox {
public:
    Letterbox(WindowSize window, WindowSize scene);

    // Where the scene lies in the window, in whole window pixels.
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The scene point shown at a window point, or nothing on the bars.
    std::optional<Point2f> toScene(Point2f windowPoint) const;

private:
    WindowSize scene_;
    int left_;
    int top_;
    int width_;
    int height_;
};

} // namespace Talvine
