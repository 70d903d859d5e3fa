// The room's per-frame update of all its fields at once. Private to the
// simulation library; kept apart from col_code.h so that the room's code needs
// no SYCL header.
#pragma once

#include "talvineCL.h"

#include <memory>
#include <vector>

namespace Talvine {

class RoomArrays; // col_code.h

// The device memory of a room's update, made at its first fused update. The
// fields' host lists stay the record: a copy of a room starts without it.
class RoomUpdateMemory {
public:
    RoomUpdateMemory();
    ~RoomUpdateMemory();
    RoomUpdateMemory(const RoomUpdateMemory& other);
    RoomUpdateMemory& operator=(const RoomUpdateMemory& other);
    RoomUpdateMemory(RoomUpdateMemory&& other) noexcept;
    RoomUpdateMemory& operator=(RoomUpdateMemory&& other) noexcept;

    RoomArrays& arrays();

private:
    std::unique_ptr<RoomArrays> made;
};

// Each field's updateField against the same walls, with the device work of all
// fields submitted before one wait; the fused pass updates them all in one
// launch. Errors propagate as from updateField, once the device is idle; a
// field whose update did not complete keeps its clock.
void updateFieldsTogether(std::vector<ParticleField>& fields, const PointList& walls, RoomUpdateMemory& memory);

} // namespace Talvine
