// Text of the raylib stand-in: stand-in for raylib's DrawText, MeasureText and DrawFPS, written
// from their documented behaviour and used only when the real library is missing. The text is
// drawn with stb_easy_font's glyphs, scaled to about the height of raylib's default font.
#include "graphics.h"

#include <raylib.h>
#include <rlgl.h>

#include <stb/stb_easy_font.h>

#include <cstdio>
#include <string>
#include <vector>

namespace Talvine::RaylibStandin {
namespace {

// stb_easy_font's capitals and digits are 7 units high; raylib's ink at size 20 is 14 pixels high
// and starts 2 pixels below the text position. Both scale with the size.
constexpr float unitsPerSize = 0.1f;
constexpr float inkTopPerSize = 0.1f;
// raylib's default font is 10 pixels high at its base size; smaller sizes draw at that size.
constexpr int smallestSize = 10;

// stb_easy_font writes per vertex x, y, z as floats and a 4-byte colour, and needs about 270
// bytes per character.
constexpr std::size_t floatsPerFontVertex = 4;
constexpr std::size_t verticesPerQuad = 4;
constexpr std::size_t fontFloatsPerCharacter = 80;

float sizeOf(int fontSize) { return static_cast<float>(fontSize < smallestSize ? smallestSize : fontSize); }

void drawEasyFontText(RenderBatch& batch, const char* text, int posX, int posY, int fontSize, Color color)
{
    std::string mutableText = text;
    std::vector<float> fontVertices(mutableText.size() * fontFloatsPerCharacter + 64);
    const int quadCount = stb_easy_font_print(0.0f, 0.0f, mutableText.data(), nullptr, fontVertices.data(),
                                              static_cast<int>(fontVertices.size() * sizeof(float)));
    const float scale = sizeOf(fontSize) * unitsPerSize;
    const float inkTop = static_cast<float>(posY) + sizeOf(fontSize) * inkTopPerSize;
    const auto corner = [&](std::size_t quad, std::size_t vertex) {
        const std::size_t offset = (quad * verticesPerQuad + vertex) * floatsPerFontVertex;
        batch.addVertex(static_cast<float>(posX) + fontVertices[offset] * scale,
                        inkTop + fontVertices[offset + 1] * scale);
    };
    batch.setTexture(0);
    batch.begin(RL_QUADS);
    batch.setColor(color.r, color.g, color.b, color.a);
    for (std::size_t quad = 0; quad < static_cast<std::size_t>(quadCount); ++quad) {
        // stb_easy_font goes clockwise from the top-left corner; the batch wants counter-clockwise.
        corner(quad, 0);
        corner(quad, 3);
        corner(quad, 2);
        corner(quad, 1);
    }
    batch.end();
}

} // namespace
} // namespace Talvine::RaylibStandin

using namespace Talvine::RaylibStandin;

extern "C" {

void DrawText(const char* text, int posX, int posY, int fontSize, Color color)
{
    RenderBatch* batch = activeBatch();
    if (batch == nullptr || text == nullptr) {
        return;
    }
    drawEasyFontText(*batch, text, posX, posY, fontSize, color);
}

int MeasureText(const char* text, int fontSize)
{
    if (text == nullptr) {
        return 0;
    }
    std::string mutableText = text;
    return static_cast<int>(static_cast<float>(stb_easy_font_width(mutableText.data())) * sizeOf(fontSize) *
                            unitsPerSize);
}

void DrawFPS(int posX, int posY)
{
    const int fps = GetFPS();
    const Color color = fps >= 30 ? LIME : fps >= 15 ? ORANGE : RED;
    char text[32];
    std::snprintf(text, sizeof text, "%2i FPS", fps);
    DrawText(text, posX, posY, 20, color);
}
}
