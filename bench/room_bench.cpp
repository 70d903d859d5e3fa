// The simulation figures of the benchmark: the median cost of one
// Room::updateFields for a room built in code holding one field of 10k, 100k
// or 1M particles, in a four-wall and an eight-wall room.
#include "room_bench.h"

#include "timing.h"

#include <talvineCL.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

namespace Talvine::Bench {

namespace {

constexpr float screenWidth = 1920.0f;
constexpr float screenHeight = 1080.0f;

// The rectangle from 0.1 to 0.9 of the screen in both directions.
void addRectangle(Room& room)
{
    room.addCorner(0.1f * screenWidth, 0.1f * screenHeight);
    room.addCorner(0.9f * screenWidth, 0.1f * screenHeight);
    room.addCorner(0.9f * screenWidth, 0.9f * screenHeight);
    room.addCorner(0.1f * screenWidth, 0.9f * screenHeight);
    room.checkCorners();
}

// A regular octagon around the screen's center, touching the rectangle's top and bottom.
void addOctagon(Room& room)
{
    constexpr int sides = 8;
    const float radius = 0.4f * screenHeight / std::cos(std::numbers::pi_v<float> / sides);
    for (int k = 0; k < sides; ++k) {
        const float angle = std::numbers::pi_v<float> * (2.0f * static_cast<float>(k) + 1.0f) / sides;
        room.addCorner(0.5f * screenWidth + radius * std::cos(angle), 0.5f * screenHeight + radius * std::sin(angle));
    }
    room.checkCorners();
}

// One cloud from the screen's center, flying out in every direction.
Room::fieldInfo centralSource(std::int32_t count)
{
    Room::fieldInfo source;
    source.count = count;
    source.x = 0.5f * screenWidth;
    source.y = 0.5f * screenHeight;
    source.angleStart = 0.0f;
    source.angleEnd = 360.0f;
    source.color = "blue";
    return source;
}

double updateCost(void (*addWalls)(Room&), std::int32_t particles)
{
    Room room{static_cast<int>(screenWidth), static_cast<int>(screenHeight), 60};
    addWalls(room);
    room.initField(centralSource(particles));
    const int samples = particles >= 1'000'000 ? 15 : particles >= 100'000 ? 50 : 200;
    return medianMicroseconds(samples, 3, [&] { room.updateFields(); });
}

} // namespace

void runRoomBenchmarks()
{
    struct Shape {
        const char* name;
        void (*addWalls)(Room&);
    };
    for (const Shape shape : {Shape{"rectangle, 4 walls", addRectangle}, Shape{"octagon, 8 walls", addOctagon}}) {
        for (const std::int32_t particles : {10'000, 100'000, 1'000'000}) {
            std::printf("Room::updateFields, %s, %7d particles: %10.1f us\n", shape.name, particles,
                        updateCost(shape.addWalls, particles));
            std::fflush(stdout);
        }
    }
}

} // namespace Talvine::Bench
