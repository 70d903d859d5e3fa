// Render textures of the raylib stand-in: stand-in for raylib's render-texture functions, written
// from raylib's documented behaviour and used only when the real library is missing. Each is a
// framebuffer with an RGBA8 colour texture and a depth renderbuffer.
#include "graphics.h"
#include "trace_log.h"

#include <raylib.h>

namespace Talvine::RaylibStandin {
namespace {

// raylib's format number for the depth attachment of a render texture.
constexpr int depthAttachmentFormat = 19;

// Looks only at the fields of the struct and does not ask GL whether the object exists. The depth
// attachment passes the same test because LoadRenderTexture gives it a size, a format and one
// mipmap level.
bool isTextureValid(const Texture& texture)
{
    return texture.id > 0 && texture.width > 0 && texture.height > 0 && texture.format > 0 && texture.mipmaps > 0;
}

// Colour is stored in a texture and depth in a renderbuffer of the same size, so both limits apply
// to both sides. With limits of 16384, a width of 20000 is refused, as is a zero or negative size.
// Needs a current GL context.
bool fitsTextureLimits(int width, int height)
{
    GLint maxTextureSize = 0;
    GLint maxRenderbufferSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbufferSize);
    return width > 0 && height > 0 && width <= maxTextureSize && height <= maxTextureSize &&
           width <= maxRenderbufferSize && height <= maxRenderbufferSize;
}

GlRenderbuffer loadDepthRenderbuffer(int width, int height)
{
    GlRenderbuffer depth = generate<GlRenderbuffer>(glGenRenderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, depth.get());
    // The unsized format leaves the depth precision to the driver, which is why the bits actually
    // granted are queried below while the renderbuffer is still bound.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height);
    GLint depthBits = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_DEPTH_SIZE, &depthBits);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    traceLog(LOG_INFO, "TEXTURE: [ID %u] Depth renderbuffer loaded successfully (%i bits)", depth.get(), depthBits);
    return depth;
}

// Attaches both and reports whether the framebuffer is complete, logging why not.
bool attachToFramebuffer(GLuint framebuffer, GLuint colorTexture, GLuint depthRenderbuffer)
{
    // The caller may be in the middle of drawing to another render texture, so the present binding
    // is remembered and put back.
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer);
    // The status belongs to the bound framebuffer, so it is read before the old binding returns.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Restored ahead of the switch, so that success and every kind of failure leave the same
    // binding behind.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    switch (status) {
    case GL_FRAMEBUFFER_COMPLETE:
        return true;
    case GL_FRAMEBUFFER_UNSUPPORTED:
        traceLog(LOG_WARNING, "FBO: [ID %u] Framebuffer is unsupported", framebuffer);
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        traceLog(LOG_WARNING, "FBO: [ID %u] Framebuffer has incomplete attachment", framebuffer);
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        traceLog(LOG_WARNING, "FBO: [ID %u] Framebuffer has a missing attachment", framebuffer);
        break;
    default:
        traceLog(LOG_WARNING, "FBO: [ID %u] Framebuffer is incomplete (status 0x%x)", framebuffer, status);
    }
    return false;
}

} // namespace
} // namespace Talvine::RaylibStandin

using namespace Talvine::RaylibStandin;

