// The light look's picture, made on the device: the particles' light, its
// bloom (the light halved twice, each level blurred along its rows and
// columns and added back, in high dynamic range, before the tone mapping), the
// tone mapping, and the scenery's walls and glass drawn in, with a glow of
// their own. The picture is worked out in blocks, and a frame goes over only
// the blocks where light or its bloom falls now or fell the frame before; the
// rest of the picture keeps the walls it shows, drawn anew when they change.
#include "col_code.h"
#include "device/device.h"
#include "image/image_memory.h"
#include "kernels/kernel_arithmetic.h"

#include <sycl/sycl.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace Talvine {

namespace {

// Each level's glow added to the light: what a broad patch of light gains by
// each (a level keeps the light's mean), the nearer glow the stronger.
constexpr float lightGains[bloomLevels] = {0.12f, 0.08f};
// The walls glow as the solid look's shader glow does: about 5.5 times a
// broad patch's own light, all of it near the line.
constexpr float wallGains[bloomLevels] = {5.5f, 0.0f};
// Light reaches this many blocks from where it fell: level 2's blur reaches
// 2 of its pixels (8 image pixels) along each axis, and with level 1's and
// the doublings back, 14 image pixels in all, short of a block.
constexpr int bloomReach = 1;

// exp(-k^2 / 2) for k = 0 .. 2, divided by their sum over -2 .. 2.
constexpr float blurWeights[3] = {0.40262f, 0.24420f, 0.05449f};

inline Rgbw pixelOr0(const Rgbw* image, int width, int height, int x, int y)
{
    return x >= 0 && x < width && y >= 0 && y < height ? image[pixelIndex(x, y, width)] : Rgbw{};
}

// A level's pixels as the device sees them, `from` the ones a pass reads and `into` those it writes.
struct LevelPass {
    const Rgbw* from;
    Rgbw* into;
    int width;
    int height;
};

// The side of a block at a level, and which work-items of a block's go to each level:
// a block holds 8 rows (or columns) of level 1 and 4 of level 2.
inline int sideAt(int level) { return blockSide >> (level + 1); }
inline constexpr int linesPerBlock = (blockSide >> 1) + (blockSide >> 2);

// The level, and the line of the block at it, of a block's work-item `line`.
inline int levelOfLine(int& line)
{
    int level = 0;
    while (line >= sideAt(level)) {
        line -= sideAt(level);
        ++level;
    }
    return level;
}

// Where a listed block starts, in pixels of a level of this side.
struct Corner {
    int x;
    int y;
};

inline Corner blockCorner(const std::uint32_t* blocks, std::size_t listed, int side, int blocksPerRow)
{
    const std::uint32_t block = blocks[listed];
    return {static_cast<int>(block % static_cast<std::uint32_t>(blocksPerRow)) * side,
            static_cast<int>(block / static_cast<std::uint32_t>(blocksPerRow)) * side};
}

// The pixels of work-item `item` of a range over the listed blocks' rows, a
// block `side` pixels wide: its row y and its columns [x, xEnd), none where
// the row lies below the image or the block past its right edge.
struct BlockRow {
    int y;
    int x;
    int xEnd;
};

// The listed blocks of an image (or level) of this size, `blocksPerRow` blocks
// to a row of the full image, as a range over their rows sees them.
struct ListedRows {
    const std::uint32_t* blocks;
    int width;
    int height;
    int blocksPerRow;

    BlockRow at(std::size_t item, int side) const
    {
        const auto sideItems = static_cast<std::size_t>(side);
        const Corner corner = blockCorner(blocks, item / sideItems, side, blocksPerRow);
        const int y = corner.y + static_cast<int>(item % sideItems);
        return {y, corner.x, y < height ? std::min(corner.x + side, width) : corner.x};
    }
};

// Range: the listed blocks. Each level of a block is halved from the image
// or level before it: a pixel is the mean of the four it covers, and past the
// edges there is no light. A block's levels come from its own pixels alone.
struct halveBlocks {
    const Rgbw* image;
    LevelPass levels[bloomLevels]; // into: the halved levels
    const std::uint32_t* blocks;
    int width;
    int height;
    int blocksPerRow;

