// Frame rendering: the render textures and shaders of the window, and the
// drawing of one frame: in the solid look straight to the window or through
// the glow's passes, in the light look as the one picture the device made.
#pragma once

#include "exposure.h"
#include "frame_times.h"
#include "glow.h"
#include "letterbox.h"
#include "lit_tiles.h"
#include "talvineCL.h"

#include <raylib-cpp.hpp>

#include <functional>
#include <optional>
#include <string>

namespace Talvine {

// How the particles look: solid marks cover what is under them in their
// field's colour; light adds up in floating point, so places where many
// particles gather shine brighter, and is tone mapped to the screen.
enum class Look { solid, light };

// Where the frame-rate counter's text (raylib's DrawFPS) starts in the window.
inline constexpr int fpsCounterLeft = 10;
inline constexpr int fpsCounterTop = 10;

// A texture of pixels the program computes, uploaded whole each frame; owned.
class FrameTexture {
public:
    FrameTexture(int width, int height, int format);
    ~FrameTexture();
    FrameTexture(const FrameTexture&) = delete;
    FrameTexture& operator=(const FrameTexture&) = delete;

    void update(const void* pixels) { UpdateTexture(texture, pixels); }
    const Texture2D& get() const { return texture; }

private:
    Texture2D texture;
};

// The render textures and the shaders. Constructing it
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
    // A blur shader that did not compile makes the solid look's blurred frame a
    // direct one; the light look's bloom is the device's and needs none.
    // roomReleased runs as soon as the frame has taken from the room what it
    // needs (its particles' image is drawn), and the frame reads it no more;
    // onTop runs last before EndDrawing, over the finished picture and counter.
    // The walls drawn are the scenery's, the room's and its bodies', as the
    // frame loop took them from the room before the frame.
    void drawFrame(const Room& room, const Scenery& scenery, bool blurOn, bool showWalls, bool showFps, Look look,
                   const std::function<void()>& onTop = {}, const std::function<void()>& roomReleased = {});

    // Walls (when withWalls) as lines in their surfaces' colours (wall_lines.h),
    // then every field's particles, into whichever target is current.
    void drawScene(const Room& room, const Scenery& scenery, bool withWalls, Look look);

    // The light look's exposure: the automatic one, set from how bright the lit
    // pixels are, times 2 to the power of the stops the user added.
    void setExposureStops(float stops) { exposureStops = stops; }
    float getExposure() const { return exposure.withStops(exposureStops); }
    // Long exposure keeps a decaying share of earlier frames' light. It starts
    // afresh by itself when time reverses, and after forgetLight (another scene).
    void setLongExposure(bool on) { longExposure = on; }
    void forgetLight() { lightForgotten = true; }

    // The phases of each frame are timed into `times` (which must outlive this) from now on.
    void timePhasesWith(FrameTimes& times) { phaseTimes = &times; }

    // The next frame's picture, the whole scene without counter or overlays, is
    // kept in a scene-sized texture, for savePicture to write after the frame.
    void keepNextPicture() { keepPicture = true; }
    // Writes the kept picture as a PNG file; false when it could not (raylib's log says why).
    bool savePicture(const std::string& path) const;

private:
    void drawBlurred(const Scenery& scenery, bool showWalls);
    void drawDirect(const Scenery& scenery, bool withWalls);
    void drawSceneWithMarksShader(const Scenery& scenery, bool withWalls);
    void drawWallLines(const Scenery& scenery);
    void clearScene();
    bool needsDevice(const Room& room) const;
    void prepareParticles(const Room& room);
    void noteLook(Look look);
    void takeLight(const Room& room);
    void showLight(const Scenery& scenery, bool withWalls, bool bloom);
    void setPictureScenery(const Scenery& scenery, bool withWalls);
    void drawParticles(Look look);
    void phaseDone(FramePhase phase);
    void beginPicture();
    void endPicture();

    std::optional<Letterbox> letterbox;
    raylib::RenderTexture sceneTarget;
    Glow glow;
    LitTiles litParticles; // what the particles' texture lit
    std::optional<raylib::RenderTexture> pictureTarget;
    raylib::Shader rotateShader; // loaded and released with the rest, never bound
    raylib::Shader marksShader;
    bool marksCompiled;
    ParticleImage particles;
    FrameTexture marksTexture;
    FrameTexture lightTexture;
    AutomaticExposure exposure;
    float exposureStops = 0.0f;
    bool longExposure = false;
    bool lightForgotten = true;
    bool lightKept = false; // the light taken last holds a share of the frames before
    bool timeWasForward = true;
    Look lastLook = Look::solid;
    bool keepPicture = false;
    bool pictureKept = false;
    FrameTimes* phaseTimes = nullptr;
};

} // namespace Talvine
