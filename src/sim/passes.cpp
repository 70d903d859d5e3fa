// The choice between the fused pass and the reference passes.
#include "passes.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Talvine {

namespace {

std::optional<Passes> chosenPasses;

Passes passesFromEnvironment()
{
    const char* fromEnvironment = std::getenv("TALVINE_PASSES");
    if (fromEnvironment == nullptr)
        return Passes::fused;
    const std::string_view name = fromEnvironment;
    if (name == "fused")
        return Passes::fused;
    if (name == "reference")
        return Passes::reference;
    throw std::invalid_argument("unknown TALVINE_PASSES '" + std::string(name) + "': choose fused or reference");
}

} // namespace

Passes passesInUse()
{
    if (chosenPasses)
        return *chosenPasses;
    // Read at the first call, not at every update. A name that throws leaves
    // the static unset, so every later call reports it again.
    static const Passes fromEnvironment = passesFromEnvironment();
    return fromEnvironment;
}

void usePasses(Passes passes) { chosenPasses = passes; }

} // namespace Talvine
