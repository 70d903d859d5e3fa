// The room: its walls loaded from the room file, the particle sources loaded
// from the particles file, the fields made from them, their per-frame update,
// the pace of simulated time and the rotation of the walls.
#include "talvineCL.h"

#include "col_code.h"
#include "passes/room_update.h"
#include "geometry/geometry.h"
#include "files/input_file.h"
#include "files/memory_budget.h"
#include "files/particles_file.h"
#include "files/room_file.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Talvine {

float Room::screenWidth = static_cast<float>(sceneWidth);
float Room::screenHeight = static_cast<float>(sceneHeight);
float Room::interval = 1.0f / static_cast<float>(frameRate);
float Room::velocity = 90.0f;

namespace {

// Where a source was read, so that a source that cannot be made is named in the message.
struct SourceOrigin {
    std::string path;
    long long record;
    int line;

    std::string where() const
    {
        const std::string recordNumber = "record " + std::to_string(record);
        return line > 0 ? recordNumber + " (line " + std::to_string(line) + ")" : recordNumber;
    }
};

} // namespace

struct Room::ImplRoom {
    PointList corners;
    Point2f center{0.0f, 0.0f};
    bool smooth = false;
    std::vector<Body> bodies;
    std::vector<SourceOrigin> origins; // one per source, in the same order
    RoomUpdate update;                 // the fields' update and its device memory, not copied with the room
    bool recordBounces = false;
    WallBounces bounces; // of the last update that recorded
};

