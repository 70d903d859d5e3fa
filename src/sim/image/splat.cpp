// Drawing particles on the device: every particle in flight splats into a
// frame-sized image, as the mark of the solid look or as the light of the
// light look (those an absorber stopped, at rest, are not drawn), and
// a pass over the image's rows turns what the particles left into pixels the
// window can upload. Sums are integers, so the picture does not depend on the
// order the work-items run in. A spectrum field's particles each take the
// colour of their own wavelength (wavelength_colours.h).
#include "col_code.h"
#include "device/device.h"
#include "image/wavelength_colours.h"
#include "kernels/kernel_arithmetic.h"

#include <sycl/sycl.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Talvine {

namespace {

constexpr int largestSide = 16384;

template <typename T>
using DeviceAtomic = sycl::atomic_ref<T, sycl::memory_order::relaxed, sycl::memory_scope::device,
                                      sycl::access::address_space::global_space>;

// A fixed-size USM allocation, zeroed before first use.
template <typename T>
class ImageArray {
public:
    ImageArray(sycl::queue& queue, Device::Memory memory, std::size_t count, const char* name) : held(count)
    {
        T* const made = memory == Device::Memory::shared ? sycl::malloc_shared<T>(count, queue)
                                                         : sycl::malloc_device<T>(count, queue);
        if (made == nullptr)
            Device::throwAllocationFailure(name, count, "elements", memory);
        data = std::unique_ptr<T[], Device::UsmFree>(made, Device::UsmFree{queue});
        Device::runAndWait(queue, count, [made](sycl::id<1> id) { made[id[0]] = T{}; });
    }

