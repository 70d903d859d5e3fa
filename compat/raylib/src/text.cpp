// DrawFPS of the raylib stand-in: stand-in for raylib's frame-rate counter, written from its
// documented behaviour and used only when the real library is missing. The text is drawn with
// stb_easy_font's glyphs, scaled to about the height of raylib's default font at size 20.
#include "graphics.h"

#include <raylib.h>
#include <rlgl.h>

#include <stb/stb_easy_font.h>

#include <array>
#include <cstdio>

namespace Talvine::RaylibStandin {
namespace {

// stb_easy_font's capitals and digits are 7 units high; raylib's ink is 14 pixels high and
// starts 2 pixels below the text position.
constexpr float glyphScale = 2.0f;
constexpr float inkTopOffset = 2.0f;

// stb_easy_font writes per vertex x, y, z as floats and a 4-byte colour.
constexpr std::size_t floatsPerFontVertex = 4;
constexpr std::size_t verticesPerQuad = 4;

void drawEasyFontText(RenderBatch& batch, const char* text, int posX, int posY, Color color)
{
    std::array<char, 64> mutableText{};
    std::snprintf(mutableText.data(), mutableText.size(), "%s", text);
    std::array<float, 8192> fontVertices{};
    const int quadCount = stb_easy_font_print(0.0f, 0.0f, mutableText.data(), nullptr, fontVertices.data(),
                                              static_cast<int>(sizeof(fontVertices)));
    const auto corner = [&](std::size_t quad, std::size_t vertex) {
        const std::size_t offset = (quad * verticesPerQuad + vertex) * floatsPerFontVertex;
        batch.addVertex(static_cast<float>(posX) + fontVertices[offset] * glyphScale,
                        static_cast<float>(posY) + inkTopOffset + fontVertices[offset + 1] * glyphScale);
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

}  // namespace
}  // namespace Talvine::RaylibStandin

using namespace Talvine::RaylibStandin;

extern "C" {

void DrawFPS(int posX, int posY)
{
    RenderBatch* batch = activeBatch();
    if (batch == nullptr) {
        return;
    }
    const int fps = GetFPS();
    const Color color = fps >= 30 ? LIME : fps >= 15 ? ORANGE : RED;
    char text[32];
    std::snprintf(text, sizeof text, "%2i FPS", fps);
    drawEasyFontText(*batch, text, posX, posY, color);
}

}
