// Building GLSL programs for the raylib stand-in: compiling stages and linking programs with
// raylib's log lines and attribute bindings, and raylib's default shader.
#pragma once

#include "gl_object.h"
#include "render_batch.h"

namespace Talvine::RaylibStandin {

extern const char* const defaultVertexShaderCode;
extern const char* const defaultFragmentShaderCode;

// An empty object when compiling fails; the driver's log is written to raylib's log.
GlShaderObject compileShaderStage(const char* code, GLenum stage);
// An empty object when linking fails. Binds raylib's attribute names to their fixed locations first.
GlProgram linkProgram(GLuint vertexShader, GLuint fragmentShader);
// The attribute and uniform locations raylib looks up by name; -1 where the program lacks one.
ShaderLocations lookUpLocations(GLuint program);

} // namespace Talvine::RaylibStandin
