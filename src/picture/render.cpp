// Frame rendering: walls, particles, the two blur passes and the frame-rate counter.
#include "render.h"

#include "data_files.h"
#include "lit_tiles.h"

#include <raylib.h>
#include <rlgl.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <utility>
#include <vector>

namespace Talvine {

namespace {

constexpr int frameWidth = sceneWidth;
constexpr int frameHeight = sceneHeight;
constexpr Vector2 frameOrigin{0.0f, 0.0f};
// Render textures are stored bottom-up: a negative height draws them upright.
constexpr Rectangle flippedFrame{0.0f, 0.0f, static_cast<float>(frameWidth), -static_cast<float>(frameHeight)};
constexpr Rectangle uprightFrame{0.0f, 0.0f, static_cast<float>(frameWidth), static_cast<float>(frameHeight)};
// The glow's steps: the frame halved, blurred along x then y, and added to the sharp frame.
constexpr std::array<const char*, 3> glowShaderNames{"shaders/halve.fs", "shaders/blur2.fs", "shaders/glow.fs"};
constexpr int glowScale = 2; // the glow is worked out at half the frame's size each way
// Long exposure keeps this share of the light a frame a frame later: a
// particle's path fades over about a second at 60 frames a second.
constexpr float keptLightShare = 0.94f;
// The automatic exposure puts the typical lit pixel, heavier than half of
// them, at the shoulder's middle (ParticleImage::showLight: x = 1 gives 0.5), so that
// folds ten and a hundred times denser shine at 0.76 and 0.91 of their
// colour. It stays where a lone particle shows between 0.06 and 0.8 of its
// colour (15 to 204 of 255): visible on the black, and in a crowd of
// hundreds of thousands the rings and their folds still stand apart.
constexpr double brightestShare = 0.5;
constexpr float shoulderLight = 1.0f;
constexpr float leastExposure = 1.0f / 256.0f;
constexpr float mostExposure = 16.0f;
// The automatic exposure follows the picture by this share of the way a frame,
// in stops, so that it does not flicker with every frame's few bright pixels,
// and stays where it is while it lies within the dead band of what the picture
// asks for, so that a still picture keeps one exposure.
constexpr float exposureFollow = 0.2f;
constexpr float exposureDeadBand = 0.125f;

void drawWalls(const PointList& wallPoints)
{
    for (std::size_t i = 1; i < wallPoints.size(); ++i) {
        const Point2f& from = wallPoints[i - 1];
        const Point2f& to = wallPoints[i];
        DrawLineV(Vector2{from.x, from.y}, Vector2{to.x, to.y}, WHITE);
    }
}

// The weight of all but the heaviest share of the lit pixels, at the top of
// its bin; nothing when no pixel is lit.
std::optional<float> weightOfMost(const std::uint32_t* bins)
{
    std::uint64_t lit = 0;
    for (int bin = 0; bin < ParticleImage::lightBins; ++bin) {
        lit += bins[bin];
    }
    if (lit == 0) {
        return std::nullopt;
    }
    const auto allowedAbove = static_cast<std::uint64_t>(static_cast<double>(lit) * brightestShare);
    std::uint64_t above = 0;
    int bin = ParticleImage::lightBins - 1;
    while (bin > 0 && above + bins[bin] <= allowedAbove) {
        above += bins[bin];
        --bin;
    }
    // Bin 4 (e + 8) + q ends at 2^e (1 + (q + 1) / 4).
    const int exponent = bin / 4 - 8;
    const int quarter = bin % 4;
    return std::ldexp(1.0f + static_cast<float>(quarter + 1) / 4.0f, exponent);
}

// As far as the glow reaches from a lit pixel: the halving's tent reaches a
// frame pixel, the taps of shaders/blur2.fs two half-size pixels (four frame
// pixels) and the doubling one frame pixel; one pixel more for a line's
// rasterisation next to the points it is drawn between.
constexpr int glowReach = 6;
constexpr int halvingReach = 1;
constexpr int lineSlack = 1;
// A glow step shades a tile black in the time it takes to clear about this many.
constexpr int shadedPerCleared = 16;

// The lit tiles' size for the cores the program may run on. A software
// rasteriser on few cores is bound by the pixels it shades, and 16-pixel tiles,
// skipping more of the dark ones between scattered particles, made frames on
// 2 and 4 cores up to a third faster; on 8 cores both sizes were as fast, and
// on 15 the default frame was about 1 ms slower with them, their many small
// quads costing more than the pixels they skip.
int tileSizeForTheseCores()
{
    constexpr int fewCores = 8;
    constexpr int smallTile = 16;
    static const int size = [] {
        cpu_set_t usable;
        CPU_ZERO(&usable);
        const bool known = sched_getaffinity(0, sizeof usable, &usable) == 0;
        return known && CPU_COUNT(&usable) < fewCores ? smallTile : LitTiles::largestTile;
    }();
    return size;
}

bool holdsParticles(const Room& room)
{
    for (int i = 0; i < room.getFieldCount(); ++i) {
        if (room.getField(i).getSize() > 0) {
            return true;
        }
    }
    return false;
}

// Calls light(first, last) with the first and last pixel of each run of
// neighbouring row segments the image lit: a crowded frame lights long runs.
template <typename Light>
void forEachLitSpan(const ParticleImage& image, const Light& light)
{
    const std::uint32_t* lit = image.getLitSegments();
    if (lit == nullptr) {
        return; // not drawn yet
    }
    const int perRow = image.getSegmentsPerRow();
    for (int row = 0; row < image.getHeight(); ++row) {
        const std::uint32_t* const segments = lit + static_cast<std::ptrdiff_t>(row) * perRow;
        int segment = 0;
        while (segment < perRow) {
            if (segments[segment] == 0) {
                ++segment;
                continue;
            }
            int end = segment + 1;
            while (end < perRow && segments[end] != 0) {
                ++end;
            }
            const int right = std::min(end * ParticleImage::segmentWidth, image.getWidth()) - 1;
            light(Pixel{segment * ParticleImage::segmentWidth, row}, Pixel{right, row});
            segment = end;
        }
    }
}

// The parts of a frame-sized texture under the lit tiles, each in its place,
// in a target `scale` times smaller than the frame each way (tiles are whole
// multiples of it). Render textures are stored bottom-up: a run's rows then
// sit that far from the texture's end.
void drawLitRuns(const Texture& source, const LitTiles& tiles, bool bottomUp, int scale = 1)
{
    const int height = frameHeight / scale;
    tiles.forEachLitRun([&](PixelRect full) {
        const PixelRect run{full.left / scale, full.top / scale, full.width / scale, full.height / scale};
        const Rectangle part =
            bottomUp ? Rectangle{static_cast<float>(run.left), static_cast<float>(height - run.top - run.height),
                                 static_cast<float>(run.width), -static_cast<float>(run.height)}
                     : Rectangle{static_cast<float>(run.left), static_cast<float>(run.top),
                                 static_cast<float>(run.width), static_cast<float>(run.height)};
        DrawTextureRec(source, part, Vector2{static_cast<float>(run.left), static_cast<float>(run.top)}, WHITE);
    });
}

// A step of the glow over the lit tiles, into the current target, `scale`
// times smaller than the frame, where the rest is black: nothing can light the
// tiles left dark, and the software rasteriser would shade them black far more
// slowly. The pass's colours are opaque, so blending would change no pixel and
// cost a read of every one.
void drawPass(const Texture& source, const Shader& shader, const LitTiles& tiles, int scale,
              const std::function<void()>& bindMore = {})
{
    BeginShaderMode(shader);
    if (bindMore) {
        bindMore();
    }
    rlDisableColorBlend();
    drawLitRuns(source, tiles, true, scale);
    // The quads are drawn when the batch flushes, which must happen while blending is still off.
    rlDrawRenderBatchActive();
    rlEnableColorBlend();
    EndShaderMode();
}

// raylib's default shader stands in for a file that cannot be read; no vertex
// shader file gives raylib's default one, without a failed read of an empty name.
raylib::Shader fragmentShader(const std::optional<std::string>& file)
{
    return raylib::Shader(nullptr, file ? file->c_str() : nullptr);
}

constexpr const char* withoutGlow = "drawing without the blur";

// The glow's shader files, each found or said to be missing; all of them or none.
std::optional<std::array<std::string, glowShaderNames.size()>> findGlowShaders()
{
    std::array<std::string, glowShaderNames.size()> found;
    bool all = true;
    for (std::size_t i = 0; i < glowShaderNames.size(); ++i) {
        const std::optional<std::string> file = findShaderFile(glowShaderNames[i], withoutGlow);
        all = all && file.has_value();
        found[i] = file.value_or("");
    }
    return all ? std::optional(found) : std::nullopt;
}

raylib::Shader glowShader(const std::optional<std::array<std::string, glowShaderNames.size()>>& files, std::size_t step)
{
    return fragmentShader(files ? std::optional((*files)[step]) : std::nullopt);
}

bool reportGlowCompiled(const std::array<const Shader*, glowShaderNames.size()>& shaders, bool read)
{
    if (!read) {
        return false;
    }
    // A file that does not compile gives an invalid shader, which would draw nothing at all.
    bool compiled = true;
    for (std::size_t i = 0; i < shaders.size(); ++i) {
        if (!IsShaderValid(*shaders[i])) {
            std::cerr << "warning: " << glowShaderNames[i] << " did not compile: " << withoutGlow << std::endl;
            compiled = false;
        }
    }
    return compiled;
}

void finishFrame(bool showFps, const std::function<void()>& onTop)
{
    if (showFps) {
        DrawFPS(fpsCounterLeft, fpsCounterTop);
    }
    if (onTop) {
        onTop();
    }
    EndDrawing();
}

} // namespace

FrameTexture::FrameTexture(int width, int height, int format)
    : texture(LoadTextureFromImage(Image{nullptr, width, height, 1, format}))
{
    if (!IsTextureValid(texture)) {
        throw raylib::RaylibException("Failed to load Texture from Image");
    }
}

FrameTexture::~FrameTexture() { UnloadTexture(texture); }

// A new render texture holds no pixels yet.
GlowStepTarget::GlowStepTarget(int tileSize)
    : texture(frameWidth / glowScale, frameHeight / glowScale), drawn(frameWidth, frameHeight, 0, 0, tileSize)
{
    BeginTextureMode(texture);
    ClearBackground(BLACK);
    EndTextureMode();
}

RenderResources::RenderResources(std::optional<Letterbox> fit)
    : letterbox(fit), sceneTarget(frameWidth, frameHeight), halvedTarget(tileSizeForTheseCores()),
      acrossTarget(tileSizeForTheseCores()), glowTarget(tileSizeForTheseCores()),
      litAlongRows(frameWidth, frameHeight, glowReach + lineSlack, halvingReach + lineSlack, tileSizeForTheseCores()),
      litAround(frameWidth, frameHeight, glowReach + lineSlack, glowReach + lineSlack, tileSizeForTheseCores()),
      litParticles(frameWidth, frameHeight, 0, 0, tileSizeForTheseCores()), glowFiles(findGlowShaders()),
      halveShader(glowShader(glowFiles, 0)), blurShader(glowShader(glowFiles, 1)),
      addGlowShader(glowShader(glowFiles, 2)),
      rotateShader(fragmentShader(findShaderFile("shaders/rotate.fs", "going without it"))),
      marksShader(fragmentShader(findShaderFile("shaders/marks.fs", "drawing the marks with the default shader"))),
      resolutionLoc(blurShader.GetLocation("resolution")), directionLoc(blurShader.GetLocation("direction")),
      sharpFrameLoc(addGlowShader.GetLocation("sharpFrame")),
      blurCompiled(reportGlowCompiled({&halveShader, &blurShader, &addGlowShader}, glowFiles.has_value())),
      marksCompiled(IsShaderValid(marksShader)), particles(frameWidth, frameHeight),
      marksTexture(frameWidth, frameHeight, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8),
      lightTexture(frameWidth, frameHeight, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8)
{
    const Vector2 resolution{static_cast<float>(frameWidth / glowScale), static_cast<float>(frameHeight / glowScale)};
    blurShader.SetValue(resolutionLoc, &resolution, SHADER_UNIFORM_VEC2);
    // The glow's taps reach past the frame's edges; clamped, they see the edge
    // pixel there instead of light from the opposite edge.
    SetTextureWrap(halvedTarget.texture.texture, TEXTURE_WRAP_CLAMP);
    SetTextureWrap(acrossTarget.texture.texture, TEXTURE_WRAP_CLAMP);
    // Scaling down averages neighbouring pixels, so one-pixel lines stay visible.
    pictureTarget.emplace(frameWidth, frameHeight);
    SetTextureFilter(pictureTarget->texture, TEXTURE_FILTER_BILINEAR);
    rlDisableDepthMask();
}

RenderResources::~RenderResources() { rlEnableDepthMask(); }

void RenderResources::drawFrame(const Room& room, const PointList& wallPoints, bool blurOn, bool showWalls,
                                bool showFps, Look look, const std::function<void()>& onTop,
                                const std::function<void()>& roomReleased)
{
    pictureKept = std::exchange(keepPicture, false);
    const bool blurred = blurOn && blurCompiled;
    // Light through the glow goes up straight into the scene's target, with
    // the walls added over it: it needs no pass of its own.
    const bool lightIntoScene = blurred && look == Look::light;
    if (blurred && !lightIntoScene) {
        // The clear goes to the rasteriser on its own, which then clears the
        // frame while the device draws the particles.
        clearScene();
    }
    if (!prepareParticles(room, look, lightIntoScene) && lightIntoScene) {
        clearScene();
    }
    if (roomReleased) {
        roomReleased();
    }
    if (blurred) {
        drawBlurred(wallPoints, showWalls, look, lightIntoScene);
    } else {
        // Hiding the walls is a choice of the blurred picture, also when it has to go without the blur.
        drawDirect(wallPoints, showWalls || !blurOn, look);
    }
    phaseDone(FramePhase::glow);
    finishFrame(showFps, onTop);
    phaseDone(FramePhase::swap);
}

void RenderResources::drawScene(const Room& room, const PointList& wallPoints, bool withWalls, Look look)
{
    prepareParticles(room, look, false);
    if (withWalls) {
        drawWalls(wallPoints);
    }
    drawParticles(look);
}

void RenderResources::clearScene()
{
    BeginTextureMode(sceneTarget);
    ClearBackground(BLACK);
    EndTextureMode();
}

// The device draws every particle into a frame-sized image, uploaded as one
// texture (the light into the scene's target when intoScene); false when
// there was nothing to draw.
bool RenderResources::prepareParticles(const Room& room, Look look, bool intoScene)
{
    // Light kept from before the solid marks came between would be stale.
    if (look != lastLook) {
        lightForgotten = true;
        lastLook = look;
    }
    // A room that has held no particle yet needs no device: the walls alone
    // show without one, as they always have.
    litParticles.clear();
    if (particles.getLitSegments() == nullptr && !holdsParticles(room)) {
        return false;
    }
    if (look == Look::solid) {
        room.drawMarks(particles);
        marksTexture.update(particles.getMarks());
    } else {
        drawLight(room, intoScene);
    }
    phaseDone(FramePhase::marks);
    // Light in the scene's target is drawn by no pass of its own, so it needs no tiles.
    if (!intoScene) {
        forEachLitSpan(particles, [&](Pixel first, Pixel last) { litParticles.lightSpan(first, last); });
    }
    return true;
}

void RenderResources::drawLight(const Room& room, bool intoScene)
{
    // Paths drawn forward in time would be walked back over as ghosts.
    const bool timeForward = Room::interval >= 0.0f;
    const bool keepEarlier = longExposure && !lightForgotten && timeForward == timeWasForward;
    room.addLight(particles, keepEarlier ? keptLightShare : 0.0f);
    lightForgotten = false;
    timeWasForward = timeForward;
    updateExposure();
    // Tone mapped on the device, the light goes up in 8 bits a channel, a
    // quarter of its floats, and is drawn without a shader of its own.
    particles.showLight(getExposure(), intoScene ? ParticleImage::Rows::fromBottom : ParticleImage::Rows::fromTop);
    UpdateTexture(intoScene ? sceneTarget.texture : lightTexture.get(), particles.getShownLight());
}

// The particles' texture over the walls, where it lit anything: solid marks
// cover the walls, light adds to them.
void RenderResources::drawParticles(Look look)
{
    if (look == Look::solid) {
        drawLitRuns(marksTexture.get(), litParticles, false);
        return;
    }
    BeginBlendMode(BLEND_ADDITIVE);
    drawLitRuns(lightTexture.get(), litParticles, false);
    EndBlendMode();
}

// What was queued for the phase is drawn before the phase's time is taken.
void RenderResources::phaseDone(FramePhase phase)
{
    if (phaseTimes != nullptr) {
        rlDrawRenderBatchActive();
        phaseTimes->phaseDone(phase);
    }
}

void RenderResources::updateExposure()
{
    const std::optional<float> heavy = weightOfMost(particles.getLightBins());
    if (!heavy) {
        return;
    }
    const float wanted = std::clamp(shoulderLight / *heavy, leastExposure, mostExposure);
    if (automaticExposure == 0.0f) {
        automaticExposure = wanted;
        return;
    }
    const float stopsAway = std::log2(wanted / automaticExposure);
    if (std::abs(stopsAway) > exposureDeadBand) {
        automaticExposure *= std::exp2(exposureFollow * stopsAway);
    }
}

float RenderResources::getExposure() const
{
    const float automatic = automaticExposure == 0.0f ? 1.0f : automaticExposure;
    return automatic * std::exp2(exposureStops);
}

bool RenderResources::savePicture(const std::string& path) const
{
    if (!pictureKept) {
        return false;
    }
    Image image = LoadImageFromTexture(pictureTarget->texture);
    if (image.data == nullptr) {
        return false;
    }
    // A render texture's rows come bottom-up.
    const auto rowBytes = static_cast<std::size_t>(image.width) * 4;
    auto* const rows = static_cast<unsigned char*>(image.data);
    std::vector<unsigned char> row(rowBytes);
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
        unsigned char* const upper = rows + static_cast<std::size_t>(top) * rowBytes;
        unsigned char* const lower = rows + static_cast<std::size_t>(bottom) * rowBytes;
        std::copy(upper, upper + rowBytes, row.begin());
        std::copy(lower, lower + rowBytes, upper);
        std::copy(row.begin(), row.end(), lower);
    }
    for (std::size_t alpha = 3; alpha < rowBytes * static_cast<std::size_t>(image.height); alpha += 4) {
        rows[alpha] = 255;
    }
    const bool saved = ExportImage(image, path.c_str());
    UnloadImage(image);
    return saved;
}

