// GLSL generation of the effect-language compiler.
#include "platform/d3d9/compiler/EffectShaderGenerator.h"

#include <set>

namespace d3dxfx::detail {

namespace {

// Gives the effect-language name of a type for the //@const table lines; a value outside the
// listed cases falls back to "float".
const char* typeName(ValueType type)
{
    switch (type) {
    case ValueType::Bool:
        return "bool";
    case ValueType::Int:
        return "int";
    case ValueType::Float:
        return "float";
    case ValueType::Float2:
        return "float2";
    case ValueType::Float3:
        return "float3";
    case ValueType::Float4:
        return "float4";
    case ValueType::Float4x4:
        return "float4x4";
    case ValueType::Texture:
        return "texture";
    case ValueType::Sampler2D:
        return "sampler2D";
    case ValueType::SamplerCube:
        return "samplerCUBE";
    case ValueType::String:
        return "string";
    }
    return "float";
}

// Collects every identifier-shaped word of the text, keywords and words inside comments included.
// A run that starts with a digit is consumed with its letters and dots, so "1.5f + x" yields only
// {"x"} and not "f".
std::set<std::string> identifiersOf(const std::string& text)
{
    std::set<std::string> names;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (isIdentStart(c)) {
            size_t end = i;
            while (end < text.size() && isIdentChar(text[end])) {
                ++end;
            }
            names.insert(text.substr(i, end - i));
            i = end;
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            while (i < text.size() && (isIdentChar(text[i]) || text[i] == '.')) {
                ++i;
            }
        } else {
            ++i;
        }
    }
    return names;
}

// The accessor of a parameter in registers from `first` of the array `bank`.
std::string accessor(const Parameter& p, const char* bank, uint32_t first)
{
    // The register index is the first register plus the element stride and the column offset. A
    // float4x4 array "bones" from register 8 of vsC becomes "#define bones(i) mat4(vsC[8 + 4 *
    // (i)], vsC[8 + 4 * (i) + 1], ...)", and a float3 "dir" at 5 becomes "#define dir
    // (vsC[5].xyz)".
    std::string base = std::to_string(first);
    bool array = p.elements > 0;
    auto reg = [&](uint32_t offset) {
        std::string index = base;
        if (array) {
            // A float4x4 element fills four consecutive registers, one per column vector passed to
            // mat4; every other type fills one.
            index += p.type == ValueType::Float4x4 ? " + 4 * (i)" : " + (i)";
        }
        if (offset != 0) {
            index += " + " + std::to_string(offset);
        }
        return std::string(bank) + "[" + index + "]";
    };
    std::string value;
    switch (p.type) {
    case ValueType::Bool:
        value = "(" + reg(0) + ".x != 0.0)";
        break;
    case ValueType::Int:
        value = "int(" + reg(0) + ".x)";
        break;
    case ValueType::Float:
        value = "(" + reg(0) + ".x)";
        break;
    case ValueType::Float2:
        value = "(" + reg(0) + ".xy)";
        break;
    case ValueType::Float3:
        value = "(" + reg(0) + ".xyz)";
        break;
    case ValueType::Float4:
        value = "(" + reg(0) + ")";
        break;
    case ValueType::Float4x4:
        value = "mat4(" + reg(0) + ", " + reg(1) + ", " + reg(2) + ", " + reg(3) + ")";
        break;
    // Other types get an empty expansion; generateShader handles samplers in its own branch and
    // rejects textures before calling here.
    default:
        break;
    }
    // Arrays become function-like macros taking the element index, and single values become plain
    // macros.
    return "#define " + p.name + (array ? "(i) " : " ") + value + "\n";
}

// Body lines with "#line" wherever the origin jumps (includes, joined lines).
std::string bodyWithLines(const std::string& body, int32_t firstLine, const std::vector<Origin>& origins)
{
    std::string out;
    int32_t outputLine = firstLine;
    int32_t expected = -1;
    size_t position = 0;
    // The loop runs while position <= size, so a last line without '\n' is still written, and text
    // that ends with '\n' gives one more, empty, line.
    while (position <= body.size()) {
        size_t end = body.find('\n', position);
        if (end == std::string::npos) {
            end = body.size();
        }
        // Past the end of origins the expected line is kept, so no directive is written there.
        int32_t sourceLine = outputLine >= 0 && outputLine < static_cast<int32_t>(origins.size())
            ? origins[static_cast<size_t>(outputLine)].line
            : expected;
        if (sourceLine != expected) {
            out += "#line " + std::to_string(sourceLine) + "\n";
        }
        out.append(body, position, end - position);
        out += '\n';
        expected = sourceLine + 1;
        ++outputLine;
        position = end + 1;
    }
    return out;
}

// Vertex input semantics as numbers 0 to 15, prepended to vertex shaders only.
const char* kVertexInputs
    = "#define POSITION 0\n#define NORMAL 1\n#define COLOR0 2\n#define COLOR1 3\n"
      "#define TEXCOORD0 4\n#define TEXCOORD1 5\n#define TEXCOORD2 6\n#define TEXCOORD3 7\n"
      "#define TEXCOORD4 8\n#define TEXCOORD5 9\n#define TEXCOORD6 10\n#define TEXCOORD7 11\n"
      "#define TANGENT 12\n#define BINORMAL 13\n#define BLENDWEIGHT 14\n#define BLENDINDICES 15\n";

// A top-level piece of a glsl block: a function (with its name) or anything
// else (types, constants), which every shader takes.
struct Chunk {
    std::string text;
    int32_t line = 0; // output line of its first character
    // Name of a function definition, empty for anything else; an empty name means the chunk is
    // always taken.
    std::string function;
    // Identifiers in the chunk, through which further functions become reachable.
    std::set<std::string> names;
};

// Cuts the block at top level: a '}' that brings the brace depth back to 0 ends a definition, and
// a ';' at depth 0 ends a declaration. For "struct L { float a; };" the '}' ends a chunk with no
// '(' and so no function name, and the following ";" has no identifiers and is dropped. "float
// f(float x) { return x; }" gives the function "f".
std::vector<Chunk> chunksOf(const Block& block)
{
    std::vector<Chunk> chunks;
    const std::string& t = block.text;
    size_t start = 0;
    // Newlines are counted as they are passed, and each chunk starts right after the previous '}'
    // or ';', so startLine is the output line its text begins on.
    int32_t line = block.line;
    int32_t startLine = line;
    int depth = 0;
    size_t firstParen = std::string::npos;
    auto finish = [&](size_t end, bool definition) {
        Chunk chunk;
        chunk.text = t.substr(start, end - start);
        chunk.line = startLine;
        chunk.names = identifiersOf(chunk.text);
        if (definition && firstParen != std::string::npos) {
            // The function's name is the last identifier before its "(".
            size_t e = firstParen;
            while (e > start && std::isspace(static_cast<unsigned char>(t[e - 1])) != 0) {
                --e;
            }
            size_t b = e;
            while (b > start && isIdentChar(t[b - 1])) {
                --b;
            }
            chunk.function = t.substr(b, e - b);
        }
        if (!chunk.names.empty()) {
            chunks.push_back(std::move(chunk));
        }
        // The next chunk starts right after this one's last character, and the search for '('
        // starts again.
        start = end;
        startLine = line;
        firstParen = std::string::npos;
    };
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '\n') {
            ++line;
        } else if (c == '(' && depth == 0 && firstParen == std::string::npos) {
            firstParen = i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && depth > 0 && --depth == 0) {
            finish(i + 1, true);
        } else if (c == ';' && depth == 0) {
            finish(i + 1, false); // declarations and prototypes go into every shader
        }
    }
    // Text after the last ';' or closing '}' becomes a non-function chunk.
    if (start < t.size()) {
        finish(t.size(), false);
    }
    return chunks;
}

} // namespace

