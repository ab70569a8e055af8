// The OpenGL 3.3 core back end: an SDL window's context, GL textures and
// buffers mirroring the device's objects, fixed-function states emulated by
// one shader of ours, and Present as a blit (with the gamma ramp) to the window.
//
// Rows are kept top first everywhere, as the engine lays out texels: drawing
// flips clip-space y, so render targets, uploaded textures and read-backs
// agree, and only the final blit to the window flips back.
#include "platform/WindowInternal.h"
#include "platform/d3d9/DeviceCore.h"
#include "platform/d3d9/PixelFormats.h"

#include "platform/LogSink.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace d3d9 {
namespace {

// GL texture standing behind a device texture or surface; name stays 0 until glGenTextures fills
// it. The destructor deletes the name only while some GL context is current. backendShutdown may
// already have deleted the context, which takes its names with it.
struct GLTexture final : BackendObject {
    GLuint name = 0;
    // Six-faced stores get GL_TEXTURE_CUBE_MAP. allocateLevel, attach and backendUploadSurface
    // then turn each face into GL_TEXTURE_CUBE_MAP_POSITIVE_X + face.
    GLenum target = GL_TEXTURE_2D;
    ~GLTexture() override
    {
        if (name != 0 && SDL_GL_GetCurrentContext() != nullptr) {
            glDeleteTextures(1, &name);
        }
    }
};

// GL buffer object for a vertex or index buffer store. It is created from the store's whole byte
// array and refreshed in ranges by backendUploadBuffer. The destructor follows the same
// current-context rule as GLTexture.
struct GLBuffer final : BackendObject {
    GLuint name = 0;
    ~GLBuffer() override
    {
        if (name != 0 && SDL_GL_GetCurrentContext() != nullptr) {
            glDeleteBuffers(1, &name);
        }
    }
};

// Programs linked from a vertex and a pixel shader, by the shaders' serial
// numbers: a released shader's address (or GL name) is soon given to a new
// one, which must not find the old program; a serial is never given again.
struct ProgramCache {
    // Keys are (vertex serial, pixel serial) as built in chooseProgram. A value of 0 records a
    // pair that failed to link, so that pair is not linked again.
    std::map<std::pair<uint64_t, uint64_t>, GLuint> programs;

    // Deletes the programs a shader that goes away was linked into.
    void forget(uint64_t serial)
    {
        // map::erase returns the next iterator, so the loop advances by hand only past the entries
        // it keeps.
        for (auto it = programs.begin(); it != programs.end();) {
            if (it->first.first == serial || it->first.second == serial) {
                glDeleteProgram(it->second);
                it = programs.erase(it);
            } else {
                ++it;
            }
        }
    }
};

// Compiled GL shader of an application shader object. serial is its key in the program cache.
// programs is a weak reference, so a shader that outlives the device finds the cache gone and has
// nothing to forget.
struct GLShader final : BackendObject {
    GLuint name = 0;
    uint64_t serial = 0;
    std::weak_ptr<ProgramCache> programs;
    ~GLShader() override
    {
        if (name != 0 && SDL_GL_GetCurrentContext() != nullptr) {
            // lock() is empty once the device and its cache are gone. The shader name is still
            // deleted whenever a context is current.
            if (std::shared_ptr<ProgramCache> cache = programs.lock()) {
                cache->forget(serial);
            }
            glDeleteShader(name);
        }
    }
};

// How a format goes to GL; `decode` formats are uploaded as BGRA bytes.
struct GLFormat {
    // For the S3TC cases this is the compressed format, and format and type are then 0.
    GLint internal;
    GLenum format;
    GLenum type;
    // Swizzle set once when the texture is created. GL_ONE forces opaque alpha for X formats.
    // Single- and two-channel textures spread red (and green) into the channels the D3D format
    // names, e.g. L8 samples as (L, L, L, 1) and A8 as (0, 0, 0, A).
    GLint swizzle[4];
    // When true, backendUploadSurface runs the bytes through decodeToArgb and sends them as BGRA.
    bool decode;
    // When true, the glCompressed* calls take the block data unchanged.
    bool compressed;
};

// s3tc tells whether the context offers GL_EXT_texture_compression_s3tc. Example: D3DFMT_X8R8G8B8
// uploads its bytes as GL_BGRA into GL_RGBA8, with alpha swizzled to 1.
GLFormat glFormatOf(D3DFORMAT f, bool s3tc)
{
    const GLint rgba[4] = { GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA };
    auto make
        = [&](GLint internal, GLenum format, GLenum type, const GLint* sw, bool decode, bool compressed) {
              GLFormat g { internal, format, type, {}, decode, compressed };
              std::copy(sw, sw + 4, g.swizzle);
              return g;
          };
    const GLint opaque[4] = { GL_RED, GL_GREEN, GL_BLUE, GL_ONE };
    const GLint alphaOnly[4] = { GL_ZERO, GL_ZERO, GL_ZERO, GL_RED };
    const GLint lum[4] = { GL_RED, GL_RED, GL_RED, GL_ONE };
    const GLint lumAlpha[4] = { GL_RED, GL_RED, GL_RED, GL_GREEN };
    const GLint redOnly[4] = { GL_RED, GL_ONE, GL_ONE, GL_ONE };
    const GLint redGreen[4] = { GL_RED, GL_GREEN, GL_ONE, GL_ONE };
    switch (f) {
    case D3DFMT_A8R8G8B8:
        return make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, rgba, false, false);
    case D3DFMT_X8R8G8B8:
        return make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, opaque, false, false);
    case D3DFMT_A8B8G8R8:
        return make(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, rgba, false, false);
    case D3DFMT_X8B8G8R8:
        return make(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, opaque, false, false);
    case D3DFMT_R5G6B5:
        return make(GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, rgba, false, false);
    case D3DFMT_A1R5G5B5:
        return make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, rgba, false, false);
    case D3DFMT_X1R5G5B5:
        return make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, opaque, false, false);
    case D3DFMT_A4R4G4B4:
        return make(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, rgba, false, false);
    case D3DFMT_A8:
        return make(GL_R8, GL_RED, GL_UNSIGNED_BYTE, alphaOnly, false, false);
    case D3DFMT_L8:
        return make(GL_R8, GL_RED, GL_UNSIGNED_BYTE, lum, false, false);
    case D3DFMT_A8L8:
        return make(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, lumAlpha, false, false);
    case D3DFMT_R16F:
        return make(GL_R16F, GL_RED, GL_HALF_FLOAT, redOnly, false, false);
    case D3DFMT_G16R16F:
        return make(GL_RG16F, GL_RG, GL_HALF_FLOAT, redGreen, false, false);
    case D3DFMT_A16B16G16R16F:
        return make(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, rgba, false, false);
    case D3DFMT_R32F:
        return make(GL_R32F, GL_RED, GL_FLOAT, redOnly, false, false);
    case D3DFMT_G32R32F:
        return make(GL_RG32F, GL_RG, GL_FLOAT, redGreen, false, false);
    case D3DFMT_A32B32G32R32F:
        return make(GL_RGBA32F, GL_RGBA, GL_FLOAT, rgba, false, false);
    case D3DFMT_DXT1:
        if (s3tc) {
            return make(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, rgba, false, true);
        }
        break;
    // DXT2 and DXT4 share the block layouts of DXT3 and DXT5, so they go to the same GL formats.
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        if (s3tc) {
            return make(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, rgba, false, true);
        }
        break;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        if (s3tc) {
            return make(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, rgba, false, true);
        }
        break;
    // Every depth format becomes one packed 24-bit depth / 8-bit stencil texture, so any of them
    // can serve as the depth-stencil attachment in bindTargets. backendUploadSurface and
    // backendReadSurface leave these formats alone.
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D32:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
        return make(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, rgba, false, false);
    default:
        break;
    }
    // Everything else (and DXT without the extension) goes up as decoded BGRA.
    const FormatInfo* info = formatInfo(f);
    // A format with no info is treated as having no alpha, so it samples opaque.
    bool alpha = info != nullptr && info->hasAlpha;
    return make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, alpha ? rgba : opaque, true, false);
}