    void operator()(sycl::id<1> id) const
    {
        const Rgbw* from = image;
        int fromWidth = width;
        int fromHeight = height;
        for (int k = 0; k < bloomLevels; ++k) {
            const LevelPass& level = levels[k];
            const int side = sideAt(k);
            const Corner corner = blockCorner(blocks, id[0], side, blocksPerRow);
            for (int y = corner.y; y < std::min(corner.y + side, level.height); ++y) {
                for (int x = corner.x; x < std::min(corner.x + side, level.width); ++x) {
                    level.into[pixelIndex(x, y, level.width)] =
                        0.25f * (pixelOr0(from, fromWidth, fromHeight, 2 * x, 2 * y) +
                                 pixelOr0(from, fromWidth, fromHeight, 2 * x + 1, 2 * y) +
                                 pixelOr0(from, fromWidth, fromHeight, 2 * x, 2 * y + 1) +
                                 pixelOr0(from, fromWidth, fromHeight, 2 * x + 1, 2 * y + 1));
                }
            }
            from = level.into;
            fromWidth = level.width;
            fromHeight = level.height;
        }
    }
};

// Range: linesPerBlock a listed block. Each level's pixels along one row (or
// column) of the block blurred by a Gaussian of one level pixel along x (or
// y), which the two passes make a round one.
struct blurBlocks {
    LevelPass levels[bloomLevels];
    const std::uint32_t* blocks;
    int blocksPerRow;
    bool alongRows;

    void operator()(sycl::id<1> id) const
    {
        int line = static_cast<int>(id[0] % linesPerBlock);
        const int k = levelOfLine(line);
        const LevelPass& level = levels[k];
        const int side = sideAt(k);
        const Corner corner = blockCorner(blocks, id[0] / linesPerBlock, side, blocksPerRow);
        const int dx = alongRows ? 1 : 0;
        const int dy = alongRows ? 0 : 1;
        for (int step = 0; step < side; ++step) {
            const int x = alongRows ? corner.x + step : corner.x + line;
            const int y = alongRows ? corner.y + line : corner.y + step;
            if (x >= level.width || y >= level.height)
                continue;
            Rgbw sum = blurWeights[0] * level.from[pixelIndex(x, y, level.width)];
            for (int t = 1; t <= 2; ++t) {
                sum = sum + blurWeights[t] * (pixelOr0(level.from, level.width, level.height, x + t * dx, y + t * dy) +
                                              pixelOr0(level.from, level.width, level.height, x - t * dx, y - t * dy));
            }
            level.into[pixelIndex(x, y, level.width)] = sum;
        }
    }
};

// A level, as the device sees it.
struct Level {
    const Rgbw* pixels;
    int width;
    int height;
};

// The level's light at pixel (x, y) of the image or level twice its size, doubled back bilinearly.
inline Rgbw doubledAt(const Level& level, int x, int y)
{
    const float u = (static_cast<float>(x) + 0.5f) / 2.0f - 0.5f;
    const float v = (static_cast<float>(y) + 0.5f) / 2.0f - 0.5f;
    const int left = floorOf(u);
    const int top = floorOf(v);
    const float fx = u - static_cast<float>(left);
    const float fy = v - static_cast<float>(top);
    const int w = level.width;
    const int h = level.height;
    const Rgbw upper =
        (1.0f - fx) * pixelOr0(level.pixels, w, h, left, top) + fx * pixelOr0(level.pixels, w, h, left + 1, top);
    const Rgbw lower = (1.0f - fx) * pixelOr0(level.pixels, w, h, left, top + 1) +
                       fx * pixelOr0(level.pixels, w, h, left + 1, top + 1);
    return (1.0f - fy) * upper + fy * lower;
}

// Range: a level's rows of the listed blocks. Its blurred light at its gain,
// and the level below it doubled back at that one's gain: from the smallest
// level up, the first level then holds the glow of them all.
struct gatherGlow {
    Rgbw* into;
    Level below;
    ListedRows rows; // of the level
    float gain;
    float belowGain;
    int side;

