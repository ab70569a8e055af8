// The GL side of effect compilation: a pass's two shaders are compiled and
// linked once in the device's context, so the driver's messages come back
// with the effect's errors instead of surfacing at the first draw.
#include "platform/d3d9/D3D9Backend.h"
#include "platform/d3d9/D3DXEffectCompiler.h"

#include <epoxy/gl.h>

namespace d3dxfx {
namespace {

// Compiles one stage and returns its handle, or returns 0 after appending the driver's log with a
// stage prefix and deleting the shader.
GLuint compile(GLenum kind, const std::string& text, std::string& log)
{
    GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) {
        return shader;
    }
    char buffer[2048] = {};
    // Passing the size less one on a zeroed buffer keeps a terminating zero even when the log
    // fills the buffer.
    glGetShaderInfoLog(shader, sizeof(buffer) - 1, nullptr, buffer);
    log += (kind == GL_VERTEX_SHADER ? "vertex shader: " : "pixel shader: ") + std::string(buffer);
    glDeleteShader(shader);
    return 0;
}

} // namespace

// Compiles each non-empty text and links the pair when both exist, appending every message to log;
// returns true when no step failed.
bool checkShaderPair(
    IDirect3DDevice9* device, const std::string& vertexText, const std::string& pixelText, std::string& log)
{
    d3d9::DeviceControl* control = d3d9::control(device);
    // Devices without a GL backend check nothing and pass.
    if (control == nullptr || control->backend() != d3d9::BackendKind::GL) {
        return true;
    }
    GLuint vertex = vertexText.empty() ? 0 : compile(GL_VERTEX_SHADER, vertexText, log);
    GLuint pixel = pixelText.empty() ? 0 : compile(GL_FRAGMENT_SHADER, pixelText, log);
    // An empty text counts as success, so a lone shader is compiled but never linked.
    bool ok = (vertexText.empty() || vertex != 0) && (pixelText.empty() || pixel != 0);
    if (ok && vertex != 0 && pixel != 0) {
        GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, pixel);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            char buffer[2048] = {};
            glGetProgramInfoLog(program, sizeof(buffer) - 1, nullptr, buffer);
            log += "link: " + std::string(buffer);
            ok = false;
        }
        // The program and shaders exist only for the check; each is deleted before returning.
        glDeleteProgram(program);
    }
    if (vertex != 0) {
        glDeleteShader(vertex);
    }
    if (pixel != 0) {
        glDeleteShader(pixel);
    }
    return ok;
}

} // namespace d3dxfx