// Fixed-function vertex stage. Attribute locations match attributeLocation: 0 position, 1 normal,
// 2–3 colours, 4–6 the first three texture sets. POSITIONT vertices are turned from pixels back
// into clip space through uViewport. They are then scaled by w = 1/rhw, so the divide returns the
// same NDC with perspective-correct interpolation; e.g. viewport x 0, width 800, x 0 gives
// (0.5/800)*2−1 = −0.99875. z is moved from 0..w to −w..w and y is flipped.
const char* const kFixedVertex = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor0;
layout(location = 3) in vec4 aColor1;
layout(location = 4) in vec4 aTex0;
layout(location = 5) in vec4 aTex1;
layout(location = 6) in vec4 aTex2;
uniform mat4 uWorldViewProj;
uniform mat4 uWorld;
uniform int uPretransformed;
uniform vec4 uViewport;
uniform int uHasColor0;
uniform int uHasColor1;
uniform int uLighting;
uniform int uLightCount;
uniform vec4 uLightDir[8];
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightAmbient[8];
uniform vec4 uAmbient;
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatEmissive;
uniform int uDiffuseFromVertex;
uniform ivec3 uTexIndex;
out vec4 vColor0;
out vec4 vColor1;
out vec4 vTex[3];
out float vDepth;
vec4 texSet(int i) { return i == 0 ? aTex0 : (i == 1 ? aTex1 : aTex2); }
void main()
{
    vec4 pos;
    if (uPretransformed == 1) {
        float w = aPosition.w == 0.0 ? 1.0 : 1.0 / aPosition.w;
        vec2 ndc = vec2((aPosition.x + 0.5 - uViewport.x) / uViewport.z * 2.0 - 1.0,
                        1.0 - (aPosition.y + 0.5 - uViewport.y) / uViewport.w * 2.0);
        pos = vec4(ndc * w, aPosition.z * w, w);
    } else {
        pos = uWorldViewProj * vec4(aPosition.xyz, 1.0);
    }
    vDepth = pos.w;
    pos.z = pos.z * 2.0 - pos.w;
    pos.y = -pos.y;
    gl_Position = pos;
    vec4 diffuse = uHasColor0 == 1 ? aColor0 : vec4(1.0);
    if (uLighting == 1 && uPretransformed == 0) {
        vec3 n = normalize(mat3(uWorld) * aNormal);
        vec4 matDiffuse = (uDiffuseFromVertex == 1 && uHasColor0 == 1) ? aColor0 : uMatDiffuse;
        vec3 lit = uMatEmissive.rgb + uAmbient.rgb * uMatAmbient.rgb;
        for (int i = 0; i < uLightCount; ++i) {
            lit += uLightAmbient[i].rgb * uMatAmbient.rgb;
            lit += max(dot(n, -uLightDir[i].xyz), 0.0) * uLightDiffuse[i].rgb * matDiffuse.rgb;
        }
        diffuse = vec4(clamp(lit, 0.0, 1.0), matDiffuse.a);
    }
    vColor0 = diffuse;
    vColor1 = uHasColor1 == 1 ? aColor1 : vec4(0.0);
    vTex[0] = texSet(uTexIndex.x);
    vTex[1] = texSet(uTexIndex.y);
    vTex[2] = texSet(uTexIndex.z);
}
)";

// Fixed-function pixel stage. Up to three stages fold into current, stopping at the first colour
// op of 1 (D3DTOP_DISABLE). Argument codes follow D3DTA: the low 4 bits pick diffuse, current,
// texture, factor or specular (others read current), 16 complements and 32 replicates alpha. Ops
// follow D3DTOP numbering, and unknown ops modulate. Alpha functions follow D3DCMP numbering, with
// half a 1/255 step of slack on the equal tests. Fog modes 1, 2 and 3 are exp, exp2 and linear
// over vDepth, the clip w.
const char* const kFixedFragment = R"(#version 330 core
in vec4 vColor0;
in vec4 vColor1;
in vec4 vTex[3];
in float vDepth;
uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
uniform sampler2D uTexture2;
uniform ivec3 uHasTexture;
uniform ivec3 uColorOp;
uniform ivec3 uColorArg1;
uniform ivec3 uColorArg2;
uniform ivec3 uAlphaOp;
uniform ivec3 uAlphaArg1;
uniform ivec3 uAlphaArg2;
uniform vec4 uTextureFactor;
uniform int uAlphaTest;
uniform int uAlphaFunc;
uniform float uAlphaRef;
uniform int uFogMode;
uniform vec4 uFogColor;
uniform vec3 uFogParams;
uniform int uSpecular;
out vec4 fragColor;
vec4 argument(int a, vec4 current, vec4 tex)
{
    int s = a & 15;
    vec4 r = s == 0 ? vColor0 : (s == 1 ? current : (s == 2 ? tex : (s == 3 ? uTextureFactor : (s == 4 ? vColor1 : current))));
    if ((a & 16) != 0) r = vec4(1.0) - r;
    if ((a & 32) != 0) r = vec4(r.a);
    return r;
}
vec4 operation(int op, vec4 a1, vec4 a2, vec4 current, vec4 tex)
{
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return a1 * a2 * 2.0;
    if (op == 6) return a1 * a2 * 4.0;
    if (op == 7) return a1 + a2;
    if (op == 8) return a1 + a2 - 0.5;
    if (op == 9) return (a1 + a2 - 0.5) * 2.0;
    if (op == 10) return a1 - a2;
    if (op == 11) return a1 + a2 - a1 * a2;
    if (op == 12) return mix(a2, a1, vColor0.a);
    if (op == 13) return mix(a2, a1, tex.a);
    if (op == 14) return mix(a2, a1, uTextureFactor.a);
    if (op == 16) return mix(a2, a1, current.a);
    if (op == 24) return vec4(clamp(4.0 * dot(a1.rgb - 0.5, a2.rgb - 0.5), 0.0, 1.0));
    return a1 * a2;
}
bool passes(float a)
{
    if (uAlphaFunc == 1) return false;
    if (uAlphaFunc == 2) return a < uAlphaRef;
    if (uAlphaFunc == 3) return abs(a - uAlphaRef) < 0.5 / 255.0;
    if (uAlphaFunc == 4) return a <= uAlphaRef + 0.5 / 255.0;
    if (uAlphaFunc == 5) return a > uAlphaRef;
    if (uAlphaFunc == 6) return abs(a - uAlphaRef) >= 0.5 / 255.0;
    if (uAlphaFunc == 7) return a >= uAlphaRef - 0.5 / 255.0;
    return true;
}
void main()
{
    vec4 current = vColor0;
    for (int stage = 0; stage < 3; ++stage) {
        if (uColorOp[stage] == 1) break;
        vec4 tex = vec4(1.0);
        if (uHasTexture[stage] == 1) {
            vec2 uv = vTex[stage].xy;
            tex = stage == 0 ? texture(uTexture0, uv) : (stage == 1 ? texture(uTexture1, uv) : texture(uTexture2, uv));
        }
        vec4 c = operation(uColorOp[stage], argument(uColorArg1[stage], current, tex), argument(uColorArg2[stage], current, tex), current, tex);
        vec4 a = uAlphaOp[stage] == 1 ? current : operation(uAlphaOp[stage], argument(uAlphaArg1[stage], current, tex), argument(uAlphaArg2[stage], current, tex), current, tex);
        current = clamp(vec4(c.rgb, a.a), 0.0, 1.0);
    }
    if (uSpecular == 1) current.rgb = clamp(current.rgb + vColor1.rgb, 0.0, 1.0);
    if (uAlphaTest == 1 && !passes(current.a)) discard;
    if (uFogMode != 0) {
        float f = 1.0;
        if (uFogMode == 3) f = (uFogParams.y - vDepth) / max(uFogParams.y - uFogParams.x, 0.0001);
        if (uFogMode == 1) f = exp(-uFogParams.z * vDepth);
        if (uFogMode == 2) f = exp(-(uFogParams.z * vDepth) * (uFogParams.z * vDepth));
        current.rgb = mix(uFogColor.rgb, current.rgb, clamp(f, 0.0, 1.0));
    }
    fragColor = current;
}
)";

// Full-screen triangle with no vertex data. Vertex ids 0, 1, 2 give p = (0,0), (2,0), (0,2), i.e.
// clip corners (−1,−1), (3,−1), (−1,3), which cover the window. vUv.y = 1 − p.y turns the
// top-first back buffer upright.
const char* const kBlitVertex = R"(#version 330 core
out vec2 vUv;
void main()
{
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = vec2(p.x, 1.0 - p.y);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Each channel is looked up in its own channel of the 256×1 gamma texture, e.g. red 0.5 reads red
// near texel 128. Alpha is written as 1.
const char* const kBlitFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
uniform sampler2D uGamma;
out vec4 fragColor;
void main()
{
    vec4 c = texture(uImage, vUv);
    fragColor = vec4(texture(uGamma, vec2(c.r, 0.5)).r, texture(uGamma, vec2(c.g, 0.5)).g,
                     texture(uGamma, vec2(c.b, 0.5)).b, 1.0);
}
)";

// Returns the shader name, or 0 with the info log in log (cut to 2047 characters) after deleting
// the failed shader.
GLuint compileShader(GLenum kind, const std::string& source, std::string& log)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetShaderInfoLog(shader, sizeof(buffer) - 1, nullptr, buffer);
        log = buffer;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Same contract as compileShader, for a program. The shaders stay attached and remain the caller's
