// The device passes of a field update. The reference passes: the collision
// pass, which bounces particles off the nearest wall their next step crosses,
// its repeated rounds for particles whose new step crosses another wall, the
// movement pass and the room's safety net. The fused pass does all of it in one
// kernel. Last, the sweep of turning walls.
#include "col_code.h"
#include "device.h"
#include "lane_update.h"
#include "reference_kernels.h"
#include "sweep_kernel.h"
#include "passes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Talvine {

using Device::FloatBuffer;
using Device::Memory;

namespace {

// Empty until usePasses is called. From then on it outranks the environment variable in
// passesInUse.
std::optional<Passes> chosenPasses;

// Point2f is treated throughout as two packed floats, so a list of n points can be copied raw into
// an array of 2 * n floats, with x and y alternating.
std::size_t bytesOf(const PointList& points) { return points.size() * sizeof(Point2f); }

// The walls of a corner list: wall k joins corners k - 1 and k.
std::vector<Kernels::Wall> wallsOf(const PointList& corners)
{
    std::vector<Kernels::Wall> walls;
    // Starting at 1 makes an empty list and a single corner both give no walls. A closed square
    // has five corners, the last equal to the first, and gives four walls.
    for (std::size_t k = 1; k < corners.size(); ++k)
        walls.push_back(Kernels::wallBetween(corners[k - 1], corners[k]));
    return walls;
}

// The empty case needs its own answer: size() is unsigned, so 0 - 1 would wrap to a huge count.
// The result has to equal the length of wallsOf for the same corners, because kernels index the
// device array by it.
std::size_t wallCountOf(const PointList& corners) { return corners.empty() ? 0 : corners.size() - 1; }

// The walls that the safety net's inside test uses: all of a closed room, none of an open list.
std::size_t roomEdgesOf(const PointList& corners)
{
    return Geometry::isClosed(corners) ? wallCountOf(corners) : 0;
}

// The walls of these corners as the fused pass reads them, from their device array.
Kernels::RoomWalls roomWallsOf(const Kernels::Wall* deviceWalls, const PointList& corners)
{
    // The pointer and the corners must describe the same walls, since the counts and the
    // orientation are worked out from the host's list while the kernel reads the array.
    return {deviceWalls, wallCountOf(corners), roomEdgesOf(corners), Geometry::orientationOf(corners)};
}

// The size test comes first so that memcmp stays within both lists, and the empty test keeps it
// from being handed a null pointer. Comparing bits also makes 0.0 and -0.0 differ, which costs no
// more than an extra upload.
bool sameCorners(const PointList& a, const PointList& b)
{
    // Bits, not values: a NaN corner is the same corner as itself.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), bytesOf(a)) == 0);
}

// The fourteen buffers of one round of the collision pass, with the steps that
// fill them. A later round reads the crossings of the one before, to skip the
// wall each particle bounced off.
class CollisionRound {
public:
    // Buffers of 2 * n floats hold an x and a y per particle, those of n floats one number per
    // particle. The queue and n are used by the buffers' initialisers, so they must stay declared
    // ahead of them.
    CollisionRound(sycl::queue& queue_, std::size_t particles)
        : queue(queue_), n(particles), velocityCopy(queue, Memory::shared, 2 * n, "velocityCopy"),
          predicted(queue, Memory::shared, 2 * n, "predicted"),
          positionCopy(queue, Memory::shared, 2 * n, "positionCopy"),
          displacement(queue, Memory::device, 2 * n, "displacement"),
          crossDenom(queue, Memory::device, n, "crossDenom"),
          nearestWallStart(queue, Memory::device, 2 * n, "nearestWallStart"),
          nearestWallVector(queue, Memory::device, 2 * n, "nearestWallVector"),
          wallParam(queue, Memory::device, n, "wallParam"), stepParam(queue, Memory::device, n, "stepParam"),
          nearestWallParam(queue, Memory::device, n, "nearestWallParam"),
          nearestStep(queue, Memory::device, n, "nearestStep"),
          bounceNormal(queue, Memory::device, 2 * n, "bounceNormal"),
          normalSpeed(queue, Memory::device, n, "normalSpeed"), timeStep(queue, Memory::shared, 1, "timeStep")
    {
    }

