// Frame rendering: walls, particles, the two blur passes and the frame-rate counter.
#include "render.h"

#include <raylib.h>
#include <rlgl.h>

#include <cstdint>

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

// One line batch per field, two vertices per particle.
void drawParticles(const Room& room)
{
    for (int i = 0; i < room.getFieldCount(); ++i) {
        const ParticleField& field = room.getField(i);
        const std::int32_t* rgba = field.getColor();
        rlBegin(RL_LINES);
        rlColor4ub(lowByte(rgba[0]), lowByte(rgba[1]), lowByte(rgba[2]), lowByte(rgba[3]));
        for (const Point2f& p : field.getPositions()) {
            rlVertex2f(p.x, p.y);
            rlVertex2f(p.x + markLength, p.y + markLength);
        }
        rlEnd();
    }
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

void drawScene(const Room& room, const PointList& wallPoints, bool withWalls)
{
    if (withWalls) {
        drawWalls(wallPoints);
    }
    drawParticles(room);
}

RenderResources::RenderResources(std::optional<Letterbox> fit)
    : letterbox(fit),
      sceneTarget(frameWidth, frameHeight),
      blurTarget(frameWidth, frameHeight),
      blurShader("", "shaders/blur2.fs"),
      rotateShader("", "shaders/rotate.fs"),
      resolutionLoc(blurShader.GetLocation("resolution")),
      directionLoc(blurShader.GetLocation("direction"))
{
    const Vector2 resolution{static_cast<float>(frameWidth), static_cast<float>(frameHeight)};
    blurShader.SetValue(resolutionLoc, &resolution, SHADER_UNIFORM_VEC2);
    if (letterbox) {
        pictureTarget.emplace(frameWidth, frameHeight);
        // Scaling down averages neighbouring pixels, so one-pixel lines stay visible.
        SetTextureFilter(pictureTarget->texture, TEXTURE_FILTER_BILINEAR);
    }
}

void RenderResources::drawFrame(const Room& room, const PointList& wallPoints, bool blurOn, bool showWalls, bool showFps,
                                const std::function<void()>& onTop)
{
    if (blurOn) {
        drawBlurred(room, wallPoints, showWalls);
    } else {
        drawDirect(room, wallPoints);
    }
    finishFrame(showFps, onTop);
}

// Scene into sceneTarget, a horizontal pass into blurTarget, a vertical pass onto the window.
void RenderResources::drawBlurred(const Room& room, const PointList& wallPoints, bool showWalls)
{
    BeginTextureMode(sceneTarget);
    ClearBackground(BLACK);
    drawScene(room, wallPoints, showWalls);
    EndTextureMode();

    setDirection(1.0f, 0.0f);
    BeginTextureMode(blurTarget);
    ClearBackground(BLACK);
    BeginShaderMode(blurShader);
    DrawTextureRec(sceneTarget.texture, flippedFrame, frameOrigin, WHITE);
    EndShaderMode();
    EndTextureMode();

    setDirection(0.0f, 1.0f);
    beginPicture();
    ClearBackground(BLACK);
    BeginShaderMode(blurShader);
    DrawTextureRec(blurTarget.texture, flippedFrame, frameOrigin, WHITE);
    EndShaderMode();
    endPicture();
}

// The direct frame always shows the walls: hiding them is a choice of the blurred picture.
void RenderResources::drawDirect(const Room& room, const PointList& wallPoints)
{
    beginPicture();
    ClearBackground(BLACK);
    drawScene(room, wallPoints, true);
    endPicture();
}

// The picture goes straight onto the window, or into pictureTarget when it is letterboxed.
void RenderResources::beginPicture()
{
    BeginDrawing();
    if (pictureTarget) {
        BeginTextureMode(*pictureTarget);
    }
}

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
