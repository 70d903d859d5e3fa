// The round glow of the solid look's blurred picture: the frame halved, blurred along x
// and then along y at half size, and added to the sharp frame. Every step
// runs over the tiles of the frame that the walls, the particles and their
// glow can light; the rest of its target is black.
#pragma once

#include "lit_tiles.h"
#include "talvineCL.h"

#include <raylib-cpp.hpp>

#include <array>
#include <optional>
#include <string>

namespace Talvine {

// A half-size render texture of one of the glow's steps, and the tiles the
// step drew into it last: the rest of it is black, so that the next step may
// go without a clear.
struct GlowStepTarget {
    explicit GlowStepTarget(int tileSize);

    raylib::RenderTexture texture;
    LitTiles drawn; // in frame pixels, as the steps' tiles
};

// The glow's render textures and shaders, loaded while a window is open:
// targets first, then shaders, released in the reverse order.
class Glow {
public:
    Glow();

    // Whether every shader of the glow was read and compiled: a picture
    // without them has to go without the glow.
    bool works() const { return compiled; }

    // The half-size steps, from the frame in `scene`, whose walls, the
    // scenery's (when withWalls), and particles' image shine.
    void drawSteps(const Texture& scene, const Scenery& scenery, bool withWalls, const ParticleImage& particles);
    // The picture, the glow of the last steps added to the sharp frame in
    // `scene`, into the current target, which must be black.
    void drawPicture(const Texture& scene);

private:
    explicit Glow(int tileSize);
    void findLitTiles(const Scenery& scenery, bool withWalls, const ParticleImage& particles);
    void drawStep(const Texture& source, const Shader& shader, const LitTiles& tiles, GlowStepTarget& into);
    void setDirection(float x, float y);

    // The halved frame, its blur along x, then along y too.
    GlowStepTarget halvedTarget;
    GlowStepTarget acrossTarget;
    GlowStepTarget glowTarget;
    LitTiles litAlongRows; // what the halving and the horizontal pass can light
    LitTiles litAround;    // what the vertical pass, and so the picture, can light
    std::optional<std::array<std::string, 3>> files;
    raylib::Shader halveShader;
    raylib::Shader blurShader;
    raylib::Shader addGlowShader;
    int resolutionLoc;
    int directionLoc;
    int sharpFrameLoc;
    bool compiled;
};

} // namespace Talvine