    T* get() const { return data.get(); }
    std::size_t size() const { return held; }

private:
    std::unique_ptr<T[], Device::UsmFree> data;
    std::size_t held;
};

// A pixel's light sums two channels to a 64-bit word, the first channel's
// 32 bits first in memory, so that a particle adds its light in two atomics
// rather than four.
using ChannelPair = std::array<std::uint32_t, 2>;
constexpr std::size_t pairsPerPixel = 2; // red and green, then blue and weight

// A particle's light in a pixel's two channel pairs: its red, green and blue
// in 255ths, each its colour's byte at the particle's alpha, and its weight,
// the alpha itself.
struct ParticleLight {
    std::uint64_t pairs[pairsPerPixel];
};

inline ParticleLight lightOf(std::uint32_t rgba)
{
    const std::uint32_t alpha = rgba >> 24;
    const auto share = [alpha](std::uint32_t channel) { return ((channel & 0xFFu) * alpha + 127) / 255; };
    const auto pair = [](std::uint32_t first, std::uint32_t second) {
        return std::bit_cast<std::uint64_t>(ChannelPair{first, second});
    };
    return {{pair(share(rgba), share(rgba >> 8)), pair(share(rgba >> 16), alpha)}};
}

// What a particle needs of its field: where the field's particles start in the
// range of all fields' particles, where they lie on the device, its place in
// the room's order, and its colour; for a spectrum field, how many particles it
// holds, whose wavelengths spread over the spectrum by their index.
struct SplatField {
    std::size_t first;
    const Point2f* positions;
    const Point2f* velocities;
    std::uint32_t order;       // 1 + the field's index: 0 is "no field"
    std::uint32_t rgba;        // the mark's bytes, red first in memory; a spectrum field's alpha
    ParticleLight light;       // of one particle of a field of one colour
    std::size_t spectrumCount; // 0 for a field of one colour
};

std::uint32_t lowByte(std::int32_t channel) { return static_cast<std::uint32_t>(channel) & 0xFFu; }

// The field a particle of the range belongs to: the last one starting at or before it.
inline const SplatField& fieldOf(const SplatField* fields, std::size_t fieldCount, std::size_t particle)
{
    return Kernels::lastStartingAtOrBefore(fields, fieldCount, particle, &SplatField::first);
}

// The integer below x, for x within the frame's neighbourhood.
inline int floorOf(float x)
{
    const int truncated = static_cast<int>(x);
    return static_cast<float>(truncated) > x ? truncated - 1 : truncated;
}

// A staged particle's colour, as the bytes of its mark.
inline std::uint32_t colourOf(const SplatField& field, std::size_t particle, const WavelengthColours& spectrum)
{
    if (field.spectrumCount == 0)
        return field.rgba;
    const float wavelength = spectrumWavelength(particle - field.first, field.spectrumCount);
    return spectrum.bytesAt(wavelength) | (field.rgba & 0xFF000000u);
}

// A particle at rest, velocity exactly (0, 0), is one an absorber stopped,
// as ParticleField::countAbsorbed counts them: it is not drawn.
inline bool atRest(Point2f velocity) { return velocity.x == 0.0f && velocity.y == 0.0f; }

// The pixel that the GL rasteriser lights for the line from p to p + (1, 1):
// the diamond-exit rule of line rasterisation, seen from where p lies in its
// pixel. Where p lies exactly on one of the rule's borders, the rasteriser
// itself lights different pixels in different places of the frame (its vertex
// arithmetic rounds by position); the pixel here is the one it lights most often.
inline bool markPixel(Point2f p, int width, int height, int& x, int& y)
{
    // Far off the frame, and NaN, which fails every test, mark nothing.
    const bool near = p.x >= -2.0f && p.x < static_cast<float>(width) + 1.0f && p.y >= -2.0f &&
                      p.y < static_cast<float>(height) + 1.0f;
    if (!near)
        return false;
    const int column = floorOf(p.x);
    const int row = floorOf(p.y);
    const float across = p.x - static_cast<float>(column);
    const float down = p.y - static_cast<float>(row);
    int right = 0;
    int below = 0;
    if (down < 0.5f) {
        const float border = down + 0.5f;
        // On this border, away from the pixel's top edge, the rasteriser most often lights the diagonal neighbour.
        const bool onBorder = across == border && down > 0.0f;
        right = across > border || onBorder ? 1 : 0;
        below = onBorder ? 1 : 0;
    } else if (across <= down - 0.5f) {
        below = 1;
    } else if (across >= 1.5f - down) {
        right = 1;
        below = 1;
    }
    x = column + right;
    y = row + below;
    return x >= 0 && x < width && y >= 0 && y < height;
}

// The pixel a particle's light falls on: the one its position lies in.
inline bool lightPixel(Point2f p, int width, int height, int& x, int& y)
{
    const bool inside =
        p.x >= 0.0f && p.x < static_cast<float>(width) && p.y >= 0.0f && p.y < static_cast<float>(height);
    if (!inside)
        return false;
    x = static_cast<int>(p.x);
    y = static_cast<int>(p.y);
    return true;
}

// A light sum stops short of wrapping: far more work-items than can add at once
// fit above the limit, and the one that passes it puts the sum back, leaving
// what others add to the other channel of the pair.
constexpr std::uint32_t saturatedLight = 0xFF000000u;

inline void addLight(std::uint64_t& sums, std::uint64_t light)
{
    const DeviceAtomic<std::uint64_t> pair(sums);
    const ChannelPair before = std::bit_cast<ChannelPair>(pair.fetch_add(light));
    if (before[0] <= saturatedLight && before[1] <= saturatedLight)
        return;
    std::uint64_t seen = pair.load();
    ChannelPair limited{};
    do {
        limited = std::bit_cast<ChannelPair>(seen);
        limited[0] = std::min(limited[0], saturatedLight);
        limited[1] = std::min(limited[1], saturatedLight);
    } while (!pair.compare_exchange_weak(seen, std::bit_cast<std::uint64_t>(limited)));
}

// The image's rows are cut into segments, which the drawing of a frame goes
// over only where particles fell this frame or something was lit the frame
// before: a frame of scattered particles leaves most of the image alone.
inline std::size_t segmentsPerRow(int width)
{
    return (static_cast<std::size_t>(width) + ParticleImage::segmentWidth - 1) / ParticleImage::segmentWidth;
}

// Says that a particle fell in the pixel's segment; most particles find it said already.
inline void touchSegment(std::uint32_t* touched, int width, int x, int y)
{
    const std::size_t segment =
        static_cast<std::size_t>(y) * segmentsPerRow(width) + static_cast<std::size_t>(x / ParticleImage::segmentWidth);
    const DeviceAtomic<std::uint32_t> flag(touched[segment]);
    if (flag.load() == 0)
        flag.store(1);
}

// The index of pixel (x, y) in an image `width` pixels wide.
inline std::size_t pixelIndex(int x, int y, int width)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// The pixels of a segment, as indices into the image, and whether it has work.
struct Segment {
    std::size_t first;
    std::size_t end;
};

inline Segment pixelsOf(std::size_t segment, int width)
{
    const std::size_t perRow = segmentsPerRow(width);
    const std::size_t row = segment / perRow;
    const std::size_t left = (segment % perRow) * ParticleImage::segmentWidth;
    const std::size_t right = std::min(left + ParticleImage::segmentWidth, static_cast<std::size_t>(width));
    const std::size_t rowStart = row * static_cast<std::size_t>(width);
    return {rowStart + left, rowStart + right};
}

// Which particle's mark a pixel shows: the field's order in the high half,
// so that a later field covers an earlier one, and the mark's bytes in the
// low half, so that of a spectrum field's particles in one pixel the same one
// shows whatever order the work-items run in.
inline std::uint64_t markKey(std::uint32_t order, std::uint32_t rgba)
{
    return static_cast<std::uint64_t>(order) << 32 | rgba;
}

// Range: every particle of the room. Each in flight keeps the highest mark key at its mark's pixel.
struct splatMarks {
    const SplatField* fields;
    std::size_t fieldCount;
    WavelengthColours spectrum;
    std::uint64_t* topMark;
    std::uint32_t* touched;
    int width;
    int height;

