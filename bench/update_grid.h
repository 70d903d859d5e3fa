// The benchmark's grid: one field update of an ellipse room, by each way of
// doing it, for every pair of a wall count and a particle count.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace Talvine::Bench {

// The library's fused and reference passes, through a room of the public
// header, and a host loop that only reads and writes every position and
// velocity once: what moving the particles through memory costs at the least.
enum class Method { fused, reference, readWrite };

inline constexpr std::array methods{Method::fused, Method::reference, Method::readWrite};
inline constexpr std::array<std::size_t, 4> gridWalls{4, 24, 200, 2'000};
inline constexpr std::array<std::size_t, 4> gridParticles{10'000, 100'000, 1'000'000, 10'000'000};
// The reference passes take seconds an update beyond this many particles.
inline constexpr std::size_t referenceParticles = 1'000'000;

std::string_view methodName(Method method);

struct GridCase {
    Method method;
    std::size_t walls;
    std::size_t particles;
};

// Registers one benchmark per method and grid point (the reference passes up
// to referenceParticles), named
// "update/<method>/walls:<w>/particles:<n>", and returns the cases by name.
std::map<std::string, GridCase> registerUpdateGrid();

} // namespace Talvine::Bench
