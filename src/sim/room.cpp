// The room: its walls and the room file, the particle sources and the particles
// file, the fields made from them, their per-frame update, the pace of simulated
// time and the rotation of the walls.
#include "talvineCL.h"

#include "field_updates.h"
#include "geometry.h"
#include "input_file.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Talvine {

float Room::screenWidth = 1920.0f;
float Room::screenHeight = 1080.0f;
float Room::interval = 1.0f / 60.0f;
float Room::velocity = 90.0f;

namespace {

// Where a source was read, so that a source that cannot be made is named in the message.
struct SourceOrigin {
    std::string path;
    long long record;
    int line;

    std::string where() const { return "record " + std::to_string(record) + " (line " + std::to_string(line) + ")"; }
};

} // namespace

struct Room::ImplRoom {
    PointList corners;
    Point2f center{0.0f, 0.0f};
    std::vector<SourceOrigin> origins; // one per source, in the same order
    RoomUpdateMemory updateMemory;     // the fields' device memory, not copied with the room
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

// One coordinate read and turned into pixels. A value that overflows there
// stops reading like a token that is no number.
std::optional<float> readCoordinate(InputFile::TokenReader& reader, std::string_view expected,
                                    const std::function<float(float)>& toPixels)
{
    const std::optional<float> value = reader.number(expected);
    if (!value)
        return std::nullopt;
    const float pixels = toPixels(*value);
    if (!std::isfinite(pixels)) {
        reader.rejectLast("a number that stays finite in pixels");
        return std::nullopt;
    }
    return pixels;
}

// Corner pairs of a room file; reading stops, and says why, at the first token that is not a number.
PointList readCorners(std::istream& file, const std::string& path)
{
    InputFile::TokenReader reader(file, path);
    const bool fractionOfScreen = reader.modeByte() == 'r';
    const auto scaledBy = [fractionOfScreen](float screenSize) {
        return [=](float value) { return fractionOfScreen ? value * screenSize : value; };
    };
    PointList corners;
    while (!reader.atEnd()) {
        const std::optional<float> x = readCoordinate(reader, "a number", scaledBy(Room::screenWidth));
        const std::optional<float> y = x ? readCoordinate(reader, "a number", scaledBy(Room::screenHeight)) : std::nullopt;
        if (!y)
            break;
        corners.push_back({*x, *y});
    }
    reader.reportStop(InputFile::counted(static_cast<long long>(corners.size()), "corner"));
    return corners;
}

// The mean of the first `count` corners, summed in float. Corners so large
// that the float sum overflows take the mean in double instead, which cannot.
Point2f meanOf(const PointList& corners, std::size_t count)
{
    Point2f sum{0.0f, 0.0f};
    for (std::size_t i = 0; i < count; ++i) {
        sum.x += corners[i].x;
        sum.y += corners[i].y;
    }
    const float reciprocal = 1.0f / static_cast<float>(count);
    const Point2f mean{sum.x * reciprocal, sum.y * reciprocal};
    if (std::isfinite(mean.x) && std::isfinite(mean.y))
        return mean;
    double wideX = 0.0;
    double wideY = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        wideX += corners[i].x;
        wideY += corners[i].y;
    }
    return {static_cast<float>(wideX / static_cast<double>(count)), static_cast<float>(wideY / static_cast<double>(count))};
}

// The number of corners before the copies of the first that close the polygon
// in the file itself, so that a file that closes its polygon has the same
// center as one that leaves that to the reader.
std::size_t withoutClosingCopies(const PointList& corners)
{
    std::size_t count = corners.size();
    while (count > 1 && corners[count - 1].x == corners.front().x && corners[count - 1].y == corners.front().y)
        --count;
    return count;
}

