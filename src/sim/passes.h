// Which implementation of a field's collision and movement runs: the fused
// kernel (the default) or the reference passes it is checked against, which
// launch every step on its own. Both give the same bits.
#pragma once

namespace Talvine {

enum class Passes { fused, reference };

// The passes chosen by usePasses, or else by the environment variable
// TALVINE_PASSES ("fused" or "reference"; unset means fused), read once at the
// first call. Another value throws std::invalid_argument naming the choices.
Passes passesInUse();
// Overrides TALVINE_PASSES for the rest of the process.
void usePasses(Passes passes);

} // namespace Talvine