namespace {

// Where a point lies that the room does not contain: outside its walls, or
// inside a closed body that keeps particles out (numbered from 1); nothing
// for a point it contains, in glass too.
std::optional<std::string> whereOutside(const Scenery& scenery, Point2f point)
{
    if (!Geometry::insideCorners(scenery.corners, point))
        return "outside the room: its particles start outside the walls";
    for (std::size_t k = 0; k < scenery.bodies.size(); ++k)
        if (Geometry::keepsParticlesOut(scenery.bodies[k]) && Geometry::insideCorners(scenery.bodies[k].corners, point))
            return "inside body " + std::to_string(k + 1) + ": its particles start inside the body's walls";
    return std::nullopt;
}

// A moved-from room holds no walls and may only be destroyed or assigned to.
template <typename Impl>
void requireLive(const std::unique_ptr<Impl>& impl)
{
    if (!impl)
        throw std::logic_error("room was moved from and holds no walls");
}

template <typename Impl>
Impl& liveImpl(const std::unique_ptr<Impl>& impl)
{
    requireLive(impl);
    return *impl;
}

std::size_t checkedFieldIndex(int index, std::size_t fieldCount)
{
    if (index < 0 || static_cast<std::size_t>(index) >= fieldCount)
        throw std::out_of_range("field index " + std::to_string(index) + " outside a room of " +
                                std::to_string(fieldCount) + " fields");
    return static_cast<std::size_t>(index);
}

// degrees / 360 in single precision, then times 2 pi in double.
float sourceAngleToRadians(float degrees)
{
    const double fullTurn = 4.0 * std::acos(0.0);
    return static_cast<float>(static_cast<double>(degrees * 0.0027777778f) * fullTurn);
}

// degrees / 90 in single precision, then times pi / 2 in double.
float rotationToRadians(float degrees)
{
    return static_cast<float>(static_cast<double>(degrees * 0.011111111f) * std::acos(0.0));
}

// Sources not made for lack of memory are named one by one up to this many, then counted.
constexpr int namedFailures = 10;

void setEveryInterval(std::vector<ParticleField>& fields, float dt)
{
    for (ParticleField& field : fields)
        field.setInterval(dt);
}

// Runs the device work of the fields. Memory that runs out there, which the
// check of addFields left room for, is said to be that of the fields of the
// sources' file, so that the message names it.
template <typename Work>
void namingTheSourcesWhenMemoryRunsOut(const std::vector<SourceOrigin>& origins, const Work& work)
{
    const auto ranOut = [&] { return origins.front().path + ": its fields ran out of memory in their update"; };
    try {
        work();
    } catch (const sycl::exception& error) {
        if (error.code() != sycl::errc::memory_allocation || origins.empty())
            throw;
        throw sycl::exception(error.code(), ranOut() + ": " + error.what());
    } catch (const std::bad_alloc&) {
        if (origins.empty())
            throw;
        throw std::runtime_error(ranOut());
    }
}

void eraseDeadFields(std::vector<ParticleField>& fields)
{
    std::erase_if(fields, [](const ParticleField& field) { return field.isDead(); });
}

// One turn of the room's walls and bodies about its center: the scenery
// before it and after it.
struct RoomTurn {
    Point2f center;
    float sine;
    float cosine;
    Scenery before;
    Scenery after;
};

RoomTurn turnOf(Point2f center, float degrees, Scenery scenery)
{
    const float radians = rotationToRadians(degrees);
    const float sine = std::sin(radians);
    const float cosine = std::cos(radians);
    Scenery after = scenery;
    // The closing entries turn by the same formula, so they stay equal to the first.
    const auto turn = [&](PointList& corners) {
        for (Point2f& corner : corners)
            corner = Geometry::turnedAbout(corner, center, sine, cosine);
    };
    turn(after.corners);
    for (Body& body : after.bodies)
        turn(body.corners);
    return {center, sine, cosine, std::move(scenery), std::move(after)};
}

// The room's corners and bodies as the turn left them, once the sweep over
// its fields has completed: a sweep that fails leaves the room as it was, and
// taking them only moves lists, which cannot fail.
void takeTurnedWalls(RoomTurn& turn, PointList& corners, std::vector<Body>& bodies)
{
    corners = std::move(turn.after.corners);
    bodies = std::move(turn.after.bodies);
}

// The glass body a point lies inside, if any.
const Body* glassAround(const std::vector<Body>& bodies, Point2f p)
{
    for (const Body& body : bodies)
        if (body.surface == Surface::glass && Geometry::insideCorners(body.corners, p))
            return &body;
    return nullptr;
}

// Widens the box [minX, maxX] x [minY, maxY] to hold the corners.
void widenBox(const PointList& corners, float& minX, float& maxX, float& minY, float& maxY)
{
    for (const Point2f corner : corners) {
        if (corner.x > maxX)
            maxX = corner.x;
        if (corner.x < minX)
            minX = corner.x;
        if (corner.y > maxY)
            maxY = corner.y;
        if (corner.y < minY)
            minY = corner.y;
    }
}

} // namespace

std::optional<std::string> roomFlaw(const PointList& corners) { return RoomFile::containmentFlaw(corners); }

Room::Room() : impl(std::make_unique<ImplRoom>()) {}

Room::Room(int width, int height) : Room()
{
    screenWidth = static_cast<float>(width);
    screenHeight = static_cast<float>(height);
}

Room::Room(int width, int height, int framesPerSecond) : Room(width, height)
{
    interval = 1.0f / static_cast<float>(framesPerSecond);
}

// Members go in reverse order: the fields, then the sources, then the walls.
Room::~Room() = default;

Room::Room(const Room& other)
    : impl(std::make_unique<ImplRoom>(liveImpl(other.impl))), sources(other.sources), fields(other.fields),
      minX(other.minX), maxX(other.maxX), minY(other.minY), maxY(other.maxY)
{
}

Room::Room(Room&& other) noexcept
    : impl(std::move(other.impl)), sources(std::move(other.sources)), fields(std::move(other.fields)), minX(other.minX),
      maxX(other.maxX), minY(other.minY), maxY(other.maxY)
{
}

Room& Room::operator=(const Room& other)
{
    // Copying whole first leaves this room untouched if any part of the copy fails.
    if (this != &other)
        *this = Room(other);
    return *this;
}

