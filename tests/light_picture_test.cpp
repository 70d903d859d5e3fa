// The light look's picture as the device makes it: each particle's light
// spread over the four pixels around it, the walls drawn into the picture,
// and a picture made over the blocks that changed the same as one made whole.
#include "talvineCL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Talvine {
namespace {

// A speed for particles that stay where they are put: one at rest is not drawn.
constexpr float creeping = 1.0e-6f;

constexpr int imageWidth = 160;
constexpr int imageHeight = 96;

Room::fieldInfo emptySource(const char* colour)
{
    Room::fieldInfo info;
    info.color = colour;
    return info;
}

std::uint32_t pixelOf(const ParticleImage& image, int x, int y)
{
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, image.getShownLight() + 4 * (static_cast<std::size_t>(y) * imageWidth + x), sizeof bytes);
    return bytes;
}

constexpr std::uint32_t black = 0xFF000000u;

// The bin of ParticleImage::getLightBins that holds a weight of n 64ths:
// 4 (e + 8) + q for the weight 2^e (1 + f), q the quarters in f.
int binOf64ths(int n)
{
    int exponent = 0;
    const double mantissa = std::frexp(n / 64.0, &exponent); // in [0.5, 1)
    return 4 * (exponent - 1 + 8) + static_cast<int>((2.0 * mantissa - 1.0) * 4.0);
}

// A particle at the centre of pixel (40, 30) and beside it, its light split among
// the pixels around it by where it lies between their centres, in eighths of a
// pixel along each axis; what would fall past the frame's edge is lost.
TEST(LightPicture, EachParticlesLightGoesToTheFourPixelsAroundItByWhereItLies)
{
    struct Share {
        int x;
        int y;
        int sixtyFourths;
    };
    struct Case {
        const char* name;
        Point2f at;
        std::vector<Share> shares;
    };
    const Case cases[] = {
        {"on a pixel's centre", {40.5f, 30.5f}, {{40, 30, 64}}},
        {"on a pixel's corner", {41.0f, 31.0f}, {{40, 30, 16}, {41, 30, 16}, {40, 31, 16}, {41, 31, 16}}},
        {"half a pixel right of a centre", {41.0f, 30.5f}, {{40, 30, 32}, {41, 30, 32}}},
        {"a quarter right and a quarter down",
         {40.75f, 30.75f},
         {{40, 30, 36}, {41, 30, 12}, {40, 31, 12}, {41, 31, 4}}},
        {"an eighth left and a quarter up", {40.375f, 30.25f}, {{40, 30, 42}, {39, 30, 6}, {40, 29, 14}, {39, 29, 2}}},
        {"a quarter of a pixel from the left edge", {0.25f, 30.5f}, {{0, 30, 48}}},
    };
    for (const Case& c : cases) {
        Room room;
        room.initField(emptySource("white"));
        room.getField(0).addParticle(c.at.x, c.at.y, creeping, 0.0f);
        ParticleImage image(imageWidth, imageHeight);
        room.addLight(image, 0.0f);
        image.showLight(1.0f);
        std::vector<std::uint32_t> expectedBins(ParticleImage::lightBins, 0);
        for (const Share& share : c.shares) {
            ++expectedBins[static_cast<std::size_t>(binOf64ths(share.sixtyFourths))];
            EXPECT_NE(pixelOf(image, share.x, share.y), black) << c.name << " at " << share.x << "," << share.y;
        }
        const std::vector<std::uint32_t> bins(image.getLightBins(), image.getLightBins() + ParticleImage::lightBins);
        EXPECT_EQ(bins, expectedBins) << c.name << ": the lit pixels by weight";
        int lit = 0;
        for (int y = 0; y < imageHeight; ++y) {
            for (int x = 0; x < imageWidth; ++x)
                lit += pixelOf(image, x, y) != black ? 1 : 0;
        }
        EXPECT_EQ(lit, static_cast<int>(c.shares.size())) << c.name << ": pixels lit besides";
    }
}

// A line lights the pixels along its longer axis, the pixel each step's point
// lies in, from its first point to short of its second; a run lights its row
// from its left end to its right, under the lines.
TEST(LightPicture, TheSceneryIsDrawnIntoThePictureAsGLDrawsItsLines)
{
    constexpr std::uint32_t white = 0xFFFFFFFFu;
    constexpr std::uint32_t red = 0xFF181878u;
    constexpr std::uint32_t fill = 0xFF080503u;
    const std::vector<ParticleImage::Line> lines{
        {{10.5f, 5.5f}, {20.5f, 5.5f}, white},   // along a row
        {{10.5f, 10.5f}, {14.5f, 14.5f}, red},   // a diagonal
        {{60.5f, 40.5f}, {61.5f, 44.5f}, white}, // steep
        {{30.5f, 30.5f}, {36.5f, 30.5f}, red},   // over the run
    };
    const std::vector<ParticleImage::Run> runs{{30, 28, 40, fill}};
    struct Pixel {
        int x;
        int y;
        std::uint32_t bytes;
    };
    const Pixel expected[] = {
        {10, 5, white},  {19, 5, white},  {20, 5, black},  {9, 5, black},   {10, 10, red},
        {13, 13, red},   {14, 14, black}, {11, 10, black}, {60, 40, white}, {60, 41, white},
        {61, 43, white}, {61, 44, black}, {28, 30, fill},  {29, 30, fill},  {30, 30, red},
        {35, 30, red},   {36, 30, fill},  {40, 30, fill},  {41, 30, black}, {30, 31, black},
    };
    const Room room;
    ParticleImage image(imageWidth, imageHeight);
    room.addLight(image, 0.0f);
    image.setScenery(lines, runs);
    image.showLight(1.0f);
    for (const Pixel& p : expected)
        EXPECT_EQ(pixelOf(image, p.x, p.y), p.bytes) << p.x << "," << p.y;

    image.setScenery({}, {});
    image.showLight(1.0f);
    EXPECT_EQ(pixelOf(image, 10, 5), black) << "the walls stay after they were taken away";
}

