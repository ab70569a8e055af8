// The two text types of the game and the code pages between them.
//
// Narrow text is std::string of bytes in code page 1251, the ANSI code page
// the game's data was written in. Wide text is WString: UTF-16 code units, as
// the text tables and attribute files store them (never the 32-bit wchar_t).
// At the operating-system boundary (file names, terminal) narrow text becomes
// UTF-8.
#pragma once

#include <string>
#include <string_view>

using WString = std::u16string;
using WChar = char16_t;

namespace platform {

// Code page 1251 to UTF-16, byte by byte; never fails (the one unassigned
// byte 0x98 maps to U+0098 as the original platform did).
WString ansiToWide(std::string_view text);

// UTF-16 to code page 1251. Characters the code page lacks become '?' and
// set *lossy when it is given.
std::string wideToAnsi(std::u16string_view text, bool* lossy = nullptr);

// Code page 1251 to UTF-8 and back, for names handed to the system.
// Characters UTF-8 has and 1251 lacks become '?'; malformed UTF-8 bytes too.
std::string ansiToUtf8(std::string_view text);
std::string utf8ToAnsi(std::string_view text);

// UTF-16 to UTF-8 and back (unpaired surrogates become U+FFFD).
std::string wideToUtf8(std::u16string_view text);
WString utf8ToWide(std::string_view text);

} // namespace platform
