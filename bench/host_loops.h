// Host loops that do a field update's arithmetic without the device: the
// benchmark's yardsticks for the library's passes. Both do the whole update
// step (the nearest crossing, the repeated bounce, the movement and the room's
// safety net) and give the same positions and velocities as the library, bit
// for bit, which a unit test checks; they differ only in how the work is laid
// out.
#pragma once

#include <talvineCL.h>

namespace Talvine::Bench {

// A field as the host loops see it: the same lists and time step as a ParticleField.
struct HostField {
    PointList positions;
    PointList velocities;
    float interval = 0.0f;
};

// One thread, one particle at a time, every wall's constants recomputed for
// every particle: the update step written down as plainly as it reads.
void updateNaive(const PointList& corners, HostField& field);

// OpenMP threads over blocks of eight particles; each wall's vector and length
// and each step's length computed once, the first crossing test and the inside
// test run on all eight lanes at a time so that the compiler can keep them in
// vector registers; the few particles that bounce go on one by one.
void updateBlocked(const PointList& corners, HostField& field);

} // namespace Talvine::Bench
