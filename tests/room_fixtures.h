// Rooms the whole-room tests share: the program's default room and clouds, and
// a non-convex room built in code.
#pragma once

#include "talvineCL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Talvine::Testing {

// The rotation the program applies per update while the room turns, in degrees.
inline constexpr float turnPerUpdate = 0.05f;

// The default room and particles, as the program loads them from the repository root.
inline Room defaultRoom()
{
    Room room(1920, 1080, 60);
    room.loadRoom("rooms/load.room");
    room.loadParticles("particles/load.prtc");
    room.addFields();
    return room;
}

// A block with a notch cut up from its lower edge; one cloud starts in the upper bar.
inline Room notchedRoom(std::int32_t particles)
{
    Room room(1920, 1080, 60);
    for (const Point2f corner : PointList{{300, 200}, {1600, 200}, {1600, 900}, {1100, 900},
                                          {1100, 450}, {800, 450}, {800, 900}, {300, 900}})
        room.addCorner(corner.x, corner.y);
    room.checkCorners();
    room.initField({particles, 960, 320, 0, 360, 0, 0, "cyan"});
    return room;
}

inline bool sameBits(const PointList& a, const PointList& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Point2f)) == 0);
}

// Every position and velocity of every field, bit for bit.
inline ::testing::AssertionResult sameParticles(const Room& a, const Room& b)
{
    if (a.getFieldCount() != b.getFieldCount())
        return ::testing::AssertionFailure() << "field counts differ";
    for (int f = 0; f < a.getFieldCount(); ++f) {
        if (!sameBits(a.getField(f).getPositions(), b.getField(f).getPositions()))
            return ::testing::AssertionFailure() << "positions of field " << f << " differ";
        if (!sameBits(a.getField(f).getVelocities(), b.getField(f).getVelocities()))
            return ::testing::AssertionFailure() << "velocities of field " << f << " differ";
    }
    return ::testing::AssertionSuccess();
}

} // namespace Talvine::Testing
