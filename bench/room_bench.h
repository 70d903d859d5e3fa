// Whole rooms: Room::updateFields on the default scene and on rooms built in code.
#pragma once

namespace Talvine::Bench {

void registerRoomBenchmarks();

} // namespace Talvine::Bench
