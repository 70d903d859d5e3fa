// Shader loading and uniforms of the raylib stand-in: stand-in for raylib's shader functions,
// written from raylib's documented behaviour and used only when the real library is missing.
// A missing stage file falls back to the default stage; a stage that fails to compile gives an
// invalid shader (id 0), exactly as raylib does.
#include "graphics.h"
#include "shader_program.h"
#include "trace_log.h"

#include <raylib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

namespace Talvine::RaylibStandin {
namespace {

std::optional<std::string> loadFileText(const char* fileName)
{
    if (fileName == nullptr) {
        return std::nullopt;
    }
    std::ifstream file(fileName, std::ios::binary);
    if (!file.is_open()) {
        traceLog(LOG_WARNING, "FILEIO: [%s] Failed to open text file", fileName);
        return std::nullopt;
    }
    std::string text(std::istreambuf_iterator<char>(file), {});
    traceLog(LOG_INFO, "FILEIO: [%s] Text file loaded successfully", fileName);
    return text;
}

// Shader.locs is a plain pointer in raylib's C API: the table is allocated here and freed by
// UnloadShader.
int* newLocationTable(const ShaderLocations& locations)
{
    auto table = std::make_unique<int[]>(locations.size());
    std::copy(locations.begin(), locations.end(), table.get());
    return table.release();
}

Shader loadShaderFromCode(const std::optional<std::string>& vertexCode, const std::optional<std::string>& fragmentCode)
{
    Graphics* graphics = activeGraphics();
    if (graphics == nullptr) {
        traceLog(LOG_WARNING, "GL: GPU is not ready to load data, trying to load before InitWindow()?");
        return Shader{0, nullptr};
    }
    if (!vertexCode && !fragmentCode) {
        return graphics->defaultShader();
    }
    // The default stages are reused, not compiled again.
    GlShaderObject customVertex;
    GlShaderObject customFragment;
    GLuint vertexShader = graphics->defaultVertexShader();
    GLuint fragmentShader = graphics->defaultFragmentShader();
    if (vertexCode) {
        customVertex = compileShaderStage(vertexCode->c_str(), GL_VERTEX_SHADER);
        vertexShader = customVertex.get();
    }
    if (fragmentCode) {
        customFragment = compileShaderStage(fragmentCode->c_str(), GL_FRAGMENT_SHADER);
        fragmentShader = customFragment.get();
    }
    if (vertexShader == 0 || fragmentShader == 0) {
        ShaderLocations none;
        none.fill(-1);
        return Shader{0, newLocationTable(none)};
    }
    GlProgram program = linkProgram(vertexShader, fragmentShader);
    if (!program) {
        traceLog(LOG_WARNING, "SHADER: Failed to load custom shader code, using default shader");
        return graphics->defaultShader();
    }
    const ShaderLocations locations = lookUpLocations(program.get());
    return Shader{program.release(), newLocationTable(locations)};
}

} // namespace
} // namespace Talvine::RaylibStandin

using namespace Talvine::RaylibStandin;

extern "C" {

Shader LoadShader(const char* vsFileName, const char* fsFileName)
{
    const std::optional<std::string> vertexCode = loadFileText(vsFileName);
    const std::optional<std::string> fragmentCode = loadFileText(fsFileName);
    if (!vertexCode && !fragmentCode) {
        traceLog(LOG_WARNING, "SHADER: Shader files provided are not valid, using default shader");
    }
    return loadShaderFromCode(vertexCode, fragmentCode);
}

bool IsShaderValid(Shader shader) { return shader.id > 0 && shader.locs != nullptr; }

void UnloadShader(Shader shader)
{
    // The default shader belongs to the window and is never unloaded here.
    if (shader.locs == defaultShaderLocations()) {
        return;
    }
    // After CloseWindow the program went with its GL context; only the table is left to free.
    if (activeGraphics() != nullptr && shader.id != 0) {
        glDeleteProgram(shader.id);
    }
    traceLog(LOG_INFO, "SHADER: [ID %u] Unloaded shader program data from VRAM (GPU)", shader.id);
    const std::unique_ptr<int[]> locationTable(shader.locs);
}

int GetShaderLocation(Shader shader, const char* uniformName)
{
    if (activeGraphics() == nullptr || shader.id == 0 || uniformName == nullptr) {
        return -1;
    }
    return glGetUniformLocation(shader.id, uniformName);
}

void SetShaderValue(Shader shader, int locIndex, const void* value, int uniformType)
{
    if (locIndex < 0 || activeGraphics() == nullptr) {
        return;
    }
    // Uniforms are program state: the value applies to everything the next flush draws with it.
    glUseProgram(shader.id);
    const auto* floats = static_cast<const GLfloat*>(value);
    const auto* ints = static_cast<const GLint*>(value);
    const auto* uints = static_cast<const GLuint*>(value);
    switch (uniformType) {
    case SHADER_UNIFORM_FLOAT:
        glUniform1fv(locIndex, 1, floats);
        break;
    case SHADER_UNIFORM_VEC2:
        glUniform2fv(locIndex, 1, floats);
        break;
    case SHADER_UNIFORM_VEC3:
        glUniform3fv(locIndex, 1, floats);
        break;
    case SHADER_UNIFORM_VEC4:
        glUniform4fv(locIndex, 1, floats);
        break;
    case SHADER_UNIFORM_INT:
    case SHADER_UNIFORM_SAMPLER2D:
        glUniform1iv(locIndex, 1, ints);
        break;
    case SHADER_UNIFORM_IVEC2:
        glUniform2iv(locIndex, 1, ints);
        break;
    case SHADER_UNIFORM_IVEC3:
        glUniform3iv(locIndex, 1, ints);
        break;
    case SHADER_UNIFORM_IVEC4:
        glUniform4iv(locIndex, 1, ints);
        break;
    case SHADER_UNIFORM_UINT:
        glUniform1uiv(locIndex, 1, uints);
        break;
    case SHADER_UNIFORM_UIVEC2:
        glUniform2uiv(locIndex, 1, uints);
        break;
    case SHADER_UNIFORM_UIVEC3:
        glUniform3uiv(locIndex, 1, uints);
        break;
    case SHADER_UNIFORM_UIVEC4:
        glUniform4uiv(locIndex, 1, uints);
        break;
    default:
        traceLog(LOG_WARNING, "SHADER: Failed to set uniform value, data type not recognized");
    }
}

void SetShaderValueTexture(Shader shader, int locIndex, Texture2D texture)
{
    Graphics* graphics = activeGraphics();
    if (locIndex < 0 || graphics == nullptr) {
        return;
    }
    glUseProgram(shader.id);
    const int slot = graphics->batch().activateExtraTexture(texture.id);
    if (slot >= 0) {
        glUniform1i(locIndex, 1 + slot);
    }
}

void BeginShaderMode(Shader shader)
{
    if (RenderBatch* batch = activeBatch()) {
        batch->setShader(shader.id, shader.locs);
    }
}

void EndShaderMode(void)
{
    if (Graphics* graphics = activeGraphics()) {
        const Shader defaultShader = graphics->defaultShader();
        graphics->batch().setShader(defaultShader.id, defaultShader.locs);
    }
}
}
