// The benchmark's scenes: ellipse-like rooms of any number of walls, built like
// the default room, and clouds spread evenly over them.
#pragma once

#include <talvineCL.h>

#include <cstddef>

namespace Talvine::Bench {

// A room's corners on the default room's ellipse (centred on the library's
// screen, 0.44 of its width and 0.42 of its height across), closed by a copy of
// the first corner, so that it has `walls` walls.
PointList ellipseRoom(std::size_t walls);

struct Cloud {
    PointList positions;
    PointList velocities;
};

// `count` particles at the library's particle speed in random directions, spread evenly inside the
// ellipse room of that many walls; the same seed gives the same cloud.
Cloud spreadCloud(std::size_t walls, std::size_t count, unsigned seed = 1);

} // namespace Talvine::Bench
