// Clearing, lines, rectangles, textured rectangles and blend modes of the raylib stand-in:
// stand-in for raylib's ClearBackground, DrawLineV, DrawRectangle, DrawTextureRec,
// DrawTexturePro and Begin/EndBlendMode, written from raylib's documented behaviour and used only
// when the real library is missing.
#include "graphics.h"

#include <raylib.h>
#include <rlgl.h>

#include <cmath>

using namespace Talvine::RaylibStandin;

extern "C" {

void ClearBackground(Color color)
{
    if (activeGraphics() == nullptr) {
        return;
    }
    // Clears at once, without flushing: geometry queued earlier is drawn after the clear. As in
    // GL, the depth buffer is left alone while depth writes are masked off.
    glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void DrawLineV(Vector2 startPos, Vector2 endPos, Color color)
{
    RenderBatch* batch = activeBatch();
    if (batch == nullptr) {
        return;
    }
    batch->begin(RL_LINES);
    batch->setColor(color.r, color.g, color.b, color.a);
    batch->addVertex(startPos.x, startPos.y);
    batch->addVertex(endPos.x, endPos.y);
    batch->end();
}

void DrawRectangle(int posX, int posY, int width, int height, Color color)
{
    RenderBatch* batch = activeBatch();
    if (batch == nullptr) {
        return;
    }
    const auto left = static_cast<float>(posX);
    const auto top = static_cast<float>(posY);
    const float right = left + static_cast<float>(width);
    const float bottom = top + static_cast<float>(height);
    batch->setTexture(0);
    batch->begin(RL_QUADS);
    batch->setColor(color.r, color.g, color.b, color.a);
    // Counter-clockwise on screen: top-left, bottom-left, bottom-right, top-right.
    batch->addVertex(left, top);
    batch->addVertex(left, bottom);
    batch->addVertex(right, bottom);
    batch->addVertex(right, top);
    batch->end();
}

void DrawTextureRec(Texture2D texture, Rectangle source, Vector2 position, Color tint)
{
    const Rectangle destination{position.x, position.y, std::fabs(source.width), std::fabs(source.height)};
    DrawTexturePro(texture, source, destination, Vector2{0.0f, 0.0f}, 0.0f, tint);
}

void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin, float rotation, Color tint)
{
    RenderBatch* batch = activeBatch();
    if (batch == nullptr || texture.id == 0) {
        return;
    }
    // A negative source width mirrors horizontally. A negative height moves the source's top edge
    // down by its height and keeps the height negative, which mirrors vertically: drawing a render
    // texture with {0, 0, w, -h} shows it upright.
    const bool flipX = source.width < 0.0f;
    if (flipX) {
        source.width = -source.width;
    }
    if (source.height < 0.0f) {
        source.y -= source.height;
    }
    const auto width = static_cast<float>(texture.width);
    const auto height = static_cast<float>(texture.height);
    const float leftU = (flipX ? source.x + source.width : source.x) / width;
    const float rightU = (flipX ? source.x : source.x + source.width) / width;
    const float topV = source.y / height;
    const float bottomV = (source.y + source.height) / height;

    // The corners turn by rotation degrees about dest.x, dest.y; origin is the point of the
    // rectangle placed there.
    const float radians = rotation * 3.14159265358979323846f / 180.0f;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    const auto corner = [&](float along, float down) {
        const float dx = along - origin.x;
        const float dy = down - origin.y;
        return Vector2{dest.x + dx * cosine - dy * sine, dest.y + dx * sine + dy * cosine};
    };
    const Vector2 topLeft = corner(0.0f, 0.0f);
    const Vector2 bottomLeft = corner(0.0f, dest.height);
    const Vector2 bottomRight = corner(dest.width, dest.height);
    const Vector2 topRight = corner(dest.width, 0.0f);

    batch->setTexture(texture.id);
    batch->begin(RL_QUADS);
    batch->setColor(tint.r, tint.g, tint.b, tint.a);
    // Counter-clockwise on screen: top-left, bottom-left, bottom-right, top-right.
    batch->setTexCoord(leftU, topV);
    batch->addVertex(topLeft.x, topLeft.y);
    batch->setTexCoord(leftU, bottomV);
    batch->addVertex(bottomLeft.x, bottomLeft.y);
    batch->setTexCoord(rightU, bottomV);
    batch->addVertex(bottomRight.x, bottomRight.y);
    batch->setTexCoord(rightU, topV);
    batch->addVertex(topRight.x, topRight.y);
    batch->end();
    batch->setTexture(0);
}

void BeginBlendMode(int mode)
{
    if (Graphics* graphics = activeGraphics()) {
        graphics->setBlendMode(mode);
    }
}

void EndBlendMode(void) { BeginBlendMode(BLEND_ALPHA); }
}
