// Frame rendering: walls, particles, the glow and the frame-rate counter.
#include "render.h"

#include "data_files.h"
#include "glass_fill.h"
#include "lit_tiles.h"
#include "wall_lines.h"

#include <raylib.h>
#include <rlgl.h>

#include <algorithm>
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
// Long exposure keeps this share of the light a frame a frame later: a
// particle's path fades over about a second at 60 frames a second.
constexpr float keptLightShare = 0.94f;

// The glass's faint fill under the walls' lines, then the lines.
void drawWalls(const Scenery& scenery)
{
    for (const PixelRun& run : glassRuns(scenery, frameWidth, frameHeight)) {
        DrawRectangle(run.left, run.row, run.right - run.left + 1, 1, glassFillColour);
    }
    forEachWall(scenery, [](Point2f from, Point2f to, Color colour) {
        DrawLineV(Vector2{from.x, from.y}, Vector2{to.x, to.y}, colour);
    });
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

RenderResources::RenderResources(std::optional<Letterbox> fit)
    : letterbox(fit), sceneTarget(frameWidth, frameHeight),
      litParticles(frameWidth, frameHeight, 0, 0, LitTiles::sizeForTheseCores()),
      rotateShader(loadFragmentShader(findShaderFile("shaders/rotate.fs", "going without it"))),
      marksShader(loadFragmentShader(findShaderFile("shaders/marks.fs", "drawing the marks with the default shader"))),
      marksCompiled(IsShaderValid(marksShader)), particles(frameWidth, frameHeight),
      marksTexture(frameWidth, frameHeight, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8),
      lightTexture(frameWidth, frameHeight, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8)
{
    // Scaling down averages neighbouring pixels, so one-pixel lines stay visible.
    pictureTarget.emplace(frameWidth, frameHeight);
    SetTextureFilter(pictureTarget->texture, TEXTURE_FILTER_BILINEAR);
    rlDisableDepthMask();
}

RenderResources::~RenderResources() { rlEnableDepthMask(); }

void RenderResources::drawFrame(const Room& room, const Scenery& scenery, bool blurOn, bool showWalls, bool showFps,
                                Look look, const std::function<void()>& onTop,
                                const std::function<void()>& roomReleased)
{
    pictureKept = std::exchange(keepPicture, false);
    // Hiding the walls is a choice of the blurred picture, also when it has to go without the blur.
    const bool withWalls = showWalls || !blurOn;
    if (look == Look::light && needsDevice(room)) {
        // The device makes the whole picture, its bloom and walls in it, from
        // the light it took of the room: one texture a frame.
        takeLight(room);
        showLight(scenery, withWalls, blurOn);
        if (roomReleased) {
            roomReleased();
        }
        phaseDone(FramePhase::upload);
        beginPicture();
        ClearBackground(BLACK);
        // Over the black, the picture's pixels as they are: blending would change none and read every one.
        rlDisableColorBlend();
        drawLitRuns(lightTexture.get(), litParticles, false);
        rlDrawRenderBatchActive();
        rlEnableColorBlend();
        endPicture();
    } else {
        const bool blurred = blurOn && glow.works();
        if (blurred) {
            // The clear goes to the rasteriser on its own, which then clears the
            // frame while the device draws the particles.
            clearScene();
        }
        prepareParticles(room);
        if (roomReleased) {
            roomReleased();
        }
        if (blurred) {
            drawBlurred(scenery, showWalls);
        } else {
            drawDirect(scenery, withWalls);
        }
    }
    phaseDone(FramePhase::glow);
    finishFrame(showFps, onTop);
    phaseDone(FramePhase::swap);
}

void RenderResources::drawScene(const Room& room, const Scenery& scenery, bool withWalls, Look look)
{
    if (look == Look::light && needsDevice(room)) {
        takeLight(room);
        showLight(scenery, withWalls, false);
        drawParticles(look);
        return;
    }
    prepareParticles(room);
    if (withWalls) {
        drawWalls(scenery);
    }
    drawParticles(Look::solid);
}

void RenderResources::clearScene()
{
    BeginTextureMode(sceneTarget);
    ClearBackground(BLACK);
    EndTextureMode();
}

// The device draws every particle's mark into a frame-sized image, uploaded
// as one texture.
void RenderResources::prepareParticles(const Room& room)
{
    litParticles.clear();
    if (!needsDevice(room)) {
        return;
    }
    noteLook(Look::solid);
    room.drawMarks(particles);
    marksTexture.update(particles.getMarks());
    phaseDone(FramePhase::marks);
    LitTiles::lightSpansOf(particles, {&litParticles});
}

// A room that has held no particle yet needs no device: the walls alone show
// without one, as they always have, in either look.
bool RenderResources::needsDevice(const Room& room) const
{
    return particles.getLitSegments() != nullptr || holdsParticles(room);
}

// Light kept from before the solid marks came between would be stale.
void RenderResources::noteLook(Look look)
{
    if (look != lastLook) {
        lightForgotten = true;
        lastLook = look;
    }
}

// The light of the room's particles, added on the device to what the image
// keeps, which the exposure follows.
void RenderResources::takeLight(const Room& room)
{
    noteLook(Look::light);
    // Paths drawn forward in time would be walked back over as ghosts.
    const bool timeForward = Room::interval >= 0.0f;
    lightKept = longExposure && !lightForgotten && timeForward == timeWasForward;
    room.addLight(particles, lightKept ? keptLightShare : 0.0f);
    lightForgotten = false;
    timeWasForward = timeForward;
}

// The light look's picture, made by the device from the light taken: its
// bloom when `bloom`, the tone mapping and the walls (when withWalls),
// uploaded as one texture, drawn over the tiles where it is not black.
void RenderResources::showLight(const Scenery& scenery, bool withWalls, bool bloom)
{
    exposure.follow(particles.getLightBins(), lightKept, bloom ? ParticleImage::bloomGain() : 1.0f);
    setPictureScenery(scenery, withWalls);
    particles.showLight(getExposure(), bloom);
    phaseDone(FramePhase::marks);
    lightTexture.update(particles.getShownLight());
    litParticles.clear();
    LitTiles::lightSpansOf(particles, {&litParticles});
}

// The walls' lines and the glass's fill, in their colours' bytes, for the device to draw.
void RenderResources::setPictureScenery(const Scenery& scenery, bool withWalls)
{
    std::vector<ParticleImage::Line> lines;
    std::vector<ParticleImage::Run> runs;
    const auto bytesOf = [](Color c) {
        return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
               static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
    };
    if (withWalls) {
        for (const PixelRun& run : glassRuns(scenery, frameWidth, frameHeight)) {
            runs.push_back({run.row, run.left, run.right, bytesOf(glassFillColour)});
        }
        forEachWall(scenery, [&](Point2f from, Point2f to, Color colour) {
            lines.push_back({from, to, bytesOf(colour)});
        });
    }
    particles.setScenery(std::move(lines), std::move(runs));
}

// The particles' texture where it lit anything: solid marks cover the walls;
// the light look's picture, its walls in it, adds to what the target holds.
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

// Scene into sceneTarget, then the glow's steps from it; their glow added to
// the sharp scene onto the window.
void RenderResources::drawBlurred(const Scenery& scenery, bool showWalls)
{
    // Over the cleared sceneTarget.
    BeginTextureMode(sceneTarget);
    drawSceneWithMarksShader(scenery, showWalls);
    EndTextureMode();
    phaseDone(FramePhase::upload);

    glow.drawSteps(sceneTarget.texture, scenery, showWalls, particles);
    // What a window held before is not known, so it is cleared whole.
    beginPicture();
    ClearBackground(BLACK);
    glow.drawPicture(sceneTarget.texture);
    endPicture();
}

void RenderResources::drawDirect(const Scenery& scenery, bool withWalls)
{
    beginPicture();
    ClearBackground(BLACK);
    drawSceneWithMarksShader(scenery, withWalls);
    phaseDone(FramePhase::upload);
    endPicture();
}

// The marks shader gives each wall line its vertex colour, the pixels of the
// default shader without its fetch of a white texel for every fragment. One
// that did not compile would draw nothing, so the default shader stays then.
void RenderResources::drawSceneWithMarksShader(const Scenery& scenery, bool withWalls)
{
    if (withWalls) {
        drawWallLines(scenery);
    }
    drawParticles(Look::solid);
}

void RenderResources::drawWallLines(const Scenery& scenery)
{
    if (marksCompiled) {
        BeginShaderMode(marksShader);
    }
    drawWalls(scenery);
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

} // namespace Talvine
