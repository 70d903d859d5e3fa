// The vertex batch of the raylib stand-in's rlgl layer. Quads are stored as two triangles, so
// lines, triangles and quads need only glDrawArrays; colour travels as 4 normalised bytes.
#include "render_batch.h"

#include "trace_log.h"

#include <raylib.h>

#include <algorithm>
#include <cstddef>

namespace Talvine::RaylibStandin {
namespace {

// rlEnd moves later geometry slightly towards the viewer, as raylib does.
constexpr float depthStepPerEnd = 1.0f / 20000.0f;

// While a buffer is bound to GL_ARRAY_BUFFER, glVertexAttribPointer reads its pointer argument as
// a byte offset into that buffer.
const void* attributeOffset(std::size_t offset) { return reinterpret_cast<const void*>(offset); }

} // namespace

Matrix4 identityMatrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix4 pixelProjection(int width, int height)
{
    // Orthographic projection with left 0, right width, bottom height, top 0, near 0, far 1.
    Matrix4 projection{};
    // For a target 800 wide and 450 high, x = 0 maps to -1 and x = 800 to 2 - 1 = 1, while y = 0
    // maps to 1 and y = 450 to -2 + 1 = -1, which turns the y axis downwards.
    projection[0] = 2.0f / static_cast<float>(width);
    projection[5] = -2.0f / static_cast<float>(height);
    // Depth becomes -2z - 1: z = -1, where each batch starts, lands on the far plane at 1, and z =
    // 0 on the near plane at -1.
    projection[10] = -2.0f;
    projection[12] = -1.0f;
    projection[13] = 1.0f;
    projection[14] = -1.0f;
    projection[15] = 1.0f;
    return projection;
}

RenderBatch::RenderBatch(GLuint defaultTexture)
    : defaultTexture_(defaultTexture), vertexArray_(generate<GlVertexArray>(glGenVertexArrays)),
      vertexBuffer_(generate<GlBuffer>(glGenBuffers)), texture_(defaultTexture)
{
    // makeRoomFor and openDrawCall keep both vectors within these sizes, so they do not reallocate
    // while drawing.
    vertices_.reserve(vertexCapacity);
    drawCalls_.reserve(maxDrawCalls);
    // The list holds at least one draw call from here on; appendVertices and openDrawCall use
    // back() without checking.
    drawCalls_.push_back(DrawCall{primitive_, 0, 0, texture_});
    locations_.fill(-1);
    traceLog(LOG_INFO, "RLGL: Render batch vertex buffers loaded successfully in RAM (CPU)");

    // The vertex array records the attribute layout together with the buffer it reads from, so
    // uploadAndDraw only has to bind it again.
    glBindVertexArray(vertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity * sizeof(BatchVertex)), nullptr,
                 GL_STREAM_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(BatchVertex));
    glVertexAttribPointer(positionAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                          attributeOffset(offsetof(BatchVertex, position)));
    glVertexAttribPointer(texcoordAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                          attributeOffset(offsetof(BatchVertex, texcoord)));
    glVertexAttribPointer(colorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          attributeOffset(offsetof(BatchVertex, color)));
    glEnableVertexAttribArray(positionAttribute);
    glEnableVertexAttribArray(texcoordAttribute);
    glEnableVertexAttribArray(colorAttribute);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    traceLog(LOG_INFO, "RLGL: Render batch vertex buffers loaded successfully in VRAM (GPU)");
}

void RenderBatch::begin(int mode)
{
    GLenum primitive = GL_TRIANGLES;
    switch (mode) {
    case RL_LINES:
        primitive = GL_LINES;
        break;
    case RL_TRIANGLES:
    case RL_QUADS:
        primitive = GL_TRIANGLES;
        break;
    default:
        traceLog(LOG_WARNING, "RLGL: Draw mode %i is not supported, its vertices are ignored", mode);
        // Vertices are dropped until end() or a begin() with a supported mode.
        acceptingVertices_ = false;
        return;
    }
    acceptingVertices_ = true;
    assemblingQuads_ = mode == RL_QUADS;
    pendingQuadVertices_ = 0;
    // Quads are stored as triangles, so switching between RL_TRIANGLES and RL_QUADS stays in the
    // same draw call; only a change to or from lines opens another.
    if (primitive != primitive_) {
        primitive_ = primitive;
        openDrawCall();
    }
}

