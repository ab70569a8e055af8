// What the pieces of the effect-language compiler share: limits, character
// and text helpers, where an output line came from, and the error list.
#pragma once

#include "platform/d3d9/D3DXEffectCompiler.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace d3dxfx::detail {

constexpr int kMaxIncludeDepth = 16;
constexpr uint32_t kMaxArrayElements = 1024;
constexpr uint32_t kVertexRegisters = 256;
constexpr uint32_t kPixelRegisters = 224;
constexpr uint32_t kSamplerUnits = 8;
constexpr size_t kMaxExpandedLine = 1 << 20; // macros that multiply beyond this are refused
// Files that include each other many times over, or lines of huge macros
// repeated, would otherwise run on without end.
constexpr int kMaxIncludes = 256;
constexpr size_t kMaxOutput = 64 << 20;

inline bool isIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

inline bool isIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

inline bool isIdentifier(const std::string& text)
{
    if (text.empty() || !isIdentStart(text[0])) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), isIdentChar);
}

inline std::string lowerCase(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

inline std::string trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) {
        return std::string();
    }
    size_t last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

// A number of the text as a whole number, held in range: casting a double
// past int64 is undefined, and an effect file may hold anything.
inline int64_t wholeNumber(double value)
{
    constexpr double kLimit = 9.0e18;
    return static_cast<int64_t>(std::clamp(value, -kLimit, kLimit));
}

inline uint32_t floatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Where an output line came from.
struct Origin {
    int32_t file = 0; // index into Errors::files
    int32_t line = 0;
};

class Errors {
public:
    std::vector<std::string> files { "source" };
    std::string text;
    int count = 0;

    void report(const Origin& origin, const char* format, ...) __attribute__((format(printf, 3, 4)))
    {
        char message[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
        const std::string& file = origin.file >= 0 && origin.file < static_cast<int32_t>(files.size())
            ? files[static_cast<size_t>(origin.file)]
            : files[0];
        text += file + "(" + std::to_string(origin.line) + "): error: " + message + "\n";
        ++count;
    }
};

// The value type of a type name of the language; false for other names.
bool typeFromName(const std::string& name, ValueType& type);

} // namespace d3dxfx::detail
