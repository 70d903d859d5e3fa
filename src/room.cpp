// The room: its walls and the room file, the particle sources and the particles
// file, the fields made from them, their per-frame update, the pace of simulated
// time and the rotation of the walls.
#include "talvineCL.h"

#include "geometry.h"

#include <cmath>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <utility>

namespace Talvine {

float Room::screenWidth = 1920.0f;
float Room::screenHeight = 1080.0f;
float Room::interval = 1.0f / 60.0f;
float Room::velocity = 90.0f;

struct Room::ImplRoom {
    PointList corners;
    Point2f center{0.0f, 0.0f};
};

namespace {

// Fields hold fewer particles than this, so that their 2n floats index as int32 on the device.
constexpr long long particleLimit = 1LL << 30;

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

void setEveryInterval(std::vector<ParticleField>& fields, float dt)
{
    for (ParticleField& field : fields)
        field.setInterval(dt);
}

} // namespace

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
    : impl(std::make_unique<ImplRoom>(liveImpl(other.impl))), sources(other.sources),
      fields(other.fields), minX(other.minX), maxX(other.maxX), minY(other.minY), maxY(other.maxY)
{
}

Room::Room(Room&& other) noexcept
    : impl(std::move(other.impl)), sources(std::move(other.sources)), fields(std::move(other.fields)),
      minX(other.minX), maxX(other.maxX), minY(other.minY), maxY(other.maxY)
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

void Room::checkCorners()
{
    PointList& corners = liveImpl(impl).corners;
    if (corners.empty())
        return;
    const Point2f first = corners.front();
    const Point2f last = corners.back();
    if (first.x != last.x || first.y != last.y)
        corners.push_back(first);
}

PointList Room::getCorners() const { return liveImpl(impl).corners; }

void Room::loadRoom(std::string path)
{
    ImplRoom& room = liveImpl(impl);
    std::ifstream file(path);
    bool fractionOfScreen = false;
    if (file.is_open())
        fractionOfScreen = file.get() == 'r';
    else
        std::cout << "error" << std::endl;

    minX = screenWidth;
    minY = screenHeight;

    Point2f sum{0.0f, 0.0f};
    int pairsRead = 0;
    if (file.is_open()) {
        float x = 0.0f;
        float y = 0.0f;
        while (file >> x >> y) {
            if (fractionOfScreen) {
                x *= screenWidth;
                y *= screenHeight;
            }
            addCorner(x, y);
            if (x > maxX)
                maxX = x;
            if (x < minX)
                minX = x;
            if (y > maxY)
                maxY = y;
            if (y < minY)
                minY = y;
            sum.x += x;
            sum.y += y;
            ++pairsRead;
        }
    } else {
        std::cout << "error: rooms/load.room not found" << std::endl;
    }

    checkCorners();
    file.close();

    // The mean of no corners is undefined: a load that read none keeps the
    // center it had ((0, 0) on a fresh room) rather than taking 0 * inf = NaN.
    if (pairsRead > 0) {
        const float reciprocal = 1.0f / static_cast<float>(pairsRead);
        room.center = {sum.x * reciprocal, sum.y * reciprocal};
    }
}

void Room::loadParticles(std::string path)
{
    const ImplRoom& room = liveImpl(impl);
    std::ifstream file(path);
    const int mode = file.get();
    if (!file.is_open()) {
        std::cout << "error: particles/load.prtc not found" << std::endl;
        return;
    }

    for (long long record = 1;; ++record) {
        // The count is read wider than its field, so a count that asks for
        // billions of particles is reported instead of failing as a bad number
        // (one beyond even 64 bits still fails as one).
        long long count = 0;
        float x = 0.0f;
        float y = 0.0f;
        fieldInfo source;
        if (!(file >> count >> x >> y >> source.angleStart >> source.angleEnd >> source.color))
            return;
        if (count >= particleLimit) {
            std::cout << "error: " << path << ": record " << record << ": count " << count
                      << " is too large (at most " << particleLimit - 1 << ")" << std::endl;
            return;
        }
        // A negative count is a field without particles, but it must still be a 32-bit number.
        if (count < std::numeric_limits<std::int32_t>::min())
            return;
        source.count = static_cast<std::int32_t>(count);

        if (mode == 'r') {
            source.x = room.center.x + (x * 0.5f) * (maxX - minX);
            source.y = room.center.y + (y * 0.5f) * (maxY - minY);
        } else if (mode == 's') {
            source.x = x * screenWidth;
            source.y = y * screenHeight;
        } else {
            source.x = x;
            source.y = y;
        }
        // The file carries no fading values: sources from it keep decayPeriod 0 and never fade.
        sources.push_back(std::move(source));
    }
}

void Room::addFields()
{
    requireLive(impl);
    for (const fieldInfo& source : sources)
        initField(source);
}

void Room::initField(fieldInfo source)
{
    requireLive(impl);
    ParticleField field;
    const float angleStart = sourceAngleToRadians(source.angleStart);
    const float angleEnd = sourceAngleToRadians(source.angleEnd);
    const double speed = static_cast<double>(velocity);
    for (std::int32_t i = 0; i < source.count; ++i) {
        const float step = (angleEnd - angleStart) * static_cast<float>(i) / static_cast<float>(source.count);
        const double theta = static_cast<double>(angleStart) + static_cast<double>(step);
        field.addParticle(source.x, source.y, static_cast<float>(std::cos(theta) * speed),
                          static_cast<float>(std::sin(theta) * speed));
    }
    field.setColor(source.color);
    field.setInterval(interval);
    field.setDecay(source.decayPeriod, source.decayFraction);
    fields.push_back(std::move(field));
}

std::int32_t Room::getFieldCount() const { return static_cast<std::int32_t>(fields.size()); }

ParticleField& Room::getField(int index) { return fields[checkedFieldIndex(index, fields.size())]; }

const ParticleField& Room::getField(int index) const
{
    return fields[checkedFieldIndex(index, fields.size())];
}

const std::vector<Room::fieldInfo>& Room::getSources() const { return sources; }

void Room::updateFields()
{
    const ImplRoom& room = liveImpl(impl);
    if (fields.empty())
        return;
    // Each field takes its own copy of the corners as they are now.
    for (ParticleField& field : fields)
        field.updateField(room.corners);
    std::erase_if(fields, [](const ParticleField& field) { return field.isDead(); });
}

void Room::rotateRoom(float degrees)
{
    ImplRoom& room = liveImpl(impl);
    if (room.corners.empty())
        return;
    const float radians = rotationToRadians(degrees);
    const float sine = std::sin(radians);
    const float cosine = std::cos(radians);
    const Point2f center = room.center;
    const PointList before = room.corners;
    // The closing entry turns by the same formula, so it stays equal to the first.
    for (Point2f& corner : room.corners)
        corner = Geometry::turnedAbout(corner, center, sine, cosine);
    // The walls swept over the particles near them: one device pass per field puts those back inside.
    for (ParticleField& field : fields)
        field.sweepTurnedWalls(before, room.corners, center, sine, cosine);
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