// to delete.
GLuint linkProgram(GLuint vertex, GLuint fragment, std::string& log)
{
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetProgramInfoLog(program, sizeof(buffer) - 1, nullptr, buffer);
        log = buffer;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Unknown factors, D3DBLEND_BOTHSRCALPHA among them, come back as GL_ONE. applyRasterStates
// handles BOTHSRCALPHA itself.
GLenum blendFactor(DWORD b)
{
    switch (b) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR:
        return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

GLenum blendOp(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// Indexed by D3DCMP value: 1 NEVER to 8 ALWAYS map in order, and 0 or anything past 8 gives
// GL_ALWAYS. Example: D3DCMP_LESSEQUAL (4) gives GL_LEQUAL.
GLenum compareFunc(DWORD f)
{
    static const GLenum table[] = { GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER,
        GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS };
    return f < 9 ? table[f] : GL_ALWAYS;
}

// Indexed by D3DSTENCILOP value. INCRSAT (4) and DECRSAT (5) become the clamping GL_INCR and
// GL_DECR, while INCR (7) and DECR (8) become the wrapping ones. Index 0 and out-of-range values
// keep.
GLenum stencilOp(DWORD op)
{
    static const GLenum table[]
        = { GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP };
    return op < 9 ? table[op] : GL_KEEP;
}

// Mirror-once has no GL mode here and clamps to the edge. Wrap and unknown values repeat.
GLenum addressMode(DWORD a)
{
    switch (a) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_MIRRORONCE:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// Triangle lists and any unknown type draw as GL_TRIANGLES.
GLenum primitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// Attribute location of a declaration usage, -1 when the shaders have none.
int attributeLocation(BYTE usage, BYTE index)
{
    // Locations 0–6 feed the fixed vertex shader: colour index 0/1 goes to 2/3, and texcoord n
    // goes to 4 + n, up to 11. Tangent, binormal, blend weights and blend indices take 12–15.
    // Application shaders receive these usages only at the same locations.
    switch (usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT:
        return index == 0 ? 0 : -1;
    case D3DDECLUSAGE_NORMAL:
        return index == 0 ? 1 : -1;
    case D3DDECLUSAGE_COLOR:
        return index < 2 ? 2 + index : -1;
    case D3DDECLUSAGE_TEXCOORD:
        return index < 8 ? 4 + index : -1;
    case D3DDECLUSAGE_TANGENT:
        return 12;
    case D3DDECLUSAGE_BINORMAL:
        return 13;
    case D3DDECLUSAGE_BLENDWEIGHT:
        return 14;
    case D3DDECLUSAGE_BLENDINDICES:
        return 15;
    default:
        return -1;
    }
}

// Describes one declaration element to the bound VAO, reading from whatever buffer is bound to
// GL_ARRAY_BUFFER at the call. Float types take their component count from the enum distance,
// FLOAT1 → 1 up to FLOAT4 → 4.
void attributePointer(GLuint location, BYTE type, GLsizei stride, const void* offset)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_FLOAT4:
        glVertexAttribPointer(location, type - D3DDECLTYPE_FLOAT1 + 1, GL_FLOAT, GL_FALSE, stride, offset);
        break;
    case D3DDECLTYPE_D3DCOLOR:
        // Size GL_BGRA with normalised bytes reads a D3DCOLOR's stored B, G, R, A bytes as the
        // shader's (r, g, b, a), so colours need no swizzle.
        glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset);
        break;
    case D3DDECLTYPE_UBYTE4:
        glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, offset);
        break;
    case D3DDECLTYPE_UBYTE4N:
        glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset);
        break;
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT4:
        glVertexAttribPointer(
            location, type == D3DDECLTYPE_SHORT2 ? 2 : 4, GL_SHORT, GL_FALSE, stride, offset);
        break;
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_SHORT4N:
        glVertexAttribPointer(
            location, type == D3DDECLTYPE_SHORT2N ? 2 : 4, GL_SHORT, GL_TRUE, stride, offset);
        break;
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_USHORT4N:
        glVertexAttribPointer(
            location, type == D3DDECLTYPE_USHORT2N ? 2 : 4, GL_UNSIGNED_SHORT, GL_TRUE, stride, offset);
        break;
    case D3DDECLTYPE_FLOAT16_2:
    case D3DDECLTYPE_FLOAT16_4:
        glVertexAttribPointer(
            location, type == D3DDECLTYPE_FLOAT16_2 ? 2 : 4, GL_HALF_FLOAT, GL_FALSE, stride, offset);
        break;
    default:
        // Every remaining type is read as signed, normalised 2_10_10_10 data.
        glVertexAttribPointer(location, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride, offset);
        break;
    }
}

// D3D9 device core over OpenGL. DeviceCore calls the backend hooks, and this class keeps its GL
// objects in the stores' backendObject slots. A draw runs bindTargets, applyRasterStates,
// chooseProgram, the uniforms, bindTextures and bindVertices in that order, then the GL draw. Each
// hook binds the GL objects it needs before using them.
class GLDevice final : public DeviceCore {
public:
    explicit GLDevice(Direct3DImpl* direct3D)
        : DeviceCore(direct3D, BackendKind::GL)
    {
    }

    ~GLDevice() override = default;

