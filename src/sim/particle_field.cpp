// One particle cloud: its storage, colour table, time step, clock, fading rule
// and the update step that runs the device passes on it.
#include "col_code.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Talvine {

using ColCode = ParticleField::ColCode;

// Drawing reads the colour through the address of r as four consecutive int32s.
static_assert(std::is_standard_layout_v<ColCode::Rgba>);
static_assert(sizeof(ColCode::Rgba) == 4 * sizeof(std::int32_t));
static_assert(offsetof(ColCode::Rgba, g) == 1 * sizeof(std::int32_t));
static_assert(offsetof(ColCode::Rgba, b) == 2 * sizeof(std::int32_t));
static_assert(offsetof(ColCode::Rgba, a) == 3 * sizeof(std::int32_t));

namespace {

// A moved-from field holds no record; touching it is a caller's logic error,
// reported rather than left to a null dereference.
template <typename Record>
Record& heldRecord(const std::unique_ptr<Record>& code)
{
    if (!code)
        throw std::logic_error("particle field was moved from and holds no record");
    return *code;
}

struct NamedColor {
    std::string_view name;
    std::int32_t r;
    std::int32_t g;
    std::int32_t b;
    float wavelength; // nm
};

constexpr NamedColor colorTable[] = {
    {"red", 255, 0, 0, 650.0f},       {"blue", 0, 0, 255, 460.0f},
    {"green", 0, 255, 0, 530.0f},     {"orange", 255, 127, 0, 600.0f},
    {"yellow", 255, 255, 0, 580.0f},  {"indigo", 31, 0, 127, 430.0f},
    {"violet", 127, 0, 127, 410.0f},  {"cyan", 0, 255, 255, 490.0f},
    {"darkgreen", 0, 127, 0, 530.0f}, {"magenta", 255, 0, 255, glassWavelength},
};

constexpr std::string_view spectrumName = "spectrum";

// Alpha lost per fading update: |fraction| of full opacity, truncated toward zero.
// A NaN fraction fades nothing; a product beyond int32 saturates at its maximum.
std::int32_t alphaStepOf(float fraction)
{
    const float scaled = std::fabs(fraction) * 255.0f;
    if (std::isnan(scaled))
        return 0;
    constexpr float int32Limit = 2147483648.0f; // 2^31, the first value int32 cannot hold
    if (scaled >= int32Limit)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(scaled);
}

// Alpha may fall below zero, but never past int32's minimum however long a field keeps fading.
std::int32_t fadedAlpha(std::int32_t alpha, std::int32_t step)
{
    const std::int64_t faded = static_cast<std::int64_t>(alpha) - step;
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(faded < lowest ? lowest : faded);
}

} // namespace

ParticleField::ParticleField() : code(std::make_unique<ColCode>()) {}

ParticleField::~ParticleField() = default;

ParticleField::ParticleField(const ParticleField& other) : code(std::make_unique<ColCode>(heldRecord(other.code))) {}

ParticleField::ParticleField(ParticleField&& other) noexcept : code(std::move(other.code)) {}

ParticleField& ParticleField::operator=(const ParticleField& other)
{
    if (this == &other)
        return *this;
    const ColCode& source = heldRecord(other.code);
    if (!code) {
        // A moved-from field takes a fresh copy, as after construction by copy.
        code = std::make_unique<ColCode>(source);
        return *this;
    }
    // The whole record is copied before anything is overwritten, so a failed copy
    // changes nothing; the target keeps its own record object.
    ColCode copy = source;
    *code = std::move(copy);
    return *this;
}

ParticleField& ParticleField::operator=(ParticleField&& other) noexcept
{
    if (this != &other)
        code = std::move(other.code);
    return *this;
}

void ParticleField::addParticle(float x, float y, float vx, float vy)
{
    ColCode& record = heldRecord(code);
    record.particles.add({x, y}, {vx, vy});
    ++record.count;
}