// Scene into sceneTarget; halved into halvedTarget, a horizontal pass into
// acrossTarget, a vertical pass into glowTarget; that glow added to the sharp
// scene onto the window.
void RenderResources::drawBlurred(const PointList& wallPoints, bool showWalls, Look look, bool lightInScene)
{
    // Over the cleared sceneTarget, or over the light in it, which adds to the walls.
    BeginTextureMode(sceneTarget);
    if (lightInScene) {
        BeginBlendMode(BLEND_ADDITIVE);
        if (showWalls) {
            drawWallLines(wallPoints);
        }
        EndBlendMode();
    } else {
        drawSceneWithMarksShader(wallPoints, showWalls, look);
    }
    EndTextureMode();
    phaseDone(FramePhase::upload);

    // Worked out while the rasteriser draws the scene just sent to it.
    findLitTiles(wallPoints, showWalls);
    drawGlowStep(sceneTarget.texture, halveShader, litAlongRows, halvedTarget);
    setDirection(1.0f, 0.0f);
    drawGlowStep(halvedTarget.texture.texture, blurShader, litAlongRows, acrossTarget);
    setDirection(0.0f, 1.0f);
    drawGlowStep(acrossTarget.texture.texture, blurShader, litAround, glowTarget);

    // The round glow added to the sharp frame, at the frame's size; the shader
    // finds its pixels by the fragment's place. What a window held before is
    // not known, so it is cleared whole.
    beginPicture();
    ClearBackground(BLACK);
    drawPass(glowTarget.texture.texture, addGlowShader, litAround, 1,
             [&] { SetShaderValueTexture(addGlowShader, sharpFrameLoc, sceneTarget.texture); });
    endPicture();
}

