// The device's own costs on the shared queue: a launch with its wait, a
// streaming kernel and a large copy.
#pragma once

namespace Talvine::Bench {

void registerDeviceBenchmarks();

} // namespace Talvine::Bench