    void operator()(sycl::id<1> id) const
    {
        const BlockRow row = rows.at(id[0], side);
        const int y = row.y;
        for (int x = row.x; x < row.xEnd; ++x) {
            Rgbw& pixel = into[pixelIndex(x, y, rows.width)];
            pixel = gain * pixel + belowGain * doubledAt(below, x, y);
        }
    }
};

// One channel of a colour in 0..1 as a byte, rounded as GL stores it in an 8-bit texture.
inline std::uint32_t channelByte(float value)
{
    return static_cast<std::uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The picture is opaque, black where nothing shines.
constexpr std::uint32_t opaque = 0xFFu << 24;

inline std::uint32_t shownBytes(float r, float g, float b)
{
    return channelByte(r) | channelByte(g) << 8 | channelByte(b) << 16 | opaque;
}

inline float channelOf(std::uint32_t rgba, int shift) { return static_cast<float>((rgba >> shift) & 0xFFu) / 255.0f; }

// A colour whose brightest channel passes 1 is scaled down as a whole, keeping its hue.
inline std::uint32_t keepingHue(float r, float g, float b)
{
    const float top = std::max(1.0f, std::max(r, std::max(g, b)));
    return shownBytes(r / top, g / top, b / top);
}

// Range: the listed blocks' rows. The walls' images cleared, before the scenery is drawn into them.
struct clearWalls {
    std::uint32_t* sharp;
    Rgbw* glowing;
    ListedRows rows;

    void operator()(sycl::id<1> id) const
    {
        const BlockRow row = rows.at(id[0], blockSide);
        const int y = row.y;
        for (int x = row.x; x < row.xEnd; ++x) {
            sharp[pixelIndex(x, y, rows.width)] = 0;
            glowing[pixelIndex(x, y, rows.width)] = Rgbw{};
        }
    }
};

// A run or line of the scenery, and the first of the work-items that draw its pixels.
template <typename Shape>
struct Placed {
    Shape shape;
    std::size_t first;
};

struct WallPixel {
    int x;
    int y;
};

// A run's pixels: one a step from its left end to its right.
inline std::size_t stepsOf(const ParticleImage::Run& run)
{
    return run.right >= run.left ? static_cast<std::size_t>(run.right - run.left) + 1 : 0;
}

inline WallPixel pixelAt(const ParticleImage::Run& run, std::size_t step)
{
    return {run.left + static_cast<int>(step), run.row};
}

// A line's pixels: one a step along its longer axis, from its first point to
// short of its second, the pixel each step's point lies in.
inline std::size_t stepsOf(const ParticleImage::Line& line)
{
    const float along = std::max(std::fabs(line.to.x - line.from.x), std::fabs(line.to.y - line.from.y));
    return along < static_cast<float>(1 << 20) ? static_cast<std::size_t>(std::ceil(along)) : 0;
}

// A step's point: the way times the step, then divided by the steps. For
// corners on whole or half pixels the product is exact within a frame's sizes,
// so a point on a pixel's edge lies on it; the share step / steps taken first
// rounds, and puts some points just short of their pixel's edge: two steps on
// one pixel, and the next left dark.
inline float stepPoint(float from, float to, float step, float steps) { return from + (to - from) * step / steps; }

inline WallPixel pixelAt(const ParticleImage::Line& line, std::size_t step)
{
    const auto s = static_cast<float>(step);
    const auto steps = static_cast<float>(stepsOf(line));
    return {floorOf(stepPoint(line.from.x, line.to.x, s, steps)), floorOf(stepPoint(line.from.y, line.to.y, s, steps))};
}

// Range: the shapes' pixels, shape after shape. Each puts the shape's colour in its pixel.
template <typename Shape>
struct drawShapes {
    const Placed<Shape>* shapes;
    std::size_t count;
    std::uint32_t* sharp;
    Rgbw* glowing;
    int width;
    int height;

    void operator()(sycl::id<1> id) const
    {
        const Placed<Shape>& placed = Kernels::lastStartingAtOrBefore(shapes, count, id[0], &Placed<Shape>::first);
        const WallPixel pixel = pixelAt(placed.shape, id[0] - placed.first);
        if (pixel.x < 0 || pixel.x >= width || pixel.y < 0 || pixel.y >= height)
            return;
        const std::size_t at = pixelIndex(pixel.x, pixel.y, width);
        const std::uint32_t rgba = placed.shape.rgba;
        sharp[at] = rgba;
        glowing[at] = Rgbw{channelOf(rgba, 0), channelOf(rgba, 8), channelOf(rgba, 16), 0.0f};
    }
};

// Range: the listed blocks' rows. The walls with their glow, as light and as shown bytes.
struct glowWalls {
    Rgbw* glowing;
    std::uint32_t* shown;
    Level glow;
    float gain;
    ListedRows rows;

    void operator()(sycl::id<1> id) const
    {
        const BlockRow row = rows.at(id[0], blockSide);
        const int y = row.y;
        for (int x = row.x; x < row.xEnd; ++x) {
            const std::size_t pixel = pixelIndex(x, y, rows.width);
            const Rgbw walls = glowing[pixel] + gain * doubledAt(glow, x, y);
            glowing[pixel] = walls;
            const bool lit = walls.r > 0.0f || walls.g > 0.0f || walls.b > 0.0f;
            shown[pixel] = lit ? keepingHue(walls.r, walls.g, walls.b) : 0u;
        }
    }
};

// Range: the listed blocks' rows. The picture: the light, with its bloom,
// tone mapped, each pixel's mean colour scaled as a whole by a smooth
// shoulder on its weight w,
//
//     x = sqrt(exposure * w),   shown = mean colour * x / (1 + x)
//
// so that no channel clips on its own, every colour keeps its hue however many
// particles add up, a dim colour stays apart from a bright one of the same hue
// (violet from magenta), a lone particle stays visible, and dense folds shine
// brighter than thin ones without turning into a flat blob. The walls add to
// it: with bloom, glowing, the sum scaled as a whole where it passes 1; without,
// sharp, each channel clipped, as light added over them in GL is.
struct composePicture {
    const Rgbw* light;
    Level glow;
    const std::uint32_t* sharpWalls;
    const Rgbw* glowingWalls;
    const std::uint32_t* glowingWallsShown;
    std::uint32_t* shown;
    ListedRows rows;
    float exposure;
    bool bloom;

    void operator()(sycl::id<1> id) const
    {
        const BlockRow row = rows.at(id[0], blockSide);
        const int y = row.y;
        for (int x = row.x; x < row.xEnd; ++x)
            show(x, y);
    }

    void show(int x, int y) const
    {
        const std::size_t pixel = pixelIndex(x, y, rows.width);
        const Rgbw sum = bloom ? light[pixel] + doubledAt(glow, x, y) : light[pixel];
        if (!(sum.w > 0.0f)) {
            shown[pixel] = (bloom ? glowingWallsShown[pixel] : sharpWalls[pixel]) | opaque;
            return;
        }
        const float shoulder = sycl::sqrt(exposure * sum.w);
        const float scale = shoulder / (1.0f + shoulder) / sum.w;
        if (bloom) {
            const Rgbw walls = glowingWalls[pixel];
            shown[pixel] = keepingHue(sum.r * scale + walls.r, sum.g * scale + walls.g, sum.b * scale + walls.b);
            return;
        }
        const std::uint32_t walls = sharpWalls[pixel];
        shown[pixel] = shownBytes(sum.r * scale + channelOf(walls, 0), sum.g * scale + channelOf(walls, 8),
                                  sum.b * scale + channelOf(walls, 16));
    }
};

template <typename T>
void makeArray(std::unique_ptr<ImageArray<T>>& array, sycl::queue& queue, Device::Memory memory, std::size_t count,
               const char* name)
{
    if (!array)
        array = std::make_unique<ImageArray<T>>(queue, memory, count, name);
}

// The blocks within `reach` blocks of a lit one, along both axes.
std::vector<std::uint8_t> grown(const std::uint32_t* lit, int across, int down, int reach)
{
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(across) * static_cast<std::size_t>(down), 0);
    for (int y = 0; y < down; ++y) {
        for (int x = 0; x < across; ++x) {
            if (lit[static_cast<std::size_t>(y * across + x)] == 0)
                continue;
            for (int ry = std::max(0, y - reach); ry <= std::min(down - 1, y + reach); ++ry) {
                for (int rx = std::max(0, x - reach); rx <= std::min(across - 1, x + reach); ++rx)
                    rows[static_cast<std::size_t>(ry * across + rx)] = 1;
            }
        }
    }
    return rows;
}

} // namespace

