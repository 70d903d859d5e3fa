// Arbitrary bytes as a particles file, read into a loaded room so that
// room-relative sources are placed too, and each source made into a field of
// at most a few particles (a source may ask for a billion): every particle
// starts at its source with a velocity that is a number.
#include "fuzz_input.h"
#include "talvineCL.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* room = "r\n0.1 0.1\n0.9 0.1\n0.9 0.9\n0.1 0.9\n";
constexpr std::int32_t countLimit = (1 << 30) - 1;
constexpr std::int32_t particlesMade = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TalvineFuzz::MemoryFile file;
    static const bool silenced = (TalvineFuzz::silenceOutput(), true);
    static_cast<void>(silenced);

    Talvine::Room scene(1920, 1080, 60);
    scene.loadRoom(file.hold(room));
    scene.loadParticles(file.hold(TalvineFuzz::bytes(data, size)));

    for (Talvine::Room::fieldInfo source : scene.getSources()) {
        if (source.count > countLimit || source.color.empty())
            std::abort();
        source.count = std::min(source.count, particlesMade);
        scene.initField(source);
        const Talvine::ParticleField& field = scene.getField(scene.getFieldCount() - 1);
        for (const Talvine::Point2f& velocity : field.getVelocities()) {
            if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y))
                std::abort();
        }
        for (const Talvine::Point2f& position : field.getPositions()) {
            if (position.x != source.x || position.y != source.y)
                std::abort();
        }
    }
    return 0;
}