    void load(const ParticleField::ColCode& record)
    {
        // Each particle starts with no crossing found. Without this fill, anyCrossing and the
        // kernels that read nearestStep would take leftover memory for hits. The vector is local,
        // so its copy has to finish before load returns.
        const std::vector<float> nearestStepInit(n, Kernels::noCrossing);
        Device::copyAndWait(queue, positionCopy.get(), record.positions.data(), positionCopy.bytes());
        Device::copyAndWait(queue, velocityCopy.get(), record.velocities.data(), velocityCopy.bytes());
        Device::copyAndWait(queue, nearestStep.get(), nearestStepInit.data(), nearestStep.bytes());
        Device::copyAndWait(queue, timeStep.get(), &record.interval, timeStep.bytes());
    }

    void predict()
    {
        // The range is 2 * n because the kernel works on single floats, x and y alike. The
        // displacement it writes is what testWalls intersects with the walls, so predict must run
        // before it.
        Device::runAndWait(queue, 2 * n,
                           Kernels::predictSteps{velocityCopy.get(), timeStep.get(), positionCopy.get(),
                                                 predicted.get(), displacement.get()});
    }

    // Every wall in list order; after an earlier round, only particles that
    // bounced in it, against every wall but the one they bounced off.
    void testWalls(const PointList& walls, const CollisionRound* earlier)
    {
        // Used by the later rounds alone, where the wall a particle bounced off has to be told
        // apart from the others.
        const float orientation = Geometry::orientationOf(walls);
        for (std::size_t k = 1; k < walls.size(); ++k) {
            const Point2f wallStart = walls[k - 1];
            const Point2f wallVector{walls[k].x - wallStart.x, walls[k].y - wallStart.y};
            // crossDenom, wallParam and stepParam are overwritten for each wall, so the keeping
            // kernel below must finish with them before the next wall is tested.
            Device::runAndWait(queue, n,
                               Kernels::intersectWall{wallStart, wallVector, displacement.get(), positionCopy.get(),
                                                      crossDenom.get(), wallParam.get(), stepParam.get()});
            const Kernels::keepNearestHit keep{wallStart,          wallVector,         wallParam.get(),
                                               stepParam.get(),    nearestStep.get(),  nearestWallParam.get(),
                                               nearestWallStart.get(), nearestWallVector.get()};
            // The first round has no predecessor and takes a hit on any wall. Later rounds read
            // the earlier round's buffers, so that round must stay alive until these kernels are
            // done.
            if (earlier == nullptr)
                Device::runAndWait(queue, n, keep);
            else
                Device::runAndWait(queue, n,
                                   Kernels::keepNearestOtherHit{keep, orientation, crossDenom.get(),
                                                                earlier->nearestStep.get(),
                                                                earlier->nearestWallStart.get(),
                                                                earlier->nearestWallVector.get()});
        }
    }

    void bounce()
    {
        // Works on the round's own copies, using the nearest hit that testWalls left behind. The
        // record keeps its old values until store.
        Device::runAndWait(queue, n,
                           Kernels::bounceParticles{nearestStep.get(), nearestWallVector.get(),
                                                    nearestWallStart.get(), nearestWallParam.get(),
                                                    bounceNormal.get(), normalSpeed.get(), velocityCopy.get(),
                                                    positionCopy.get()});
    }

    void store(ParticleField::ColCode& record) const
    {
        // Both results go back in one round trip; the record changes only here.
        Device::submitCopy(queue, record.positions.data(), positionCopy.get(), positionCopy.bytes());
        Device::submitCopy(queue, record.velocities.data(), velocityCopy.get(), velocityCopy.bytes());
        // Both copies write into the record's host lists, which must not be read before this
        // returns.
        queue.wait();
    }