// The horizontal pass lights only the rows of what shines, the vertical one
// then spreads that light as far up and down. Where the horizontal pass leaves
// black, its light is nothing, so the vertical one reads the right light everywhere.
void RenderResources::findLitTiles(const PointList& wallPoints, bool withWalls)
{
    litAlongRows.clear();
    litAround.clear();
    if (withWalls) {
        for (std::size_t i = 1; i < wallPoints.size(); ++i) {
            litAlongRows.lightLine(wallPoints[i - 1], wallPoints[i]);
            litAround.lightLine(wallPoints[i - 1], wallPoints[i]);
        }
    }
    // The particles' image says which pixels of each row it lit.
    forEachLitSpan(particles, [&](Pixel first, Pixel last) {
        litAlongRows.lightSpan(first, last);
        litAround.lightSpan(first, last);
    });
}

void RenderResources::drawDirect(const PointList& wallPoints, bool withWalls, Look look)
{
    beginPicture();
    ClearBackground(BLACK);
    drawSceneWithMarksShader(wallPoints, withWalls, look);
    phaseDone(FramePhase::upload);
    endPicture();
}

// The marks shader gives each wall line its vertex colour, the pixels of the
// default shader without its fetch of a white texel for every fragment. One
// that did not compile would draw nothing, so the default shader stays then.
void RenderResources::drawSceneWithMarksShader(const PointList& wallPoints, bool withWalls, Look look)
{
    if (withWalls) {
        drawWallLines(wallPoints);
    }
    drawParticles(look);
}

