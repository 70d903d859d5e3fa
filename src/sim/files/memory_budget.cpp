// The particle fields' memory and the memory left to this process.
#include "files/memory_budget.h"

#include "col_code.h"
#include "kernels/lane_update.h"
#include "talvineCL.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>
#include <utility>

namespace Talvine::MemoryBudget {

std::uint64_t bytesOfParticles(std::int32_t count)
{
    // The two sets in host memory, the host copy one of them, on a device that reads host memory; elsewhere
    // the host copy alone, beside the device's two sets in its own memory.
    constexpr std::uint64_t copies = 2;
    // One int32, and room for half as many again as the field grows, rounded up.
    constexpr std::uint64_t rescueCounters = 2 * sizeof(std::int32_t);
    const std::uint64_t perParticle = copies * 2 * sizeof(Point2f) + rescueCounters;
    return count > 0 ? static_cast<std::uint64_t>(count) * perParticle : 0;
}

std::uint64_t bytesOfField(std::int32_t count)
{
    // What glibc's heap adds to each block it hands out, and the smallest block.
    constexpr std::uint64_t heapHeader = 16;
    constexpr std::uint64_t smallestBlock = 32;
    // A list grows by doubling and holds its old elements while it moves them: three times its size at most.
    constexpr std::uint64_t growing = 3;
    const std::uint64_t record = sizeof(ParticleField::ColCode) + heapHeader;
    const std::uint64_t places = growing * (sizeof(ParticleField) + sizeof(ParticleField::ColCode*));
    const std::uint64_t alone = bytesOfParticles(count) + record + places;
    if (count <= 0)
        return alone;
    // A USM allocation (its rescue counts): on the stand-in a 64-byte line at least and its 64-byte header.
    constexpr std::uint64_t deviceAllocation = 64 + 64;
    // The two sets' four lists on a device that reads host memory.
    constexpr std::uint64_t lists = 4;
    // The room's field table and the picture's, each up to half again its entries as the fields grow: 3 entries.
    constexpr std::uint64_t tableEntries = 3;
    return alone + lists * smallestBlock + deviceAllocation + tableEntries * sizeof(Kernels::FieldBlocks);
}

std::uint64_t memoryLeft()
{
    std::uint64_t left = std::numeric_limits<std::uint64_t>::max();
    std::ifstream meminfo("/proc/meminfo");
    for (std::string key; meminfo >> key;) {
        std::uint64_t kibibytes = 0;
        if (key == "MemAvailable:" && meminfo >> kibibytes) {
            left = kibibytes * 1024;
            break;
        }
        meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    const auto pageSize = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    std::uint64_t sizePages = 0;
    std::uint64_t dataPages = 0;
    std::ifstream statm("/proc/self/statm");
    std::uint64_t unused = 0;
    statm >> sizePages >> unused >> unused >> unused >> unused >> dataPages;
    for (const auto& [resource, inUse] :
         {std::pair{RLIMIT_AS, sizePages * pageSize}, std::pair{RLIMIT_DATA, dataPages * pageSize}}) {
        ::rlimit limit{};
        if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            left = std::min<std::uint64_t>(left, limit.rlim_cur > inUse ? limit.rlim_cur - inUse : 0);
    }
    return left;
}

} // namespace Talvine::MemoryBudget