float ParticleImage::bloomGain()
{
    float gain = 1.0f;
    for (const float level : lightGains)
        gain += level;
    return gain;
}

void ParticleImage::setScenery(std::vector<Line> lines, std::vector<Run> runs)
{
    SceneryImage given{std::move(lines), std::move(runs)};
    if (given == memory->scenery)
        return;
    memory->scenery = std::move(given);
    memory->sceneryDrawn = false;
}

const std::uint8_t* ParticleImage::getShownLight() const
{
    return memory->shownLight ? reinterpret_cast<const std::uint8_t*>(memory->shownLight->get()) : nullptr;
}

namespace {

// The levels of the bloom made, their sizes each half the one before, rounded up.
void makeLevels(const ParticleImage::Memory& memory, BloomLevels& levels, sycl::queue& queue)
{
    int width = memory.width;
    int height = memory.height;
    for (LevelImage& level : levels) {
        width = (width + 1) / 2;
        height = (height + 1) / 2;
        const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        level.width = width;
        level.height = height;
        makeArray(level.halved, queue, Device::Memory::device, pixels, "bloom level");
        makeArray(level.alongRows, queue, Device::Memory::device, pixels, "bloom level blurred along rows");
    }
}

// The levels of the image's bloom, over the listed blocks, halved and blurred.
void blurLevels(const ParticleImage::Memory& memory, BloomLevels& levels, sycl::queue& queue, const Rgbw* image,
                const std::uint32_t* blocks, std::size_t blockCount)
{
    const int blocksPerRow = blocksAcross(memory.width);
    halveBlocks halve{image, {}, blocks, memory.width, memory.height, blocksPerRow};
    blurBlocks alongRows{{}, blocks, blocksPerRow, true};
    blurBlocks alongColumns{{}, blocks, blocksPerRow, false};
    for (std::size_t k = 0; k < bloomLevels; ++k) {
        LevelImage& level = levels[k];
        halve.levels[k] = {nullptr, level.halved->get(), level.width, level.height};
        alongRows.levels[k] = {level.halved->get(), level.alongRows->get(), level.width, level.height};
        alongColumns.levels[k] = {level.alongRows->get(), level.halved->get(), level.width, level.height};
    }
    Device::submitKernel(queue, blockCount, halve);
    Device::submitKernel(queue, blockCount * linesPerBlock, alongRows);
    Device::submitKernel(queue, blockCount * linesPerBlock, alongColumns);
}

// The blurred levels gathered into the first, each at its gain; returns the first.
Level gatherLevels(const ParticleImage::Memory& memory, BloomLevels& levels, sycl::queue& queue,
                   const std::uint32_t* blocks, std::size_t blockCount, const float (&gains)[bloomLevels])
{
    const int blocksPerRow = blocksAcross(memory.width);
    const auto levelOf = [&](int k) {
        const LevelImage& level = levels[static_cast<std::size_t>(k)];
        return Level{level.halved->get(), level.width, level.height};
    };
    int top = bloomLevels - 1;
    while (top > 0 && gains[top] == 0.0f)
        --top;
    for (int k = top - 1; k >= 0; --k) {
        LevelImage& level = levels[static_cast<std::size_t>(k)];
        const int side = sideAt(k);
        Device::submitKernel(queue, blockCount * static_cast<std::size_t>(side),
                             gatherGlow{level.halved->get(),
                                        levelOf(k + 1),
                                        {blocks, level.width, level.height, blocksPerRow},
                                        gains[k],
                                        k + 1 == top ? gains[top] : 1.0f,
                                        side});
    }
    return levelOf(0);
}

// The shapes into the walls' images, once their table is on the device.
template <typename Shape>
void drawEach(ParticleImage::Memory& memory, sycl::queue& queue, const std::vector<Shape>& shapes, const char* name)
{
    std::vector<Placed<Shape>> placed;
    std::size_t steps = 0;
    for (const Shape& shape : shapes) {
        placed.push_back({shape, steps});
        steps += stepsOf(shape);
    }
    if (steps == 0)
        return;
    Device::DeviceArray<Placed<Shape>> table;
    table.reserve(queue, placed.size(), name);
    Device::copyAndWait(queue, table.get(), placed.data(), placed.size() * sizeof(Placed<Shape>));
    Device::runAndWait(queue, steps,
                       drawShapes<Shape>{table.get(), placed.size(), memory.sharpWalls->get(),
                                         memory.glowingWalls->get(), memory.width, memory.height});
}

// The blocks a shape's pixels lie in.
template <typename Shape>
void markBlocks(const std::vector<Shape>& shapes, int width, int height, std::vector<std::uint32_t>& blocks)
{
    for (const Shape& shape : shapes) {
        for (std::size_t step = 0; step < stepsOf(shape); ++step) {
            const WallPixel pixel = pixelAt(shape, step);
            if (pixel.x >= 0 && pixel.x < width && pixel.y >= 0 && pixel.y < height)
                blocks[static_cast<std::size_t>(pixel.y / blockSide * blocksAcross(width) + pixel.x / blockSide)] = 1;
        }
    }
}

// The blocks where either flag is set, or all when `every`, into the image's list; returns how many.
std::size_t listBlocks(ParticleImage::Memory& memory, bool every, const std::vector<std::uint8_t>& now,
                       const std::vector<std::uint8_t>& before)
{
    std::uint32_t* const list = memory.shownBlocks->get();
    std::size_t listed = 0;
    for (std::size_t block = 0; block < memory.blocks(); ++block) {
        if (every || now[block] != 0 || before[block] != 0)
            list[listed++] = static_cast<std::uint32_t>(block);
    }
    return listed;
}

// The scenery's runs and lines into the walls' images, sharp and glowing, over
// the blocks they and their glow light now or lit before, cleared first;
// returns those blocks.
std::vector<std::uint8_t> drawScenery(ParticleImage::Memory& memory, sycl::queue& queue)
{
    const int across = blocksAcross(memory.width);
    const int down = blocksAcross(memory.height);
    std::vector<std::uint32_t> drawn(memory.blocks(), 0);
    markBlocks(memory.scenery.runs, memory.width, memory.height, drawn);
    markBlocks(memory.scenery.lines, memory.width, memory.height, drawn);
    // The walls' glow reaches 7 pixels: within the blocks beside theirs.
    std::vector<std::uint8_t> lit = grown(drawn.data(), across, down, 1);
    std::vector<std::uint8_t> before = memory.wallBlocks.empty() ? lit : memory.wallBlocks;
    const std::size_t listed = listBlocks(memory, false, lit, before);
    const std::uint32_t* const list = memory.shownBlocks->get();
    const std::size_t rows = listed * static_cast<std::size_t>(blockSide);
    Device::submitKernel(
        queue, rows,
        clearWalls{memory.sharpWalls->get(), memory.glowingWalls->get(), {list, memory.width, memory.height, across}});
    // The runs first, under the lines.
    drawEach(memory, queue, memory.scenery.runs, "glass runs");
    drawEach(memory, queue, memory.scenery.lines, "wall lines");
    blurLevels(memory, memory.wallLevels, queue, memory.glowingWalls->get(), list, listed);
    const Level glow = gatherLevels(memory, memory.wallLevels, queue, list, listed, wallGains);
    Device::submitKernel(queue, rows,
                         glowWalls{memory.glowingWalls->get(),
                                   memory.glowingWallsShown->get(),
                                   glow,
                                   wallGains[0],
                                   {list, memory.width, memory.height, across}});
    queue.wait();
    for (std::size_t block = 0; block < memory.blocks(); ++block)
        before[block] = before[block] != 0 || lit[block] != 0 ? 1 : 0;
    memory.wallBlocks = std::move(lit);
    memory.sceneryDrawn = true;
    return before;
}

} // namespace

