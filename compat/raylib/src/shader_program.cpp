// GLSL stage compilation, program linking and location look-up for the raylib stand-in,
// logged in raylib's format.
#include "shader_program.h"

#include "trace_log.h"

#include <raylib.h>

#include <string>

namespace Talvine::RaylibStandin {

// Turns GLSL source into linked programs and reads back where their inputs ended up.
// compileShaderStage builds one stage, linkProgram joins a vertex and a fragment stage under fixed
// attribute locations, and lookUpLocations then queries the linked result. Compiling and linking
// log the driver's message on failure and return an empty object, so callers must test for that
// before going on. The tables tie GLSL names to attribute locations and to slots of the location
// table, and every function here that calls GL needs a current context.
const char* const defaultVertexShaderCode = R"(#version 330
in vec3 vertexPosition;
in vec2 vertexTexCoord;
in vec4 vertexColor;
out vec2 fragTexCoord;
out vec4 fragColor;
uniform mat4 mvp;
void main()
{
    fragTexCoord = vertexTexCoord;
    fragColor = vertexColor;
    gl_Position = mvp*vec4(vertexPosition, 1.0);
}
)";

// GL sets uniforms to zero when a program links, so this shader outputs transparent black until
// colDiffuse is given a value. texture0 likewise starts at texture unit 0.
const char* const defaultFragmentShaderCode = R"(#version 330
in vec2 fragTexCoord;
in vec4 fragColor;
out vec4 finalColor;
uniform sampler2D texture0;
uniform vec4 colDiffuse;
void main()
{
    vec4 texelColor = texture(texture0, fragTexCoord);
    finalColor = texelColor*colDiffuse*fragColor;
}
)";

namespace {

struct AttributeBinding {
    const char* name;
    GLuint location;
};

// Vertex data set up for these locations fits any program linked here, whatever order its source
// declares the inputs in. Names that a shader lacks are ignored by GL. An input declared as mat4
// takes four locations in a row, so instanceTransform would then fill 9 to 12.
constexpr AttributeBinding attributeBindings[] = {
    {"vertexPosition", positionAttribute},
    {"vertexTexCoord", texcoordAttribute},
    {"vertexNormal", 2},
    {"vertexColor", colorAttribute},
    {"vertexTangent", 4},
    {"vertexTexCoord2", 5},
    {"vertexBoneIndices", 7},
    {"vertexBoneWeights", 8},
    {"instanceTransform", 9},
};

// Pairs a slot of ShaderLocations, given as a SHADER_LOC_ constant, with the GLSL name whose
// location is stored there.
struct NamedLocation {
    int index;
    const char* name;
};

constexpr NamedLocation attributeLocations[] = {
    {SHADER_LOC_VERTEX_POSITION, "vertexPosition"},
    {SHADER_LOC_VERTEX_TEXCOORD01, "vertexTexCoord"},
    {SHADER_LOC_VERTEX_TEXCOORD02, "vertexTexCoord2"},
    {SHADER_LOC_VERTEX_NORMAL, "vertexNormal"},
    {SHADER_LOC_VERTEX_TANGENT, "vertexTangent"},
    {SHADER_LOC_VERTEX_COLOR, "vertexColor"},
    {SHADER_LOC_VERTEX_BONEIDS, "vertexBoneIndices"},
    {SHADER_LOC_VERTEX_BONEWEIGHTS, "vertexBoneWeights"},
    {SHADER_LOC_VERTEX_INSTANCETRANSFORM, "instanceTransform"},
};

constexpr NamedLocation uniformLocations[] = {
    {SHADER_LOC_MATRIX_MVP, "mvp"},
    {SHADER_LOC_MATRIX_VIEW, "matView"},
    {SHADER_LOC_MATRIX_PROJECTION, "matProjection"},
    {SHADER_LOC_MATRIX_MODEL, "matModel"},
    {SHADER_LOC_MATRIX_NORMAL, "matNormal"},
    {SHADER_LOC_MATRIX_BONETRANSFORMS, "boneMatrices"},
    {SHADER_LOC_COLOR_DIFFUSE, "colDiffuse"},
    {SHADER_LOC_MAP_DIFFUSE, "texture0"},
    {SHADER_LOC_MAP_SPECULAR, "texture1"},
    {SHADER_LOC_MAP_NORMAL, "texture2"},
};

// The info log of a shader or program object, read with that kind's pair of queries.
template <class GetParameter, class GetLog>
std::string infoLog(GLuint object, GetParameter getParameter, GetLog getLog)
{
    // GL counts the terminating null in the length: a log of "abc" reports 4, and a missing log
    // reports 0. At least one byte is kept so the text is terminated either way, and returning
    // through c_str() drops the null.
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    getLog(object, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text.c_str();
}

std::string shaderInfoLog(GLuint shader) { return infoLog(shader, glGetShaderiv, glGetShaderInfoLog); }

std::string programInfoLog(GLuint program) { return infoLog(program, glGetProgramiv, glGetProgramInfoLog); }

const char* stageName(GLenum stage) { return stage == GL_VERTEX_SHADER ? "vertex" : "fragment"; }

} // namespace

GlShaderObject compileShaderStage(const char* code, GLenum stage)
{
    GlShaderObject shader(glCreateShader(stage));
    // The null length array makes GL read code up to its terminating null.
    glShaderSource(shader.get(), 1, &code, nullptr);
    glCompileShader(shader.get());
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        traceLog(LOG_WARNING, "SHADER: [ID %u] Failed to compile %s shader code", shader.get(), stageName(stage));
        traceLog(LOG_WARNING, "SHADER: [ID %u] Compile error: %s", shader.get(), shaderInfoLog(shader.get()).c_str());
        return {};
    }
    traceLog(LOG_INFO, "SHADER: [ID %u] %s shader compiled successfully", shader.get(),
             stage == GL_VERTEX_SHADER ? "Vertex" : "Fragment");
    return shader;
}

