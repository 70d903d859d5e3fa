// The letterbox of a scene in a window.
#include "letterbox.h"

#include <algorithm>
#include <cmath>

namespace Talvine {

Letterbox::Letterbox(WindowSize window, WindowSize scene) : scene_(scene)
{
    const double scale =
        std::min(static_cast<double>(window.width) / scene.width, static_cast<double>(window.height) / scene.height);
    width_ = std::clamp(static_cast<int>(std::lround(scene.width * scale)), 1, window.width);
    height_ = std::clamp(static_cast<int>(std::lround(scene.height * scale)), 1, window.height);
    left_ = (window.width - width_) / 2;
    top_ = (window.height - height_) / 2;
}

std::optional<Point2f> Letterbox::toScene(Point2f windowPoint) const
{
    const float x = windowPoint.x - static_cast<float>(left_);
    const float y = windowPoint.y - static_cast<float>(top_);
    if (!(x >= 0.0f && y >= 0.0f && x < static_cast<float>(width_) && y < static_cast<float>(height_))) {
        return std::nullopt;
    }
    return Point2f{x * static_cast<float>(scene_.width) / static_cast<float>(width_),
                   y * static_cast<float>(scene_.height) / static_cast<float>(height_)};
}

} // namespace Talvine
