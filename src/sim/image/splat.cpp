// Drawing particles on the device: every particle in flight splats into a
// frame-sized image, as the mark of the solid look or as the light of the
// light look (those an absorber stopped, at rest, are not drawn), and
// a pass over the image's rows turns what the particles left into pixels the
// window can upload. Sums are integers, so the picture does not depend on the
// order the work-items run in. A spectrum field's particles each take the
// colour of their own wavelength (wavelength_colours.h).
#include "col_code.h"
#include "device/device.h"
#include "image/image_memory.h"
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

inline ParticleLight lightOf(std::uint32_t rgba)
{
    const std::uint32_t alpha = rgba >> 24;
    const auto share = [alpha](std::uint32_t channel) { return ((channel & 0xFFu) * alpha + 127) / 255; };
    const auto pair = [](std::uint32_t first, std::uint32_t second) {
        return std::bit_cast<std::uint64_t>(ChannelPair{first, second});
    };
    return {{pair(share(rgba), share(rgba >> 8)), pair(share(rgba >> 16), alpha)}};
}

std::uint32_t lowByte(std::int32_t channel) { return static_cast<std::uint32_t>(channel) & 0xFFu; }

// The field a particle of the range belongs to: the last one starting at or before it.
inline const SplatField& fieldOf(const SplatField* fields, std::size_t fieldCount, std::size_t particle)
{
    return Kernels::lastStartingAtOrBefore(fields, fieldCount, particle, &SplatField::first);
}

// A particle's colour, as the bytes of its mark.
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

// A particle's light falls on the four pixels around it, each by how near
// its centre lies to the particle along both axes (bilinear weights), in
// eighths of a pixel along each, so that a corner's share is a whole number of
// 64ths: light moves smoothly from pixel to pixel as the particle does.
constexpr int lightSteps = 8;
constexpr std::uint32_t lightShares = lightSteps * lightSteps;

struct LightCorners {
    int x; // the column and row of the corner up and left
    int y;
    std::uint32_t across[2]; // eighths along x of the corner's column and the next
    std::uint32_t down[2];
};

