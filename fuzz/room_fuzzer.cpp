// Arbitrary bytes as a room file: the reader must neither fail nor leave the
// room with a corner list that breaks its closing rule or a center that is not a number.
#include "fuzz_input.h"
#include "talvineCL.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TalvineFuzz::MemoryFile file;
    static const bool silenced = (TalvineFuzz::silenceOutput(), true);
    static_cast<void>(silenced);

    Talvine::Room room(1920, 1080, 60);
    room.loadRoom(file.hold(TalvineFuzz::bytes(data, size)));

    const Talvine::PointList corners = room.getCorners();
    const bool closed =
        corners.size() < 2 || (corners.front().x == corners.back().x && corners.front().y == corners.back().y);
    if (!closed || std::isnan(room.getCenter().x) || std::isnan(room.getCenter().y))
        std::abort();
    return 0;
}
