// Rooms the whole-room tests share: the program's default room and clouds, and
// a non-convex room built in code.
#pragma once

#include "talvineCL.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The shipped flower's 1,200 corners, with a cloud of 600 near a petal's tip
// that bounces from its first updates.
inline Room flowerRoom()
{
    Room room(1920, 1080, 60);
    room.loadRoom("rooms/flower.room");
    room.initField({600, 1690, 541, 0, 360, 0, 0, "green"});
    return room;
}

// A block with a notch cut up from its lower edge; one cloud starts in the upper bar.
inline Room notchedRoom(std::int32_t particles)
{
    Room room(1920, 1080, 60);
    for (const Point2f corner :
         PointList{{300, 200}, {1600, 200}, {1600, 900}, {1100, 900}, {1100, 450}, {800, 450}, {800, 900}, {300, 900}})
        room.addCorner(corner.x, corner.y);
    room.checkCorners();
    room.initField({particles, 960, 320, 0, 360, 0, 0, "cyan"});
    return room;
}

// A room of the given corners, closed, with no fields.
inline Room roomOf(const PointList& corners)
{
    Room room(1920, 1080, 60);
    for (const Point2f corner : corners)
        room.addCorner(corner.x, corner.y);
    room.checkCorners();
    return room;
}

// The corners of a polygon about (960, 540) whose corner k lies at angle
// 2 pi k / count and at radius(k) along the two half-axes' directions scaled.
template <typename Radius>
PointList polarCorners(int count, float halfWidth, float halfHeight, const Radius& radius)
{
    PointList corners;
    for (int k = 0; k < count; ++k) {
        const double angle = 2.0 * 3.14159265358979 * k / count;
        const double r = radius(k);
        corners.push_back({static_cast<float>(960.0 + halfWidth * r * std::cos(angle)),
                           static_cast<float>(540.0 + halfHeight * r * std::sin(angle))});
    }
    return corners;
}

// An ellipse of `walls` walls filling most of the screen, with one cloud from `source`.
inline Room ellipseRoom(int walls, std::int32_t particles, Point2f source)
{
    Room room = roomOf(polarCorners(walls, 845.0f, 454.0f, [](int) { return 1.0; }));
    room.initField({particles, source.x, source.y, 0, 360, 0, 0, "red"});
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