// A room whose particles light a band across the image, over its walls.
Room bandRoom()
{
    Room room;
    room.initField(emptySource("orange"));
    for (int i = 0; i < 4000; ++i) {
        const float x = 5.0f + 0.0375f * static_cast<float>(i);
        room.getField(0).addParticle(x, 20.0f + 0.1f * x, creeping, 0.0f);
        room.getField(0).addParticle(x, 24.0f + 0.1f * x, creeping, 0.0f);
    }
    return room;
}

Room loneRoom()
{
    Room room;
    room.initField(emptySource("cyan"));
    room.getField(0).addParticle(120.3f, 70.6f, creeping, 0.0f);
    return room;
}

std::vector<std::uint8_t> shown(const ParticleImage& image)
{
    return {image.getShownLight(), image.getShownLight() + 4 * static_cast<std::size_t>(imageWidth) * imageHeight};
}

// The scenery moved by (dx, dy), as a turning room moves it.
std::pair<std::vector<ParticleImage::Line>, std::vector<ParticleImage::Run>>
moved(std::vector<ParticleImage::Line> lines, std::vector<ParticleImage::Run> runs, float dx, int dy)
{
    for (ParticleImage::Line& line : lines) {
        line.from = {line.from.x + dx, line.from.y + static_cast<float>(dy)};
        line.to = {line.to.x + dx, line.to.y + static_cast<float>(dy)};
    }
    for (ParticleImage::Run& run : runs)
        run.row += dy;
    return {std::move(lines), std::move(runs)};
}

// A frame goes over only the blocks where light or its bloom falls now or fell
// the frame before, and where the walls and their glow lie now or lay before;
// its picture is the one made over every block, the light of the frame before
// gone or kept, the walls where they moved to, with and without the bloom.
TEST(LightPicture, APictureMadeOverTheBlocksThatChangedIsThePictureMadeWhole)
{
    const std::vector<ParticleImage::Line> walls{{{2.5f, 2.5f}, {150.5f, 2.5f}, 0xFFFFFFFFu},
                                                 {{150.5f, 2.5f}, {150.5f, 90.5f}, 0xFFFFFFFFu},
                                                 {{20.5f, 50.5f}, {100.5f, 30.5f}, 0xFF181878u}};
    const std::vector<ParticleImage::Run> fill{{60, 10, 60, 0xFF080503u}, {61, 10, 60, 0xFF080503u}};
    const auto [earlierWalls, earlierFill] = moved(walls, fill, 7.0f, 19);
    struct Case {
        const char* name;
        bool bloom;
        float keptShare;
        bool wallsMoved;
    };
    const Room band = bandRoom();
    const Room lone = loneRoom();
    for (const Case& c :
         {Case{"with bloom", true, 0.0f, false}, Case{"without", false, 0.0f, false},
          Case{"with bloom, light kept", true, 0.94f, false}, Case{"without, light kept", false, 0.94f, false},
          Case{"with bloom, the walls moved", true, 0.0f, true},
          Case{"without, the walls moved", false, 0.94f, true}}) {
        // Frame by frame: the band, then the lone particle.
        ParticleImage frameByFrame(imageWidth, imageHeight);
        frameByFrame.setScenery(c.wallsMoved ? earlierWalls : walls, c.wallsMoved ? earlierFill : fill);
        band.addLight(frameByFrame, 0.0f);
        frameByFrame.showLight(2.0f, c.bloom);
        frameByFrame.setScenery(walls, fill);
        lone.addLight(frameByFrame, c.keptShare);
        frameByFrame.showLight(2.0f, c.bloom);
        // The same light, its picture made whole: the first frame's bloom the other way.
        ParticleImage whole(imageWidth, imageHeight);
        whole.setScenery(walls, fill);
        band.addLight(whole, 0.0f);
        whole.showLight(2.0f, !c.bloom);
        lone.addLight(whole, c.keptShare);
        whole.showLight(2.0f, c.bloom);

        EXPECT_TRUE(shown(frameByFrame) == shown(whole)) << c.name;
        EXPECT_NE(pixelOf(frameByFrame, 120, 70), black) << c.name << ": the lone particle";
        const bool bandShows = pixelOf(frameByFrame, 60, 29) != black;
        EXPECT_EQ(bandShows, c.keptShare > 0.0f) << c.name << ": the band";
        EXPECT_EQ(pixelOf(frameByFrame, 87, 54), black) << c.name << ": the walls where they lay before";
    }
}

} // namespace
} // namespace Talvine