    // u of each particle's recorded crossing; noCrossing where there is none.
    const float* crossings() const { return nearestStep.get(); }
    // The vector of the wall of each recorded crossing.
    const float* crossedWallVectors() const { return nearestWallVector.get(); }

    bool anyCrossing() const
    {
        // The crossings are brought to the host to be searched. The comparison is strict because a
        // particle without a hit still holds exactly noCrossing.
        std::vector<float> steps(n);
        Device::copyAndWait(queue, steps.data(), nearestStep.get(), nearestStep.bytes());
        return std::any_of(steps.begin(), steps.end(), [](float u) { return u < Kernels::noCrossing; });
    }

private:
    // Borrowed, not owned: the queue has to outlive the round.
    sycl::queue& queue;
    std::size_t n;
    FloatBuffer velocityCopy;
    FloatBuffer predicted;
    FloatBuffer positionCopy;
    FloatBuffer displacement;
    // Scratch for the wall under test, as are wallParam and stepParam.
    FloatBuffer crossDenom;
    // Together with nearestWallVector, nearestWallParam and nearestStep, this describes the best
    // hit over the walls tested so far. The next round reads the start, vector and step to know
    // what each particle bounced off.
    FloatBuffer nearestWallStart;
    FloatBuffer nearestWallVector;
    FloatBuffer wallParam;
    FloatBuffer stepParam;
    FloatBuffer nearestWallParam;
    FloatBuffer nearestStep;
    FloatBuffer bounceNormal;
    FloatBuffer normalSpeed;
    // A single float, the record's interval, which is negative while time runs backwards.
    FloatBuffer timeStep;
};

// One round: bounce (or, for the last test, only find) each particle's nearest crossing.
std::unique_ptr<CollisionRound> runRound(ParticleField::ColCode& record, const PointList& walls,
                                         const CollisionRound* earlier, bool bounce)
{
    sycl::queue& q = ParticleField::ColCode::q_shared();
    auto round = std::make_unique<CollisionRound>(
        q, Device::particleCount(record.positions.size(), record.velocities.size()));
    // Loading from the record is what chains the rounds: each one starts from the positions and
    // velocities that the round before stored.
    round->load(record);
    round->predict();
    round->testWalls(walls, earlier);
    // Without a bounce the record stays as it was, and the result of the round is just the
    // crossings it found.
    if (bounce) {
        round->bounce();
        round->store(record);
    }
    return round;
}

// One kernel over the record's particles, made by makeKernel(positionCopy,
// velocityCopy): the lists are copied in, and back once the kernel is done.
template <typename MakeKernel>
void runOnRecord(ParticleField::ColCode& record, const MakeKernel& makeKernel)
{
    sycl::queue& q = ParticleField::ColCode::q_shared();
    const std::size_t n = Device::particleCount(record.positions.size(), record.velocities.size());
    const FloatBuffer positionCopy(q, Memory::shared, 2 * n, "positionCopy");
    const FloatBuffer velocityCopy(q, Memory::shared, 2 * n, "velocityCopy");
    Device::copyAndWait(q, positionCopy.get(), record.positions.data(), positionCopy.bytes());
    Device::copyAndWait(q, velocityCopy.get(), record.velocities.data(), velocityCopy.bytes());
    // makeKernel is called only now because the kernel holds the raw pointers of the two filled
    // copies.
    Device::runAndWait(q, n, makeKernel(positionCopy.get(), velocityCopy.get()));
    Device::submitCopy(q, record.positions.data(), positionCopy.get(), positionCopy.bytes());
    Device::submitCopy(q, record.velocities.data(), velocityCopy.get(), velocityCopy.bytes());
    // The copies back still read from buffers that go out of scope here, and the caller reads the
    // lists next, so both have to be complete.
    q.wait();
}

} // namespace

