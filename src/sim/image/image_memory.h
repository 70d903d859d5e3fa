// The device memory of a ParticleImage, shared by its drawings: the particles'
// marks and light (splat.cpp) and the light look's picture, its bloom and its
// walls (bloom.cpp).
#pragma once

#include "device/device.h"
#include "talvineCL.h"

#include <sycl/sycl.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Talvine {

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

// A pixel's light: red, green, blue and weight, as ParticleImage describes them.
struct Rgbw {
    float r;
    float g;
    float b;
    float w;
};

inline Rgbw operator+(Rgbw a, Rgbw b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.w + b.w}; }
inline Rgbw operator*(float s, Rgbw a) { return {s * a.r, s * a.g, s * a.b, s * a.w}; }

// The integer below x, for x within the frame's neighbourhood.
inline int floorOf(float x)
{
    const int truncated = static_cast<int>(x);
    return static_cast<float>(truncated) > x ? truncated - 1 : truncated;
}

// The index of pixel (x, y) in an image `width` pixels wide.
inline std::size_t pixelIndex(int x, int y, int width)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// The image's rows are cut into segments, which the drawing of a frame goes
// over only where particles fell this frame or something was lit the frame
// before: a frame of scattered particles leaves most of the image alone.
inline std::size_t segmentsPerRow(int width)
{
    return (static_cast<std::size_t>(width) + ParticleImage::segmentWidth - 1) / ParticleImage::segmentWidth;
}

// The light look's picture is worked out in square blocks of this many pixels
// a side, a segment wide, which its bloom and its drawing go over only where
// light or its bloom falls, or fell the frame before.
inline constexpr int blockSide = ParticleImage::segmentWidth;

inline int blocksAcross(int side) { return (side + blockSide - 1) / blockSide; }

// The bloom's levels, each half the size of the one before: level 1 is half the image.
inline constexpr int bloomLevels = 2;

// A level's pixels, its sides those of the image halved `level` times, rounded up.
struct LevelImage {
    int width;
    int height;
    std::unique_ptr<ImageArray<Rgbw>> halved;    // the level before, halved; then blurred in place
    std::unique_ptr<ImageArray<Rgbw>> alongRows; // blurred along its rows
};

// A pixel's light sums two channels to a 64-bit word, the first channel's
// 32 bits first in memory, so that a particle adds its light in two atomics
// rather than four.
using ChannelPair = std::array<std::uint32_t, 2>;
inline constexpr std::size_t pairsPerPixel = 2; // red and green, then blue and weight

// A particle's light in a pixel's two channel pairs: its red, green and blue
// in 255ths, each its colour's byte at the particle's alpha, and its weight,
// the alpha itself.
struct ParticleLight {
    std::uint64_t pairs[pairsPerPixel];
};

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

using BloomLevels = std::array<LevelImage, bloomLevels>;

// A scenery drawn into the light look's picture, as ParticleImage::setScenery takes it.
struct SceneryImage {
    std::vector<ParticleImage::Line> lines;
    std::vector<ParticleImage::Run> runs;
    bool operator==(const SceneryImage&) const = default;
};

struct ParticleImage::Memory {
    Memory(int imageWidth, int imageHeight) : width(imageWidth), height(imageHeight) {}

    std::size_t pixels() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
    std::size_t segments() const { return segmentsPerRow(width) * static_cast<std::size_t>(height); }
    std::size_t blocks() const
    {
        return static_cast<std::size_t>(blocksAcross(width)) * static_cast<std::size_t>(blocksAcross(height));
    }

    // The table of the fields with particles, each read where its particles
    // live on the device; returns the particle count.
    std::size_t stage(sycl::queue& queue, const Room& room);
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
    std::unique_ptr<ImageArray<Rgbw>> light;
    std::unique_ptr<ImageArray<std::uint32_t>> bins;
    std::unique_ptr<ImageArray<std::uint32_t>> touched;
    std::unique_ptr<ImageArray<std::uint32_t>> litMarks;
    std::unique_ptr<ImageArray<std::uint32_t>> litLight;
    std::unique_ptr<ImageArray<std::uint32_t>> litBlocks; // blocks the last addLight lit
    const std::uint32_t* lastLit = nullptr;               // the lit segments of the last drawing

    // The light look's picture (bloom.cpp): the bloom's levels, the walls
    // alone, sharp and with their glow, as light and as the bytes shown where
    // no particle's light falls, and the shown picture.
    BloomLevels levels;     // the light's
    BloomLevels wallLevels; // the walls' glow's, apart, so that neither's pixels stand in for the other's
    std::unique_ptr<ImageArray<std::uint32_t>> sharpWalls;
    std::unique_ptr<ImageArray<Rgbw>> glowingWalls;
    std::unique_ptr<ImageArray<std::uint32_t>> glowingWallsShown;
    std::unique_ptr<ImageArray<std::uint32_t>> shownLight;
    std::unique_ptr<ImageArray<std::uint32_t>> shownBlocks;   // the blocks the picture goes over, a list
    std::unique_ptr<ImageArray<std::uint32_t>> shownSegments; // where the picture is not black
    std::vector<std::uint8_t> wallBlocks;                     // blocks the walls or their glow light
    std::vector<std::uint8_t> bloomedBlocks;                  // blocks the last picture's light and bloom fell on
    SceneryImage scenery;
    bool sceneryDrawn = false;
    bool lastBloom = false;
};

} // namespace Talvine
