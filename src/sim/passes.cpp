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

} // namespace

Passes passesInUse()
{
    if (chosenPasses)
        return *chosenPasses;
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

void usePasses(Passes passes) { chosenPasses = passes; }

} // namespace Talvine