Passes passesInUse()
{
    // A choice made in code wins. Until there is one, the environment is read again at each call.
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
    // Names must match exactly, so "Fused" also ends up here instead of quietly selecting a
    // default.
    throw std::invalid_argument("unknown TALVINE_PASSES '" + std::string(name) + "': choose fused or reference");
}

void usePasses(Passes passes) { chosenPasses = passes; }

// A copy takes over the total of rescues but none of the device arrays; it reserves its own when
// it is next fitted. Reading the total waits for the device if the other side has an array of
// counts.
FieldMemory::FieldMemory(const FieldMemory& other) : earlierRescues(other.rescueCount()) {}

FieldMemory& FieldMemory::operator=(const FieldMemory& other)
{
    // The temporary is built completely before anything here changes, so a failure while reading
    // the counts leaves this object intact. The inner assignment relies on the move assignment;
    // without one it would call this operator again.
    if (this != &other)
        *this = FieldMemory(other);
    return *this;
}

// Has to run before any pointer is taken from these arrays, since a reserve that grows an array
// replaces it.
void FieldMemory::fitParticles(sycl::queue& queue, std::size_t n)
{
    positions.reserve(queue, n, "positions");
    velocities.reserve(queue, n, "velocities");
    fitRescues(queue, n);
}

void FieldMemory::fitRescues(sycl::queue& queue, std::size_t n)
{
    // An array that is large enough is kept together with its counts, also when the field has
    // become smaller.
    if (n <= rescues.capacity())
        return;
    // The counts so far are kept in the total before their array is replaced.
    earlierRescues = rescueCount();
    // For example, with 4 earlier rescues and counts of 0, 2 and 1 in the old array, the total
    // becomes 7 and the new array starts at zero, so rescueCount still gives 7.
    rescues.reserve(queue, n, "rescues");
    // Zeros fill the whole capacity, not just n entries, because rescueCount adds up the whole
    // capacity.
    const std::vector<std::int32_t> zeros(rescues.capacity(), 0);
    Device::copyAndWait(queue, rescues.get(), zeros.data(), zeros.size() * sizeof(std::int32_t));
}

const Kernels::Wall* DeviceWalls::of(sycl::queue& queue, const PointList& corners)
{
    // Walls that have not moved since the last update are already on the device, so an unchanged
    // room costs a comparison and no copy.
    if (holdsUpdateWalls && sameCorners(corners, cornersOnDevice))
        return wallArray.get();
    // Cleared before the array is touched and set again once the copy is submitted. If anything
    // between throws, the next call uploads afresh instead of trusting a half-replaced array.
    holdsUpdateWalls = false;
    staging = wallsOf(corners);
    submitStaging(queue);
    cornersOnDevice = corners;
    holdsUpdateWalls = true;
    return wallArray.get();
}

const Kernels::Wall* DeviceWalls::turned(sycl::queue& queue, const PointList& before, const PointList& after)
{
    // The array is about to hold two sets of walls, which an update must not mistake for its own,
    // so the next call of of() uploads again.
    holdsUpdateWalls = false;
    staging = wallsOf(before);
    const std::vector<Kernels::Wall> turnedWalls = wallsOf(after);
    // The turned walls follow the old ones directly. For a closed square, indices 0 to 3 are the
    // walls before and 4 to 7 the same walls after, which is the offset sweepTurnedWalls passes to
    // its kernel.
    staging.insert(staging.end(), turnedWalls.begin(), turnedWalls.end());
    submitStaging(queue);
    return wallArray.get();
}

void DeviceWalls::submitStaging(sycl::queue& queue)
{
    wallArray.reserve(queue, staging.size(), "walls");
    // The copy is not waited for, so staging must stay unchanged until the queue has run it. That
    // is why it is a member and not a local vector.
    if (!staging.empty())
        Device::submitCopy(queue, wallArray.get(), staging.data(), staging.size() * sizeof(Kernels::Wall));
}