void RenderBatch::end()
{
    // An unfinished quad has no shape to draw.
    pendingQuadVertices_ = 0;
    // Vertices are accepted again even outside a begin/end pair, and are then assembled in the
    // last supported mode.
    acceptingVertices_ = true;
    depth_ += depthStepPerEnd;
}

void RenderBatch::setColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    color_[0] = r;
    color_[1] = g;
    color_[2] = b;
    color_[3] = a;
}

void RenderBatch::setTexCoord(float u, float v)
{
    texcoord_[0] = u;
    texcoord_[1] = v;
}

void RenderBatch::addVertex(float x, float y)
{
    if (!acceptingVertices_) {
        return;
    }
    // Each vertex takes a copy of the current colour, texture coordinate and depth, so later
    // setter calls affect only the vertices that follow.
    const BatchVertex vertex{
        {x, y, depth_}, {texcoord_[0], texcoord_[1]}, {color_[0], color_[1], color_[2], color_[3]}};
    if (!assemblingQuads_) {
        appendVertices({&vertex, 1});
        return;
    }
    pendingQuad_[pendingQuadVertices_++] = vertex;
    if (pendingQuadVertices_ == pendingQuad_.size()) {
        const auto& q = pendingQuad_;
        // Corners 0, 1, 2, 3 become the triangles 0-1-2 and 0-2-3, which share the diagonal 0-2
        // and keep the quad's winding, so face culling treats both halves alike.
        const std::array<BatchVertex, 6> triangles{q[0], q[1], q[2], q[0], q[2], q[3]};
        pendingQuadVertices_ = 0;
        appendVertices(triangles);
    }
}

void RenderBatch::setTexture(GLuint texture)
{
    const GLuint selected = texture != 0 ? texture : defaultTexture_;
    if (selected != texture_) {
        texture_ = selected;
        // Vertices already stored keep their old texture. A quad still being assembled goes into
        // the draw call that is open when its fourth corner arrives.
        openDrawCall();
    }
}

void RenderBatch::setShader(GLuint program, const int* locations)
{
    if (program != program_) {
        // Has to run before program_ changes, because uploadAndDraw draws with whatever program_
        // holds at that moment.
        flush();
        program_ = program;
    }
    if (locations != nullptr) {
        // The whole table is copied, so a non-null pointer must lead to RL_MAX_SHADER_LOCATIONS
        // entries. This happens even for an unchanged program, which lets its locations be
        // refreshed.
        std::copy_n(locations, locations_.size(), locations_.begin());
    } else {
        locations_.fill(-1);
    }
}

// Does not flush: the matrix applies to everything queued at the next flush, so a caller that
// changes targets has to flush beforehand, as Graphics::useTarget does.
void RenderBatch::setProjection(const Matrix4& projection) { projection_ = projection; }

int RenderBatch::activateExtraTexture(GLuint texture)
{
    for (std::size_t slot = 0; slot < extraTextures_.size(); ++slot) {
        // Slots fill from the front, so the first 0 marks the end of those in use. Registering
        // textures 7, 9 and 7 again returns 0, 1 and 0; a fifth different texture finds no slot.
        if (extraTextures_[slot] == texture || extraTextures_[slot] == 0) {
            extraTextures_[slot] = texture;
            return static_cast<int>(slot);
        }
    }
    return -1;
}

void RenderBatch::flush()
{
    // Without a program (a shader that failed to build) the result would be undefined: skip it.
    if (!vertices_.empty() && program_ != 0) {
        uploadAndDraw();
    }
    // The queue is emptied even when nothing could be drawn, so geometry without a program does
    // not pile up.
    vertices_.clear();
    // The fresh draw call takes over the current primitive and texture, so drawing can go on
    // without selecting them again.
    drawCalls_.assign(1, DrawCall{primitive_, 0, 0, texture_});
    extraTextures_.fill(0);
    depth_ = -1.0f;
}

void RenderBatch::openDrawCall()
{
    DrawCall& current = drawCalls_.back();
    // A call without vertices is retargeted instead of being left behind, so several texture
    // changes in a row use up only one of the draw calls.
    if (current.vertexCount == 0) {
        current.primitive = primitive_;
        current.texture = texture_;
    } else if (drawCalls_.size() == maxDrawCalls) {
        // Flushing is enough here: callers set primitive_ and texture_ first, and flush opens its
        // new draw call with them.
        flush();
    } else {
        drawCalls_.push_back(DrawCall{primitive_, static_cast<GLint>(vertices_.size()), 0, texture_});
    }
}

