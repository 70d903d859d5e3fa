// Frame rendering: walls, particles, the two blur passes and the frame-rate counter.
#include "render.h"

#include "data_files.h"
#include "lit_tiles.h"

#include <raylib.h>
#include <rlgl.h>

#include <cstdint>
#include <iostream>

namespace Talvine {

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr Vector2 frameOrigin{0.0f, 0.0f};
// Render textures are stored bottom-up: a negative height draws them upright.
constexpr Rectangle flippedFrame{0.0f, 0.0f, static_cast<float>(frameWidth), -static_cast<float>(frameHeight)};
constexpr int fpsX = 10;
constexpr int fpsY = 10;
// A particle is a one-pixel diagonal mark from its position.
constexpr float markLength = 1.0f;
// Additive marks add this share of their colour, out of 255: a lone particle
// stays plainly visible, and a fold gathers a few particles before its
// brightest channel saturates, so dense places shine without all turning white.
constexpr int additiveShare = 96;
constexpr const char* blurShaderName = "shaders/blur2.fs";

unsigned char lowByte(std::int32_t channel)
{
    return static_cast<unsigned char>(channel & 0xFF);
}

void drawWalls(const PointList& wallPoints)
{
    for (std::size_t i = 1; i < wallPoints.size(); ++i) {
        const Point2f& from = wallPoints[i - 1];
        const Point2f& to = wallPoints[i];
        DrawLineV(Vector2{from.x, from.y}, Vector2{to.x, to.y}, WHITE);
    }
}

// Additive blending weighs a mark's colour by its alpha, so the share goes there,
// on top of the field's own fading.
unsigned char markAlpha(std::int32_t alpha, ParticleLight light)
{
    const unsigned char fieldAlpha = lowByte(alpha);
    if (light == ParticleLight::solid) {
        return fieldAlpha;
    }
    return static_cast<unsigned char>(fieldAlpha * additiveShare / 255);
}

// One line batch per field, two vertices per particle.
void drawParticles(const Room& room, ParticleLight light)
{
    if (light == ParticleLight::additive) {
        BeginBlendMode(BLEND_ADDITIVE);
    }
    for (int i = 0; i < room.getFieldCount(); ++i) {
        const ParticleField& field = room.getField(i);
        const std::int32_t* rgba = field.getColor();
        rlBegin(RL_LINES);
        rlColor4ub(lowByte(rgba[0]), lowByte(rgba[1]), lowByte(rgba[2]), markAlpha(rgba[3], light));
        for (const Point2f& p : field.getPositions()) {
            rlVertex2f(p.x, p.y);
            rlVertex2f(p.x + markLength, p.y + markLength);
        }
        rlEnd();
    }
    if (light == ParticleLight::additive) {
        EndBlendMode();
    }
}

// As far as a tap of shaders/blur2.fs lies from its pixel, and one pixel more
// for a line's rasterisation next to the points it is drawn between.
constexpr int glowReach = 4;
constexpr int lineSlack = 1;

// A pass shades the lit tiles over a cleared target: the software rasteriser
// clears a pixel far faster than it shades one black, and nothing can light
// the tiles left dark. The pass's colours are opaque, so blending would change
// no pixel and cost a read of every one.
void drawPass(const Texture& source, const Shader& shader, const LitTiles& tiles)
{
    ClearBackground(BLACK);
    BeginShaderMode(shader);
    rlDisableColorBlend();
    tiles.forEachLitRun([&](PixelRect run) {
        // Render textures are stored bottom-up: the run's rows sit that far from the texture's end.
        const Rectangle flippedRun{static_cast<float>(run.left), static_cast<float>(frameHeight - run.top - run.height),
                                   static_cast<float>(run.width), -static_cast<float>(run.height)};
        DrawTextureRec(source, flippedRun, Vector2{static_cast<float>(run.left), static_cast<float>(run.top)}, WHITE);
    });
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

bool reportBlurCompiled(const Shader& blurShader, bool read)
{
    // A file that does not compile gives an invalid shader, which would draw nothing at all.
    const bool compiled = IsShaderValid(blurShader);
    if (read && !compiled) {
        std::cerr << "warning: " << blurShaderName << " did not compile: drawing without the blur" << std::endl;
    }
    return read && compiled;
}

void finishFrame(bool showFps, const std::function<void()>& onTop)
{
    if (showFps) {
        DrawFPS(fpsX, fpsY);
    }
    if (onTop) {
        onTop();
    }
    EndDrawing();
}

} // namespace

void drawScene(const Room& room, const PointList& wallPoints, bool withWalls, ParticleLight light)
{
    if (withWalls) {
        drawWalls(wallPoints);
    }
    drawParticles(room, light);
}

RenderResources::RenderResources(std::optional<Letterbox> fit)
    : letterbox(fit),
      sceneTarget(frameWidth, frameHeight),
      blurTarget(frameWidth, frameHeight),
      litAlongRows(frameWidth, frameHeight, glowReach + lineSlack, lineSlack),
      litAround(frameWidth, frameHeight, glowReach + lineSlack, glowReach + lineSlack),
      blurFile(findShaderFile(blurShaderName, "drawing without the blur")),
      blurShader(fragmentShader(blurFile)),
      rotateShader(fragmentShader(findShaderFile("shaders/rotate.fs", "going without it"))),
      marksShader(fragmentShader(findShaderFile("shaders/marks.fs", "drawing the marks with the default shader"))),
      resolutionLoc(blurShader.GetLocation("resolution")),
      directionLoc(blurShader.GetLocation("direction")),
      blurCompiled(reportBlurCompiled(blurShader, blurFile.has_value())),
      marksCompiled(IsShaderValid(marksShader))
{
    const Vector2 resolution{static_cast<float>(frameWidth), static_cast<float>(frameHeight)};
    blurShader.SetValue(resolutionLoc, &resolution, SHADER_UNIFORM_VEC2);
    // The glow's taps reach past the frame's edges; clamped, they see the edge
    // pixel there instead of light from the opposite edge.
    SetTextureWrap(sceneTarget.texture, TEXTURE_WRAP_CLAMP);
    SetTextureWrap(blurTarget.texture, TEXTURE_WRAP_CLAMP);
    if (letterbox) {
        pictureTarget.emplace(frameWidth, frameHeight);
        // Scaling down averages neighbouring pixels, so one-pixel lines stay visible.
        SetTextureFilter(pictureTarget->texture, TEXTURE_FILTER_BILINEAR);
    }
    rlDisableDepthMask();
}

RenderResources::~RenderResources()
{
    rlEnableDepthMask();
}

void RenderResources::drawFrame(const Room& room, const PointList& wallPoints, bool blurOn, bool showWalls, bool showFps,
                                ParticleLight light, const std::function<void()>& onTop)
{
    if (blurOn && blurCompiled) {
        drawBlurred(room, wallPoints, showWalls, light);
    } else {
        // Hiding the walls is a choice of the blurred picture, also when it has to go without the blur.
        drawDirect(room, wallPoints, showWalls || !blurOn, light);
    }
    finishFrame(showFps, onTop);
}

// Scene into sceneTarget, a horizontal pass into blurTarget, a vertical pass onto the window.
void RenderResources::drawBlurred(const Room& room, const PointList& wallPoints, bool showWalls, ParticleLight light)
{
    // The clear goes to the rasteriser on its own, which then clears the frame
    // while the scene's lines are still being set up.
    BeginTextureMode(sceneTarget);
    ClearBackground(BLACK);
    EndTextureMode();
    BeginTextureMode(sceneTarget);
    drawMarks(room, wallPoints, showWalls, light);
    EndTextureMode();

    // Worked out while the rasteriser draws the scene just sent to it.
    findLitTiles(room, wallPoints, showWalls);
    setDirection(1.0f, 0.0f);
    BeginTextureMode(blurTarget);
    drawPass(sceneTarget.texture, blurShader, litAlongRows);
    EndTextureMode();

    setDirection(0.0f, 1.0f);
    beginPicture();
    drawPass(blurTarget.texture, blurShader, litAround);
    endPicture();
}

// The horizontal pass lights only the rows of what shines, the vertical one
// then spreads that light as far up and down. Where the horizontal pass leaves
// black, its light is nothing, so the vertical one reads the right light everywhere.
void RenderResources::findLitTiles(const Room& room, const PointList& wallPoints, bool withWalls)
{
    litAlongRows.clear();
    litAround.clear();
    if (withWalls) {
        for (std::size_t i = 1; i < wallPoints.size(); ++i) {
            litAlongRows.lightLine(wallPoints[i - 1], wallPoints[i]);
            litAround.lightLine(wallPoints[i - 1], wallPoints[i]);
        }
    }
    // The pixels holding a mark's two ends span it; the reach's slack covers how its line is rasterised.
    for (int i = 0; i < room.getFieldCount(); ++i) {
        for (const Point2f& p : room.getField(i).getPositions()) {
            const std::optional<Pixel> first = pixelHolding(p, frameWidth, frameHeight);
            const std::optional<Pixel> last =
                pixelHolding({p.x + markLength, p.y + markLength}, frameWidth, frameHeight);
            if (first && last) {
                litAlongRows.lightPixels(*first, *last);
                litAround.lightPixels(*first, *last);
            }
        }
    }
}

void RenderResources::drawDirect(const Room& room, const PointList& wallPoints, bool withWalls, ParticleLight light)
{
    beginPicture();
    ClearBackground(BLACK);
    drawMarks(room, wallPoints, withWalls, light);
    endPicture();
}

// The marks shader gives each line its vertex colour, the pixels of the default
// shader without its fetch of a white texel for every fragment. One that did
// not compile would draw nothing, so the default shader stays then.
void RenderResources::drawMarks(const Room& room, const PointList& wallPoints, bool withWalls, ParticleLight light)
{
    if (marksCompiled) {
        BeginShaderMode(marksShader);
    }
    drawScene(room, wallPoints, withWalls, light);
    if (marksCompiled) {
        EndShaderMode();
    }
}

// The picture goes straight onto the window, or into pictureTarget when it is letterboxed.
void RenderResources::beginPicture()
{
    BeginDrawing();
    if (pictureTarget) {
        BeginTextureMode(*pictureTarget);
    }
}

// The letterbox's bars are not covered by the picture, so the window is cleared first.
void RenderResources::endPicture()
{
    if (!pictureTarget) {
        return;
    }
    EndTextureMode();
    ClearBackground(BLACK);
    const Rectangle box{static_cast<float>(letterbox->left()), static_cast<float>(letterbox->top()),
                        static_cast<float>(letterbox->width()), static_cast<float>(letterbox->height())};
    DrawTexturePro(pictureTarget->texture, flippedFrame, box, frameOrigin, 0.0f, WHITE);
}

void RenderResources::setDirection(float x, float y)
{
    const Vector2 direction{x, y};
    blurShader.SetValue(directionLoc, &direction, SHADER_UNIFORM_VEC2);
}

} // namespace Talvine
