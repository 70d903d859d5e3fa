// The two device passes of a field update: the collision pass, which bounces
// particles off the nearest wall their next step crosses, and the movement pass.
#include "col_code.h"
#include "device.h"
#include "kernels.h"

#include <vector>

namespace Talvine {

using Device::FloatBuffer;
using Device::Memory;

void ParticleField::ColCode::checkCollisions(PointList walls)
{
    sycl::queue& q = q_shared();
    const std::size_t n = Device::particleCount(positions.size(), velocities.size());

    const FloatBuffer velocityCopy(q, Memory::shared, 2 * n, "velocityCopy");
    const FloatBuffer predicted(q, Memory::shared, 2 * n, "predicted");
    const FloatBuffer positionCopy(q, Memory::shared, 2 * n, "positionCopy");
    const FloatBuffer displacement(q, Memory::device, 2 * n, "displacement");
    const FloatBuffer crossDenom(q, Memory::device, n, "crossDenom");
    const FloatBuffer nearestWallStart(q, Memory::device, 2 * n, "nearestWallStart");
    const FloatBuffer nearestWallVector(q, Memory::device, 2 * n, "nearestWallVector");
    const FloatBuffer wallParam(q, Memory::device, n, "wallParam");
    const FloatBuffer stepParam(q, Memory::device, n, "stepParam");
    const FloatBuffer nearestWallParam(q, Memory::device, n, "nearestWallParam");
    const FloatBuffer nearestStep(q, Memory::device, n, "nearestStep");
    const FloatBuffer bounceNormal(q, Memory::device, 2 * n, "bounceNormal");
    const FloatBuffer normalSpeed(q, Memory::device, n, "normalSpeed");
    const FloatBuffer timeStep(q, Memory::shared, 1, "timeStep");

    const std::vector<float> nearestStepInit(n, Kernels::noCrossing);

    Device::copyAndWait(q, positionCopy.get(), positions.data(), positionCopy.bytes());
    Device::copyAndWait(q, velocityCopy.get(), velocities.data(), velocityCopy.bytes());
    Device::copyAndWait(q, nearestStep.get(), nearestStepInit.data(), nearestStep.bytes());
    Device::copyAndWait(q, timeStep.get(), &interval, timeStep.bytes());

    Device::runAndWait(q, 2 * n,
                       Kernels::predictSteps{velocityCopy.get(), timeStep.get(), positionCopy.get(),
                                             predicted.get(), displacement.get()});

    // Wall k joins corners k - 1 and k; nothing joins the last corner back to the first.
    for (std::size_t k = 1; k < walls.size(); ++k) {
        const Point2f wallStart = walls[k - 1];
        const Point2f wallVector{walls[k].x - wallStart.x, walls[k].y - wallStart.y};
        Device::runAndWait(q, n,
                           Kernels::intersectWall{wallStart, wallVector, displacement.get(),
                                                  positionCopy.get(), crossDenom.get(), wallParam.get(),
                                                  stepParam.get()});
        Device::runAndWait(q, n,
                           Kernels::keepNearestHit{wallStart, wallVector, wallParam.get(), stepParam.get(),
                                                   nearestStep.get(), nearestWallParam.get(),
                                                   nearestWallStart.get(), nearestWallVector.get()});
    }

    Device::runAndWait(q, n,
                       Kernels::bounceParticles{nearestStep.get(), nearestWallVector.get(),
                                                nearestWallStart.get(), nearestWallParam.get(),
                                                bounceNormal.get(), normalSpeed.get(), velocityCopy.get(),
                                                positionCopy.get()});

    // Both results go back in one round trip; the record changes only here.
    Device::submitCopy(q, positions.data(), positionCopy.get(), positionCopy.bytes());
    Device::submitCopy(q, velocities.data(), velocityCopy.get(), velocityCopy.bytes());
    q.wait();
}

void ParticleField::ColCode::moveParticles()
{
    sycl::queue& q = q_shared();
    const std::size_t n = Device::particleCount(positions.size(), velocities.size());

    const FloatBuffer velocityCopy(q, Memory::shared, 2 * n, "velocityCopy");
    const FloatBuffer positionCopy(q, Memory::shared, 2 * n, "positionCopy");
    const FloatBuffer timeStep(q, Memory::shared, 1, "timeStep");

    Device::copyAndWait(q, positionCopy.get(), positions.data(), positionCopy.bytes());
    Device::copyAndWait(q, velocityCopy.get(), velocities.data(), velocityCopy.bytes());
    Device::copyAndWait(q, timeStep.get(), &interval, timeStep.bytes());

    Device::runAndWait(q, 2 * n,
                       Kernels::moveAlongVelocity{velocityCopy.get(), timeStep.get(), positionCopy.get()});

    Device::copyAndWait(q, positions.data(), positionCopy.get(), positionCopy.bytes());
}

} // namespace Talvine
