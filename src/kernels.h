// The device kernels of a field update: the four steps of the collision pass and
// the movement step. Each is a function object launched over a range<1>; a
// work-item touches only its own particle's (or coordinate's) elements.
//
// Compiled with relaxed floating point that keeps NaN semantics: the range tests
// are written so that a NaN fails them.
#pragma once

#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <cstddef>

namespace Talvine::Kernels {

// Recorded step parameter meaning "no crossing yet".
inline constexpr float noCrossing = 1000000.0f;
// Relative bound on the sine between wall and step below which they count as parallel.
inline constexpr float parallelSine = 1e-5f;
// Wall and step parameters when the two lines have no crossing point.
inline constexpr float noCrossingPoint = -1.0f;
// Distance in pixels between the crossing point and a bounced particle.
inline constexpr float bounceOffset = 1e-4f;

// Range 2n, one work-item per coordinate: the predicted coordinate after this
// update and the step that leads there.
struct predictSteps {
    const float* velocityCopy;
    const float* timeStep;
    const float* positionCopy;
    float* predicted;
    float* displacement;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t k = id[0];
        predicted[k] = velocityCopy[k] * timeStep[0] + positionCopy[k];
        // The step carries the rounding of the addition above.
        displacement[k] = predicted[k] - positionCopy[k];
    }
};

// Range n: where particle i's step meets the line of one wall, as t along the
// wall and u along the step; -1 for both when they are (nearly) parallel or
// either has zero length.
struct intersectWall {
    Point2f wallStart;
    Point2f wallVector;
    const float* displacement;
    const float* positionCopy;
    float* crossDenom;
    float* wallParam;
    float* stepParam;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t i = id[0];
        const float dx = displacement[2 * i];
        const float dy = displacement[2 * i + 1];
        const float den = wallVector.x * dy - wallVector.y * dx;
        crossDenom[i] = den;
        if (sycl::fabs(den) > (sycl::hypot(wallVector.x, wallVector.y) * parallelSine) * sycl::hypot(dx, dy)) {
            const float rx = positionCopy[2 * i] - wallStart.x;
            const float ry = positionCopy[2 * i + 1] - wallStart.y;
            wallParam[i] = (rx * dy - ry * dx) / crossDenom[i];
            stepParam[i] = (rx * wallVector.y - ry * wallVector.x) / crossDenom[i];
        } else {
            wallParam[i] = noCrossingPoint;
            stepParam[i] = noCrossingPoint;
        }
    }
};

// Range n: records the current wall's crossing if it lies on both the wall and
// the step (ends included) and is strictly nearer than the one recorded, so on
// equal u the wall visited first stays.
struct keepNearestHit {
    Point2f wallStart;
    Point2f wallVector;
    const float* wallParam;
    const float* stepParam;
    float* nearestStep;
    float* nearestWallParam;
    float* nearestWallStart;
    float* nearestWallVector;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t i = id[0];
        const float t = wallParam[i];
        // Written as "not inside" so that a NaN stops too.
        if (!(t >= 0.0f && t <= 1.0f))
            return;
        const float u = stepParam[i];
        if (!(u >= 0.0f && u <= 1.0f))
            return;
        if (u < nearestStep[i]) {
            nearestStep[i] = u;
            nearestWallParam[i] = t;
            nearestWallStart[2 * i] = wallStart.x;
            nearestWallStart[2 * i + 1] = wallStart.y;
            nearestWallVector[2 * i] = wallVector.x;
            nearestWallVector[2 * i + 1] = wallVector.y;
        }
    }
};

// Range n: mirrors the velocity of every particle with a recorded crossing about
// that wall and puts the particle 1e-4 px from the crossing point, on the side
// its old velocity was heading to.
struct bounceParticles {
    const float* nearestStep;
    const float* nearestWallVector;
    const float* nearestWallStart;
    const float* nearestWallParam;
    float* bounceNormal;
    float* normalSpeed;
    float* velocityCopy;
    float* positionCopy;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t i = id[0];
        if (!(nearestStep[i] < noCrossing))
            return;
        const float wx = nearestWallVector[2 * i];
        const float wy = nearestWallVector[2 * i + 1];
        const float h = sycl::hypot(wx, wy);
        float nx = -wy / h;
        float ny = wx / h;
        const float vx = velocityCopy[2 * i];
        const float vy = velocityCopy[2 * i + 1];
        float s = nx * vx + ny * vy;
        // Turn the normal against the velocity; the reflection is the same either way.
        if (s > 0.0f) {
            nx = -nx;
            ny = -ny;
            s = -s;
        }
        bounceNormal[2 * i] = nx;
        bounceNormal[2 * i + 1] = ny;
        normalSpeed[i] = s;
        velocityCopy[2 * i] = vx - (s * 2.0f) * nx;
        velocityCopy[2 * i + 1] = vy - (s * 2.0f) * ny;
        const float hitX = nearestWallStart[2 * i] + nearestWallParam[i] * wx;
        const float hitY = nearestWallStart[2 * i + 1] + nearestWallParam[i] * wy;
        positionCopy[2 * i] = hitX - nx * bounceOffset;
        positionCopy[2 * i + 1] = hitY - ny * bounceOffset;
    }
};

// Range 2n, one work-item per coordinate: one Euler step of the movement pass.
struct moveAlongVelocity {
    const float* velocityCopy;
    const float* timeStep;
    float* positionCopy;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t k = id[0];
        positionCopy[k] = positionCopy[k] + velocityCopy[k] * timeStep[0];
    }
};

} // namespace Talvine::Kernels
