// Which vector instructions the fused update runs on; the choice of passes
// (usePasses) is in the public header. Every choice gives the same bits.
#pragma once

#include "talvineCL.h"

namespace Talvine {

// The fused update's lanes on the CPU: 128-bit vectors, which every x86-64
// has, or 256-bit ones (AVX2, still without fused multiply-adds) where the
// CPU has them, in builds whose kernels the project's own compiler builds.
enum class Lanes { plain, wide };

// Whether this build has wide lanes and this CPU runs them.
bool wideLanesAvailable();
// The lanes chosen by useLanes, or else by the environment variable
// TALVINE_LANES ("wide" or "plain"; unset means wide), read once at the first
// call; wide lanes where they are not available run plain. Another value
// throws std::invalid_argument naming the choices.
Lanes lanesInUse();
// Overrides TALVINE_LANES for the rest of the process.
void useLanes(Lanes lanes);

} // namespace Talvine
