// Frame rendering: the render textures and shaders of the window, and the
// drawing of one frame, straight to the window or through the two blur passes.
#pragma once

#include "letterbox.h"
#include "lit_tiles.h"
#include "talvineCL.h"

#include <raylib-cpp.hpp>

#include <functional>
#include <optional>
#include <string>

namespace Talvine {

// How particle marks meet what is under them: solid marks cover it in their
// field's colour; additive marks add a share of their colour, so places where
// many particles gather shine brighter.
enum class ParticleLight { solid, additive };

// Walls (when withWalls) as white lines, then every field's particles, into
// whichever target is current.
void drawScene(const Room& room, const PointList& wallPoints, bool withWalls, ParticleLight light);

// The two full-window render textures and the shaders. Constructing it
// loads them, in this order, once the window is open; destroying it releases
// them in the reverse order, before the window closes. While it lives, depth
// writes are off: nothing is drawn with depth testing, so clearing depth would
// be wasted work.
//
// A window of another size than the scene shows the scene in a letterbox: the
// frame is then drawn into a scene-sized texture of its own, shown scaled.
class RenderResources {
public:
    explicit RenderResources(std::optional<Letterbox> letterbox = std::nullopt);
    ~RenderResources();
    RenderResources(const RenderResources&) = delete;
    RenderResources& operator=(const RenderResources&) = delete;

    // Draws one whole frame, from the blur passes to EndDrawing, which paces it.
    // A blur shader that did not compile makes the blurred frame a direct one.
    // onTop runs last before EndDrawing, over the finished picture and counter.
    void drawFrame(const Room& room, const PointList& wallPoints, bool blurOn, bool showWalls, bool showFps,
                   ParticleLight light, const std::function<void()>& onTop = {});

private:
    void drawBlurred(const Room& room, const PointList& wallPoints, bool showWalls, ParticleLight light);
    void drawDirect(const Room& room, const PointList& wallPoints, bool withWalls, ParticleLight light);
    void findLitTiles(const Room& room, const PointList& wallPoints, bool withWalls);
    void drawMarks(const Room& room, const PointList& wallPoints, bool withWalls, ParticleLight light);
    void setDirection(float x, float y);
    void beginPicture();
    void endPicture();

    std::optional<Letterbox> letterbox;
    raylib::RenderTexture sceneTarget;
    raylib::RenderTexture blurTarget;
    LitTiles litAlongRows; // what the horizontal pass can light
    LitTiles litAround;    // what the vertical pass, and so the picture, can light
    std::optional<raylib::RenderTexture> pictureTarget;
    std::optional<std::string> blurFile;
    raylib::Shader blurShader;
    raylib::Shader rotateShader; // loaded and released with the rest, never bound
    raylib::Shader marksShader;
    int resolutionLoc;
    int directionLoc;
    bool blurCompiled;
    bool marksCompiled;
};

} // namespace Talvine
