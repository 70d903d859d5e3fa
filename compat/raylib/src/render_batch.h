// The immediate-mode vertex batch behind rlBegin/rlVertex/rlEnd in the raylib stand-in: vertices
// collect in one buffer and are drawn with one draw call per run of equal primitive and texture,
// when the buffer fills, when the shader or target changes, or when a flush is asked for.
#pragma once

#include "gl_object.h"

#include <rlgl.h>

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace Talvine::RaylibStandin {

// Column-major 4x4 matrix, as glUniformMatrix4fv takes it without transposing.
using Matrix4 = std::array<float, 16>;

Matrix4 identityMatrix();
// Pixel coordinates of a width x height target: origin top-left, y down, depth range 0..1.
Matrix4 pixelProjection(int width, int height);

using ShaderLocations = std::array<int, RL_MAX_SHADER_LOCATIONS>;

// Attribute locations of the vertex layout, bound by name before every program is linked.
inline constexpr GLuint positionAttribute = 0;
inline constexpr GLuint texcoordAttribute = 1;
inline constexpr GLuint colorAttribute = 3;

struct BatchVertex {
    float position[3];
    float texcoord[2];
    unsigned char color[4];
};

class RenderBatch {
public:
    // As raylib: 8192 quads' worth of vertices per buffer and at most 256 draw calls per flush.
    static constexpr std::size_t vertexCapacity = 8192 * 4;
    static constexpr std::size_t maxDrawCalls = 256;

    explicit RenderBatch(GLuint defaultTexture);

    void begin(int mode);
    void end();
    void setColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    void setTexCoord(float u, float v);
    void addVertex(float x, float y);
    // 0 selects the default white texture.
    void setTexture(GLuint texture);
    // Registers a texture to be bound, at the next flush, to unit 1 + the returned slot, as
    // raylib's SetShaderValueTexture does; the slots are emptied after every flush. Returns -1 when
    // all slots are taken.
    int activateExtraTexture(GLuint texture);
    // Flushes first when the program changes, so queued geometry keeps the shader it was drawn with.
    void setShader(GLuint program, const int* locations);
    void setProjection(const Matrix4& projection);
    void flush();

private:
    struct DrawCall {
        GLenum primitive;
        GLint firstVertex;
        GLsizei vertexCount;
        GLuint texture;
    };

    void openDrawCall();
    void appendVertices(std::span<const BatchVertex> newVertices);
    void makeRoomFor(std::size_t count);
    void uploadAndDraw();
    void setFlushUniforms() const;

    GLuint defaultTexture_;
    GlVertexArray vertexArray_;
    GlBuffer vertexBuffer_;
    std::vector<BatchVertex> vertices_;
    std::vector<DrawCall> drawCalls_;

    GLenum primitive_ = GL_TRIANGLES;
    bool assemblingQuads_ = false;
    bool acceptingVertices_ = true;
    std::array<BatchVertex, 4> pendingQuad_{};
    std::size_t pendingQuadVertices_ = 0;
    GLuint texture_;
    unsigned char color_[4] = {255, 255, 255, 255};
    float texcoord_[2] = {0.0f, 0.0f};
    float depth_ = -1.0f;

    std::array<GLuint, 4> extraTextures_{}; // raylib's RL_DEFAULT_BATCH_MAX_TEXTURE_UNITS
    GLuint program_ = 0;
    ShaderLocations locations_{};
    Matrix4 projection_ = identityMatrix();
};

} // namespace Talvine::RaylibStandin