    void operator()(sycl::id<1> id) const
    {
        int x = 0;
        int y = 0;
        const SplatField& field = fieldOf(fields, fieldCount, id[0]);
        const std::size_t own = id[0] - field.first;
        if (atRest(field.velocities[own]) || !markPixel(field.positions[own], width, height, x, y))
            return;
        const std::size_t pixel = pixelIndex(x, y, width);
        DeviceAtomic<std::uint64_t>(topMark[pixel]).fetch_max(markKey(field.order, colourOf(field, id[0], spectrum)));
        touchSegment(touched, width, x, y);
    }
};

// Range: the image's segments. The top mark of each pixel becomes its colour,
// and the pixel is cleared for the next frame.
struct resolveMarks {
    std::uint64_t* topMark;
    std::uint32_t* marks;
    std::uint32_t* touched;
    std::uint32_t* litSegments;
    int width;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t segment = id[0];
        if (touched[segment] == 0 && litSegments[segment] == 0)
            return;
        const Segment pixels = pixelsOf(segment, width);
        std::uint32_t lit = 0;
        for (std::size_t pixel = pixels.first; pixel < pixels.end; ++pixel) {
            const std::uint64_t top = topMark[pixel];
            marks[pixel] = static_cast<std::uint32_t>(top);
            topMark[pixel] = 0;
            lit |= top != 0 ? 1u : 0u;
        }
        touched[segment] = 0;
        litSegments[segment] = lit != 0 ? 1 : 0;
    }
};

// Range: every particle of the room. Each in flight adds its light at its pixel.
struct splatLight {
    const SplatField* fields;
    std::size_t fieldCount;
    WavelengthColours spectrum;
    std::uint64_t* sums;
    std::uint32_t* touched;
    int width;
    int height;

    void operator()(sycl::id<1> id) const
    {
        int x = 0;
        int y = 0;
        const SplatField& field = fieldOf(fields, fieldCount, id[0]);
        const std::size_t own = id[0] - field.first;
        if (atRest(field.velocities[own]) || !lightPixel(field.positions[own], width, height, x, y))
            return;
        const ParticleLight light = field.spectrumCount == 0 ? field.light : lightOf(colourOf(field, id[0], spectrum));
        const std::size_t pixel = pixelIndex(x, y, width);
        for (std::size_t pair = 0; pair < pairsPerPixel; ++pair) {
            if (light.pairs[pair] != 0)
                addLight(sums[pairsPerPixel * pixel + pair], light.pairs[pair]);
        }
        touchSegment(touched, width, x, y);
    }
};

// Quarter octaves from 2^-8: the exponent and the two bits after the leading one.
inline int lightBinOf(float weight)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(weight);
    const int exponent = static_cast<int>(bits >> 23) - 127;
    const int quarter = static_cast<int>((bits >> 21) & 3u);
    return std::clamp(4 * (exponent + 8) + quarter, 0, ParticleImage::lightBins - 1);
}

// Kept light below this share of one particle's is let go, so that the parts
// of the frame that long exposure lit go dark again and are left alone.
constexpr float faintestKeptLight = 1.0f / 1024.0f;

