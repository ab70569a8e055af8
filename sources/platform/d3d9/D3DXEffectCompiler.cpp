// The effect-language compiler: preprocessor, parser and GLSL generation in
// turn (compiler/), and the constant tables the generated text carries.
#include "platform/d3d9/D3DXEffectCompiler.h"

#include "platform/d3d9/compiler/EffectPreprocessor.h"
#include "platform/d3d9/compiler/EffectShaderGenerator.h"

#include <cstdio>
#include <cstring>

namespace d3dxfx {

using namespace detail;

// Words per element: scalars take 1, vectors one per component and float4x4 takes 16. Texture,
// sampler and string types fall to the default and take 0.
uint32_t wordsPerElement(ValueType type)
{
    switch (type) {
    case ValueType::Bool:
    case ValueType::Int:
    case ValueType::Float:
        return 1;
    case ValueType::Float2:
        return 2;
    case ValueType::Float3:
        return 3;
    case ValueType::Float4:
        return 4;
    case ValueType::Float4x4:
        return 16;
    default:
        return 0;
    }
}

// Registers per element: a float4x4 spans 4 registers (16 words at 4 per register). Texture and
// string take none. Every other type, including a lone bool, int or float, takes a whole register.
uint32_t registersPerElement(ValueType type)
{
    switch (type) {
    case ValueType::Float4x4:
        return 4;
    case ValueType::Texture:
    case ValueType::String:
        return 0;
    default:
        return 1;
    }
}

bool compileEffect(const char* text, size_t length, const D3DXMACRO* defines, ID3DXInclude* include,
    Program& program, std::string& errorText)
{
    // The program is reset first, so it holds nothing from an earlier compile and any error output
    // refers to this text only.
    program = Program {};
    Errors errors;
    Preprocessor preprocessor(include, errors);
    std::string macroLines;
    // The macro list ends at a null pointer or at an entry whose Name is null.
    for (const D3DXMACRO* m = defines; m != nullptr && m->Name != nullptr; ++m) {
        std::string name = m->Name;
        std::string value = m->Definition != nullptr ? m->Definition : "";
        // A bad macro is reported and skipped rather than stopping the loop, so every bad macro
        // appears in the error text.
        if (!isIdentifier(name) || value.find_first_of("\r\n") != std::string::npos) {
            errors.report(Origin {}, "macro \"%s\" is not a valid definition", name.c_str());
            continue;
        }
        preprocessor.define(name, value);
        // GL reserves names with "__" or "GL_"; those stay ours alone.
        if (name.find("__") == std::string::npos && name.compare(0, 3, "GL_") != 0) {
            macroLines += "#define " + name + (value.empty() ? "" : " " + value) + "\n";
        }
    }
    // strnlen stops at the first NUL, so length is only an upper bound on the text read.
    std::string source = text != nullptr ? std::string(text, strnlen(text, length)) : std::string();
    if (trimmed(source).empty()) {
        errors.report(Origin { 0, 1 }, "the effect text is empty");
    }
    // Each stage runs only if no stage before it reported an error.
    if (errors.count == 0) {
        preprocessor.run(source, 0, nullptr, 0);
    }
    if (errors.count == 0) {
        Parser parser(preprocessor.output, preprocessor.lines, errors, program);
        parser.parse();
        if (errors.count == 0) {
            for (size_t i = 0; i < program.shaders.size(); ++i) {
                Shader& shader = program.shaders[i];
                // Only shaders marked referenced get GLSL. The others keep empty text and
                // constants.
                if (!shader.referenced) {
                    continue;
                }
                // parser.shaderLines is indexed in step with program.shaders.
                generateShader(shader, program, parser.common, parser.shaderLines[i], preprocessor.lines,
                    macroLines, errors);
            }
        }
    }
    errorText = errors.text;
    return errors.count == 0;
}

bool readConstantTable(const char* text, bool& vertex, std::vector<TableConstant>& constants)
{
    constants.clear();
    if (text == nullptr) {
        return false;
    }
    bool found = false;
    const char* line = text;
    while (*line != '\0') {
        const char* end = std::strchr(line, '\n');
        size_t length = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
        std::string current(line, length);
        // Index 10 is the character after "//@shader ", so 'v' selects a vertex table and 'p' a
        // pixel one.
        if (current.compare(0, 11, "//@shader v") == 0 || current.compare(0, 11, "//@shader p") == 0) {
            vertex = current[10] == 'v';
            found = true;
        } else if (current.compare(0, 8, "//@const") == 0) {
            char name[256] = {};
            char set[16] = {};
            char type[16] = {};
            unsigned index = 0;
            unsigned count = 0;
            unsigned elements = 0;
            // All six fields must parse, or the whole table is rejected. Example: " world float4 0
            // 4 float4x4 0" gives name world, a float register set, index 0, count 4 and no array.
            if (std::sscanf(current.c_str() + 8, " %255s %15s %u %u %15s %u", name, set, &index, &count, type,
                    &elements)
                != 6) {
                return false;
            }
            TableConstant c;
            c.name = name;
            // Any set word other than "sampler" maps to the float4 register set.
            c.set = std::strcmp(set, "sampler") == 0 ? D3DXRS_SAMPLER : D3DXRS_FLOAT4;
            c.registerIndex = index;
            c.registerCount = count;
            c.elements = elements;
            ValueType parsed = ValueType::Float;
            if (std::strcmp(type, "sampler2D") == 0) {
                parsed = ValueType::Sampler2D;
            } else if (std::strcmp(type, "samplerCUBE") == 0) {
                parsed = ValueType::SamplerCube;
            } else if (!typeFromName(type, parsed)) {
                return false;
            }
            c.type = parsed;
            constants.push_back(std::move(c));
        } else if (found && current.compare(0, 2, "//") != 0) {
            break; // the table ends at the first line that is not ours
        }
        // The last line of text may lack a newline.
        if (end == nullptr) {
            break;
        }
        line = end + 1;
    }
    return found;
}

} // namespace d3dxfx