GlProgram linkProgram(GLuint vertexShader, GLuint fragmentShader)
{
    GlProgram program(glCreateProgram());
    glAttachShader(program.get(), vertexShader);
    glAttachShader(program.get(), fragmentShader);
    // Bindings take effect only at the next link, so they must come before glLinkProgram.
    for (const AttributeBinding& binding : attributeBindings) {
        glBindAttribLocation(program.get(), binding.location, binding.name);
    }
    glLinkProgram(program.get());
    // The stages stay with their owners; the linked program no longer needs them attached.
    glDetachShader(program.get(), vertexShader);
    // Detaching before the status check covers a failed link too, and leaves shared default stages
    // free for the next program.
    glDetachShader(program.get(), fragmentShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        traceLog(LOG_WARNING, "SHADER: [ID %u] Failed to link shader program", program.get());
        traceLog(LOG_WARNING, "SHADER: [ID %u] Link error: %s", program.get(), programInfoLog(program.get()).c_str());
        return {};
    }
    traceLog(LOG_INFO, "SHADER: [ID %u] Program shader loaded successfully", program.get());
    return program;
}

ShaderLocations lookUpLocations(GLuint program)
{
    ShaderLocations locations;
    // Slots that neither table names keep -1, which GL ignores when it is passed as a uniform
    // location.
    locations.fill(-1);
    for (const NamedLocation& attribute : attributeLocations) {
        // The location is asked for rather than copied from attributeBindings, because a layout
        // qualifier in the source overrides the binding and an unused input has no location at
        // all.
        locations[static_cast<std::size_t>(attribute.index)] = glGetAttribLocation(program, attribute.name);
    }
    for (const NamedLocation& uniform : uniformLocations) {
        locations[static_cast<std::size_t>(uniform.index)] = glGetUniformLocation(program, uniform.name);
    }
    return locations;
}

} // namespace Talvine::RaylibStandin
