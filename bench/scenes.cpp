// The benchmark's scenes. Positions are drawn inside the ellipse that the room's
// polygon encloses (the polygon's own inscribed ellipse), so every particle
// starts inside the room whatever its number of walls.
#include "scenes.h"

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace Talvine::Bench {

namespace {

constexpr double turn = 2.0 * std::numbers::pi;

// The default room's ellipse on the library's screen.
struct Ellipse {
    double centreX = 0.5 * static_cast<double>(Room::screenWidth);
    double centreY = 0.5 * static_cast<double>(Room::screenHeight);
    double radiusX = 0.44 * static_cast<double>(Room::screenWidth);
    double radiusY = 0.42 * static_cast<double>(Room::screenHeight);
};

void requireRoom(std::size_t walls)
{
    if (walls < 3)
        throw std::invalid_argument("an ellipse room needs at least 3 walls");
}

} // namespace

PointList ellipseRoom(std::size_t walls)
{
    requireRoom(walls);
    const Ellipse e;
    PointList corners;
    corners.reserve(walls + 1);
    for (std::size_t k = 0; k < walls; ++k) {
        const double angle = turn * static_cast<double>(k) / static_cast<double>(walls);
        corners.push_back({static_cast<float>(e.centreX + e.radiusX * std::cos(angle)),
                           static_cast<float>(e.centreY + e.radiusY * std::sin(angle))});
    }
    corners.push_back(corners.front());
    return corners;
}

Cloud spreadCloud(std::size_t walls, std::size_t count, unsigned seed)
{
    requireRoom(walls);
    // The polygon is an affine image of a regular one, whose inscribed circle
    // has cos(pi / walls) of its radius; a little less keeps clear of the walls.
    const double inner = 0.999 * std::cos(std::numbers::pi / static_cast<double>(walls));
    const Ellipse e;
    const double speed = Room::velocity;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Cloud cloud;
    cloud.positions.reserve(count);
    cloud.velocities.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The square root spreads the points evenly over the area.
        const double radius = inner * std::sqrt(unit(random));
        const double place = turn * unit(random);
        const double heading = turn * unit(random);
        cloud.positions.push_back({static_cast<float>(e.centreX + e.radiusX * radius * std::cos(place)),
                                   static_cast<float>(e.centreY + e.radiusY * radius * std::sin(place))});
        cloud.velocities.push_back(
            {static_cast<float>(speed * std::cos(heading)), static_cast<float>(speed * std::sin(heading))});
    }
    return cloud;
}

} // namespace Talvine::Bench
