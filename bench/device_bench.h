// The device's own costs, on a queue of the benchmark's own on the library's
// device: a launch with its wait, a streaming kernel and a large copy.
#pragma once

namespace Talvine::Bench {

void registerDeviceBenchmarks();

} // namespace Talvine::Bench
