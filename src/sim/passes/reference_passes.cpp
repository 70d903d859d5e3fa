// The reference passes of a field update, each step launched on its own with
// per-call buffers, copies and waits: the collision pass, which bounces
// particles off the nearest wall their next step crosses, its repeated rounds
// for particles whose new step crosses another wall, the movement pass and the
// room's safety net, on a copy of the field's lists that the field takes back
// once they have all completed. The fused pass is checked against them bit for bit.
#include "col_code.h"
#include "device/device.h"
#include "device/device_walls.h"
#include "geometry/geometry.h"
#include "kernels/reference_kernels.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Talvine {

using Device::FloatBuffer;
using Device::Memory;

namespace {

// The lists a reference update works on: a copy of the field's, which it takes
// back whole once every step has completed, so that a failed step changes nothing.
struct WorkingLists {
    PointList positions;
    PointList velocities;

    explicit WorkingLists(const ParticleField::ColCode& record)
        : positions(record.particles.positions()), velocities(record.particles.velocities())
    {
    }
    std::size_t count() const { return Device::particleCount(positions.size(), velocities.size()); }
};

// The room as the reference kernels read it: its walls on the device; the
// field's positions and velocities at the start of the update, which tell
// where each particle started, and whether inside the room; the time each
// particle has left of the update, and whether it is stuck (a step of it
// slipped past a chain's or glass's wall, or it could not be put beyond glass).
class ReferenceRoom {
public:
    ReferenceRoom(sycl::queue& queue, const Scenery& scenery, const WorkingLists& lists, float interval)
        : wallList(wallListOf(scenery)), roomEdges(wallList.roomEdges),
          startPositions(queue, Memory::shared, lists.positions.size() * 2, "startPositions"),
          startVelocities(queue, Memory::shared, lists.velocities.size() * 2, "startVelocities"),
          timeLeft(queue, Memory::shared, lists.positions.size(), "timeLeft"),
          stuck(queue, Memory::device, lists.positions.size(), "stuck")
    {
        wallArray.reserve(queue, wallList.walls.size(), "walls");
        if (!wallList.walls.empty())
            Device::copyAndWait(queue, wallArray.get(), wallList.walls.data(),
                                wallList.walls.size() * sizeof(Kernels::Wall));
        Device::copyAndWait(queue, startPositions.get(), lists.positions.data(), startPositions.bytes());
        Device::copyAndWait(queue, startVelocities.get(), lists.velocities.data(), startVelocities.bytes());
        const std::vector<float> wholeUpdate(lists.positions.size(), interval);
        Device::copyAndWait(queue, timeLeft.get(), wholeUpdate.data(), timeLeft.bytes());
        const std::vector<float> none(lists.positions.size(), 0.0f);
        Device::copyAndWait(queue, stuck.get(), none.data(), stuck.bytes());
    }

    const Kernels::Wall* walls() const { return wallArray.get(); }
    const std::vector<Kernels::Wall>& hostWalls() const { return wallList.walls; }

    const WallList wallList;
    const std::size_t roomEdges;
    const FloatBuffer startPositions;
    const FloatBuffer startVelocities;
    const FloatBuffer timeLeft;
    const FloatBuffer stuck;

private:
    Device::DeviceArray<Kernels::Wall> wallArray;
};

// The buffers of one round of the collision pass, with the steps that fill
// them. A later round reads the crossings of the one before, to skip the wall
// each particle bounced off.
class CollisionRound {
public:
    CollisionRound(sycl::queue& queue_, std::size_t particles)
        : queue(queue_), n(particles), velocityCopy(queue, Memory::shared, 2 * n, "velocityCopy"),
          predicted(queue, Memory::shared, 2 * n, "predicted"),
          positionCopy(queue, Memory::shared, 2 * n, "positionCopy"),
          displacement(queue, Memory::device, 2 * n, "displacement"),
          crossDenom(queue, Memory::device, n, "crossDenom"),
          nearestWallStart(queue, Memory::device, 2 * n, "nearestWallStart"),
          nearestWallEnd(queue, Memory::device, 2 * n, "nearestWallEnd"),
          nearestWallVector(queue, Memory::device, 2 * n, "nearestWallVector"),
          wallParam(queue, Memory::device, n, "wallParam"), stepParam(queue, Memory::device, n, "stepParam"),
          nearestWallParam(queue, Memory::device, n, "nearestWallParam"),
          nearestStep(queue, Memory::device, n, "nearestStep"), nearestWall(queue, Memory::device, n, "nearestWall")
    {
    }

    void load(const WorkingLists& lists)
    {
        const std::vector<float> nearestStepInit(n, Kernels::noCrossing);
        Device::copyAndWait(queue, positionCopy.get(), lists.positions.data(), positionCopy.bytes());
        Device::copyAndWait(queue, velocityCopy.get(), lists.velocities.data(), velocityCopy.bytes());
        Device::copyAndWait(queue, nearestStep.get(), nearestStepInit.data(), nearestStep.bytes());
    }