void RenderResources::drawWallLines(const PointList& wallPoints)
{
    if (marksCompiled) {
        BeginShaderMode(marksShader);
    }
    drawWalls(wallPoints);
    if (marksCompiled) {
        EndShaderMode();
    }
}

// The picture goes straight onto the window, or into pictureTarget when it is
// letterboxed or kept for savePicture.
void RenderResources::beginPicture()
{
    BeginDrawing();
    if (letterbox || pictureKept) {
        BeginTextureMode(*pictureTarget);
    }
}

// The letterbox's bars are not covered by the picture, so the window is cleared first.
void RenderResources::endPicture()
{
    if (!letterbox && !pictureKept) {
        return;
    }
    EndTextureMode();
    ClearBackground(BLACK);
    const Rectangle box =
        letterbox ? Rectangle{static_cast<float>(letterbox->left()), static_cast<float>(letterbox->top()),
                              static_cast<float>(letterbox->width()), static_cast<float>(letterbox->height())}
                  : uprightFrame;
    // Copied pixel for pixel when it is not scaled.
    rlDisableColorBlend();
    DrawTexturePro(pictureTarget->texture, flippedFrame, box, frameOrigin, 0.0f, WHITE);
    rlDrawRenderBatchActive();
    rlEnableColorBlend();
}

// When only a few of the tiles the step drew before are not drawn now, they
// are drawn once more, coming out black since nothing lights them now, and the
// texture is not cleared: a clear costs the software rasteriser every bin of
// the texture. When many went dark, as scattered particles move, the clear
// costs less than shading them.
void RenderResources::drawGlowStep(const Texture& source, const Shader& shader, const LitTiles& tiles,
                                   GlowStepTarget& into)
{
    const bool fewGoneDark = into.drawn.countDarkIn(tiles) * shadedPerCleared <= into.drawn.count();
    BeginTextureMode(into.texture);
    if (fewGoneDark) {
        into.drawn.lightAlso(tiles);
        drawPass(source, shader, into.drawn, glowScale);
    } else {
        ClearBackground(BLACK);
        drawPass(source, shader, tiles, glowScale);
    }
    EndTextureMode();
    into.drawn = tiles;
}

void RenderResources::setDirection(float x, float y)
{
    const Vector2 direction{x, y};
    blurShader.SetValue(directionLoc, &direction, SHADER_UNIFORM_VEC2);
}

} // namespace Talvine
