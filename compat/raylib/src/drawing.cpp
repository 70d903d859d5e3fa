// Clearing, lines, textured rectangles and blend modes of the raylib stand-in: stand-in for
// raylib's ClearBackground, DrawLineV, DrawTextureRec and Begin/EndBlendMode, written from
// raylib's documented behaviour and used only when the real library is missing.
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

void DrawTextureRec(Texture2D texture, Rectangle source, Vector2 position, Color tint)
{
    RenderBatch* batch = activeBatch();
    if (batch == nullptr || texture.id == 0) {
        return;
    }
    const Rectangle destination{position.x, position.y, std::fabs(source.width), std::fabs(source.height)};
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
    const float left = destination.x;
    const float right = destination.x + destination.width;
    const float top = destination.y;
    const float bottom = destination.y + destination.height;

    batch->setTexture(texture.id);
    batch->begin(RL_QUADS);
    batch->setColor(tint.r, tint.g, tint.b, tint.a);
    // Counter-clockwise on screen: top-left, bottom-left, bottom-right, top-right.
    batch->setTexCoord(leftU, topV);
    batch->addVertex(left, top);
    batch->setTexCoord(leftU, bottomV);
    batch->addVertex(left, bottom);
    batch->setTexCoord(rightU, bottomV);
    batch->addVertex(right, bottom);
    batch->setTexCoord(rightU, topV);
    batch->addVertex(right, top);
    batch->end();
    batch->setTexture(0);
}

void BeginBlendMode(int mode)
{
    if (Graphics* graphics = activeGraphics()) {
        graphics->setBlendMode(mode);
    }
}

void EndBlendMode(void)
{
    BeginBlendMode(BLEND_ALPHA);
}

}