    // Needs a window with an SDL window behind it. It holds SDL video and creates and makes
    // current a context. It checks for GL 3.3 or newer (epoxy reports e.g. 4.6 as 46) and builds
    // both internal programs. It then creates the shared VAO, both framebuffers, the scratch
    // buffers, eight samplers and the gamma texture, and starts watching window events.
    bool backendInitialise(HWND window, const D3DPRESENT_PARAMETERS&) override
    {
        m_sdlWindow = platform::sdlWindow(window);
        if (m_sdlWindow == nullptr) {
            platform::logError("d3d9 gl: the device window has no window system window");
            return false;
        }
        // The context must go before SDL does, whatever happens to the window.
        m_holdsVideo = platform::holdSdlVideo();
        m_context = SDL_GL_CreateContext(m_sdlWindow);
        if (m_context == nullptr) {
            platform::logError("d3d9 gl: no OpenGL 3.3 core context (%s)", SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(m_sdlWindow, m_context);
        if (epoxy_gl_version() < 33) {
            platform::logError(
                "d3d9 gl: OpenGL %d.%d is too old", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
            return false;
        }
        // Interval 0 keeps SDL_GL_SwapWindow in backendPresent from waiting for vertical sync.
        SDL_GL_SetSwapInterval(0);
        m_s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
        std::string log;
        GLuint vs = compileShader(GL_VERTEX_SHADER, kFixedVertex, log);
        // Each fixed-program step runs only if the one before produced a name, so log holds the
        // first fixed failure. The blit shaders compile regardless and can overwrite that log.
        GLuint fs = vs != 0 ? compileShader(GL_FRAGMENT_SHADER, kFixedFragment, log) : 0;
        m_fixedProgram = fs != 0 ? linkProgram(vs, fs, log) : 0;
        GLuint bvs = compileShader(GL_VERTEX_SHADER, kBlitVertex, log);
        GLuint bfs = compileShader(GL_FRAGMENT_SHADER, kBlitFragment, log);
        m_blitProgram = bvs != 0 && bfs != 0 ? linkProgram(bvs, bfs, log) : 0;
        // A linked program keeps its code, so the shader objects can go whether linking worked or
        // not.
        for (GLuint s : { vs, fs, bvs, bfs }) {
            if (s != 0) {
                glDeleteShader(s);
            }
        }
        if (m_fixedProgram == 0 || m_blitProgram == 0) {
            platform::logError("d3d9 gl: the layer's shaders do not build: %s", log.c_str());
            return false;
        }
        glGenVertexArrays(1, &m_vao);
        // A core profile needs a VAO bound to draw. This one stays for the device's life, and
        // bindVertices and backendPresent rebind it before use.
        glBindVertexArray(m_vao);
        glGenFramebuffers(1, &m_drawFbo);
        glGenFramebuffers(1, &m_readFbo);
        glGenBuffers(1, &m_scratchVertices);
        glGenBuffers(1, &m_scratchIndices);
        glGenSamplers(8, m_samplers);
        glGenTextures(1, &m_gammaTexture);
        glBindTexture(GL_TEXTURE_2D, m_gammaTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // i*257 spreads 0..255 over 0..65535, e.g. 255 → 65535. This leaves colours unchanged
        // through the blit until the application sets a ramp.
        D3DGAMMARAMP identity {};
        for (int i = 0; i < 256; ++i) {
            identity.red[i] = identity.green[i] = identity.blue[i] = static_cast<WORD>(i * 257);
        }
        backendGammaRamp(identity);
        // The observer captures this. backendShutdown removes it first, so no event reaches a
        // device being torn down.
        m_observer = platform::addSdlEventObserver([this](const SDL_Event& event) { onWindowEvent(event); });
        return true;
    }

    // Takes one of three paths. If the window system is lost, the context is abandoned. If the
    // context cannot be made current, it is deleted with its names. Otherwise every device-owned
    // object is deleted before the context. SDL video is released last on each path.
    void backendShutdown() override
    {
        if (m_observer != 0) {
            platform::removeSdlEventObserver(m_observer);
            m_observer = 0;
        }
        if (m_context == nullptr || platform::windowSystemLost()) {
            // Without its display the context cannot even be made current:
            // the process's end takes it along.
            m_context = nullptr;
            releaseVideo();
            return;
        }
        if (SDL_GL_MakeCurrent(m_sdlWindow, m_context) != 0) {
            // The window went first: the context takes its objects along.
            m_programCache->programs.clear();
            SDL_GL_DeleteContext(m_context);
            m_context = nullptr;
            releaseVideo();
            return;
        }
        // These are programs of shaders still alive. Their destructors then find nothing left to
        // forget.
        for (auto& [key, program] : m_programCache->programs) {
            glDeleteProgram(program);
        }
        m_programCache->programs.clear();
        glDeleteProgram(m_fixedProgram);
        glDeleteProgram(m_blitProgram);
        glDeleteVertexArrays(1, &m_vao);
        glDeleteFramebuffers(1, &m_drawFbo);
        glDeleteFramebuffers(1, &m_readFbo);
        glDeleteBuffers(1, &m_scratchVertices);
        glDeleteBuffers(1, &m_scratchIndices);
        glDeleteSamplers(8, m_samplers);
        glDeleteTextures(1, &m_gammaTexture);
        // Objects still held elsewhere keep dead names: the context takes them along.
        SDL_GL_DeleteContext(m_context);
        m_context = nullptr;
        releaseVideo();
    }

    // Gives back the holdSdlVideo from backendInitialise once; m_holdsVideo stops a second
    // release.
    void releaseVideo()
    {
        if (m_holdsVideo) {
            platform::releaseSdlVideo();
            m_holdsVideo = false;
        }
    }

    // The parameters are ignored: a reset succeeds whenever the context exists.
    bool backendReset(const D3DPRESENT_PARAMETERS&) override { return m_context != nullptr; }

    // Allocates storage for every face and level up front, each from its own surface's size. Texel
    // data arrives later through backendUploadSurface. MAX_LEVEL = levels − 1 keeps a short chain
    // complete, e.g. three levels give max level 2.
    void backendCreateTexture(TextureStore& store) override
    {
        auto texture = std::make_unique<GLTexture>();
        texture->target = store.faces == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        glGenTextures(1, &texture->name);
        glBindTexture(texture->target, texture->name);
        GLFormat format = glFormatOf(store.format, m_s3tc);
        glTexParameteri(texture->target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(store.levels) - 1);
        glTexParameteriv(texture->target, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
        for (UINT f = 0; f < store.faces; ++f) {
            for (UINT l = 0; l < store.levels; ++l) {
                allocateLevel(*texture, store.format, f, l, store.surface(f, l)->desc.Width,
                    store.surface(f, l)->desc.Height, format);
            }
        }
        store.backendObject = std::move(texture);
    }

    // System-memory and scratch surfaces get no GL object, so textureOf returns null for them and
    // copies and fills stay in memory. Every other standalone surface becomes a one-level 2D
    // texture.
    void backendCreateSurface(SurfaceImpl& surface) override
    {
        if (surface.desc.Pool == D3DPOOL_SYSTEMMEM || surface.desc.Pool == D3DPOOL_SCRATCH) {
            return;
        }
        auto texture = std::make_unique<GLTexture>();
        glGenTextures(1, &texture->name);
        glBindTexture(GL_TEXTURE_2D, texture->name);
        GLFormat format = glFormatOf(surface.desc.Format, m_s3tc);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
        allocateLevel(*texture, surface.desc.Format, 0, 0, surface.desc.Width, surface.desc.Height, format);
        surface.backendObject = std::move(texture);
    }

    // D3DUSAGE_DYNAMIC only picks the GL usage hint. The whole byte array is uploaded at creation
    // either way.
    void backendCreateBuffer(BufferStore& buffer) override
    {
        auto object = std::make_unique<GLBuffer>();
        glGenBuffers(1, &object->name);
        glBindBuffer(GL_ARRAY_BUFFER, object->name);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.bytes.size()), buffer.bytes.data(),
            (buffer.usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        buffer.backendObject = std::move(object);
    }

    // Copies bytes [offset, offset + size) from the store's memory. Stores without a GL buffer are
    // ignored.
    void backendUploadBuffer(BufferStore& buffer, UINT offset, UINT size) override
    {
        auto* object = dynamic_cast<GLBuffer*>(buffer.backendObject.get());
        if (object == nullptr) {
            return;
        }
        glBindBuffer(GL_ARRAY_BUFFER, object->name);
        glBufferSubData(GL_ARRAY_BUFFER, offset, size, buffer.bytes.data() + offset);
    }

    // Sends the surface's memory copy to its face and level in one of three ways. Compressed
    // blocks go as they are. Decode formats go through a tightly packed ARGB array. Native formats
    // go straight from memory, with the row length taken from the pitch. Depth surfaces and
    // surfaces with no bytes are skipped.
    void backendUploadSurface(SurfaceImpl& surface) override
    {
        GLTexture* texture = textureOf(surface);
        if (texture == nullptr || surface.bits.empty()) {
            return;
        }
        GLFormat format = glFormatOf(surface.desc.Format, m_s3tc);
        glBindTexture(texture->target, texture->name);
        GLenum target = texture->target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + surface.face
                                                               : GL_TEXTURE_2D;
        GLsizei w = static_cast<GLsizei>(surface.desc.Width);
        GLsizei h = static_cast<GLsizei>(surface.desc.Height);
        auto level = static_cast<GLint>(surface.level);
        // Decoded rows are tightly packed, and native rows are measured by ROW_LENGTH below.
        // Alignment 1 stops GL assuming rows padded to 4 bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (format.compressed) {
            glCompressedTexSubImage2D(target, level, 0, 0, w, h, static_cast<GLenum>(format.internal),
                static_cast<GLsizei>(surface.bits.size()), surface.bits.data());
            return;
        }
        if (format.decode) {
            std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
            decodeToArgb(surface.desc.Format, surface.bits.data(), surface.pitch, surface.desc.Width,
                surface.desc.Height, argb.data());
            glTexSubImage2D(target, level, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
            return;
        }
        if (isDepthFormat(surface.desc.Format)) {
            return;
        }
        const FormatInfo* info = formatInfo(surface.desc.Format);
        // Row length counts texels: pitch / bytes per texel, e.g. a 1024-byte pitch of 4-byte
        // texels gives 256. It is reset to 0 afterwards because pixel-store state stays for every
        // later upload.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(surface.pitch / info->blockBytes));
        glTexSubImage2D(target, level, 0, 0, w, h, format.format, format.type, surface.bits.data());
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }

    // Copies GPU texels back into the surface's memory. BGRA bytes are read through m_readFbo,
    // then encodeFromArgb writes them in the surface's own format and pitch. Rows need no flip
    // because drawing keeps them top first. Depth and compressed surfaces are left untouched.
    void backendReadSurface(SurfaceImpl& surface) override
    {
        GLTexture* texture = textureOf(surface);
        uint8_t* bytes = surface.memory();
        if (texture == nullptr || bytes == nullptr || isDepthFormat(surface.desc.Format)
            || isCompressed(surface.desc.Format)) {
            return;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
        attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, &surface);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        std::vector<uint32_t> argb(static_cast<size_t>(surface.desc.Width) * surface.desc.Height);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, static_cast<GLsizei>(surface.desc.Width),
            static_cast<GLsizei>(surface.desc.Height), GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
        encodeFromArgb(
            surface.desc.Format, argb.data(), surface.desc.Width, surface.desc.Height, bytes, surface.pitch);
    }

    // On success the GLShader takes the GL name and a serial from 1 upward. On failure the
    // object's backendObject is left as it was and false is returned.
    bool backendCompileShader(ResourceCore& object, const std::string& source, bool vertex) override
    {
        std::string log;
        GLuint shader = compileShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, source, log);
        if (shader == 0) {
            platform::logWarning(
                "d3d9 gl: %s shader does not compile: %s", vertex ? "vertex" : "pixel", log.c_str());
            return false;
        }
        auto holder = std::make_unique<GLShader>();
        holder->name = shader;
        holder->serial = ++m_shaderSerial;
        holder->programs = m_programCache;
        object.backendObject = std::move(holder);
        return true;
    }

    // Clears each rect intersected with the viewport, or the whole viewport when no rects are
    // given, using a scissor. Write masks are opened first because glClear honours them, so masks
    // left by the last draw cannot limit the clear. Example: viewport (0, 0, 640, 480) and rect
    // (−10, 20, 100, 500) give scissor (0, 20, 100, 460). The y values are not flipped, matching
    // the top-first rows.
    void backendClear(
        DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override
    {
        if (!bindTargets()) {
            return;
        }
        const D3DVIEWPORT9& vp = viewport();
        glEnable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        // D3DCOLOR is ARGB, e.g. 0x80FF0000 clears to (1, 0, 0, 0.502).
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
            ((color >> 24) & 0xFF) / 255.0f);
        glClearDepth(z);
        // The packed depth-stencil format has 8 stencil bits, so only the low byte counts.
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        GLbitfield mask = ((flags & D3DCLEAR_TARGET) ? GL_COLOR_BUFFER_BIT : 0)
            | ((flags & D3DCLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0)
            | ((flags & D3DCLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0);
        auto clearRect = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
            x1 = std::max<LONG>(x1, vp.X);
            y1 = std::max<LONG>(y1, vp.Y);
            x2 = std::min<LONG>(x2, vp.X + vp.Width);
            y2 = std::min<LONG>(y2, vp.Y + vp.Height);
            if (x1 < x2 && y1 < y2) {
                glScissor(x1, y1, x2 - x1, y2 - y1);
                glClear(mask);
            }
        };
        if (rectCount == 0) {
            clearRect(vp.X, vp.Y, vp.X + vp.Width, vp.Y + vp.Height);
        }
        for (DWORD i = 0; i < rectCount; ++i) {
            clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
        }
        glDisable(GL_SCISSOR_TEST);
        markTargetsChanged();
    }

    // The GPU path blits the source rect to the dest rect through the read and draw framebuffers,
    // scaling with the chosen filter when sizes differ. Rects pass unflipped because both images
    // are stored top first.
    HRESULT backendStretchRect(SurfaceImpl& source, const RECT& sr, SurfaceImpl& dest, const RECT& dr,
        D3DTEXTUREFILTERTYPE filter) override
    {
        if (textureOf(source) == nullptr || textureOf(dest) == nullptr) {
            // A system-memory source: copy in memory, then upload.
            HRESULT hr = copySurfaceMemory(source, sr, dest, dr, filter);
            if (SUCCEEDED(hr)) {
                backendUploadSurface(dest);
            }
            return hr;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
        attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, &source);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
        attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, &dest);
        // m_drawFbo is shared with bindTargets, so a depth surface left attached there is removed
        // before the colour-only blit.
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom,
            GL_COLOR_BUFFER_BIT, filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        // The draw framebuffer now holds other attachments; bindTargets reattaches everything on
        // the next clear or draw. gpuNewer records that dest's memory copy is behind its texture.
        m_boundTargetsValid = false;
        dest.gpuNewer = true;
        return D3D_OK;
    }

    // Memory surfaces are filled in place. GPU surfaces are cleared through m_drawFbo under a
    // scissor over the rect, e.g. rect (10, 10, 30, 20) gives scissor (10, 10, 20, 10).
    HRESULT backendColorFill(SurfaceImpl& surface, const RECT& rect, D3DCOLOR color) override
    {
        if (textureOf(surface) == nullptr) {
            fillSurface(surface, rect, color);
            return D3D_OK;
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
        attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, &surface);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
            ((color >> 24) & 0xFF) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        m_boundTargetsValid = false;
        surface.gpuNewer = true;
        return D3D_OK;
    }

    // Order matters. bindTargets sets m_hasDepth, which applyRasterStates reads; the uniforms need
    // the program in use; bindVertices binds buffers last. A rejected target, a missing program or
    // a missing index buffer skips the draw without an error.
    void backendDraw(const DrawCall& call) override
    {
        if (!bindTargets()) {
            return;
        }
        applyRasterStates();
        GLuint program = chooseProgram();
        if (program == 0) {
            return;
        }
        glUseProgram(program);
        if (program == m_fixedProgram) {
            setFixedUniforms();
        } else {
            setShaderUniforms(program);
        }
        bindTextures(program == m_fixedProgram);
        if (!bindVertices(call)) {
            return;
        }
        GLenum mode = primitiveMode(call.type);
        auto count = static_cast<GLsizei>(call.vertexCount);
        UINT instances = 1;
        // With D3DSTREAMSOURCE_INDEXEDDATA, stream 0's frequency carries the instance count in its
        // low 30 bits, e.g. INDEXEDDATA | 4 draws four instances.
        if ((stream(0).frequency & D3DSTREAMSOURCE_INDEXEDDATA) != 0) {
            instances = stream(0).frequency & 0x3FFFFFFF;
        }
        if (call.call == Call::DrawPrimitive || call.call == Call::DrawPrimitiveUP) {
            // User-pointer vertices were uploaded to the scratch buffer from its start, so only
            // buffered draws begin at startVertex.
            GLint first = call.call == Call::DrawPrimitive ? static_cast<GLint>(call.startVertex) : 0;
            glDrawArraysInstanced(mode, first, count, static_cast<GLsizei>(instances));
        } else if (call.call == Call::DrawIndexedPrimitive) {
            auto* buffer = dynamic_cast<GLBuffer*>(indices()->backendObject.get());
            if (buffer == nullptr) {
                return;
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->name);
            bool wide = indices()->format == D3DFMT_INDEX32;
            // Byte offset into the bound index buffer, e.g. startIndex 30 of 16-bit indices gives
            // 60.
            auto offset = static_cast<uintptr_t>(call.startIndex) * (wide ? 4 : 2);
            glDrawElementsInstancedBaseVertex(mode, count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                reinterpret_cast<const void*>(offset), static_cast<GLsizei>(instances), call.baseVertexIndex);
        } else {
            // The indexed user-pointer draw copies vertexCount indices into the scratch element
            // buffer. It draws once, with no instancing and no base vertex.
            bool wide = call.indexFormat == D3DFMT_INDEX32;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_scratchIndices);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * (wide ? 4 : 2),
                call.indexData, GL_STREAM_DRAW);
            glDrawElements(mode, count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
        }
        markTargetsChanged();
    }

    // Draws the back buffer's texture over the whole drawable through the gamma lookup, then
    // swaps. Depth, blend, cull, stencil, scissor, fill mode and colour mask are reset because the
    // last draw may have left any of them set. Without a back buffer texture nothing is drawn, and
    // D3D_OK is still returned.
    HRESULT backendPresent() override
    {
        SurfaceImpl* back = backBuffer();
        GLTexture* texture = back != nullptr ? textureOf(*back) : nullptr;
        // The window's own frame buffer lives on the display: none without it.
        if (texture == nullptr || platform::windowSystemLost()) {
            return D3D_OK;
        }
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(m_sdlWindow, &width, &height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_boundTargetsValid = false;
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_SCISSOR_TEST);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUseProgram(m_blitProgram);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->name);
        // With no sampler object on unit 0, the filters set on the texture itself apply. That
        // changes the back buffer texture's own filter state.
        glBindSampler(0, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_gammaTexture);
        glBindSampler(1, 0);
        glUniform1i(glGetUniformLocation(m_blitProgram, "uImage"), 0);
        glUniform1i(glGetUniformLocation(m_blitProgram, "uGamma"), 1);
        glBindVertexArray(m_vao);
        // The blit takes its positions from gl_VertexID alone, so the attribute arrays left by the
        // last draw are switched off.
        for (GLuint i = 0; i < 16; ++i) {
            glDisableVertexAttribArray(i);
        }
        glDrawArrays(GL_TRIANGLES, 0, 3);
        SDL_GL_SwapWindow(m_sdlWindow);
        return D3D_OK;
    }

    // Packs the three 256-entry ramps into a 256×1 RGBA16 texture with full alpha, for the blit's
    // per-channel lookup. It binds the gamma texture on whichever unit is active.
    void backendGammaRamp(const D3DGAMMARAMP& ramp) override
    {
        std::vector<uint16_t> texels(256 * 4);
        for (int i = 0; i < 256; ++i) {
            texels[i * 4] = ramp.red[i];
            texels[i * 4 + 1] = ramp.green[i];
            texels[i * 4 + 2] = ramp.blue[i];
            texels[i * 4 + 3] = 0xFFFF;
        }
        glBindTexture(GL_TEXTURE_2D, m_gammaTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16, 256, 1, 0, GL_RGBA, GL_UNSIGNED_SHORT, texels.data());
    }

    // The device's own cursor has no picture here (nothing sets one): the
    // system pointer is the window's (ShowCursor, SetCursor).
    void backendShowCursor(bool) override { }

private:
    // Only full-screen devices react, and only to events for their own window.
    void onWindowEvent(const SDL_Event& event)
    {
        if (event.type != SDL_WINDOWEVENT || m_sdlWindow == nullptr
            || event.window.windowID != SDL_GetWindowID(m_sdlWindow) || presentParameters().Windowed) {
            return;
        }
        // As on the original platform: leaving a full-screen game loses the device.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST
            || event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            loseDevice(false);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && isLost()) {
            loseDevice(true);
        }
    }

    // Compressed levels need real data, so a zero buffer of surfaceByteSize is sent. Other formats
    // get storage with no data, and their contents are undefined until an upload.
    void allocateLevel(GLTexture& texture, D3DFORMAT d3dFormat, UINT face, UINT level, UINT width,
        UINT height, const GLFormat& format)
    {
        GLenum target
            = texture.target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        if (format.compressed) {
            auto size = static_cast<GLsizei>(surfaceByteSize(d3dFormat, width, height));
            std::vector<uint8_t> zeros(static_cast<size_t>(size), 0);
            glCompressedTexImage2D(target, static_cast<GLint>(level), static_cast<GLenum>(format.internal),
                static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, size, zeros.data());
            return;
        }
        glTexImage2D(target, static_cast<GLint>(level), format.internal, static_cast<GLsizei>(width),
            static_cast<GLsizei>(height), 0, format.format, format.type, nullptr);
    }

    // A texture's surfaces share their container's GL texture and are told apart by face and
    // level; a standalone surface has its own. The result is null for memory-only surfaces and for
    // objects of another back end.
    static GLTexture* textureOf(SurfaceImpl& surface)
    {
        BackendObject* object = surface.container != nullptr ? surface.container->backendObject.get()
                                                             : surface.backendObject.get();
        return dynamic_cast<GLTexture*>(object);
    }

    // Attaches one surface's face and level. It detaches the attachment point when the surface is
    // null or has no GL texture.
    void attach(GLenum framebuffer, GLenum attachment, SurfaceImpl* surface)
    {
        if (surface == nullptr) {
            glFramebufferTexture2D(framebuffer, attachment, GL_TEXTURE_2D, 0, 0);
            return;
        }
        GLTexture* texture = textureOf(*surface);
        if (texture == nullptr) {
            glFramebufferTexture2D(framebuffer, attachment, GL_TEXTURE_2D, 0, 0);
            return;
        }
        GLenum target = texture->target == GL_TEXTURE_CUBE_MAP
            ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + surface->face
            : GL_TEXTURE_2D;
        glFramebufferTexture2D(
            framebuffer, attachment, target, texture->name, static_cast<GLint>(surface->level));
    }

    // Rebuilds m_drawFbo from render targets 0–3 and the depth-stencil surface on every call, then
    // sets the viewport and depth range. Returns false when target 0 is missing or GL rejects the
    // combination. m_hasDepth tells applyRasterStates whether depth and stencil tests have
    // something to test.
    bool bindTargets()
    {
        SurfaceImpl* target = renderTarget(0);
        if (target == nullptr) {
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_drawFbo);
        attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target);
        GLenum buffers[4] = { GL_COLOR_ATTACHMENT0, GL_NONE, GL_NONE, GL_NONE };
        // Empty slots are detached and left out of the draw-buffer list, so shader outputs for
        // them go nowhere.
        for (UINT i = 1; i < 4; ++i) {
            attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, renderTarget(i));
            if (renderTarget(i) != nullptr) {
                buffers[i] = GL_COLOR_ATTACHMENT0 + i;
            }
        }
        glDrawBuffers(4, buffers);
        SurfaceImpl* depth = depthStencil();
        // A depth surface smaller than the target cannot be bound in GL; draw without it.
        if (depth != nullptr
            && (depth->desc.Width < target->desc.Width || depth->desc.Height < target->desc.Height)) {
            depth = nullptr;
        }
        attach(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, depth);
        m_hasDepth = depth != nullptr;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // The counter is shared by every device in the process; after ten messages, failures
            // stay silent.
            static int warned = 0;
            if (warned++ < 10) {
                platform::logWarning(
                    "d3d9 gl: the render target of format %u cannot be drawn to", target->desc.Format);
            }
            return false;
        }
        const D3DVIEWPORT9& vp = viewport();
        // Viewport Y is used unflipped, matching the top-first rows.
        glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
            static_cast<GLsizei>(vp.Height));
        glDepthRange(vp.MinZ, vp.MaxZ);
        m_boundTargetsValid = true;
        return true;
    }

    // Sets gpuNewer on each bound target after something has drawn into it.
    void markTargetsChanged()
    {
        for (UINT i = 0; i < 4; ++i) {
            if (SurfaceImpl* target = renderTarget(i)) {
                target->gpuNewer = true;
            }
        }
    }

    // Copies render states into GL state before each draw. Depth test, depth writes and the
    // stencil test stay off unless bindTargets attached a depth-stencil surface.
    void applyRasterStates()
    {
        if (m_hasDepth && renderState(D3DRS_ZENABLE) != 0) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(compareFunc(renderState(D3DRS_ZFUNC)));
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(m_hasDepth && renderState(D3DRS_ZWRITEENABLE) != 0 ? GL_TRUE : GL_FALSE);
        if (renderState(D3DRS_ALPHABLENDENABLE) != 0) {
            glEnable(GL_BLEND);
            GLenum src = blendFactor(renderState(D3DRS_SRCBLEND));
            GLenum dst = blendFactor(renderState(D3DRS_DESTBLEND));
            // BOTHSRCALPHA means src·a + dst·(1 − a), which blendFactor alone cannot express.
            if (renderState(D3DRS_SRCBLEND) == D3DBLEND_BOTHSRCALPHA) {
                src = GL_SRC_ALPHA;
                dst = GL_ONE_MINUS_SRC_ALPHA;
            }
            if (renderState(D3DRS_SEPARATEALPHABLENDENABLE) != 0) {
                glBlendFuncSeparate(src, dst, blendFactor(renderState(D3DRS_SRCBLENDALPHA)),
                    blendFactor(renderState(D3DRS_DESTBLENDALPHA)));
                glBlendEquationSeparate(
                    blendOp(renderState(D3DRS_BLENDOP)), blendOp(renderState(D3DRS_BLENDOPALPHA)));
            } else {
                glBlendFunc(src, dst);
                glBlendEquation(blendOp(renderState(D3DRS_BLENDOP)));
            }
            // The blend factor is ARGB, unpacked as in the clears.
            DWORD f = renderState(D3DRS_BLENDFACTOR);
            glBlendColor(((f >> 16) & 0xFF) / 255.0f, ((f >> 8) & 0xFF) / 255.0f, (f & 0xFF) / 255.0f,
                ((f >> 24) & 0xFF) / 255.0f);
        } else {
            glDisable(GL_BLEND);
        }
        DWORD cull = renderState(D3DRS_CULLMODE);
        if (cull == D3DCULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            // Rows are stored top first, so clockwise on screen is counter-clockwise to GL.
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            glCullFace(cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
        }
        DWORD mask = renderState(D3DRS_COLORWRITEENABLE);
        // Bits 1, 2, 4 and 8 enable red, green, blue and alpha, e.g. 0x7 writes colour but not
        // alpha.
        glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
        glPolygonMode(GL_FRONT_AND_BACK,
            renderState(D3DRS_FILLMODE) == D3DFILL_WIREFRAME   ? GL_LINE
                : renderState(D3DRS_FILLMODE) == D3DFILL_POINT ? GL_POINT
                                                               : GL_FILL);
        if (renderState(D3DRS_STENCILENABLE) != 0 && m_hasDepth) {
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(compareFunc(renderState(D3DRS_STENCILFUNC)),
                static_cast<GLint>(renderState(D3DRS_STENCILREF)), renderState(D3DRS_STENCILMASK));
            glStencilOp(stencilOp(renderState(D3DRS_STENCILFAIL)), stencilOp(renderState(D3DRS_STENCILZFAIL)),
                stencilOp(renderState(D3DRS_STENCILPASS)));
            glStencilMask(renderState(D3DRS_STENCILWRITEMASK));
        } else {
            glDisable(GL_STENCIL_TEST);
        }
        if (renderState(D3DRS_SCISSORTESTENABLE) != 0) {
            const RECT& r = scissorRect();
            glEnable(GL_SCISSOR_TEST);
            // Negative sizes become 0, so an inverted rect clips everything. Top is not flipped.
            glScissor(
                r.left, r.top, std::max<LONG>(r.right - r.left, 0), std::max<LONG>(r.bottom - r.top, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        float bias = 0.0f;
        float slope = 0.0f;
        // Both biases are floats stored in the DWORD's bits, so they are copied rather than
        // converted.
        DWORD biasBits = renderState(D3DRS_DEPTHBIAS);
        DWORD slopeBits = renderState(D3DRS_SLOPESCALEDEPTHBIAS);
        std::memcpy(&bias, &biasBits, 4);
        std::memcpy(&slope, &slopeBits, 4);
        if (bias != 0.0f || slope != 0.0f) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // GL offset units are the smallest depth step. Scaling by 2^24 turns a D3D bias in
            // depth-range units into steps of a 24-bit buffer, e.g. 0.0001 gives about 1678.
            glPolygonOffset(slope, bias * 16777216.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }

    // Uses the fixed program unless both a vertex and a pixel shader are set. Returns 0, which
    // skips the draw, when either shader lacks a GL shader or the pair failed to link.
    GLuint chooseProgram()
    {
        VertexShaderImpl* vs = vertexShader();
        PixelShaderImpl* ps = pixelShader();
        if (vs == nullptr || ps == nullptr) {
            return m_fixedProgram;
        }
        auto* vsObject = dynamic_cast<GLShader*>(vs->backendObject.get());
        auto* psObject = dynamic_cast<GLShader*>(ps->backendObject.get());
        if (vsObject == nullptr || psObject == nullptr) {
            return 0;
        }
        auto key = std::make_pair(vsObject->serial, psObject->serial);
        auto it = m_programCache->programs.find(key);
        if (it != m_programCache->programs.end()) {
            return it->second;
        }
        std::string log;
        GLuint program = linkProgram(vsObject->name, psObject->name, log);
        if (program == 0) {
            platform::logWarning("d3d9 gl: shaders do not link: %s", log.c_str());
        } else {
            // Sampler N always reads texture unit N: set once, at link time.
            glUseProgram(program);
            for (int i = 0; i < 8; ++i) {
                std::string flat = "s" + std::to_string(i);
                std::string cube = "cube" + std::to_string(i);
                // A sampler the program does not declare gets location −1, which glUniform1i
                // ignores.
                glUniform1i(glGetUniformLocation(program, flat.c_str()), i);
                glUniform1i(glGetUniformLocation(program, cube.c_str()), i);
            }
        }
        // A failed link is cached as 0 too, so later draws skip without relinking or logging
        // again.
        m_programCache->programs[key] = program;
        return program;
    }

    // Gives the fixed program every uniform before each draw, looking locations up by name. The
    // vertex layout decides the pretransformed and colour flags. Up to eight enabled lights go in
    // list order. Stages 0–2 pass their D3D op and argument codes raw for the shader to interpret.
    void setFixedUniforms()
    {
        GLuint p = m_fixedProgram;
        auto loc = [&](const char* name) { return glGetUniformLocation(p, name); };
        bool pretransformed = false;
        bool hasColor0 = false;
        bool hasColor1 = false;
        for (const D3DVERTEXELEMENT9& e : currentElements()) {
            pretransformed = pretransformed || e.Usage == D3DDECLUSAGE_POSITIONT;
            hasColor0 = hasColor0 || (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 0);
            hasColor1 = hasColor1 || (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 1);
        }
        // world * view * projection in the row-vector convention; GL reads the
        // rows as columns, which is exactly what a column-vector multiply needs.
        D3DMATRIX wvp
            = multiply(multiply(transform(D3DTS_WORLD), transform(D3DTS_VIEW)), transform(D3DTS_PROJECTION));
        glUniformMatrix4fv(loc("uWorldViewProj"), 1, GL_FALSE, &wvp.m[0][0]);
        glUniformMatrix4fv(loc("uWorld"), 1, GL_FALSE, &transform(D3DTS_WORLD).m[0][0]);
        glUniform1i(loc("uPretransformed"), pretransformed ? 1 : 0);
        const D3DVIEWPORT9& vp = viewport();
        glUniform4f(loc("uViewport"), static_cast<float>(vp.X), static_cast<float>(vp.Y),
            static_cast<float>(vp.Width), static_cast<float>(vp.Height));
        glUniform1i(loc("uHasColor0"), hasColor0 ? 1 : 0);
        glUniform1i(loc("uHasColor1"), hasColor1 ? 1 : 0);
        glUniform1i(loc("uLighting"), renderState(D3DRS_LIGHTING) != 0 ? 1 : 0);
        glUniform1i(loc("uDiffuseFromVertex"),
            renderState(D3DRS_COLORVERTEX) != 0 && renderState(D3DRS_DIFFUSEMATERIALSOURCE) == D3DMCS_COLOR1
                ? 1
                : 0);
        // Each array holds eight vec4 slots. Unused slots stay zero, and the shader loops only up
        // to uLightCount.
        GLfloat dirs[32] = {};
        GLfloat diffuse[32] = {};
        GLfloat ambient[32] = {};
        int count = 0;
        for (const auto& [light, enabled] : lights()) {
            // Enabled lights past the eighth are ignored.
            if (!enabled || count >= 8) {
                continue;
            }
            D3DVECTOR d
                = light.Type == D3DLIGHT_DIRECTIONAL ? light.Direction : D3DVECTOR { 0.0f, -1.0f, 0.0f };
            float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // A zero direction stays zero, so that light adds only its ambient term.
            length = length > 0.0f ? length : 1.0f;
            float direction[4] = { d.x / length, d.y / length, d.z / length, 0.0f };
            float colour[4] = { light.Diffuse.r, light.Diffuse.g, light.Diffuse.b, light.Diffuse.a };
            float amb[4] = { light.Ambient.r, light.Ambient.g, light.Ambient.b, light.Ambient.a };
            std::copy(direction, direction + 4, dirs + count * 4);
            std::copy(colour, colour + 4, diffuse + count * 4);
            std::copy(amb, amb + 4, ambient + count * 4);
            ++count;
        }
        glUniform1i(loc("uLightCount"), count);
        glUniform4fv(loc("uLightDir"), 8, dirs);
        glUniform4fv(loc("uLightDiffuse"), 8, diffuse);
        glUniform4fv(loc("uLightAmbient"), 8, ambient);
        setColour(loc("uAmbient"), renderState(D3DRS_AMBIENT));
        const D3DMATERIAL9& m = material();
        glUniform4f(loc("uMatDiffuse"), m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a);
        glUniform4f(loc("uMatAmbient"), m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a);
        glUniform4f(loc("uMatEmissive"), m.Emissive.r, m.Emissive.g, m.Emissive.b, m.Emissive.a);
        GLint texIndex[3];
        GLint hasTexture[3];
        GLint colorOp[3];
        GLint colorArg1[3];
        GLint colorArg2[3];
        GLint alphaOp[3];
        GLint alphaArg1[3];
        GLint alphaArg2[3];
        for (UINT s = 0; s < 3; ++s) {
            texIndex[s]
                = static_cast<GLint>(std::min<DWORD>(textureStageState(s, D3DTSS_TEXCOORDINDEX) & 0xFFFF, 2));
            TextureStore* t = boundTexture(s);
            // The fixed program does not sample cube textures; such a stage sees a texel of 1.
            hasTexture[s] = t != nullptr && t->faces == 1 ? 1 : 0;
            colorOp[s] = static_cast<GLint>(textureStageState(s, D3DTSS_COLOROP));
            colorArg1[s] = static_cast<GLint>(textureStageState(s, D3DTSS_COLORARG1));
            colorArg2[s] = static_cast<GLint>(textureStageState(s, D3DTSS_COLORARG2));
            alphaOp[s] = static_cast<GLint>(textureStageState(s, D3DTSS_ALPHAOP));
            alphaArg1[s] = static_cast<GLint>(textureStageState(s, D3DTSS_ALPHAARG1));
            alphaArg2[s] = static_cast<GLint>(textureStageState(s, D3DTSS_ALPHAARG2));
        }
        glUniform3iv(loc("uTexIndex"), 1, texIndex);
        glUniform3iv(loc("uHasTexture"), 1, hasTexture);
        glUniform3iv(loc("uColorOp"), 1, colorOp);
        glUniform3iv(loc("uColorArg1"), 1, colorArg1);
        glUniform3iv(loc("uColorArg2"), 1, colorArg2);
        glUniform3iv(loc("uAlphaOp"), 1, alphaOp);
        glUniform3iv(loc("uAlphaArg1"), 1, alphaArg1);
        glUniform3iv(loc("uAlphaArg2"), 1, alphaArg2);
        setColour(loc("uTextureFactor"), renderState(D3DRS_TEXTUREFACTOR));
        glUniform1i(loc("uAlphaTest"), renderState(D3DRS_ALPHATESTENABLE) != 0 ? 1 : 0);
        glUniform1i(loc("uAlphaFunc"), static_cast<GLint>(renderState(D3DRS_ALPHAFUNC)));
        // The ALPHAREF byte becomes 0..1, e.g. 128 gives 0.502.
        glUniform1f(loc("uAlphaRef"), static_cast<float>(renderState(D3DRS_ALPHAREF) & 0xFF) / 255.0f);
        glUniform1i(loc("uSpecular"), renderState(D3DRS_SPECULARENABLE) != 0 ? 1 : 0);
        // Table fog mode wins over vertex fog mode when both are set. The shader reads the value
        // as 1 exp, 2 exp2, 3 linear.
        DWORD fogMode = renderState(D3DRS_FOGENABLE) == 0 ? 0
            : renderState(D3DRS_FOGTABLEMODE) != 0        ? renderState(D3DRS_FOGTABLEMODE)
                                                          : renderState(D3DRS_FOGVERTEXMODE);
        glUniform1i(loc("uFogMode"), static_cast<GLint>(fogMode));
        setColour(loc("uFogColor"), renderState(D3DRS_FOGCOLOR));
        float start = 0.0f;
        float end = 1.0f;
        float density = 1.0f;
        // Fog start, end and density are floats stored in the DWORD's bits.
        DWORD bits = renderState(D3DRS_FOGSTART);
        std::memcpy(&start, &bits, 4);
        bits = renderState(D3DRS_FOGEND);
        std::memcpy(&end, &bits, 4);
        bits = renderState(D3DRS_FOGDENSITY);
        std::memcpy(&density, &bits, 4);
        glUniform3f(loc("uFogParams"), start, end, density);
        // Stage n samples unit n, where bindTextures binds that stage's texture.
        glUniform1i(loc("uTexture0"), 0);
        glUniform1i(loc("uTexture1"), 1);
        glUniform1i(loc("uTexture2"), 2);
    }

    // Application shaders receive their constant registers as the arrays vsC and psC. A name the
    // program lacks gives −1, and that upload is ignored.
    void setShaderUniforms(GLuint program)
    {
        glUniform4fv(glGetUniformLocation(program, "vsC"), kVertexConstantCount, vertexShaderConstants());
        glUniform4fv(glGetUniformLocation(program, "psC"), kPixelConstantCount, pixelShaderConstants());
    }

    // For each of the eight units, both targets are unbound, because a unit holds a 2D and a cube
    // binding separately. Then the stage's texture is bound (2D only in fixed function) with the
    // unit's sampler object, set from the sampler states.
    void bindTextures(bool fixedFunction)
    {
        for (UINT s = 0; s < 8; ++s) {
            glActiveTexture(GL_TEXTURE0 + s);
            TextureStore* store = boundTexture(s);
            auto* texture = store != nullptr ? dynamic_cast<GLTexture*>(store->backendObject.get()) : nullptr;
            if (fixedFunction && texture != nullptr && texture->target != GL_TEXTURE_2D) {
                texture = nullptr;
            }
            glBindTexture(GL_TEXTURE_2D, 0);
            glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
            if (texture == nullptr) {
                continue;
            }
            glBindTexture(texture->target, texture->name);
            GLuint sampler = m_samplers[s];
            glBindSampler(s, sampler);
            DWORD minFilter = samplerState(s, D3DSAMP_MINFILTER);
            DWORD mipFilter = samplerState(s, D3DSAMP_MIPFILTER);
            // LINEAR and every higher filter count as linear.
            bool linearMin = minFilter >= D3DTEXF_LINEAR;
            GLenum min = GL_NEAREST;
            // Mip filtering needs more than one level. Example: five levels with MINFILTER LINEAR
            // and MIPFILTER POINT give GL_LINEAR_MIPMAP_NEAREST; one level gives plain GL_LINEAR.
            if (store->levels > 1 && mipFilter == D3DTEXF_POINT) {
                min = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            } else if (store->levels > 1 && mipFilter >= D3DTEXF_LINEAR) {
                min = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            } else {
                min = linearMin ? GL_LINEAR : GL_NEAREST;
            }
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                samplerState(s, D3DSAMP_MAGFILTER) >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                static_cast<GLint>(addressMode(samplerState(s, D3DSAMP_ADDRESSU))));
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                static_cast<GLint>(addressMode(samplerState(s, D3DSAMP_ADDRESSV))));
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R,
                static_cast<GLint>(addressMode(samplerState(s, D3DSAMP_ADDRESSW))));
            DWORD border = samplerState(s, D3DSAMP_BORDERCOLOR);
            // The border colour is ARGB, unpacked into RGBA floats.
            float colour[4] = { ((border >> 16) & 0xFF) / 255.0f, ((border >> 8) & 0xFF) / 255.0f,
                (border & 0xFF) / 255.0f, ((border >> 24) & 0xFF) / 255.0f };
            glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, colour);
            float bias = 0.0f;
            DWORD biasBits = samplerState(s, D3DSAMP_MIPMAPLODBIAS);
            std::memcpy(&bias, &biasBits, 4);
            glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, bias);
            // MIN_LOD is the larger of the sampler's max mip level and the texture's LOD, e.g. 2
            // and 0 give 2.0. Levels finer than that are never sampled.
            glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD,
                static_cast<float>(std::max(samplerState(s, D3DSAMP_MAXMIPLEVEL), store->lod)));
        }
        glActiveTexture(GL_TEXTURE0);
    }

    // A declaration wins. Otherwise the FVF is expanded into elements, and its stride is dropped.
    std::vector<D3DVERTEXELEMENT9> currentElements() const
    {
        if (declaration() != nullptr) {
            return declaration()->elements;
        }
        std::vector<D3DVERTEXELEMENT9> elements;
        UINT stride = 0;
        elementsFromFvf(fvf(), elements, stride);
        return elements;
    }

    // Rebuilds every attribute on each draw. User-pointer draws upload to the scratch buffer and
    // read stream 0 only, with the call's stride. Stream draws bind each element's buffer, add the
    // stream offset and take the divisor from INSTANCEDATA's low 30 bits. Elements with no
    // location or no GL buffer are skipped, and the result is always true.
    bool bindVertices(const DrawCall& call)
    {
        glBindVertexArray(m_vao);
        for (GLuint i = 0; i < 16; ++i) {
            glDisableVertexAttribArray(i);
        }
        std::vector<D3DVERTEXELEMENT9> elements = currentElements();
        bool fromMemory = call.vertexData != nullptr;
        if (fromMemory) {
            UINT vertices
                = call.indexData != nullptr ? call.minVertexIndex + call.numVertices : call.vertexCount;
            glBindBuffer(GL_ARRAY_BUFFER, m_scratchVertices);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices) * call.vertexStride,
                call.vertexData, GL_STREAM_DRAW);
        }
        for (const D3DVERTEXELEMENT9& e : elements) {
            int location = attributeLocation(e.Usage, e.UsageIndex);
            if (location < 0) {
                continue;
            }
            GLsizei stride = 0;
            uintptr_t offset = e.Offset;
            GLuint divisor = 0;
            if (fromMemory) {
                if (e.Stream != 0) {
                    continue;
                }
                stride = static_cast<GLsizei>(call.vertexStride);
            } else {
                const StreamSource& s = stream(e.Stream);
                auto* buffer
                    = s.buffer != nullptr ? dynamic_cast<GLBuffer*>(s.buffer->backendObject.get()) : nullptr;
                if (buffer == nullptr) {
                    continue;
                }
                glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
                stride = static_cast<GLsizei>(s.stride);
                offset += s.offset;
                if ((s.frequency & D3DSTREAMSOURCE_INSTANCEDATA) != 0) {
                    divisor = s.frequency & 0x3FFFFFFF;
                }
            }
            auto index = static_cast<GLuint>(location);
            glEnableVertexAttribArray(index);
            // The attribute reads the buffer bound to GL_ARRAY_BUFFER at this call, so the bind
            // above must come first.
            attributePointer(index, e.Type, stride, reinterpret_cast<const void*>(offset));
            glVertexAttribDivisor(index, divisor);
        }
        // Missing colours read as opaque white, as the fixed pipeline has them.
        glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
        return true;
    }

    // Unpacks an ARGB DWORD into an RGBA vec4 uniform.
    static void setColour(GLint location, DWORD argb)
    {
        glUniform4f(location, ((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
            (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f);
    }

    // Row-by-column product r = a·b. With row vectors, a applies first.
    static D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b)
    {
        D3DMATRIX r {};
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) {
                    sum += a.m[i][k] * b.m[k][j];
                }
                r.m[i][j] = sum;
            }
        }
        return r;
    }

    // Taken from platform::sdlWindow; used for making the context current, sizing the blit and
    // swapping.
    SDL_Window* m_sdlWindow = nullptr;
    SDL_GLContext m_context = nullptr;
    // True while this device holds an SDL video reference for releaseVideo to give back.
    bool m_holdsVideo = false;
    // True when DXT textures can upload compressed; otherwise they are decoded to BGRA.
    bool m_s3tc = false;
    // Set by bindTargets when a depth-stencil surface is attached.
    bool m_hasDepth = false;
    bool m_boundTargetsValid = false;
    // Event observer id; 0 means none is registered.
    int m_observer = 0;
    GLuint m_fixedProgram = 0;
    GLuint m_blitProgram = 0;
    GLuint m_vao = 0;
    // Shared by draws, clears, blits and fills, each of which changes its attachments.
    GLuint m_drawFbo = 0;
    GLuint m_readFbo = 0;
    // Scratch buffers for user-pointer vertices and indices, respecified on every such draw.
    GLuint m_scratchVertices = 0;
    GLuint m_scratchIndices = 0;
    // One sampler object for each texture unit 0–7.
    GLuint m_samplers[8] = {};
    GLuint m_gammaTexture = 0;
    // Shared so each GLShader can keep a weak reference. Its programs are deleted when a shader
    // goes or in backendShutdown.
    std::shared_ptr<ProgramCache> m_programCache = std::make_shared<ProgramCache>();
    // Last serial handed out. A shader never gets 0, because serials are pre-incremented.
    uint64_t m_shaderSerial = 0;
};

} // namespace

// Only constructs the device; no GL work happens until backendInitialise.
DeviceCore* createGLDevice(Direct3DImpl* direct3D)
{
    return new GLDevice(direct3D);
}

// Lists display 0's modes, holding SDL video just for the query. SDL orders modes from largest
// down, so walking backwards gives them smallest first. Modes without a size are skipped and every
// format is reported as X8R8G8B8. The list is empty if video cannot be held.
std::vector<D3DDISPLAYMODE> glDisplayModes()
{
    std::vector<D3DDISPLAYMODE> modes;
    if (!platform::holdSdlVideo()) {
        return modes;
    }
    int count = SDL_GetNumDisplayModes(0);
    for (int i = count - 1; i >= 0; --i) {
        SDL_DisplayMode mode {};
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            modes.push_back(D3DDISPLAYMODE { static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                static_cast<UINT>(mode.refresh_rate), D3DFMT_X8R8G8B8 });
        }
    }
    platform::releaseSdlVideo();
    return modes;
}

} // namespace d3d9