    void predict(const ReferenceRoom& room)
    {
        Device::runAndWait(queue, 2 * n,
                           Kernels::predictSteps{velocityCopy.get(), room.timeLeft.get(), positionCopy.get(),
                                                 predicted.get(), displacement.get()});
    }

    // Every wall in list order; after an earlier round, only particles that
    // bounced in it, against every wall but the one they bounced off.
    void testWalls(const ReferenceRoom& room, const CollisionRound* earlier)
    {
        const std::vector<Kernels::Wall>& walls = room.hostWalls();
        for (std::size_t k = 0; k < walls.size(); ++k) {
            const Kernels::Wall& wall = walls[k];
            Device::runAndWait(queue, n,
                               Kernels::intersectWall{wall.start, wall.vector, displacement.get(), positionCopy.get(),
                                                      crossDenom.get(), wallParam.get(), stepParam.get()});
            const Kernels::keepNearestHit keep{wall.start,
                                               wall.end,
                                               wall.vector,
                                               static_cast<float>(k),
                                               wall.twoSided,
                                               positionCopy.get(),
                                               predicted.get(),
                                               displacement.get(),
                                               crossDenom.get(),
                                               wallParam.get(),
                                               stepParam.get(),
                                               nearestStep.get(),
                                               nearestWallParam.get(),
                                               nearestWallStart.get(),
                                               nearestWallEnd.get(),
                                               nearestWallVector.get(),
                                               nearestWall.get(),
                                               room.stuck.get()};
            if (earlier == nullptr)
                Device::runAndWait(queue, n, keep);
            else
                Device::runAndWait(
                    queue, n,
                    Kernels::keepNearestOtherHit{keep, wall.orientation, crossDenom.get(), earlier->nearestStep.get(),
                                                 earlier->nearestWallStart.get(), earlier->nearestWallVector.get()});
        }
    }

    // The meetings with the room's own walls go into the log; the collision
    // pass is the round without an earlier one.
    void bounce(const ReferenceRoom& room, const ParticleField::ColCode& record, Kernels::BounceLog log,
                bool collisionPass)
    {
        log.roomWalls = room.wallList.roomWalls;
        Device::runAndWait(
            queue, n,
            Kernels::bounceParticles{room.walls(), room.roomEdges, room.startPositions.get(), displacement.get(),
                                     nearestStep.get(), nearestWall.get(), nearestWallParam.get(), velocityCopy.get(),
                                     positionCopy.get(), room.timeLeft.get(), room.stuck.get(), record.wavelength,
                                     record.spectrum ? 1 : 0, n, Room::velocity, log, collisionPass ? 1 : 0});
    }

    void store(WorkingLists& lists) const
    {
        // Both results go back in one round trip.
        Device::submitCopy(queue, lists.positions.data(), positionCopy.get(), positionCopy.bytes());
        Device::submitCopy(queue, lists.velocities.data(), velocityCopy.get(), velocityCopy.bytes());
        queue.wait();
    }

    // u of each particle's recorded crossing; noCrossing where there is none.
    const float* crossings() const { return nearestStep.get(); }
    // The index in the wall list of the wall of each recorded crossing.
    const float* crossedWalls() const { return nearestWall.get(); }

