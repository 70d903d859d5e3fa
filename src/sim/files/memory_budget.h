// How much memory the particle fields would take, and how much this process can still take.
#pragma once

#include <cstdint>

namespace Talvine::MemoryBudget {

// Memory a field's particles take in host memory: a position and a velocity
// in each of the field's two sets on a device that reads host memory (one of
// them the host copy), or in the host copy alone beside a device's own memory,
// 32 bytes, and a rescue counter in shared memory with its room to grow, 8
// more.
// talvine_particle_memory 4000000 measured 36 bytes a particle through the
// updates of a still room and of a turning one.
std::uint64_t bytesOfParticles(std::int32_t count);

// Memory a field of `count` particles takes: its particles, and besides them
// its record and its place in the room's lists, and for a field with
// particles its lists' smallest heap blocks, its rescue counts' allocation
// and its entries in the room's field table and the picture's: 0.82 kB for a
// field of one particle. On the stand-in, memory_budget_test finds 0.68 kB a
// field through the updates of 50,000 such fields, and
// talvine_particle_memory 1000000 1000000 0.33 kB when made and 0.68 kB
// through updates.
std::uint64_t bytesOfField(std::int32_t count);

// What the machine has available without swapping (/proc/meminfo), or less
// under a resource limit on this process's address space or data.
std::uint64_t memoryLeft();

} // namespace Talvine::MemoryBudget
