// Host loops that run a field update's arithmetic without the device, as
// twins of the library's passes. Both are the library's own
// update functions (the scalar update of one particle and the 8-lane update of
// a block) run on the host, so they give the library's positions and
// velocities bit for bit, which a unit test checks; they differ only in how
// the work is laid out.
#pragma once

#include <talvineCL.h>

namespace Talvine::Testing {

// A field as the host loops see it: the same lists and time step as a ParticleField.
struct HostField {
    PointList positions;
    PointList velocities;
    float interval = 0.0f;
};

// One thread, one particle at a time, through the scalar update.
void updateNaive(const PointList& corners, HostField& field);

// OpenMP threads over blocks of eight particles, through the 8-lane update:
// the first crossing test and the inside test run on all eight lanes at a
// time, the few particles that bounce go on one by one.
void updateBlocked(const PointList& corners, HostField& field);

} // namespace Talvine::Testing
