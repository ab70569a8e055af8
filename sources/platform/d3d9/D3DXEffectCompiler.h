// The compiler of our effect language: from effect text to parameters,
// samplers, techniques of passes and one GLSL 330 text per shader.
//
// The language
// ------------
// The text first goes through a C-style preprocessor: "//" and "/* */"
// comments; "#define NAME text" (object-like macros only), "#undef",
// "#ifdef", "#ifndef", "#if", "#elif", "#else", "#endif" (integer
// expressions with defined(), ! ~ * / % + - << >> < <= > >= == != & ^ | && ||
// and parentheses; true is 1, false and unknown names 0), "#include "file""
// (through the caller's include handler, 16 levels deep), "#error text" and
// "#pragma" (ignored). The macros given to the compile are defined first.
// Macros are expanded everywhere, GLSL bodies included.
//
// Then, in any order:
//
//   [shared] TYPE NAME [ "[" COUNT "]" ] [ ":" SEMANTIC ] [ ANNOTATIONS ] [ "=" VALUE ] ";"
//       A parameter. TYPE is bool, int, float, float2, float3, float4,
//       float4x4 or texture. "shared" keeps the value in the effect pool.
//       VALUE is a number, true, false, or "{" numbers "}" in memory order.
//   ANNOTATIONS:  "<" { (bool|int|float|string) NAME "=" VALUE ";" } ">"
//       e.g. technique Opaque < bool instanced = true; >
//   sampler2D NAME "{" { STATE "=" VALUE ";" } "}"   (also samplerCUBE)
//       STATE: texture (a texture parameter, "<name>" or name), addressu,
//       addressv, addressw (wrap, mirror, clamp, border, mirroronce),
//       minfilter, magfilter, mipfilter (none, point, linear, anisotropic),
//       maxanisotropy, maxmiplevel, bordercolor, mipmaplodbias, srgbtexture.
//   glsl "{" GLSL "}"                      code put before every shader body
//   vertexshader NAME "{" GLSL "}"         a vertex shader (GLSL 330 with main)
//   pixelshader NAME "{" GLSL "}"          a pixel shader (GLSL 330 with main)
//   technique NAME [ ANNOTATIONS ] "{" { pass NAME [ ANNOTATIONS ] "{" { STATE "=" VALUE ";" } "}" } "}"
//       Pass states: vertexshader / pixelshader = [PROFILE] NAME (or null;
//       PROFILE vs_2_0, vs_3_0, ps_2_0, ps_3_0, checked by ValidateTechnique)
//       and the render states zenable, zwriteenable, zfunc, cullmode,
//       fillmode, alphablendenable, srcblend, destblend, blendop,
//       separatealphablendenable, srcblendalpha, destblendalpha, blendopalpha,
//       alphatestenable, alpharef, alphafunc, colorwriteenable, stencilenable,
//       stencilfunc, stencilref, stencilmask, stencilwritemask, stencilfail,
//       stencilzfail, stencilpass, depthbias, slopescaledepthbias,
//       scissortestenable, blendfactor, srgbwriteenable, with values true,
//       false, numbers and the names of the Direct3D values in lower case
//       (none, cw, ccw, zero, one, srcalpha, invsrcalpha, lessequal, ...).
//
// GLSL bodies
// -----------
// A shader body is GLSL 330 core with a main function. Parameters and
// samplers are used by their names; the compiler gives every parameter a
// shader uses registers of "vsC" (256) or "psC" (224), in declaration order,
// and every sampler a texture unit, and defines the names to read them:
// float as float, float2/3/4 as vec2/3/4, int as int, bool as bool,
// float4x4 as mat4 (the value's 16 floats in memory order, so a matrix the
// engine hands over for row vectors reads as the mat4 for "m * v"). An array
// parameter is read as NAME(i). Vertex inputs are declared with the locations
// POSITION, NORMAL, COLOR0, COLOR1, TEXCOORD0..7, TANGENT, BINORMAL,
// BLENDWEIGHT and BLENDINDICES. A vertex shader writes gl_Position in
// Direct3D clip space (z from 0 to w); the compiler adds the conversion.
// A shader takes from the glsl blocks the functions its body reaches
// (calls, and calls of those) and every declaration that is not a function.
// A parameter, sampler or texture is "used" by a shader when its name
// appears in what the shader takes.
#pragma once

#include "platform/d3d9/D3DX9Effect.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace d3dxfx {

enum class ValueType : uint8_t {
    Bool,
    Int,
    Float,
    Float2,
    Float3,
    Float4,
    Float4x4,
    Texture,
    Sampler2D,
    SamplerCube,
    String
};

// Floats (words) one element of the type takes, and shader registers.
uint32_t wordsPerElement(ValueType type);
uint32_t registersPerElement(ValueType type);

struct Annotation {
    std::string name;
    ValueType type = ValueType::Float;
    std::vector<uint32_t> words; // bool and int as integers, float as float bits
    std::string text; // string annotations
};

struct Parameter {
    std::string name;
    std::string semantic;
    ValueType type = ValueType::Float;
    uint32_t elements = 0; // 0: not an array
    bool shared = false;
    std::vector<Annotation> annotations;
    std::vector<uint32_t> initial; // words, sized wordsPerElement * max(1, elements)
    // Samplers: the texture parameter and the states, for sampler types only.
    int32_t texture = -1;
    std::vector<std::pair<DWORD, DWORD>> samplerStates;
};

struct ShaderConstant {
    int32_t parameter = -1; // index into Program::parameters
    D3DXREGISTER_SET set = D3DXRS_FLOAT4;
    uint32_t registerIndex = 0;
    uint32_t registerCount = 0;
};

struct Shader {
    std::string name;
    bool vertex = true;
    std::string body;
    std::string file;
    int32_t line = 0;
    bool referenced = false;
    // Filled by generation.
    std::vector<ShaderConstant> constants; // float registers and samplers
    std::vector<bool> uses; // per parameter
    std::string text; // the GLSL text with its constant table
    uint32_t registersUsed = 0;
};

struct Pass {
    std::string name;
    std::vector<Annotation> annotations;
    int32_t vertexShader = -1; // index into Program::shaders
    int32_t pixelShader = -1;
    DWORD vertexProfile = 0; // 0: not given
    DWORD pixelProfile = 0;
    std::vector<std::pair<DWORD, DWORD>> renderStates;
};

struct Technique {
    std::string name;
    std::vector<Annotation> annotations;
    std::vector<Pass> passes;
};

struct Program {
    std::vector<Parameter> parameters;
    std::vector<Shader> shaders;
    std::vector<Technique> techniques;
};

// Compiles effect text. On failure returns false and `errors` holds one
// "file(line): error: text" line per problem (the main text is "source").
bool compileEffect(const char* text, size_t length, const D3DXMACRO* defines, ID3DXInclude* include,
    Program& program, std::string& errors);

// A shader's constant table in its text: "//@shader vs" and one "//@const"
// line per constant. Parses what generation writes; false for other text.
struct TableConstant {
    std::string name;
    D3DXREGISTER_SET set = D3DXRS_FLOAT4;
    uint32_t registerIndex = 0;
    uint32_t registerCount = 0;
    ValueType type = ValueType::Float;
    uint32_t elements = 0;
};
bool readConstantTable(const char* text, bool& vertex, std::vector<TableConstant>& constants);

// The GL back end compiles and links a pass's pair of shaders to report the
// driver's messages at effect creation; true with the other back ends.
bool checkShaderPair(
    IDirect3DDevice9* device, const std::string& vertexText, const std::string& pixelText, std::string& log);

} // namespace d3dxfx