// Why the polygon cannot keep particles in, if it cannot: fewer than three
// distinct corners, or all of them on one line.
std::optional<std::string> containmentFlaw(const PointList& corners)
{
    const auto same = [](Point2f a, Point2f b) { return a.x == b.x && a.y == b.y; };
    PointList distinct;
    for (const Point2f corner : corners) {
        if (std::none_of(distinct.begin(), distinct.end(), [&](Point2f seen) { return same(seen, corner); }))
            distinct.push_back(corner);
        if (distinct.size() == 3)
            break;
    }
    if (distinct.size() < 3)
        return distinct.empty() ? "no corners" : InputFile::counted(static_cast<long long>(distinct.size()), "distinct corner");

    // On one line when no corner is off the line from the first corner to the one farthest from it,
    // by more than float rounding of the coordinates could explain.
    const Point2f origin = corners.front();
    const auto offset = [&](Point2f corner) {
        return std::pair{static_cast<double>(corner.x) - origin.x, static_cast<double>(corner.y) - origin.y};
    };
    double farthest = 0.0;
    std::pair<double, double> axis{0.0, 0.0};
    for (const Point2f corner : corners) {
        const auto [dx, dy] = offset(corner);
        if (const double length = std::hypot(dx, dy); length > farthest) {
            farthest = length;
            axis = {dx, dy};
        }
    }
    double widest = 0.0;
    for (const Point2f corner : corners) {
        const auto [dx, dy] = offset(corner);
        widest = std::max(widest, std::fabs(dx * axis.second - dy * axis.first) / farthest);
    }
    if (!(widest > 1e-5 * farthest))
        return "the corners lie on one line and enclose no area";
    return std::nullopt;
}

// One record of a particles file: count, x, y, start angle, end angle, colour name.
// x and y are turned into pixels as they are read.
std::optional<Room::fieldInfo> readSource(InputFile::TokenReader& reader, const std::function<float(float)>& xToPixels,
                                          const std::function<float(float)>& yToPixels)
{
    const std::optional<long long> count = reader.wholeNumber("a whole number for the count");
    if (!count)
        return std::nullopt;
    if (*count >= particleLimit) {
        reader.rejectLast("a count of at most " + std::to_string(particleLimit - 1));
        return std::nullopt;
    }
    // A negative count is a field without particles, but it must still be a 32-bit number.
    if (*count < std::numeric_limits<std::int32_t>::min()) {
        reader.rejectLast("a count of at least " + std::to_string(std::numeric_limits<std::int32_t>::min()));
        return std::nullopt;
    }
    Room::fieldInfo source;
    source.count = static_cast<std::int32_t>(*count);
    const std::optional<float> x = readCoordinate(reader, "a number for x", xToPixels);
    const std::optional<float> y = x ? readCoordinate(reader, "a number for y", yToPixels) : std::nullopt;
    const std::optional<float> angleStart = y ? reader.number("a number for the start angle") : std::nullopt;
    const std::optional<float> angleEnd = angleStart ? reader.number("a number for the end angle") : std::nullopt;
    if (!angleEnd)
        return std::nullopt;
    source.x = *x;
    source.y = *y;
    source.angleStart = *angleStart;
    source.angleEnd = *angleEnd;
    std::optional<std::string> color = reader.word("a colour name");
    if (!color)
        return std::nullopt;
    source.color = std::move(*color);
    return source;
}

// Memory a field's particles take: a position and a velocity each.
std::uint64_t bytesOfParticles(std::int32_t count)
{
    return count > 0 ? static_cast<std::uint64_t>(count) * 2 * sizeof(Point2f) : 0;
}