Room& Room::operator=(Room&& other) noexcept
{
    if (this == &other)
        return *this;
    fields.clear();
    sources.clear();
    impl.reset();
    impl = std::move(other.impl);
    sources = std::move(other.sources);
    fields = std::move(other.fields);
    other.sources.clear();
    other.fields.clear();
    minX = other.minX;
    maxX = other.maxX;
    minY = other.minY;
    maxY = other.maxY;
    return *this;
}

void Room::addCorner(float x, float y) { liveImpl(impl).corners.push_back({x, y}); }

void Room::checkCorners() { RoomFile::close(liveImpl(impl).corners); }

PointList Room::getCorners() const { return liveImpl(impl).corners; }

bool Room::contains(Point2f point) const { return Geometry::insideScenery(getScenery(), point); }

const std::vector<Body>& Room::getBodies() const { return liveImpl(impl).bodies; }

bool Room::isSmooth() const { return liveImpl(impl).smooth; }

void Room::setBodies(std::vector<Body> bodies)
{
    ImplRoom& room = liveImpl(impl);
    for (Body& body : bodies)
        if (body.closed)
            RoomFile::close(body.corners);
    const Scenery scenery{room.corners, room.smooth, std::move(bodies)};
    for (std::size_t k = 0; k < scenery.bodies.size(); ++k)
        if (const std::optional<std::string> flaw = bodyFlaw(scenery, k))
            throw std::invalid_argument("body " + std::to_string(k + 1) + " cannot stand in the room: " + *flaw);
    room.bodies = scenery.bodies;
}

void Room::setSmooth(bool smooth) { liveImpl(impl).smooth = smooth; }

Scenery Room::getScenery() const
{
    const ImplRoom& room = liveImpl(impl);
    return {room.corners, room.smooth, room.bodies};
}

void Room::loadRoom(std::string path)
{
    ImplRoom& room = liveImpl(impl);
    std::optional<std::ifstream> file = InputFile::open(path);
    Scenery scenery;
    if (file) {
        scenery = RoomFile::readRoom(*file, path, screenWidth, screenHeight, room.corners);
    } else if (InputFile::isMissing(path)) {
        std::cout << "error" << std::endl;
        std::cout << "error: " << path << " not found" << std::endl;
    }

    const PointList& read = scenery.corners;
    // The box spans the room's corners: this file's, and those the room already had.
    if (room.corners.empty() && read.empty()) {
        minX = screenWidth;
        minY = screenHeight;
    } else if (room.corners.empty()) {
        minX = maxX = read.front().x;
        minY = maxY = read.front().y;
    }
    widenBox(read, minX, maxX, minY, maxY);

    // The mean of no corners is undefined: a load that read none keeps the
    // center it had ((0, 0) on a fresh room) rather than taking 0 * inf = NaN.
    if (const std::optional<Point2f> center = RoomFile::centerOf(read))
        room.center = *center;

    room.corners.insert(room.corners.end(), read.begin(), read.end());
    checkCorners();
    // A file read gives the room its sections; one that could not be read leaves them.
    if (file) {
        room.smooth = scenery.smooth;
        room.bodies = std::move(scenery.bodies);
    }
    // A corner too far off in this file has been named with its line already.
    const std::optional<std::string> flaw = RoomFile::containmentFlaw(room.corners);
    if (flaw && std::ranges::none_of(read, RoomFile::isTooFar))
        InputFile::warn(path, *flaw + ": particles will not be contained");
}

void Room::setCorners(PointList corners)
{
    if (const std::optional<std::string> flaw = roomFlaw(corners))
        throw std::invalid_argument("a room's corners must keep particles in: " + *flaw);
    ImplRoom& room = liveImpl(impl);
    // The same center and box as a fresh room loading these corners from a file.
    minX = maxX = corners.front().x;
    minY = maxY = corners.front().y;
    widenBox(corners, minX, maxX, minY, maxY);
    room.center = RoomFile::centerOf(corners).value();
    room.corners = std::move(corners);
    checkCorners();
}