extern "C" {

RenderTexture2D LoadRenderTexture(int width, int height)
{
    // Comes before the first GL call, since fitsTextureLimits already queries the context.
    if (activeGraphics() == nullptr) {
        traceLog(LOG_WARNING, "GL: GPU is not ready to load data, trying to load before InitWindow()?");
        traceLog(LOG_WARNING, "FBO: Framebuffer object can not be created");
        return RenderTexture2D{};
    }
    if (!fitsTextureLimits(width, height)) {
        traceLog(LOG_WARNING, "FBO: Framebuffer object can not be created (size %ix%i)", width, height);
        return RenderTexture2D{};
    }
    // The three owners delete their objects on an early return; nothing has to be cleaned up by
    // hand when the attachment fails.
    GlFramebuffer framebuffer = generate<GlFramebuffer>(glGenFramebuffers);
    // No pixels are passed, so the colour contents are undefined until the caller clears or draws
    // the target.
    GlTexture color = loadRgbaTexture(width, height, nullptr);
    GlRenderbuffer depth = loadDepthRenderbuffer(width, height);
    // An incomplete framebuffer is released and reported as an invalid render texture.
    if (!attachToFramebuffer(framebuffer.get(), color.get(), depth.get())) {
        return RenderTexture2D{};
    }
    traceLog(LOG_INFO, "FBO: [ID %u] Framebuffer object created successfully", framebuffer.get());
    // Releasing the names passes ownership to the returned struct. From here on the objects live
    // until UnloadRenderTexture deletes them or the context ends.
    return RenderTexture2D{
        framebuffer.release(),
        Texture{color.release(), width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8},
        Texture{depth.release(), width, height, 1, depthAttachmentFormat},
    };
}

bool IsRenderTextureValid(RenderTexture2D target)
{
    // The zeroed struct that LoadRenderTexture returns on failure is rejected at the first test.
    return target.id > 0 && isTextureValid(target.depth) && isTextureValid(target.texture);
}

void UnloadRenderTexture(RenderTexture2D target)
{
    // After CloseWindow the objects went with their GL context.
    if (target.id == 0 || activeGraphics() == nullptr) {
        return;
    }
    // Each attachment is deleted only if present, so a struct with just a framebuffer is accepted.
    // The struct is passed by value: the caller's copy keeps the old names after this call and
    // must not be used for drawing.
    if (target.texture.id > 0) {
        glDeleteTextures(1, &target.texture.id);
    }
    if (target.depth.id > 0) {
        glDeleteRenderbuffers(1, &target.depth.id);
    }
    glDeleteFramebuffers(1, &target.id);
    traceLog(LOG_INFO, "FBO: [ID %u] Unloaded framebuffer from VRAM (GPU)", target.id);
}

void BeginTextureMode(RenderTexture2D target)
{
    if (Graphics* graphics = activeGraphics()) {
        // Geometry queued so far is flushed to the previous target first. The projection then
        // follows the texture's size, so drawing coordinates are pixels of the texture, not of the
        // window.
        graphics->useTarget(target.id, target.texture.width, target.texture.height);
    }
}

void EndTextureMode(void)
{
    if (Graphics* graphics = activeGraphics()) {
        // Goes back to the window itself, not to a target that was active before; after a nested
        // BeginTextureMode the outer one has to be selected again.
        graphics->useWindowTarget();
    }
}

void SetTextureFilter(Texture2D texture, int filter)
{
    if (activeGraphics() == nullptr || texture.id == 0) {
        return;
    }
    GLint glFilter = GL_NEAREST;
    if (filter == TEXTURE_FILTER_BILINEAR) {
        glFilter = GL_LINEAR;
    } else if (filter != TEXTURE_FILTER_POINT) {
        traceLog(LOG_WARNING, "TEXTURE: [ID %u] Texture filter %i is not supported by this build", texture.id, filter);
        // Leaves before anything is bound, so an unsupported filter changes nothing on the
        // texture.
        return;
    }
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // The filter belongs to the texture and is read when GL draws. Nothing is flushed here, so
    // geometry already queued with this texture is drawn with the new filter as well.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilter);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Mirrored clamping needs a GL extension that the stand-in does not ask for; like any other
// unknown mode, it leaves the texture as it is.
void SetTextureWrap(Texture2D texture, int wrap)
{
    if (activeGraphics() == nullptr || texture.id == 0) {
        return;
    }
    GLint glWrap = GL_REPEAT;
    // At texture coordinate 1.2, repeating samples at 0.2, mirrored repeating at 0.8, and clamping
    // takes the edge texel.
    switch (wrap) {
    case TEXTURE_WRAP_REPEAT:
        glWrap = GL_REPEAT;
        break;
    case TEXTURE_WRAP_CLAMP:
        glWrap = GL_CLAMP_TO_EDGE;
        break;
    case TEXTURE_WRAP_MIRROR_REPEAT:
        glWrap = GL_MIRRORED_REPEAT;
        break;
    default:
        return;
    }
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // S is the horizontal and T the vertical axis; both get the same mode.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap);
    glBindTexture(GL_TEXTURE_2D, 0);
}
}