// Memory this process can still take: what the machine has available
// without swapping, or less under a resource limit on its address space or data.
std::uint64_t memoryLeft()
{
    std::uint64_t left = std::numeric_limits<std::uint64_t>::max();
    std::ifstream meminfo("/proc/meminfo");
    for (std::string key; meminfo >> key;) {
        std::uint64_t kibibytes = 0;
        if (key == "MemAvailable:" && meminfo >> kibibytes) {
            left = kibibytes * 1024;
            break;
        }
        meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    const auto pageSize = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    std::uint64_t sizePages = 0;
    std::uint64_t dataPages = 0;
    std::ifstream statm("/proc/self/statm");
    std::uint64_t unused = 0;
    statm >> sizePages >> unused >> unused >> unused >> unused >> dataPages;
    for (const auto& [resource, inUse] : {std::pair{RLIMIT_AS, sizePages * pageSize}, std::pair{RLIMIT_DATA, dataPages * pageSize}}) {
        ::rlimit limit{};
        if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            left = std::min<std::uint64_t>(left, limit.rlim_cur > inUse ? limit.rlim_cur - inUse : 0);
    }
    return left;
}

// Sources not made for lack of memory are named one by one up to this many, then counted.
constexpr int namedFailures = 10;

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

bool Room::contains(Point2f point) const { return Geometry::insideCorners(liveImpl(impl).corners, point); }

void Room::loadRoom(std::string path)
{
    ImplRoom& room = liveImpl(impl);
    std::optional<std::ifstream> file = InputFile::open(path);
    PointList read;
    if (file) {
        read = readCorners(*file, path);
    } else {
        std::cout << "error" << std::endl;
        std::cout << "error: " << path << " not found" << std::endl;
    }

    // The box spans the room's corners: this file's, and those the room already had.
    if (room.corners.empty() && read.empty()) {
        minX = screenWidth;
        minY = screenHeight;
    } else if (room.corners.empty()) {
        minX = maxX = read.front().x;
        minY = maxY = read.front().y;
    }
    for (const Point2f corner : read) {
        if (corner.x > maxX)
            maxX = corner.x;
        if (corner.x < minX)
            minX = corner.x;
        if (corner.y > maxY)
            maxY = corner.y;
        if (corner.y < minY)
            minY = corner.y;
    }

    // The mean of no corners is undefined: a load that read none keeps the
    // center it had ((0, 0) on a fresh room) rather than taking 0 * inf = NaN.
    if (const std::size_t distinct = withoutClosingCopies(read); distinct > 0)
        room.center = meanOf(read, distinct);

    room.corners.insert(room.corners.end(), read.begin(), read.end());
    checkCorners();
    if (const std::optional<std::string> flaw = containmentFlaw(room.corners))
        InputFile::warn(path, *flaw + ": particles will not be contained");
}

void Room::loadParticles(std::string path)
{
    ImplRoom& room = liveImpl(impl);
    std::optional<std::ifstream> file = InputFile::open(path);
    if (!file) {
        std::cout << "error: " << path << " not found" << std::endl;
        return;
    }

    InputFile::TokenReader reader(*file, path);
    const int mode = reader.modeByte();
    // Room-relative: fractions of the room's half-size about its center; screen-relative:
    // fractions of the screen; any other mode: pixels.
    const auto place = [mode](float center, float low, float high, float screenSize) {
        return [=](float value) {
            if (mode == 'r')
                return center + (value * 0.5f) * (high - low);
            return mode == 's' ? value * screenSize : value;
        };
    };
    const std::function<float(float)> xToPixels = place(room.center.x, minX, maxX, screenWidth);
    const std::function<float(float)> yToPixels = place(room.center.y, minY, maxY, screenHeight);
    long long kept = 0;
    while (!reader.atEnd()) {
        std::optional<fieldInfo> source = readSource(reader, xToPixels, yToPixels);
        if (!source)
            break;
        ++kept;
        // The file carries no fading values: sources from it keep decayPeriod 0 and never fade.
        sources.push_back(std::move(*source));
        try {
            room.origins.push_back({path, kept, reader.line()});
        } catch (...) {
            // Each source keeps its origin at the same place in the two lists.
            sources.pop_back();
            throw;
        }
    }
    if (!reader.reportStop(InputFile::counted(kept, "source")) && kept == 0)
        InputFile::warn(path, "holds no particle sources");
}

void Room::addFields()
{
    const ImplRoom& room = liveImpl(impl);
    std::uint64_t left = memoryLeft();
    bool madeAny = false;
    int failures = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const fieldInfo& source = sources[i];
        const SourceOrigin& origin = room.origins[i];
        const std::uint64_t needed = bytesOfParticles(source.count);
        const auto refuse = [&](std::string_view why) {
            if (++failures <= namedFailures)
                InputFile::fail(origin.path, origin.where() + ": " + InputFile::counted(source.count, "particle") +
                                                 " need about " + InputFile::aboutBytes(static_cast<double>(needed)) +
                                                 " of memory" + std::string(why) + "; that source is not created");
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
    ImplRoom& room = liveImpl(impl);
    if (fields.empty())
        return;
    // Every field meets the corners as they are now.
    updateFieldsTogether(fields, room.corners, room.updateMemory);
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