inline bool lightCorners(Point2f p, int width, int height, LightCorners& corners)
{
    const bool inside =
        p.x >= 0.0f && p.x < static_cast<float>(width) && p.y >= 0.0f && p.y < static_cast<float>(height);
    if (!inside)
        return false;
    const float u = p.x - 0.5f;
    const float v = p.y - 0.5f;
    corners.x = floorOf(u);
    corners.y = floorOf(v);
    const auto eighths = [](float fraction) {
        return static_cast<std::uint32_t>(fraction * static_cast<float>(lightSteps) + 0.5f);
    };
    const std::uint32_t right = eighths(u - static_cast<float>(corners.x));
    const std::uint32_t below = eighths(v - static_cast<float>(corners.y));
    corners.across[0] = lightSteps - right;
    corners.across[1] = right;
    corners.down[0] = lightSteps - below;
    corners.down[1] = below;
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

// Says that a particle fell in the pixel's segment; most particles find it said already.
inline void touchSegment(std::uint32_t* touched, int width, int x, int y)
{
    const std::size_t segment =
        static_cast<std::size_t>(y) * segmentsPerRow(width) + static_cast<std::size_t>(x / ParticleImage::segmentWidth);
    const DeviceAtomic<std::uint32_t> flag(touched[segment]);
    if (flag.load() == 0)
        flag.store(1);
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

// Particles one after another in a field lie side by side, many to a pixel
// where they are dense: a work-item adds the light of a run of them, summed
// while they fall on the same four pixels, in one atomic a channel pair for
// each pixel. A run's sum in a channel stays below 2^20, far below what the
// pair's other channel begins at.
constexpr std::size_t lightRun = 32;

// The light of a run's particles that fall on the same four pixels.
struct PendingLight {
    int x = 0;
    int y = 0;
    bool held = false;
    std::uint64_t pairs[2][2][pairsPerPixel] = {}; // by row, column and pair
};

// Range: every particle of the room, in runs of lightRun. Each in flight adds its
// light to the pixels around it.
struct splatLight {
    const SplatField* fields;
    std::size_t fieldCount;
    std::size_t particles;
    WavelengthColours spectrum;
    std::uint64_t* sums;
    std::uint32_t* touched;
    int width;
    int height;

    void operator()(sycl::id<1> id) const
    {
        PendingLight pending;
        const std::size_t end = std::min(particles, (id[0] + 1) * lightRun);
        for (std::size_t particle = id[0] * lightRun; particle < end; ++particle) {
            const SplatField& field = fieldOf(fields, fieldCount, particle);
            const std::size_t own = particle - field.first;
            LightCorners corners{};
            if (atRest(field.velocities[own]) || !lightCorners(field.positions[own], width, height, corners))
                continue;
            if (pending.held && (corners.x != pending.x || corners.y != pending.y)) {
                add(pending);
                pending = PendingLight{};
            }
            pending.x = corners.x;
            pending.y = corners.y;
            pending.held = true;
            const ParticleLight light =
                field.spectrumCount == 0 ? field.light : lightOf(colourOf(field, particle, spectrum));
            for (int j = 0; j < 2; ++j) {
                for (int i = 0; i < 2; ++i) {
                    // Each channel of a pair is at most 255 * 64: the pair scales as one word.
                    const std::uint32_t share = corners.across[i] * corners.down[j];
                    for (std::size_t pair = 0; pair < pairsPerPixel; ++pair)
                        pending.pairs[j][i][pair] += light.pairs[pair] * share;
                }
            }
        }
        if (pending.held)
            add(pending);
    }

    void add(const PendingLight& pending) const
    {
        for (int j = 0; j < 2; ++j) {
            const int y = pending.y + j;
            for (int i = 0; i < 2; ++i) {
                const int x = pending.x + i;
                const std::uint64_t* const light = pending.pairs[j][i];
                if ((light[0] | light[1]) == 0 || x < 0 || x >= width || y < 0 || y >= height)
                    continue;
                const std::size_t pixel = pixelIndex(x, y, width);
                for (std::size_t pair = 0; pair < pairsPerPixel; ++pair) {
                    if (light[pair] != 0)
                        addLight(sums[pairsPerPixel * pixel + pair], light[pair]);
                }
                touchSegment(touched, width, x, y);
            }
        }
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

// A particle's whole light in a channel's sum: 255ths of its colour, each split in 64ths among its pixels.
constexpr float lightUnit = 255.0f * static_cast<float>(lightShares);

// Range: the image's segments. Each pixel's light becomes this frame's sum
// plus the kept share of what it was; the sums are cleared for the next frame
// and the lit pixels counted by weight, and the blocks that hold light are
// said to be lit, for the picture's bloom and drawing to go over.
struct resolveLight {
    std::uint64_t* sums;
    Rgbw* light;
    std::uint32_t* bins;
    std::uint32_t* touched;
    std::uint32_t* litSegments;
    std::uint32_t* litBlocks;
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
            Rgbw& held = light[pixel];
            const bool added = (sums[pairsPerPixel * pixel] | sums[pairsPerPixel * pixel + 1]) != 0;
            // Light of no weight is no light in any channel: the pixel stays dark, its memory as it is.
            if (!added && held.w == 0.0f)
                continue;
            const bool keep = keptShare > 0.0f && keptShare * held.w >= faintestKeptLight;
            const ChannelPair redGreen = std::bit_cast<ChannelPair>(sums[pairsPerPixel * pixel]);
            const ChannelPair blueWeight = std::bit_cast<ChannelPair>(sums[pairsPerPixel * pixel + 1]);
            sums[pairsPerPixel * pixel] = 0;
            sums[pairsPerPixel * pixel + 1] = 0;
            const Rgbw now{static_cast<float>(redGreen[0]) / lightUnit, static_cast<float>(redGreen[1]) / lightUnit,
                           static_cast<float>(blueWeight[0]) / lightUnit,
                           static_cast<float>(blueWeight[1]) / lightUnit};
            held = keep ? keptShare * held + now : now;
            if (held.w > 0.0f) {
                const int bin = lightBinOf(held.w);
                ++segmentBins[bin];
                lowestBin = std::min(lowestBin, bin);
                highestBin = std::max(highestBin, bin);
                lit = true;
            }
        }
        touched[segment] = 0;
        litSegments[segment] = lit ? 1 : 0;
        if (lit) {
            const std::size_t perRow = segmentsPerRow(width);
            const std::size_t block =
                segment / perRow / blockSide * static_cast<std::size_t>(blocksAcross(width)) + segment % perRow;
            const DeviceAtomic<std::uint32_t> flag(litBlocks[block]);
            if (flag.load() == 0)
                flag.store(1);
        }
        for (int bin = lowestBin; bin <= highestBin; ++bin) {
            if (segmentBins[bin] != 0)
                DeviceAtomic<std::uint32_t>(bins[bin]).fetch_add(segmentBins[bin]);
        }
    }
};

} // namespace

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
        memory.light = std::make_unique<ImageArray<Rgbw>>(queue, Device::Memory::device, pixels, "light");
        memory.litBlocks = std::make_unique<ImageArray<std::uint32_t>>(queue, Device::Memory::shared, memory.blocks(),
                                                                       "lit light blocks");
        memory.bins = std::make_unique<ImageArray<std::uint32_t>>(queue, Device::Memory::shared,
                                                                  ParticleImage::lightBins, "light bins");
        memory.litLight = std::make_unique<ImageArray<std::uint32_t>>(queue, Device::Memory::shared, memory.segments(),
                                                                      "lit light segments");
    }
    memory.makeSegments(queue);
    const std::size_t particles = memory.stage(queue, *this);
    if (particles > 0) {
        Device::submitKernel(queue, (particles + lightRun - 1) / lightRun,
                             splatLight{memory.fieldTable.get(), memory.fields.size(), particles, wavelengthColours(),
                                        memory.sums->get(), memory.touched->get(), memory.width, memory.height});
    }
    std::fill_n(memory.bins->get(), ParticleImage::lightBins, 0u);
    std::fill_n(memory.litBlocks->get(), memory.blocks(), 0u);
    Device::submitKernel(queue, memory.segments(),
                         resolveLight{memory.sums->get(), memory.light->get(), memory.bins->get(),
                                      memory.touched->get(), memory.litLight->get(), memory.litBlocks->get(), keptShare,
                                      memory.width});
    queue.wait();
    memory.lastLit = memory.litLight->get();
}

} // namespace Talvine