std::int64_t FieldMemory::rescueCount() const
{
    // Without an array there is nothing to fetch, and the shared queue need not be created just to
    // answer.
    if (rescues.capacity() == 0)
        return earlierRescues;
    std::vector<std::int32_t> counts(rescues.capacity());
    // The queue is in order, so this copy runs after the updates submitted so far and the counts
    // include theirs.
    Device::copyAndWait(ParticleField::ColCode::q_shared(), counts.data(), rescues.get(),
                        counts.size() * sizeof(std::int32_t));
    return std::accumulate(counts.begin(), counts.end(), earlierRescues);
}

void ParticleField::ColCode::checkCollisions(PointList walls)
{
    // A single round: a particle whose new step crosses another wall is not looked at again here.
    // The returned round is dropped, as its results are already stored in the record.
    runRound(*this, walls, nullptr, true);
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

    // One work item per float. At 90 pixels a second and an interval of 1/60, a coordinate of 100
    // becomes 101.5.
    Device::runAndWait(q, 2 * n,
                       Kernels::moveAlongVelocity{velocityCopy.get(), timeStep.get(), positionCopy.get()});

    // The velocities are only read by this pass, so the positions alone go back.
    Device::copyAndWait(q, positions.data(), positionCopy.get(), positionCopy.bytes());
}

void ParticleField::ColCode::collideAndMoveByReference(const PointList& walls)
{
    sycl::queue& q = q_shared();
    const std::size_t n = Device::particleCount(positions.size(), velocities.size());
    const std::size_t roomEdges = roomEdgesOf(walls);
    const float orientation = Geometry::orientationOf(walls);
    const std::vector<Kernels::Wall> wallList = wallsOf(walls);
    Device::DeviceArray<Kernels::Wall> wallArray;
    wallArray.reserve(q, wallList.size(), "walls");
    if (!wallList.empty())
        Device::copyAndWait(q, wallArray.get(), wallList.data(), wallList.size() * sizeof(Kernels::Wall));
    // The state before the first bounce is saved here because the rounds overwrite the record,
    // while both room kernels below compare against where and how each particle started.
    const FloatBuffer startPositions(q, Memory::shared, 2 * n, "startPositions");
    const FloatBuffer startVelocities(q, Memory::shared, 2 * n, "startVelocities");
    Device::copyAndWait(q, startPositions.get(), positions.data(), startPositions.bytes());
    Device::copyAndWait(q, startVelocities.get(), velocities.data(), startVelocities.bytes());

    // The collision pass, then rounds for the particles that bounced in the
    // round before, until a round finds no crossing; the last round only finds
    // the particles still crossing, which keepInRoom turns back.
    std::unique_ptr<CollisionRound> last = runRound(*this, walls, nullptr, true);
    // Runs between the first round and the repeated ones, so that those test the steps as this
    // kernel leaves them. It reads the first round's buffers, which last still owns.
    runOnRecord(*this, [&](float* positionCopy, float* velocityCopy) {
        return Kernels::keepStepIntoRoom{wallArray.get(),        roomEdges,          orientation,
                                         interval,               last->crossings(),  last->crossedWallVectors(),
                                         startPositions.get(),   startVelocities.get(), positionCopy,
                                         velocityCopy};
    });
    // If maxBounces were 3, the first round and rounds 1 and 2 would bounce and round 3 would only
    // look. The loop ends sooner when a round finds no crossing. Assigning to last frees the
    // previous round only after the new one has finished reading it.
    for (int round = 1; round <= Kernels::maxBounces && last->anyCrossing(); ++round)
        last = runRound(*this, walls, last.get(), round < Kernels::maxBounces);
    moveParticles();

    // Must precede the kernel below, which takes the pointer of the rescues array.
    memory.fitParticles(q, n);
    runOnRecord(*this, [&](float* positionCopy, float* velocityCopy) {
        return Kernels::keepInRoom{wallArray.get(),      roomEdges,          startPositions.get(),
                                   startVelocities.get(), last->crossings(), positionCopy,
                                   velocityCopy,          memory.rescues.get()};
    });
}