void Room::loadParticles(std::string path)
{
    ImplRoom& room = liveImpl(impl);
    std::optional<std::ifstream> file = InputFile::open(path);
    if (!file) {
        if (InputFile::isMissing(path))
            std::cout << "error: " << path << " not found" << std::endl;
        return;
    }

    long long kept = 0;
    const ParticlesFile::Placement placement{room.center, minX, maxX, minY, maxY, screenWidth, screenHeight};
    // Sources outside a room that cannot hold particles anyway are not named one by one.
    const bool roomHoldsParticles = !RoomFile::containmentFlaw(room.corners);
    const Scenery scenery = getScenery();
    ParticlesFile::readSources(*file, path, placement, [&](fieldInfo source, int line) {
        if (const std::optional<std::string> misplaced =
                roomHoldsParticles ? whereOutside(scenery, {source.x, source.y}) : std::nullopt)
            InputFile::warn(path, "line " + std::to_string(line) + ": the source at (" + InputFile::shown(source.x) +
                                      ", " + InputFile::shown(source.y) + ") lies " + *misplaced);
        // The file carries no fading values: sources from it keep decayPeriod 0 and never fade.
        sources.push_back(std::move(source));
        try {
            room.origins.push_back({path, ++kept, line});
        } catch (...) {
            // Each source keeps its origin at the same place in the two lists.
            sources.pop_back();
            throw;
        }
    });
}

void Room::addFields()
{
    const ImplRoom& room = liveImpl(impl);
    std::uint64_t left = MemoryBudget::memoryLeft();
    bool madeAny = false;
    int failures = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const fieldInfo& source = sources[i];
        const SourceOrigin& origin = room.origins[i];
        const std::uint64_t needed = MemoryBudget::bytesOfField(source.count);
        const auto refuse = [&](std::string_view why) {
            if (++failures <= namedFailures)
                InputFile::fail(origin.path, origin.where() + ": " + InputFile::counted(source.count, "particle") +
                                                 (source.count == 1 ? " needs" : " need") + " about " +
                                                 InputFile::aboutBytes(static_cast<double>(needed)) + " of memory" +
                                                 std::string(why) + "; that source is not created");
        };
        if (needed > left) {
            refuse(", more than the " + InputFile::aboutBytes(static_cast<double>(left)) + " this machine has left");
            continue;
        }
        try {
            initField(source);
        } catch (const std::bad_alloc&) {
            refuse(", and there is not that much free");
            continue;
        }
        left -= needed;
        madeAny = true;
    }
    if (failures > namedFailures)
        InputFile::fail(room.origins.front().path, InputFile::counted(failures - namedFailures, "more source") +
                                                       " could not be made for lack of memory");
    if (!sources.empty() && !madeAny)
        InputFile::fail(room.origins.front().path, "no particle field could be made");
}

void Room::setSources(std::vector<fieldInfo> edited)
{
    ImplRoom& room = liveImpl(impl);
    std::vector<SourceOrigin> origins;
    for (std::size_t i = 0; i < edited.size(); ++i)
        origins.push_back({"the edited scene", static_cast<long long>(i) + 1, 0});
    sources = std::move(edited);
    room.origins = std::move(origins);
}

void Room::clearFields() { fields.clear(); }

void Room::removeField(int index)
{
    fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(checkedFieldIndex(index, fields.size())));
}