bool generateShader(Shader& shader, Program& program, const std::vector<Block>& common, int32_t bodyLine,
    const std::vector<Origin>& origins, const std::string& macroLines, Errors& errors)
{
    // Errors point at the origin of the body's first line, or at a default origin when bodyLine is
    // outside origins.
    Origin where = bodyLine >= 0 && bodyLine < static_cast<int32_t>(origins.size())
        ? origins[static_cast<size_t>(bodyLine)]
        : Origin {};
    std::set<std::string> bodyNames = identifiersOf(shader.body);
    // Any word "main" anywhere in the body passes this check.
    if (bodyNames.count("main") == 0) {
        errors.report(where, "shader \"%s\" has no main function", shader.name.c_str());
        return false;
    }
    // The shader takes the glsl functions it reaches from its body, and
    // everything in the glsl blocks that is not a function.
    std::vector<Chunk> chunks;
    for (const Block& block : common) {
        std::vector<Chunk> more = chunksOf(block);
        std::move(more.begin(), more.end(), std::back_inserter(chunks));
    }
    // Non-function chunks are taken up front, and their identifiers join the names that functions
    // are looked up by.
    std::set<std::string> names = bodyNames;
    std::vector<bool> taken(chunks.size(), false);
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].function.empty()) {
            taken[i] = true;
            names.insert(chunks[i].names.begin(), chunks[i].names.end());
        }
    }
    // Repeats until a pass takes nothing. If the body calls f and f calls g, g is taken in the
    // same pass when it comes after f, and in the next pass when it comes before. Every chunk
    // whose function name is among the names is taken.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < chunks.size(); ++i) {
            if (!taken[i] && names.count(chunks[i].function) != 0) {
                taken[i] = true;
                names.insert(chunks[i].names.begin(), chunks[i].names.end());
                grew = true;
            }
        }
    }
    // Registers are handed out consecutively from 0 in parameter order, only to parameters whose
    // names the taken code contains; sampler units are counted separately.
    const char* bank = shader.vertex ? "vsC" : "psC";
    uint32_t limit = shader.vertex ? kVertexRegisters : kPixelRegisters;
    shader.uses.assign(program.parameters.size(), false);
    shader.constants.clear();
    std::string accessors;
    std::string samplers;
    uint32_t next = 0;
    uint32_t unit = 0;
    for (size_t i = 0; i < program.parameters.size(); ++i) {
        const Parameter& p = program.parameters[i];
        if (names.count(p.name) == 0) {
            continue;
        }
        bool sampler = p.type == ValueType::Sampler2D || p.type == ValueType::SamplerCube;
        if (p.type == ValueType::Texture) {
            errors.report(where, "shader \"%s\" names the texture \"%s\": read it through a sampler",
                shader.name.c_str(), p.name.c_str());
            return false;
        }
        shader.uses[i] = true;
        ShaderConstant constant;
        constant.parameter = static_cast<int32_t>(i);
        if (sampler) {
            if (shader.vertex) {
                errors.report(
                    where, "vertex shader \"%s\" cannot sample \"%s\"", shader.name.c_str(), p.name.c_str());
                return false;
            }
            if (unit >= kSamplerUnits) {
                errors.report(
                    where, "shader \"%s\" uses more than %u samplers", shader.name.c_str(), kSamplerUnits);
                return false;
            }
            // Cube samplers get uniforms named "cube<unit>" and 2D samplers "s<unit>", numbered by
            // one shared unit counter, and the parameter name is defined as that uniform.
            std::string uniform = (p.type == ValueType::SamplerCube ? "cube" : "s") + std::to_string(unit);
            samplers += std::string("uniform ")
                + (p.type == ValueType::SamplerCube ? "samplerCube " : "sampler2D ") + uniform + ";\n#define "
                + p.name + " " + uniform + "\n";
            constant.set = D3DXRS_SAMPLER;
            constant.registerIndex = unit++;
            constant.registerCount = 1;
            // A sampler bound to a texture parameter marks that texture as used as well.
            if (p.texture >= 0) {
                shader.uses[static_cast<size_t>(p.texture)] = true;
            }
        } else {
            // A parameter that is not an array counts as one element.
            uint32_t count = registersPerElement(p.type) * std::max<uint32_t>(1, p.elements);
            // Fails as soon as a parameter would end past the bank's limit, naming that parameter.
            if (next + count > limit) {
                errors.report(where, "shader \"%s\" needs more than %u constant registers at \"%s\"",
                    shader.name.c_str(), limit, p.name.c_str());
                return false;
            }
            constant.registerIndex = next;
            constant.registerCount = count;
            accessors += accessor(p, bank, next);
            next += count;
        }
        shader.constants.push_back(constant);
    }
    shader.registersUsed = next;

    // The //@shader and //@const comment lines state the stage and, for each constant, its name,
    // set, first register, register count, type name and element count.
    std::string text = "#version 330 core\n";
    text += shader.vertex ? "//@shader vs\n" : "//@shader ps\n";
    for (const ShaderConstant& c : shader.constants) {
        const Parameter& p = program.parameters[static_cast<size_t>(c.parameter)];
        text += "//@const " + p.name + (c.set == D3DXRS_SAMPLER ? " sampler " : " float4 ")
            + std::to_string(c.registerIndex) + " " + std::to_string(c.registerCount) + " " + typeName(p.type)
            + " " + std::to_string(p.elements) + "\n";
    }
    text += macroLines;
    if (shader.vertex) {
        text += kVertexInputs;
        text += "uniform vec4 vsC[256];\n";
    } else {
        text += "uniform vec4 psC[224];\n";
    }
    text += samplers;
    text += accessors;
    if (shader.vertex) {
        // In a vertex shader the body's main is renamed effectMain, so the appended main can call
        // it and then remap gl_Position: z = 0 becomes -w, z = w stays w, and y changes sign.
        text += "#define main effectMain\n";
    }
    // Taken chunks keep the order they have in the glsl blocks.
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (taken[i]) {
            text += bodyWithLines(chunks[i].text, chunks[i].line, origins);
        }
    }
    text += bodyWithLines(shader.body, bodyLine, origins);
    if (shader.vertex) {
        // Direct3D clip space (z from 0 to w) into GL's, with rows kept top first.
        text += "#undef main\nvoid main()\n{\n    effectMain();\n"
                "    gl_Position = vec4(gl_Position.x, -gl_Position.y, gl_Position.z * 2.0 - gl_Position.w, "
                "gl_Position.w);\n}\n";
    }
    shader.text = std::move(text);
    return true;
}

} // namespace d3dxfx::detail
