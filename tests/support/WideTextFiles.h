// The game's UTF-16 text tables written by hand for tests: a byte-order mark
// first, then the lines with the line end given (CR LF by default).
#pragma once

#include "platform/CodePage.h"

#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

inline std::string wideFileBytes(const std::u16string& text)
{
    std::string bytes;
    for (const char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

inline std::u16string wideLines(const std::vector<std::u16string>& lines, const std::u16string& end = u"\r\n")
{
    std::u16string text = u"\xFEFF";
    for (const std::u16string& line : lines) {
        text += line + end;
    }
    return text;
}

inline void writeWideFile(
    const std::string& path, const std::vector<std::u16string>& lines, const std::u16string& end = u"\r\n")
{
    std::ofstream(path, std::ios::binary) << wideFileBytes(wideLines(lines, end));
}

// A wide text as UTF-8, for readable test messages.
inline std::string utf8(const std::u16string& text)
{
    return platform::wideToUtf8(text);
}

} // namespace testing_support