void ParticleField::ColCode::collideAndMove(const PointList& walls)
{
    submitCollideAndMove(walls);
    // From here on the host may read the record's lists again.
    q_shared().wait();
}

void ParticleField::ColCode::submitCollideAndMove(const PointList& walls)
{
    sycl::queue& q = q_shared();
    const std::size_t n = Device::particleCount(positions.size(), velocities.size());
    if (n == 0)
        return;
    // Fitting comes first because the kernel is given raw pointers into these arrays.
    memory.fitParticles(q, n);
    const Kernels::Wall* const deviceWalls = memory.walls.of(q, walls);
    // One copy in and one copy out of each list; the in-order queue orders them, so only the end waits.
    Device::submitCopy(q, memory.positions.get(), positions.data(), bytesOf(positions));
    Device::submitCopy(q, memory.velocities.get(), velocities.data(), bytesOf(velocities));
    // The interval is passed by value, so changing the record's interval afterwards does not
    // affect the kernel already submitted.
    const Kernels::FieldParticles particles{memory.positions.get(), memory.velocities.get(), memory.rescues.get(), n,
                                            interval};
    // The range counts blocks of particles, not particles, so the real count travels along in
    // particles.
    Device::submitKernel(q, Kernels::blocksOf(n), Kernels::updateParticles{roomWallsOf(deviceWalls, walls), particles});
    Device::submitCopy(q, positions.data(), memory.positions.get(), bytesOf(positions));
    Device::submitCopy(q, velocities.data(), memory.velocities.get(), bytesOf(velocities));
}

void ParticleField::ColCode::sweepTurnedWalls(const PointList& before, const PointList& after, Point2f center,
                                              float sine, float cosine)
{
    sycl::queue& q = q_shared();
    const std::size_t n = Device::particleCount(positions.size(), velocities.size());
    // The kernel pairs wall k before with wall k after, which needs lists of equal length. This is
    // checked even when the field has no particles.
    if (before.size() != after.size())
        throw std::invalid_argument("walls turned from " + std::to_string(before.size()) + " corners into " +
                                    std::to_string(after.size()));
    if (n == 0)
        return;
    memory.fitParticles(q, n);
    const std::size_t wallCount = wallCountOf(before);
    const Kernels::Wall* const walls = memory.walls.turned(q, before, after);
    Device::submitCopy(q, memory.positions.get(), positions.data(), bytesOf(positions));
    Device::submitCopy(q, memory.velocities.get(), velocities.data(), bytesOf(velocities));
    Device::submitKernel(q, n,
                         Kernels::pushBackSweptParticles{walls, walls + wallCount, wallCount, roomEdgesOf(before),
                                                         center, sine, cosine, memory.positions.get(),
                                                         memory.velocities.get(), memory.rescues.get()});
    Device::submitCopy(q, positions.data(), memory.positions.get(), bytesOf(positions));
    Device::submitCopy(q, velocities.data(), memory.velocities.get(), bytesOf(velocities));
    // The lists, and the staged walls behind the submitted copy, are free to change again after
    // this.
    q.wait();
}

