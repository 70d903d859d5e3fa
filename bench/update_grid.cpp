// The grid's benchmarks. The library's passes run through a room's update, as
// the program drives them, on a room of the ellipse's walls holding the spread
// cloud; the read-write loop runs on a copy of the same cloud. Each reports
// particles per second as its item rate.
#include "update_grid.h"

#include "scenes.h"

#include <talvineCL.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>

namespace Talvine::Bench {

namespace {

// The iteration count is final only once the timing loop has ended, so call this after the loop.
// Ten iterations over 10,000 particles record 100,000 items.
void recordRate(benchmark::State& state, std::size_t particles)
{
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(particles));
}

void libraryUpdates(benchmark::State& state, Passes passes, std::size_t walls, std::size_t particles)
{
    usePasses(passes);
    Room room{sceneWidth, sceneHeight, frameRate};
    room.setCorners(ellipseRoom(walls));
    const Cloud cloud = spreadCloud(walls, particles);
    Room::fieldInfo source;
    source.color = "blue";
    room.initField(source); // a field of no particles, which takes the cloud's
    ParticleField& field = room.getField(0);
    for (std::size_t i = 0; i < particles; ++i)
        field.addParticle(cloud.positions[i].x, cloud.positions[i].y, cloud.velocities[i].x, cloud.velocities[i].y);
    for (auto _ : state)
        room.updateFields();
    recordRate(state, particles);
}

// Every position moves by its velocity, and every velocity turns about, so
// that each is read and written once an update, on OpenMP threads. As the
// library's pass does, it reads one set and writes the other, and the two
// swap: in place, the same bytes read and written back stay in this
// machine's caches far more than the pass's two sets can.
void readWriteUpdates(benchmark::State& state, std::size_t walls, std::size_t particles)
{
    Cloud read = spreadCloud(walls, particles);
    Cloud written = read;
    const auto count = static_cast<std::int64_t>(particles);
    const float dt = Room::interval;
    for (auto _ : state) {
        const Point2f* const positions = read.positions.data();
        const Point2f* const velocities = read.velocities.data();
        Point2f* const nextPositions = written.positions.data();
        Point2f* const nextVelocities = written.velocities.data();
#pragma omp parallel for schedule(static)
        for (std::int64_t i = 0; i < count; ++i) {
            const Point2f v = velocities[i];
            nextPositions[i] = {positions[i].x + v.x * dt, positions[i].y + v.y * dt};
            nextVelocities[i] = {-v.x, -v.y};
        }
        benchmark::DoNotOptimize(nextPositions);
        benchmark::ClobberMemory();
        std::swap(read, written);
    }
    recordRate(state, particles);
}

void runCase(benchmark::State& state, const GridCase& c)
{
    switch (c.method) {
    case Method::fused:
        return libraryUpdates(state, Passes::fused, c.walls, c.particles);
    case Method::reference:
        return libraryUpdates(state, Passes::reference, c.walls, c.particles);
    case Method::readWrite:
        return readWriteUpdates(state, c.walls, c.particles);
    }
}

} // namespace

std::string_view methodName(Method method)
{
    switch (method) {
    case Method::fused:
        return "fused";
    case Method::reference:
        return "reference";
    case Method::readWrite:
        return "readwrite";
    }
    return "?";
}

std::map<std::string, GridCase> registerUpdateGrid()
{
    std::map<std::string, GridCase> cases;
    for (const std::size_t walls : gridWalls) {
        for (const std::size_t particles : gridParticles) {
            for (const Method method : methods) {
                if (method == Method::reference && particles > referenceParticles)
                    continue;
                const GridCase c{method, walls, particles};
                const std::string name = "update/" + std::string(methodName(method)) +
                                         "/walls:" + std::to_string(walls) + "/particles:" + std::to_string(particles);
                benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State& state) { runCase(state, c); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
                cases.emplace(name, c);
            }
        }
    }
    return cases;
}

} // namespace Talvine::Bench
