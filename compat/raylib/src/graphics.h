// The rlgl state of the raylib stand-in while a window is open: default texture and shader, the
// vertex batch, and the render target in use. It lives exactly as long as the GL context.
#pragma once

#include "gl_object.h"
#include "render_batch.h"

#include <raylib.h>

namespace Talvine::RaylibStandin {

class Graphics {
public:
    // Needs a current GL 3.3 context. Throws std::runtime_error if the default shader cannot be built.
    Graphics(int renderWidth, int renderHeight);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    RenderBatch& batch() { return batch_; }
    Shader defaultShader() const;
    GLuint defaultVertexShader() const { return defaultVertexShader_.get(); }
    GLuint defaultFragmentShader() const { return defaultFragmentShader_.get(); }

    // Flushes the batch first when the mode changes, so queued geometry keeps the blending it was
    // drawn with. Modes other than raylib's six fixed ones leave the GL blend state as it is.
    void setBlendMode(int mode);

    // Both flush the batch first: queued geometry belongs to the target it was drawn for.
    void useTarget(GLuint framebuffer, int width, int height);
    void useWindowTarget();

private:
    int renderWidth_;
    int renderHeight_;
    GlTexture defaultTexture_;
    GlShaderObject defaultVertexShader_;
    GlShaderObject defaultFragmentShader_;
    GlProgram defaultProgram_;
    RenderBatch batch_;
    int blendMode_ = BLEND_ALPHA;
};

// The default shader's location table. It has static storage so that a Shader copy still holding
// it after CloseWindow can be recognised and is never freed.
int* defaultShaderLocations();

// An RGBA8 texture with nearest filtering and repeat wrapping, as raylib creates them; pixels may be null.
GlTexture loadRgbaTexture(int width, int height, const void* pixels);

// The rlgl state of the open window, or null when no window is open.
Graphics* activeGraphics();

} // namespace Talvine::RaylibStandin

namespace Talvine::RaylibStandin {

// The batch of the open window, or null when no window is open.
inline RenderBatch* activeBatch()
{
    Graphics* graphics = activeGraphics();
    return graphics != nullptr ? &graphics->batch() : nullptr;
}

} // namespace Talvine::RaylibStandin
