// How much memory the particle fields would take, and how much this process can still take.
#pragma once

#include <cstdint>

namespace Talvine::MemoryBudget {

// Memory a field's particles take: a position and a velocity each.
std::uint64_t bytesOfParticles(std::int32_t count);

// What the machine has available without swapping (/proc/meminfo), or less
// under a resource limit on this process's address space or data.
std::uint64_t memoryLeft();

} // namespace Talvine::MemoryBudget