void ParticleImage::showLight(float exposure, bool bloom)
{
    if (!(exposure > 0.0f && exposure < std::numeric_limits<float>::infinity()))
        throw std::invalid_argument("the exposure of the light must be a positive number, not " +
                                    std::to_string(exposure));
    if (!memory->light)
        throw std::logic_error("the light is shown after Room::addLight has drawn it");
    Memory& m = *memory;
    sycl::queue& queue = ParticleField::ColCode::q_shared();
    const std::size_t pixels = m.pixels();
    const std::size_t blocks = m.blocks();
    makeArray(m.sharpWalls, queue, Device::Memory::device, pixels, "sharp walls");
    makeArray(m.glowingWalls, queue, Device::Memory::device, pixels, "glowing walls");
    makeArray(m.glowingWallsShown, queue, Device::Memory::device, pixels, "glowing walls shown");
    makeArray(m.shownLight, queue, Device::Memory::shared, pixels, "shown light");
    makeArray(m.shownBlocks, queue, Device::Memory::shared, blocks, "shown blocks");
    makeArray(m.shownSegments, queue, Device::Memory::shared, m.segments(), "shown segments");
    makeLevels(m, m.levels, queue);
    makeLevels(m, m.wallLevels, queue);

    // Every block when the bloom was switched; else those the light and its
    // bloom fall on now, those they fell on before, and those where the walls changed.
    const bool everyBlock = bloom != m.lastBloom || m.bloomedBlocks.size() != blocks;
    const int across = blocksAcross(m.width);
    const int down = blocksAcross(m.height);
    std::vector<std::uint8_t> bloomed = grown(m.litBlocks->get(), across, down, bloom ? bloomReach : 0);
    std::vector<std::uint8_t> before = m.bloomedBlocks;
    before.resize(blocks, 0);
    if (!m.sceneryDrawn) {
        const std::vector<std::uint8_t> walls = drawScenery(m, queue);
        for (std::size_t block = 0; block < blocks; ++block)
            before[block] = before[block] != 0 || walls[block] != 0 ? 1 : 0;
    }
    const std::size_t listed = listBlocks(m, everyBlock, bloomed, before);
    const std::uint32_t* const list = m.shownBlocks->get();
    Level glow{};
    if (bloom) {
        blurLevels(m, m.levels, queue, m.light->get(), list, listed);
        glow = gatherLevels(m, m.levels, queue, list, listed, lightGains);
    }
    Device::submitKernel(queue, listed * static_cast<std::size_t>(blockSide),
                         composePicture{m.light->get(),
                                        glow,
                                        m.sharpWalls->get(),
                                        m.glowingWalls->get(),
                                        m.glowingWallsShown->get(),
                                        m.shownLight->get(),
                                        {list, m.width, m.height, across},
                                        exposure,
                                        bloom});
    // Where the picture is not black: the walls with their glow, and the light with its bloom.
    std::uint32_t* const segments = m.shownSegments->get();
    const std::size_t perRow = segmentsPerRow(m.width);
    for (int row = 0; row < m.height; ++row) {
        const std::size_t blockRow = static_cast<std::size_t>(row / blockSide) * static_cast<std::size_t>(across);
        for (std::size_t segment = 0; segment < perRow; ++segment) {
            const std::size_t block = blockRow + segment;
            segments[static_cast<std::size_t>(row) * perRow + segment] =
                m.wallBlocks[block] != 0 || bloomed[block] != 0 ? 1u : 0u;
        }
    }
    queue.wait();
    m.bloomedBlocks = std::move(bloomed);
    m.lastBloom = bloom;
    m.lastLit = segments;
}

} // namespace Talvine