// Range: the image's segments. Each pixel's light becomes this frame's sum
// plus the kept share of what it was; the sums are cleared for the next frame
// and the lit pixels counted by weight. The segments gone over stay touched,
// for toneMapLight to show.
struct resolveLight {
    std::uint64_t* sums;
    float* light;
    std::uint32_t* bins;
    std::uint32_t* touched;
    std::uint32_t* litSegments;
    float keptShare;
    int width;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t segment = id[0];
        if (touched[segment] == 0 && litSegments[segment] == 0)
            return;
        const Segment pixels = pixelsOf(segment, width);
        std::uint32_t segmentBins[ParticleImage::lightBins] = {};
        int lowestBin = ParticleImage::lightBins;
        int highestBin = -1;
        bool lit = false;
        for (std::size_t pixel = pixels.first; pixel < pixels.end; ++pixel) {
            const std::size_t weightAt = 4 * pixel + 3;
            const float heldWeight = light[weightAt];
            const bool added = (sums[pairsPerPixel * pixel] | sums[pairsPerPixel * pixel + 1]) != 0;
            // Light of no weight is no light in any channel: the pixel stays dark, its memory as it is.
            if (!added && heldWeight == 0.0f)
                continue;
            const bool keep = keptShare > 0.0f && keptShare * heldWeight >= faintestKeptLight;
            for (std::size_t pair = 0; pair < pairsPerPixel; ++pair) {
                std::uint64_t& sum = sums[pairsPerPixel * pixel + pair];
                const ChannelPair channels = std::bit_cast<ChannelPair>(sum);
                sum = 0;
                for (std::size_t half = 0; half < channels.size(); ++half) {
                    float& held = light[4 * pixel + 2 * pair + half];
                    const float now = static_cast<float>(channels[half]) / 255.0f;
                    held = keep ? keptShare * held + now : now;
                }
            }
            const float weight = light[weightAt];
            if (weight > 0.0f) {
                const int bin = lightBinOf(weight);
                ++segmentBins[bin];
                lowestBin = std::min(lowestBin, bin);
                highestBin = std::max(highestBin, bin);
                lit = true;
            }
        }
        touched[segment] = 1;
        litSegments[segment] = lit ? 1 : 0;
        for (int bin = lowestBin; bin <= highestBin; ++bin) {
            if (segmentBins[bin] != 0)
                DeviceAtomic<std::uint32_t>(bins[bin]).fetch_add(segmentBins[bin]);
        }
    }
};

// One channel of a colour in 0..1 as a byte, rounded as GL stores it in an 8-bit texture.
inline std::uint32_t channelByte(float value)
{
    return static_cast<std::uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Range: the image's segments. The light of the segments resolveLight went
// over becomes the colours to show, red first in memory: each pixel's mean
// colour scaled as a whole by a smooth shoulder on its particles' weight w,
//
//     x = sqrt(exposure * w),   shown = mean colour * x / (1 + x)
//
// so that no channel clips on its own, every colour keeps its hue however many
// particles add up, a dim colour stays apart from a bright one of the same hue
// (violet from magenta), a lone particle stays visible, and dense folds shine
// brighter than thin ones without turning into a flat blob.
//
// The shown rows run from the top, or from the bottom as GL holds a render
// texture; when they turned over, every segment is shown anew.
struct toneMapLight {
    const float* light;
    std::uint32_t* shown;
    std::uint32_t* touched;
    float exposure;
    int width;
    int height;
    bool fromBottom;
    bool everySegment;

    void operator()(sycl::id<1> id) const
    {
        const std::size_t segment = id[0];
        if (touched[segment] == 0 && !everySegment)
            return;
        const Segment pixels = pixelsOf(segment, width);
        const std::size_t row = segment / segmentsPerRow(width);
        const std::size_t shownRow = fromBottom ? static_cast<std::size_t>(height) - 1 - row : row;
        const std::size_t rowStart = row * static_cast<std::size_t>(width);
        std::uint32_t* const shownRowStart = shown + shownRow * static_cast<std::size_t>(width);
        for (std::size_t pixel = pixels.first; pixel < pixels.end; ++pixel) {
            std::uint32_t& shownPixel = shownRowStart[pixel - rowStart];
            const float* const rgbw = light + 4 * pixel;
            const float weight = rgbw[3];
            if (!(weight > 0.0f)) {
                shownPixel = 0;
                continue;
            }
            const float x = sycl::sqrt(exposure * weight);
            const float scale = x / (1.0f + x) / weight;
            shownPixel = channelByte(rgbw[0] * scale) | channelByte(rgbw[1] * scale) << 8 |
                         channelByte(rgbw[2] * scale) << 16 | 0xFFu << 24;
        }
        touched[segment] = 0;
    }
};

} // namespace

