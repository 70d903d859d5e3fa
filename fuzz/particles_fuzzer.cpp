// Arbitrary bytes as a particles file, read into a loaded room so that
// room-relative sources are placed too. Fields are not made: a source may ask
// for a billion particles, and making them is not the reader's work.
#include "fuzz_input.h"
#include "talvineCL.h"

#include <cstdlib>

namespace {

constexpr const char* room = "r\n0.1 0.1\n0.9 0.1\n0.9 0.9\n0.1 0.9\n";
constexpr std::int32_t countLimit = (1 << 30) - 1;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TalvineFuzz::MemoryFile file;
    static const bool silenced = (TalvineFuzz::silenceOutput(), true);
    static_cast<void>(silenced);

    Talvine::Room scene(1920, 1080, 60);
    scene.loadRoom(file.hold(room));
    scene.loadParticles(file.hold(TalvineFuzz::bytes(data, size)));

    for (const Talvine::Room::fieldInfo& source : scene.getSources()) {
        if (source.count > countLimit || source.color.empty())
            std::abort();
    }
    return 0;
}