    bool anyCrossing() const
    {
        std::vector<float> steps(n);
        Device::copyAndWait(queue, steps.data(), nearestStep.get(), nearestStep.bytes());
        return std::any_of(steps.begin(), steps.end(), [](float u) { return u < Kernels::noCrossing; });
    }

private:
    sycl::queue& queue;
    std::size_t n;
    FloatBuffer velocityCopy;
    FloatBuffer predicted;
    FloatBuffer positionCopy;
    FloatBuffer displacement;
    FloatBuffer crossDenom;
    FloatBuffer nearestWallStart;
    FloatBuffer nearestWallEnd;
    FloatBuffer nearestWallVector;
    FloatBuffer wallParam;
    FloatBuffer stepParam;
    FloatBuffer nearestWallParam;
    FloatBuffer nearestStep;
    FloatBuffer nearestWall;
};

// One round: bounce (or, for the last test, only find) each particle's nearest crossing.
std::unique_ptr<CollisionRound> runRound(const ParticleField::ColCode& record, WorkingLists& lists,
                                         const ReferenceRoom& room, const CollisionRound* earlier, bool bounce,
                                         const Kernels::BounceLog& log)
{
    sycl::queue& q = ParticleField::ColCode::q_shared();
    auto round = std::make_unique<CollisionRound>(q, lists.count());
    round->load(lists);
    round->predict(room);
    round->testWalls(room, earlier);
    if (bounce) {
        round->bounce(room, record, log, earlier == nullptr);
        round->store(lists);
    }
    return round;
}

// One kernel over the lists' particles, made by makeKernel(positionCopy,
// velocityCopy): the lists are copied in, and back once the kernel is done.
template <typename MakeKernel>
void runOnLists(WorkingLists& lists, const MakeKernel& makeKernel)
{
    sycl::queue& q = ParticleField::ColCode::q_shared();
    const std::size_t n = lists.count();
    const FloatBuffer positionCopy(q, Memory::shared, 2 * n, "positionCopy");
    const FloatBuffer velocityCopy(q, Memory::shared, 2 * n, "velocityCopy");
    Device::copyAndWait(q, positionCopy.get(), lists.positions.data(), positionCopy.bytes());
    Device::copyAndWait(q, velocityCopy.get(), lists.velocities.data(), velocityCopy.bytes());
    Device::runAndWait(q, n, makeKernel(positionCopy.get(), velocityCopy.get()));
    Device::submitCopy(q, lists.positions.data(), positionCopy.get(), positionCopy.bytes());
    Device::submitCopy(q, lists.velocities.data(), velocityCopy.get(), velocityCopy.bytes());
    q.wait();
}

// The movement pass: one Euler step over the time each particle has left.
void moveFor(WorkingLists& lists, const FloatBuffer& timeLeft)
{
    sycl::queue& q = ParticleField::ColCode::q_shared();
    const std::size_t n = lists.count();

    const FloatBuffer velocityCopy(q, Memory::shared, 2 * n, "velocityCopy");
    const FloatBuffer positionCopy(q, Memory::shared, 2 * n, "positionCopy");

    Device::copyAndWait(q, positionCopy.get(), lists.positions.data(), positionCopy.bytes());
    Device::copyAndWait(q, velocityCopy.get(), lists.velocities.data(), velocityCopy.bytes());

    Device::runAndWait(q, 2 * n, Kernels::moveAlongVelocity{velocityCopy.get(), timeLeft.get(), positionCopy.get()});

    Device::copyAndWait(q, lists.positions.data(), positionCopy.get(), positionCopy.bytes());
}

} // namespace

void ParticleField::ColCode::checkCollisions(PointList walls)
{
    WorkingLists lists(*this);
    const ReferenceRoom room(q_shared(), Scenery{std::move(walls), false, {}}, lists, interval);
    runRound(*this, lists, room, nullptr, true, Kernels::BounceLog{});
    particles.assign(std::move(lists.positions), std::move(lists.velocities));
}

void ParticleField::ColCode::moveParticles()
{
    sycl::queue& q = q_shared();
    WorkingLists lists(*this);
    const std::size_t n = lists.count();
    const FloatBuffer timeStep(q, Memory::shared, n, "timeStep");
    const std::vector<float> wholeUpdate(n, interval);
    Device::copyAndWait(q, timeStep.get(), wholeUpdate.data(), timeStep.bytes());
    moveFor(lists, timeStep);
    particles.assign(std::move(lists.positions), std::move(lists.velocities));
}

void ParticleField::ColCode::collideAndMoveByReference(const Scenery& scenery)
{
    collideAndMoveByReference(scenery, Kernels::BounceLog{});
}

void ParticleField::ColCode::collideAndMoveByReference(const Scenery& scenery, const Kernels::BounceLog& log)
{
    sycl::queue& q = q_shared();
    WorkingLists lists(*this);
    const std::size_t n = lists.count();
    const ReferenceRoom room(q, scenery, lists, interval);

    // The collision pass, then rounds for the particles that bounced in the
    // round before, until a round finds no crossing; the last round only finds
    // the particles still crossing, which keepInRoom turns back.
    std::unique_ptr<CollisionRound> last = runRound(*this, lists, room, nullptr, true, log);
    runOnLists(lists, [&](float* positionCopy, float* velocityCopy) {
        return Kernels::keepStepIntoRoom{room.walls(),
                                         room.roomEdges,
                                         interval,
                                         last->crossings(),
                                         last->crossedWalls(),
                                         room.startPositions.get(),
                                         room.startVelocities.get(),
                                         positionCopy,
                                         velocityCopy,
                                         room.timeLeft.get()};
    });
    for (int round = 1; round <= Kernels::maxBounces && last->anyCrossing(); ++round)
        last = runRound(*this, lists, room, last.get(), round < Kernels::maxBounces, log);
    moveFor(lists, room.timeLeft);

    std::int32_t* const rescues = particles.rescuesFor(q, n);
    runOnLists(lists, [&](float* positionCopy, float* velocityCopy) {
        return Kernels::keepInRoom{room.walls(),
                                   room.roomEdges,
                                   room.startPositions.get(),
                                   room.startVelocities.get(),
                                   last->crossings(),
                                   room.stuck.get(),
                                   positionCopy,
                                   velocityCopy,
                                   rescues};
    });
    particles.assign(std::move(lists.positions), std::move(lists.velocities));
}

} // namespace Talvine