struct ParticleImage::Memory {
    Memory(int imageWidth, int imageHeight) : width(imageWidth), height(imageHeight) {}

    std::size_t pixels() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }

    // The table of the fields with particles, each read where its particles
    // live on the device; returns the particle count.
    std::size_t stage(sycl::queue& queue, const Room& room);
    std::size_t segments() const { return segmentsPerRow(width) * static_cast<std::size_t>(height); }
    // The segments' flags, shared by both drawings: each resolve leaves every segment's pixels
    // cleared for the next frame, so a drawing may follow one of the other kind.
    void makeSegments(sycl::queue& queue);

    int width;
    int height;
    Device::DeviceArray<SplatField> fieldTable;
    std::vector<SplatField> fields;
    std::unique_ptr<ImageArray<std::uint64_t>> topMark;
    std::unique_ptr<ImageArray<std::uint32_t>> marks;
    std::unique_ptr<ImageArray<std::uint64_t>> sums;
    std::unique_ptr<ImageArray<float>> light;
    std::unique_ptr<ImageArray<std::uint32_t>> shownLight;
    std::unique_ptr<ImageArray<std::uint32_t>> bins;
    std::unique_ptr<ImageArray<std::uint32_t>> touched;
    std::unique_ptr<ImageArray<std::uint32_t>> litMarks;
    std::unique_ptr<ImageArray<std::uint32_t>> litLight;
    const std::uint32_t* lastLit = nullptr; // the lit segments of the last drawing
    ParticleImage::Rows shownRows = ParticleImage::Rows::fromTop;
};

std::size_t ParticleImage::Memory::stage(sycl::queue& queue, const Room& room)
{
    fields.clear();
    std::size_t total = 0;
    for (int i = 0; i < room.getFieldCount(); ++i) {
        const ParticleField& field = room.getField(i);
        const std::size_t count = field.getSize();
        if (count == 0)
            continue;
        const std::int32_t* rgba = field.getColor();
        const std::uint32_t colour =
            lowByte(rgba[0]) | lowByte(rgba[1]) << 8 | lowByte(rgba[2]) << 16 | lowByte(rgba[3]) << 24;
        fields.push_back({total, field.getDevicePositions(), field.getDeviceVelocities(),
                          static_cast<std::uint32_t>(i + 1), colour, lightOf(colour), field.isSpectrum() ? count : 0});
        total += count;
    }
    if (total == 0)
        return 0;
    fieldTable.reserve(queue, fields.size(), "particle image fields");
    Device::submitCopy(queue, fieldTable.get(), fields.data(), fields.size() * sizeof(SplatField));
    return total;
}

ParticleImage::ParticleImage(int width, int height)
{
    const auto fits = [](int side) { return side >= 1 && side <= largestSide; };
    if (!fits(width) || !fits(height))
        throw std::invalid_argument("a particle image of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels: each side must be 1 to " + std::to_string(largestSide));
    memory = std::make_unique<Memory>(width, height);
}

ParticleImage::~ParticleImage() = default;
ParticleImage::ParticleImage(ParticleImage&& other) noexcept = default;
ParticleImage& ParticleImage::operator=(ParticleImage&& other) noexcept = default;

int ParticleImage::getWidth() const { return memory->width; }
int ParticleImage::getHeight() const { return memory->height; }

const std::uint8_t* ParticleImage::getMarks() const
{
    return memory->marks ? reinterpret_cast<const std::uint8_t*>(memory->marks->get()) : nullptr;
}

const std::uint8_t* ParticleImage::getShownLight() const
{
    return memory->shownLight ? reinterpret_cast<const std::uint8_t*>(memory->shownLight->get()) : nullptr;
}

const std::uint32_t* ParticleImage::getLightBins() const { return memory->bins ? memory->bins->get() : nullptr; }

int ParticleImage::getSegmentsPerRow() const { return static_cast<int>(segmentsPerRow(memory->width)); }

const std::uint32_t* ParticleImage::getLitSegments() const { return memory->lastLit; }

