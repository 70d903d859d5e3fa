// The room's per-frame update of all its fields at once. Private to the
// simulation library; kept apart from col_code.h so that the room's code needs
// no SYCL header.
#pragma once

#include "talvineCL.h"

#include <vector>

namespace Talvine {

// Each field's updateField against the same walls, with the device work of all
// fields submitted before one wait. Errors propagate as from updateField, once
// the device is idle; a field whose update did not complete keeps its clock.
void updateFieldsTogether(std::vector<ParticleField>& fields, const PointList& walls);

} // namespace Talvine
