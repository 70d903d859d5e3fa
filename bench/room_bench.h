// The simulation figures of the benchmark: one room update at several field sizes.
#pragma once

namespace Talvine::Bench {

void runRoomBenchmarks();

} // namespace Talvine::Bench