void RenderBatch::appendVertices(std::span<const BatchVertex> newVertices)
{
    // Must precede the insert and the count, since a flush in here replaces the draw call that
    // back() refers to.
    makeRoomFor(newVertices.size());
    vertices_.insert(vertices_.end(), newVertices.begin(), newVertices.end());
    drawCalls_.back().vertexCount += static_cast<GLsizei>(newVertices.size());
}

void RenderBatch::makeRoomFor(std::size_t count)
{
    if (vertices_.size() + count <= vertexCapacity) {
        return;
    }
    // Draw what is complete and carry an unfinished line or triangle over into the fresh batch,
    // so a long rlBegin/rlEnd run continues seamlessly.
    DrawCall& current = drawCalls_.back();
    const std::size_t verticesPerPrimitive = current.primitive == GL_LINES ? 2 : 3;
    // With single triangle vertices filling all 32768 places, 32768 % 3 = 2: the flush draws 10922
    // triangles and the last two vertices wait for their third. Quads arrive six vertices at a
    // time and leave no remainder.
    const std::size_t unfinished = static_cast<std::size_t>(current.vertexCount) % verticesPerPrimitive;
    // Two places suffice, as a remainder by 2 or 3 is at most 2. The copy is needed because flush
    // clears vertices_.
    std::array<BatchVertex, 2> carried{};
    std::copy(vertices_.end() - static_cast<std::ptrdiff_t>(unfinished), vertices_.end(), carried.begin());
    vertices_.resize(vertices_.size() - unfinished);
    current.vertexCount -= static_cast<GLsizei>(unfinished);
    flush();
    // Calls back into appendVertices, but at most two vertices go into an emptied buffer, so it
    // does not recurse further.
    appendVertices(std::span(carried).first(unfinished));
}

void RenderBatch::uploadAndDraw()
{
    glBindVertexArray(vertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.get());
    // Orphan the previous storage so the driver need not wait for the last flush to finish.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity * sizeof(BatchVertex)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(BatchVertex)),
                    vertices_.data());
    glUseProgram(program_);
    // glUniform calls act on the current program, so this has to follow glUseProgram.
    setFlushUniforms();
    for (std::size_t slot = 0; slot < extraTextures_.size(); ++slot) {
        if (extraTextures_[slot] != 0) {
            // Unit 0 is left to the texture of each draw call, so slot 0 goes to unit 1 and slot 3
            // to unit 4.
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE1 + slot));
            glBindTexture(GL_TEXTURE_2D, extraTextures_[slot]);
        }
    }
    glActiveTexture(GL_TEXTURE0);
    for (const DrawCall& call : drawCalls_) {
        // Only the last draw call can be empty, for instance after a texture change with no
        // vertices following it.
        if (call.vertexCount > 0) {
            glBindTexture(GL_TEXTURE_2D, call.texture);
            glDrawArrays(call.primitive, call.firstVertex, call.vertexCount);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    for (std::size_t slot = 0; slot < extraTextures_.size(); ++slot) {
        if (extraTextures_[slot] != 0) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE1 + slot));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    }
    // Leaves unit 0 active, so that later glBindTexture calls elsewhere do not land on an extra
    // unit.
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void RenderBatch::setFlushUniforms() const
{
    const auto setMatrix = [this](int locationIndex, const Matrix4& matrix) {
        const int location = locations_[static_cast<std::size_t>(locationIndex)];
        // A location of -1 means the shader has no such uniform, and the matrix is skipped.
        if (location >= 0) {
            glUniformMatrix4fv(location, 1, GL_FALSE, matrix.data());
        }
    };
    // The model-view transform is always the identity here, so mvp is the projection.
    const Matrix4 identity = identityMatrix();
    setMatrix(SHADER_LOC_MATRIX_MVP, projection_);
    setMatrix(SHADER_LOC_MATRIX_PROJECTION, projection_);
    setMatrix(SHADER_LOC_MATRIX_VIEW, identity);
    setMatrix(SHADER_LOC_MATRIX_MODEL, identity);
    setMatrix(SHADER_LOC_MATRIX_NORMAL, identity);
    if (const int location = locations_[SHADER_LOC_COLOR_DIFFUSE]; location >= 0) {
        // White is neutral for a shader that multiplies by this colour; the tint already travels
        // in the vertices.
        glUniform4f(location, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (const int location = locations_[SHADER_LOC_MAP_DIFFUSE]; location >= 0) {
        // Points the sampler at unit 0, where uploadAndDraw binds the texture of each draw call.
        glUniform1i(location, 0);
    }
}

} // namespace Talvine::RaylibStandin