void Room::initField(fieldInfo source)
{
    requireLive(impl);
    ParticleField field;
    // Lists of exactly the count: the memory check counts no room for growth.
    if (source.count > 0) {
        ParticleField::ColCode::of(field).particles.reserve(static_cast<std::size_t>(source.count));
    }
    const float angleStart = sourceAngleToRadians(source.angleStart);
    const float angleEnd = sourceAngleToRadians(source.angleEnd);
    field.setColor(source.color);
    // A source inside glass emits at the glass's speed for each particle's wavelength.
    const Body* const glass = glassAround(liveImpl(impl).bodies, {source.x, source.y});
    for (std::int32_t i = 0; i < source.count; ++i) {
        const float step = (angleEnd - angleStart) * static_cast<float>(i) / static_cast<float>(source.count);
        const double theta = static_cast<double>(angleStart) + static_cast<double>(step);
        const float wavelength =
            field.isSpectrum() ? spectrumWavelength(static_cast<std::size_t>(i), static_cast<std::size_t>(source.count))
                               : field.getWavelength();
        const double speed =
            glass == nullptr
                ? static_cast<double>(velocity)
                : static_cast<double>(velocity / refractiveIndexAt(glass->index, glass->dispersion, wavelength));
        field.addParticle(source.x, source.y, static_cast<float>(std::cos(theta) * speed),
                          static_cast<float>(std::sin(theta) * speed));
    }
    field.setInterval(interval);
    field.setDecay(source.decayPeriod, source.decayFraction);
    fields.push_back(std::move(field));
}

std::int32_t Room::getFieldCount() const { return static_cast<std::int32_t>(fields.size()); }

ParticleField& Room::getField(int index) { return fields[checkedFieldIndex(index, fields.size())]; }

const ParticleField& Room::getField(int index) const { return fields[checkedFieldIndex(index, fields.size())]; }

const std::vector<Room::fieldInfo>& Room::getSources() const { return sources; }

void Room::updateFields()
{
    ImplRoom& room = liveImpl(impl);
    if (fields.empty()) {
        room.bounces = {};
        return;
    }
    // Every field meets the corners as they are now.
    WallBounces* const bounces = room.recordBounces ? &room.bounces : nullptr;
    namingTheSourcesWhenMemoryRunsOut(room.origins, [&] { room.update.updateFields(fields, getScenery(), bounces); });
    eraseDeadFields(fields);
}

void Room::recordWallBounces(bool on)
{
    ImplRoom& room = liveImpl(impl);
    room.recordBounces = on;
    if (!on)
        room.bounces = {};
}

bool Room::recordsWallBounces() const { return liveImpl(impl).recordBounces; }

const WallBounces& Room::getWallBounces() const { return liveImpl(impl).bounces; }

void Room::rotateRoom(float degrees)
{
    ImplRoom& room = liveImpl(impl);
    if (room.corners.empty())
        return;
    RoomTurn turn = turnOf(room.center, degrees, getScenery());
    // The walls swept over the particles near them: the sweep puts those back inside.
    namingTheSourcesWhenMemoryRunsOut(room.origins, [&] {
        room.update.sweepTurnedWalls(fields, turn.before, turn.after, turn.center, turn.sine, turn.cosine);
    });
    takeTurnedWalls(turn, room.corners, room.bodies);
}

void Room::updateAndRotate(float degrees)
{
    ImplRoom& room = liveImpl(impl);
    // Nothing to sweep, or passes that launch every step on their own anyway.
    if (fields.empty() || room.corners.empty() || passesInUse() == Passes::reference) {
        updateFields();
        rotateRoom(degrees);
        return;
    }
    RoomTurn turn = turnOf(room.center, degrees, getScenery());
    WallBounces* const bounces = room.recordBounces ? &room.bounces : nullptr;
    namingTheSourcesWhenMemoryRunsOut(room.origins, [&] {
        room.update.updateAndSweepTurnedWalls(fields, turn.before, turn.after, turn.center, turn.sine, turn.cosine,
                                              bounces);
    });
    takeTurnedWalls(turn, room.corners, room.bodies);
    eraseDeadFields(fields);
}

void Room::adjustInterval(float amount)
{
    requireLive(impl);
    interval = interval + amount;
    setEveryInterval(fields, interval);
}

void Room::reverseInterval()
{
    requireLive(impl);
    interval = -interval;
    setEveryInterval(fields, interval);
}

Point2f Room::getCenter() const { return liveImpl(impl).center; }

float Room::getMinX() const { return minX; }

float Room::getMaxX() const { return maxX; }

float Room::getMinY() const { return minY; }

float Room::getMaxY() const { return maxY; }

} // namespace Talvine
