// The device figures of the benchmark: launch cost, a streaming kernel and a large copy.
#pragma once

namespace Talvine::Bench {

void runDeviceBenchmarks();

} // namespace Talvine::Bench
