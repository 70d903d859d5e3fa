// The benchmark's grid: one field update of an ellipse room, by each way of
// doing it, for every pair of a wall count and a particle count.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace Talvine::Bench {

// The library's fused and reference passes, and the two host loops of host_loops.h.
enum class Method { fused, reference, naive, blocked };

inline constexpr std::array methods{Method::fused, Method::reference, Method::naive, Method::blocked};
inline constexpr std::array<std::size_t, 4> gridWalls{4, 24, 200, 2'000};
inline constexpr std::array<std::size_t, 3> gridParticles{10'000, 100'000, 1'000'000};

std::string_view methodName(Method method);

struct GridCase {
    Method method;
    std::size_t walls;
    std::size_t particles;
};

// Registers one benchmark per method and grid point, named
// "update/<method>/walls:<w>/particles:<n>", and returns the cases by name.
std::map<std::string, GridCase> registerUpdateGrid();

} // namespace Talvine::Bench