void ParticleField::deleteParticle(std::int32_t index)
{
    ColCode& record = heldRecord(code);
    if (index < 0 || index >= record.count)
        throw std::out_of_range("particle index " + std::to_string(index) + " outside a field of " +
                                std::to_string(record.count) + " particles");
    record.particles.erase(static_cast<std::size_t>(index));
    --record.count;
}

const PointList& ParticleField::getPositions() const { return heldRecord(code).particles.positions(); }

const Point2f* ParticleField::getDevicePositions() const
{
    return heldRecord(code).particles.onDevice(ColCode::q_shared()).positions;
}

const Point2f* ParticleField::getDeviceVelocities() const
{
    return heldRecord(code).particles.onDevice(ColCode::q_shared()).velocities;
}

std::size_t ParticleField::getSize() const { return heldRecord(code).particles.size(); }

std::int32_t ParticleField::getCount() const { return heldRecord(code).count; }

std::int64_t ParticleField::countAbsorbed() const
{
    const PointList& velocities = heldRecord(code).particles.velocities();
    return std::ranges::count_if(velocities, [](Point2f v) { return v.x == 0.0f && v.y == 0.0f; });
}

void ParticleField::setColor(std::string name)
{
    ColCode& record = heldRecord(code);
    record.color = {255, 255, 255, 255};
    record.spectrum = name == spectrumName;
    record.wavelength = wavelengthOf(name);
    for (const NamedColor& entry : colorTable) {
        if (entry.name == name) {
            record.color.r = entry.r;
            record.color.g = entry.g;
            record.color.b = entry.b;
            break;
        }
    }
}

float ParticleField::getWavelength() const { return heldRecord(code).wavelength; }

bool ParticleField::isSpectrum() const { return heldRecord(code).spectrum; }

float wavelengthOf(std::string_view colorName)
{
    for (const NamedColor& entry : colorTable)
        if (entry.name == colorName)
            return entry.wavelength;
    return glassWavelength;
}

std::vector<std::string> colorNames()
{
    std::vector<std::string> names;
    for (const NamedColor& entry : colorTable)
        names.emplace_back(entry.name);
    return names;
}

const std::int32_t* ParticleField::getColor() const { return &heldRecord(code).color.r; }

void ParticleField::setInterval(float dt) { heldRecord(code).interval = dt; }

void ParticleField::setDecay(float period, float fraction)
{
    ColCode& record = heldRecord(code);
    if (period == 0.0f)
        return;
    record.decaying = true;
    record.decayTime = std::fabs(period);
    record.decayRate = alphaStepOf(fraction);
}

ColCode& ColCode::of(ParticleField& field) { return heldRecord(field.code); }

const ColCode& ColCode::of(const ParticleField& field) { return heldRecord(field.code); }

bool ParticleField::isDead() const { return heldRecord(code).dead; }

void ParticleField::updateField(PointList walls) { updateFieldIn(Scenery{std::move(walls), false, {}}); }

void ParticleField::updateFieldIn(const Scenery& scenery)
{
    ColCode& record = heldRecord(code);
    record.alone.updateRecords({&record}, scenery);
}

void ColCode::advanceClock()
{
    time += interval;
    if (decaying) {
        // A NaN clock or period fails this test, so such a field keeps its alpha.
        if (time <= decayTime)
            color.a = fadedAlpha(color.a, decayRate);
        if (color.a < 1)
            dead = true;
    }
}

const PointList& ParticleField::getVelocities() const { return heldRecord(code).particles.velocities(); }

float ParticleField::getInterval() const { return heldRecord(code).interval; }

float ParticleField::getTime() const { return heldRecord(code).time; }

float ParticleField::getDecayTime() const { return heldRecord(code).decayTime; }

std::int32_t ParticleField::getDecayRate() const { return heldRecord(code).decayRate; }

bool ParticleField::isDecaying() const { return heldRecord(code).decaying; }

} // namespace Talvine
