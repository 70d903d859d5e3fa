// Frame rendering: walls, particles, the two blur passes and the frame-rate counter.
#include "render.h"

#include "data_files.h"

#include <raylib.h>
#include <rlgl.h>

#include <algorithm>
#include <cmath>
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

// The pixels of the frame that the blurred picture can light: around every
// wall and particle mark, as far as the glow's taps reach. Everything outside
// is black, so the blur passes need not run there.
struct PixelBox {
    int left = frameWidth;
    int top = frameHeight;
    int right = 0; // one past the last column
    int bottom = 0; // one past the last row

    bool empty() const { return left >= right || top >= bottom; }
    // A point that is not finite lights nothing; one far off the frame counts at its edge.
    void include(Point2f p)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return;
        }
        const int column = static_cast<int>(std::floor(std::clamp(p.x, -1.0f, static_cast<float>(frameWidth))));
        const int row = static_cast<int>(std::floor(std::clamp(p.y, -1.0f, static_cast<float>(frameHeight))));
        left = std::min(left, column);
        top = std::min(top, row);
        right = std::max(right, column + 1);
        bottom = std::max(bottom, row + 1);
    }
    // Grown on every side, within the frame.
    PixelBox grown(int horizontally, int vertically) const
    {
        return {std::max(0, left - horizontally), std::max(0, top - vertically),
                std::min(frameWidth, right + horizontally), std::min(frameHeight, bottom + vertically)};
    }
};

// As far as a tap of shaders/blur2.fs lies from its pixel, and one pixel more
// for a line's rasterisation next to its end points.
constexpr int glowReach = 4;
constexpr int lineSlack = 1;

PixelBox litBox(const Room& room, const PointList& wallPoints, bool withWalls)
{
    PixelBox box;
    if (withWalls) {
        for (const Point2f& p : wallPoints) {
            box.include(p);
        }
    }
    for (int i = 0; i < room.getFieldCount(); ++i) {
        for (const Point2f& p : room.getField(i).getPositions()) {
            box.include(p);
            box.include({p.x + markLength, p.y + markLength});
        }
    }
    if (box.empty()) {
        return box;
    }
    return box.grown(glowReach + lineSlack, glowReach + lineSlack);
}

// A pass writes every pixel of its box with an opaque colour, so neither a
// clear before it nor blending changes the result; both would cost a
// full-frame memory pass.
void drawOpaquePass(const Texture& source, const Shader& shader, const PixelBox& box)
{
    const auto width = static_cast<float>(box.right - box.left);
    const auto height = static_cast<float>(box.bottom - box.top);
    // Render textures are stored bottom-up: the box's rows sit that far from the texture's end.
    const Rectangle flippedBox{static_cast<float>(box.left), static_cast<float>(frameHeight - box.bottom), width,
                               -height};
    BeginShaderMode(shader);
    rlDisableColorBlend();
    DrawTextureRec(source, flippedBox, Vector2{static_cast<float>(box.left), static_cast<float>(box.top)}, WHITE);
    // The quad is drawn when the batch flushes, which must happen while blending is still off.
    rlDrawRenderBatchActive();
    rlEnableColorBlend();
    EndShaderMode();
}

// Black around the box: the four strips of the frame outside it.
void clearAround(const PixelBox& box)
{
    DrawRectangle(0, 0, frameWidth, box.top, BLACK);
    DrawRectangle(0, box.bottom, frameWidth, frameHeight - box.bottom, BLACK);
    DrawRectangle(0, box.top, box.left, box.bottom - box.top, BLACK);
    DrawRectangle(box.right, box.top, frameWidth - box.right, box.bottom - box.top, BLACK);
}

bool reportBlurCompiled(const Shader& blurShader)
{
    // A missing file gives raylib's default shader, which is valid; a file that
    // does not compile gives an invalid one, which would draw nothing at all.
    const bool compiled = IsShaderValid(blurShader);
    if (!compiled) {
        std::cerr << "warning: " << blurShaderName << " did not compile: drawing without the blur" << std::endl;
    }
    return compiled;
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
      // No vertex shader file: raylib's default one, without a failed read of an empty name.
      blurShader(nullptr, findDataFile(blurShaderName).c_str()),
      rotateShader(nullptr, findDataFile("shaders/rotate.fs").c_str()),
      marksShader(nullptr, findDataFile("shaders/marks.fs").c_str()),
      resolutionLoc(blurShader.GetLocation("resolution")),
      directionLoc(blurShader.GetLocation("direction")),
      blurCompiled(reportBlurCompiled(blurShader)),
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

    const PixelBox lit = litBox(room, wallPoints, showWalls);
    if (lit.empty()) {
        beginPicture();
        ClearBackground(BLACK);
        endPicture();
        return;
    }
    // The vertical pass reads the horizontal one's rows as far above and below the box as it reaches.
    setDirection(1.0f, 0.0f);
    BeginTextureMode(blurTarget);
    drawOpaquePass(sceneTarget.texture, blurShader, lit.grown(0, glowReach));
    EndTextureMode();

    setDirection(0.0f, 1.0f);
    beginPicture();
    clearAround(lit);
    drawOpaquePass(blurTarget.texture, blurShader, lit);
    endPicture();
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