void RoomArrays::submitUpdate(sycl::queue& queue, const PointList& corners)
{
    // Where each field's particles go: its blocks after those of the fields before it.
    table.clear();
    std::size_t blocks = 0;
    for (ParticleField::ColCode* const record : records) {
        const std::size_t n = Device::particleCount(record->positions.size(), record->velocities.size());
        if (n == 0)
            continue;
        // The pointers stay null for now: where the velocities begin depends on the total number
        // of slots, which is known only after this loop.
        table.push_back({{nullptr, nullptr, nullptr, n, record->interval}, blocks});
        blocks += Kernels::blocksOf(n);
    }
    // Were lanes 8, fields of 10 and 5 particles would take 2 and 1 blocks: 24 slots, with the
    // second field starting at slot 16. Zero slots also tells storeResults that there is nothing
    // to fetch.
    slots = blocks * Kernels::lanes;
    if (slots == 0)
        return;

    // The first half holds the positions of all fields, the second half their velocities. In the
    // example above, the second field's velocities start at 24 + 16 = 40.
    particles.reserve(queue, 2 * slots, "particles");
    staging.resize(2 * slots);
    std::size_t next = 0;
    for (ParticleField::ColCode* const record : records) {
        if (record->positions.empty())
            continue;
        // Rows exist only for fields with particles, so this loop must skip the same records as
        // the first one or the rows would go to the wrong fields.
        Kernels::FieldBlocks& field = table[next++];
        const std::size_t first = field.firstBlock * Kernels::lanes;
        // Rescue counts stay in each field's own memory, so they remain with the field however the
        // shared array is laid out. The array is fitted before its pointer goes into the table.
        record->memory.fitRescues(queue, field.particles.count);
        field.particles.positions = particles.get() + first;
        field.particles.velocities = particles.get() + slots + first;
        field.particles.rescues = record->memory.rescues.get();
        std::copy(record->positions.begin(), record->positions.end(), staging.begin() + static_cast<std::ptrdiff_t>(first));
        std::copy(record->velocities.begin(), record->velocities.end(),
                  staging.begin() + static_cast<std::ptrdiff_t>(slots + first));
    }
    // A replaced array has lost its rows. Forgetting the host's copy makes the comparison below
    // fail, which forces an upload.
    if (fieldTable.reserve(queue, table.size(), "field table"))
        tableOnDevice.clear();
    // The rows include pointers, counts and intervals, so a moved array, a removed field or a
    // changed interval each cause a new upload, while a steady scene causes none.
    if (table != tableOnDevice) {
        // Swapped after the copy is submitted: the copy reads the vector's buffer, which the swap keeps.
        Device::submitCopy(queue, fieldTable.get(), table.data(), table.size() * sizeof(Kernels::FieldBlocks));
        table.swap(tableOnDevice);
    }

    const Kernels::Wall* const deviceWalls = walls.of(queue, corners);
    const std::size_t bytes = staging.size() * sizeof(Point2f);
    Device::submitCopy(queue, particles.get(), staging.data(), bytes);
    // tableOnDevice is the current table on both paths; after a swap, table holds the previous
    // one.
    Device::submitKernel(queue, blocks,
                         Kernels::updateFields{roomWallsOf(deviceWalls, corners), fieldTable.get(), tableOnDevice.size()});
    // The results land in staging, not in the records. The queue has to drain before storeResults
    // is called, and staging must not be touched until then.
    Device::submitCopy(queue, staging.data(), particles.get(), bytes);
}

void RoomArrays::storeResults() const
{
    if (slots == 0)
        return;
    // Walks the records as submitUpdate did, so the list of records and their sizes must not
    // change between the two calls.
    std::size_t next = 0;
    for (ParticleField::ColCode* const record : records) {
        if (record->positions.empty())
            continue;
        const std::size_t first = tableOnDevice[next++].firstBlock * Kernels::lanes;
        const auto positions = staging.begin() + static_cast<std::ptrdiff_t>(first);
        const auto velocities = staging.begin() + static_cast<std::ptrdiff_t>(slots + first);
        // The record's own size limits the copy, so the unused slots at the end of a field's last
        // block are left behind.
        std::copy(positions, positions + static_cast<std::ptrdiff_t>(record->positions.size()), record->positions.begin());
        std::copy(velocities, velocities + static_cast<std::ptrdiff_t>(record->velocities.size()),
                  record->velocities.begin());
    }
}

} // namespace Talvine