void ParticleImage::Memory::makeSegments(sycl::queue& queue)
{
    if (!touched)
        touched =
            std::make_unique<ImageArray<std::uint32_t>>(queue, Device::Memory::device, segments(), "touched segments");
}

void Room::drawMarks(ParticleImage& image) const
{
    sycl::queue& queue = ParticleField::ColCode::q_shared();
    ParticleImage::Memory& memory = *image.memory;
    const std::size_t pixels = memory.pixels();
    if (!memory.marks) {
        memory.topMark =
            std::make_unique<ImageArray<std::uint64_t>>(queue, Device::Memory::device, pixels, "top marks");
        memory.marks = std::make_unique<ImageArray<std::uint32_t>>(queue, Device::Memory::shared, pixels, "marks");
        memory.litMarks = std::make_unique<ImageArray<std::uint32_t>>(queue, Device::Memory::shared, memory.segments(),
                                                                      "lit mark segments");
    }
    memory.makeSegments(queue);
    const std::size_t particles = memory.stage(queue, *this);
    if (particles > 0) {
        Device::submitKernel(queue, particles,
                             splatMarks{memory.fieldTable.get(), memory.fields.size(), wavelengthColours(),
                                        memory.topMark->get(), memory.touched->get(), memory.width, memory.height});
    }
    Device::submitKernel(queue, memory.segments(),
                         resolveMarks{memory.topMark->get(), memory.marks->get(), memory.touched->get(),
                                      memory.litMarks->get(), memory.width});
    queue.wait();
    memory.lastLit = memory.litMarks->get();
}

void Room::addLight(ParticleImage& image, float keptShare) const
{
    if (!(keptShare >= 0.0f && keptShare <= 1.0f))
        throw std::invalid_argument("the kept share of earlier light must lie between 0 and 1, not " +
                                    std::to_string(keptShare));
    sycl::queue& queue = ParticleField::ColCode::q_shared();
    ParticleImage::Memory& memory = *image.memory;
    const std::size_t pixels = memory.pixels();
    if (!memory.light) {
        memory.sums = std::make_unique<ImageArray<std::uint64_t>>(queue, Device::Memory::device, pairsPerPixel * pixels,
                                                                  "light sums");
        memory.light = std::make_unique<ImageArray<float>>(queue, Device::Memory::device, 4 * pixels, "light");
        memory.shownLight =
            std::make_unique<ImageArray<std::uint32_t>>(queue, Device::Memory::shared, pixels, "shown light");
        memory.bins = std::make_unique<ImageArray<std::uint32_t>>(queue, Device::Memory::shared,
                                                                  ParticleImage::lightBins, "light bins");
        memory.litLight = std::make_unique<ImageArray<std::uint32_t>>(queue, Device::Memory::shared, memory.segments(),
                                                                      "lit light segments");
    }
    memory.makeSegments(queue);
    const std::size_t particles = memory.stage(queue, *this);
    if (particles > 0) {
        Device::submitKernel(queue, particles,
                             splatLight{memory.fieldTable.get(), memory.fields.size(), wavelengthColours(),
                                        memory.sums->get(), memory.touched->get(), memory.width, memory.height});
    }
    std::fill_n(memory.bins->get(), ParticleImage::lightBins, 0u);
    Device::submitKernel(queue, memory.segments(),
                         resolveLight{memory.sums->get(), memory.light->get(), memory.bins->get(),
                                      memory.touched->get(), memory.litLight->get(), keptShare, memory.width});
    queue.wait();
    memory.lastLit = memory.litLight->get();
}

void ParticleImage::showLight(float exposure, Rows rows)
{
    if (!(exposure > 0.0f && exposure < std::numeric_limits<float>::infinity()))
        throw std::invalid_argument("the exposure of the light must be a positive number, not " +
                                    std::to_string(exposure));
    if (!memory->shownLight)
        throw std::logic_error("the light is shown after Room::addLight has drawn it");
    const bool turnedOver = rows != memory->shownRows;
    memory->shownRows = rows;
    sycl::queue& queue = ParticleField::ColCode::q_shared();
    Device::submitKernel(queue, memory->segments(),
                         toneMapLight{memory->light->get(), memory->shownLight->get(), memory->touched->get(), exposure,
                                      memory->width, memory->height, rows == Rows::fromBottom, turnedOver});
    queue.wait();
}

} // namespace Talvine
