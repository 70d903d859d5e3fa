// The room figures of the benchmark: the cost of one Room::updateFields for the
// default scene read from its files, still and turning (the update and the
// turn by two calls, and by Room::updateAndRotate), and for a four-wall and an
// eight-wall room built in code holding one cloud of 10k, 100k or 1M particles
// from the centre, each with the fused and with the reference passes; for the flower's room
// of 1,200 corners holding a spread cloud of 100k, with the fused pass; and
// for the default scene, the flower and a square of 1M particles each with a
// disc in it and without, and for the lens scene's room of 1M particles with
// its glass lens and without.
#include "room_bench.h"

#include <talvineCL.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace Talvine::Bench {

namespace {

// The rectangle from 0.1 to 0.9 of the screen in both directions.
void addRectangle(Room& room)
{
    room.addCorner(0.1f * Room::screenWidth, 0.1f * Room::screenHeight);
    room.addCorner(0.9f * Room::screenWidth, 0.1f * Room::screenHeight);
    room.addCorner(0.9f * Room::screenWidth, 0.9f * Room::screenHeight);
    room.addCorner(0.1f * Room::screenWidth, 0.9f * Room::screenHeight);
    room.checkCorners();
}

// A regular octagon around the screen's centre, touching the rectangle's top and bottom.
void addOctagon(Room& room)
{
    constexpr int sides = 8;
    const float radius = 0.4f * Room::screenHeight / std::cos(std::numbers::pi_v<float> / sides);
    for (int k = 0; k < sides; ++k) {
        const float angle = std::numbers::pi_v<float> * (2.0f * static_cast<float>(k) + 1.0f) / sides;
        room.addCorner(0.5f * Room::screenWidth + radius * std::cos(angle),
                       0.5f * Room::screenHeight + radius * std::sin(angle));
    }
    room.checkCorners();
}

// One cloud from the screen's centre, flying out in every direction.
Room::fieldInfo centralSource(std::int32_t count)
{
    Room::fieldInfo source;
    source.count = count;
    source.x = 0.5f * Room::screenWidth;
    source.y = 0.5f * Room::screenHeight;
    source.angleStart = 0.0f;
    source.angleEnd = 360.0f;
    source.color = "blue";
    return source;
}

std::int64_t particlesOf(const Room& room)
{
    std::int64_t particles = 0;
    for (int k = 0; k < room.getFieldCount(); ++k)
        particles += room.getField(k).getCount();
    return particles;
}

// The turn per update of a turning room, in degrees: the program's while R is held.
constexpr float turnPerUpdate = 0.05f;

// Whether the room turns, and how: by two calls an update (updateFields,
// then rotateRoom with its sweep), or by one (updateAndRotate).
enum class Turning { still, twoCalls, oneCall };

// Each iteration one update; in a turning room, with the turn of the walls and its sweep.
void updateRoom(benchmark::State& state, Room& room, Turning turning = Turning::still)
{
    const std::int64_t particles = particlesOf(room);
    for (auto _ : state) {
        if (turning == Turning::oneCall) {
            room.updateAndRotate(turnPerUpdate);
            continue;
        }
        room.updateFields();
        if (turning == Turning::twoCalls)
            room.rotateRoom(turnPerUpdate);
    }
    state.SetItemsProcessed(state.iterations() * particles);
}

void builtRoom(benchmark::State& state, Passes passes, void (*addWalls)(Room&), std::int32_t particles)
{
    usePasses(passes);
    Room room{static_cast<int>(Room::screenWidth), static_cast<int>(Room::screenHeight), frameRate};
    addWalls(room);
    room.initField(centralSource(particles));
    updateRoom(state, room);
}

// Read from the working directory, as the program reads them.
void defaultScene(benchmark::State& state, Passes passes, Turning turning)
{
    usePasses(passes);
    Room room{static_cast<int>(Room::screenWidth), static_cast<int>(Room::screenHeight), frameRate};
    room.loadRoom("rooms/load.room");
    room.loadParticles("particles/load.prtc");
    room.addFields();
    if (room.getCorners().size() < 2 || room.getFieldCount() == 0) {
        state.SkipWithError("no default scene here: run from the repository root");
        return;
    }
    updateRoom(state, room, turning);
}

// The flower's 1,200 corners with one cloud of 100,000 from its source, after
// ten simulated seconds, when the cloud has spread over the whole room.
void flowerScene(benchmark::State& state)
{
    usePasses(Passes::fused);
    Room room{static_cast<int>(Room::screenWidth), static_cast<int>(Room::screenHeight), frameRate};
    room.loadRoom("rooms/flower.room");
    if (room.getCorners().size() < 2) {
        state.SkipWithError("no flower room here: run from the repository root");
        return;
    }
    Room::fieldInfo source = centralSource(100'000);
    source.x = 1110.0f;
    source.y = 600.0f;
    room.initField(source);
    for (int update = 0; update < 600; ++update)
        room.updateFields();
    updateRoom(state, room);
}

// A disc of 48 corners.
Body discOf(Point2f center, float radius)
{
    Body disc;
    for (int k = 0; k < 48; ++k) {
        const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / 48.0f;
        disc.corners.push_back({center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)});
    }
    return disc;
}

// A scene with a body in it, or the same without; the same particles either
// way. The body is a disc added to the scene, or the scene's own bodies where
// there is no disc.
struct BodyScene {
    const char* name;
    void (*make)(Room&);
    Body disc;
    int warmUpdates = 120;
};

void withDefaultScene(Room& room)
{
    room.loadRoom("rooms/load.room");
    room.loadParticles("particles/load.prtc");
    room.addFields();
}

void withFlower(Room& room)
{
    room.loadRoom("rooms/flower.room");
    Room::fieldInfo source = centralSource(100'000);
    source.x = 1110.0f;
    source.y = 600.0f;
    room.initField(source);
}

// A square table with a million particles from off its centre.
void withSquare(Room& room)
{
    addRectangle(room);
    Room::fieldInfo source = centralSource(1'000'000);
    source.x = 0.3f * Room::screenWidth;
    source.y = 0.3f * Room::screenHeight;
    room.initField(source);
}

// The lens scene's room and lens with a ring of a million from before the
// lens, five simulated seconds on, when it is passing through the glass.
void withLens(Room& room)
{
    room.loadRoom("rooms/lens.room");
    Room::fieldInfo source = centralSource(1'000'000);
    source.x = 600.0f;
    source.y = 540.0f;
    room.initField(source);
}

void bodyScene(benchmark::State& state, const BodyScene& scene, bool withBody)
{
    usePasses(Passes::fused);
    Room room{static_cast<int>(Room::screenWidth), static_cast<int>(Room::screenHeight), frameRate};
    scene.make(room);
    if (room.getCorners().size() < 2 || room.getFieldCount() == 0) {
        state.SkipWithError("no scene here: run from the repository root");
        return;
    }
    if (!withBody)
        room.setBodies({});
    else if (!scene.disc.corners.empty())
        room.setBodies({scene.disc});
    // Long enough for the clouds to have met the walls and the body.
    for (int update = 0; update < scene.warmUpdates; ++update)
        room.updateFields();
    updateRoom(state, room);
}

} // namespace

void registerRoomBenchmarks()
{
    struct Choice {
        const char* name;
        Passes passes;
    };
    struct Shape {
        const char* name;
        void (*addWalls)(Room&);
    };
    struct Turn {
        const char* name;
        Turning turning;
    };
    for (const Choice choice : {Choice{"fused", Passes::fused}, Choice{"reference", Passes::reference}}) {
        const std::string prefix = "room/" + std::string(choice.name) + "/";
        for (const Turn turn : {Turn{"default scene", Turning::still}, Turn{"default scene turning", Turning::twoCalls},
                                Turn{"default scene turning in one call", Turning::oneCall}}) {
            // The reference passes make the one call as the two.
            if (choice.passes == Passes::reference && turn.turning == Turning::oneCall)
                continue;
            benchmark::RegisterBenchmark(
                (prefix + turn.name).c_str(),
                [choice, turn](benchmark::State& state) { defaultScene(state, choice.passes, turn.turning); })
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
        for (const Shape shape : {Shape{"rectangle", addRectangle}, Shape{"octagon", addOctagon}}) {
            for (const std::int32_t particles : {10'000, 100'000, 1'000'000}) {
                const std::string name = prefix + shape.name + "/particles:" + std::to_string(particles);
                benchmark::RegisterBenchmark(name.c_str(),
                                             [choice, shape, particles](benchmark::State& state) {
                                                 builtRoom(state, choice.passes, shape.addWalls, particles);
                                             })
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
            }
        }
    }
    // The reference passes would take hours to bring this cloud to where it is measured.
    benchmark::RegisterBenchmark("room/fused/flower scene/particles:100000", flowerScene)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    const float width = Room::screenWidth;
    const float height = Room::screenHeight;
    for (const BodyScene& scene :
         {BodyScene{"default scene", withDefaultScene, discOf({0.3f * width, 0.35f * height}, 60.0f)},
          BodyScene{"flower", withFlower, discOf({960.0f, 540.0f}, 80.0f)},
          BodyScene{"sinai 1M", withSquare, discOf({0.5f * width, 0.5f * height}, 200.0f)},
          BodyScene{"lens 1M", withLens, Body{}, 300}})
        for (const bool withBody : {false, true})
            benchmark::RegisterBenchmark(
                ("room/fused/bodies/" + std::string(scene.name) +
                 (withBody ? (scene.disc.corners.empty() ? "/with its body" : "/with a disc") : "/without"))
                    .c_str(),
                [scene, withBody](benchmark::State& state) { bodyScene(state, scene, withBody); })
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
}

} // namespace Talvine::Bench
