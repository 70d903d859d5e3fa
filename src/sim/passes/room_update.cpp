// The room's update of all its fields, and the sweep of its turning walls, apart or in one launch.
#include "passes/room_update.h"

#include "col_code.h"
#include "device/bounce_buffer.h"
#include "device/room_arrays.h"
#include "kernels/bounce_log.h"
#include "passes/passes.h"

namespace Talvine {

using ColCode = ParticleField::ColCode;

RoomUpdate::RoomUpdate() = default;
RoomUpdate::~RoomUpdate() = default;
RoomUpdate::RoomUpdate(const RoomUpdate&) {}
RoomUpdate& RoomUpdate::operator=(const RoomUpdate&) { return *this; }
RoomUpdate::RoomUpdate(RoomUpdate&& other) noexcept = default;
RoomUpdate& RoomUpdate::operator=(RoomUpdate&& other) noexcept = default;

RoomArrays& RoomUpdate::arrays()
{
    if (!made)
        made = std::make_unique<RoomArrays>();
    return *made;
}

namespace {

std::vector<ColCode*> recordsOf(std::vector<ParticleField>& fields)
{
    std::vector<ColCode*> records;
    records.reserve(fields.size());
    for (ParticleField& field : fields)
        records.push_back(&ColCode::of(field));
    return records;
}

// Submits `work` on the arrays' records and waits; the records take the
// results once the device is idle. Errors propagate once the device is idle,
// with the records unchanged.
template <typename Work>
void runOnArrays(RoomArrays& arrays, const Work& work)
{
    sycl::queue& q = ColCode::q_shared();
    try {
        work(q);
    } catch (...) {
        // What was submitted reads the records' host copies until the queue drains.
        q.wait();
        throw;
    }
    q.wait();
    arrays.completePasses();
}

// Runs `update` with the bounce log that `bounces` asks for, then reads the
// log there. Its list has room for a whole log before the update, so that
// reading it after the update allocates nothing.
template <typename Update>
void recordingBounces(std::unique_ptr<BounceBuffer>& memory, WallBounces* bounces, const Update& update)
{
    sycl::queue& q = ColCode::q_shared();
    Kernels::BounceLog log{};
    if (bounces != nullptr) {
        bounces->records.reserve(WallBounces::wallBounceCapacity);
        if (!memory)
            memory = std::make_unique<BounceBuffer>();
        log = memory->submitReset(q);
    }
    update(log);
    if (bounces != nullptr)
        memory->read(q, *bounces);
}

} // namespace

void RoomUpdate::updateFields(std::vector<ParticleField>& fields, const Scenery& scenery, WallBounces* bounces)
{
    updateRecords(recordsOf(fields), scenery, bounces);
}

void RoomUpdate::updateRecords(const std::vector<ColCode*>& records, const Scenery& scenery, WallBounces* bounces)
{
    recordingBounces(bounceMemory, bounces, [&](const Kernels::BounceLog& log) {
        if (passesInUse() == Passes::reference) {
            for (ColCode* const record : records) {
                record->collideAndMoveByReference(scenery, log);
                record->advanceClock();
            }
        } else {
            updateRecordsFused(records, scenery, log);
        }
    });
}

void RoomUpdate::updateRecordsFused(const std::vector<ColCode*>& records, const Scenery& scenery,
                                    const Kernels::BounceLog& log)
{
    // All fields in one launch where their particles live: on a runtime whose
    // every command and wait costs tens of microseconds, one launch and one
    // wait an update, whatever the number of fields.
    RoomArrays& room = arrays();
    room.records = records;
    runOnArrays(room, [&](sycl::queue& q) { room.submitUpdateFields(q, scenery, log); });
    for (ColCode* const record : room.records)
        record->advanceClock();
}

void RoomUpdate::sweepTurnedWalls(std::vector<ParticleField>& fields, const Scenery& before, const Scenery& after,
                                  Point2f center, float sine, float cosine)
{
    RoomArrays& room = arrays();
    room.records = recordsOf(fields);
    runOnArrays(room, [&](sycl::queue& q) { room.submitSweep(q, before, after, center, sine, cosine); });
}

void RoomUpdate::updateAndSweepTurnedWalls(std::vector<ParticleField>& fields, const Scenery& before,
                                           const Scenery& after, Point2f center, float sine, float cosine,
                                           WallBounces* bounces)
{
    RoomArrays& room = arrays();
    room.records = recordsOf(fields);
    recordingBounces(bounceMemory, bounces, [&](const Kernels::BounceLog& log) {
        runOnArrays(room,
                    [&](sycl::queue& q) { room.submitUpdateAndSweep(q, before, after, center, sine, cosine, log); });
    });
    for (ColCode* const record : room.records)
        record->advanceClock();
}

} // namespace Talvine
