// Set-up and tear-down of the raylib stand-in's rlgl state and the switch between render targets.
#include "graphics.h"

#include "shader_program.h"
#include "trace_log.h"

#include <stdexcept>

namespace Talvine::RaylibStandin {
namespace {

// The -1 entries stand for "no such uniform", a location that glUniform calls ignore. The table is
// filled when a Graphics is constructed and reset when it is destroyed, while its address stays
// the same for every Shader that points to it.
ShaderLocations defaultLocations = [] {
    ShaderLocations locations;
    locations.fill(-1);
    return locations;
}();

// Turns the empty owner of a failed compile into an exception. It runs inside the member
// initialisers of Graphics, so a throw here still deletes the members already built, such as the
// default texture.
GlShaderObject compileDefaultStage(const char* code, GLenum stage)
{
    GlShaderObject shader = compileShaderStage(code, stage);
    if (!shader) {
        throw std::runtime_error("the default shader does not compile");
    }
    return shader;
}

GlProgram linkDefaultProgram(GLuint vertexShader, GLuint fragmentShader)
{
    GlProgram program = linkProgram(vertexShader, fragmentShader);
    if (!program) {
        throw std::runtime_error("the default shader does not link");
    }
    traceLog(LOG_INFO, "SHADER: [ID %u] Default shader loaded successfully", program.get());
    return program;
}

GlTexture loadDefaultTexture()
{
    constexpr unsigned char white[4] = {255, 255, 255, 255};
    GlTexture texture = loadRgbaTexture(1, 1, white);
    traceLog(LOG_INFO, "TEXTURE: [ID %u] Default texture loaded successfully", texture.get());
    return texture;
}

} // namespace

int* defaultShaderLocations() { return defaultLocations.data(); }

GlTexture loadRgbaTexture(int width, int height, const void* pixels)
{
    GlTexture texture = generate<GlTexture>(glGenTextures);
    traceLog(LOG_DEBUG, "TEXTURE: Load mipmap level 0 (%i x %i), size: %i, offset: 0", width, height,
             width * height * 4);
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With null pixels this only allocates storage, and the contents stay undefined until
    // something is drawn or cleared into it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Minification must not stay at GL's default, which expects a full mipmap chain: with only
    // level 0 loaded, the texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    traceLog(LOG_INFO, "TEXTURE: [ID %u] Texture loaded successfully (%ix%i | R8G8B8A8 | 1 mipmaps)", texture.get(),
             width, height);
    return texture;
}

// Members are built in the order graphics.h declares them, and the steps depend on it: the program
// links the two stages before it, and the batch takes the name of the default texture.
Graphics::Graphics(int renderWidth, int renderHeight)
    : renderWidth_(renderWidth), renderHeight_(renderHeight), defaultTexture_(loadDefaultTexture()),
      defaultVertexShader_(compileDefaultStage(defaultVertexShaderCode, GL_VERTEX_SHADER)),
      defaultFragmentShader_(compileDefaultStage(defaultFragmentShaderCode, GL_FRAGMENT_SHADER)),
      defaultProgram_(linkDefaultProgram(defaultVertexShader_.get(), defaultFragmentShader_.get())),
      batch_(defaultTexture_.get())
{
    // The table must be filled before setShader, which copies the entries into the batch instead
    // of keeping the pointer.
    defaultLocations = lookUpLocations(defaultProgram_.get());
    batch_.setShader(defaultProgram_.get(), defaultLocations.data());

    glDepthFunc(GL_LEQUAL);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glCullFace(GL_BACK);
    // Front faces run counter-clockwise as seen on screen, so top-left, bottom-left, bottom-right
    // is drawn and the reverse order is culled.
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    traceLog(LOG_INFO, "RLGL: Default OpenGL state initialized successfully");

    // Gives the batch its first pixel projection, replacing the identity it starts with, and binds
    // the window's framebuffer for the clear below.
    useWindowTarget();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Graphics::~Graphics()
{
    // GL puts off deleting a program while it is current, so it is deselected before the members
    // release their objects. Vertices still queued in the batch are dropped, not drawn.
    glUseProgram(0);
    traceLog(LOG_INFO, "SHADER: [ID %u] Default shader unloaded successfully", defaultProgram_.get());
    traceLog(LOG_INFO, "TEXTURE: [ID %u] Default texture unloaded successfully", defaultTexture_.get());
    defaultLocations.fill(-1);
}

Shader Graphics::defaultShader() const { return Shader{defaultProgram_.get(), defaultLocations.data()}; }

void Graphics::setBlendMode(int mode)
{
    if (mode == blendMode_) {
        return;
    }
    batch_.flush();
    switch (mode) {
    case BLEND_ALPHA:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
        break;
    case BLEND_ADDITIVE:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glBlendEquation(GL_FUNC_ADD);
        break;
    case BLEND_MULTIPLIED:
        // Source times destination, plus the destination where the source is transparent: an
        // opaque 0.5 over 0.8 gives 0.4.
        glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
        break;
    case BLEND_ADD_COLORS:
        glBlendFunc(GL_ONE, GL_ONE);
        glBlendEquation(GL_FUNC_ADD);
        break;
    case BLEND_SUBTRACT_COLORS:
        glBlendFunc(GL_ONE, GL_ONE);
        // GL subtracts the destination from the source, so 0.8 drawn over 0.3 gives 0.5.
        glBlendEquation(GL_FUNC_SUBTRACT);
        break;
    case BLEND_ALPHA_PREMULTIPLY:
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
        break;
    default:
        break;
    }
    // Unknown modes are recorded too, so a later return to a fixed mode counts as a change and
    // sets its blending again.
    blendMode_ = mode;
}

void Graphics::useTarget(GLuint framebuffer, int width, int height)
{
    // Must come first: the queued vertices are drawn with the framebuffer, viewport and projection
    // that are replaced below.
    batch_.flush();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    batch_.setProjection(pixelProjection(width, height));
}

void Graphics::useWindowTarget() { useTarget(0, renderWidth_, renderHeight_); }

} // namespace Talvine::RaylibStandin
