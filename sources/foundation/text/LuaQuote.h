// Safe pieces for Lua text built from data.
//
// Where the game joins Lua text from strings that come from data, saves or
// the player (city ids, names, arguments), each string goes in as a literal
// made by luaQuote, so no data can change what the text does; where data
// names a global to call, only a plain name is accepted.
#pragma once

#include <string>
#include <string_view>

// A Lua string literal in double quotes that reads back as exactly these
// bytes: quotes, backslashes and control bytes are escaped (line ends too,
// so the literal stays on one line); bytes of code page 1251 stay as they are.
std::string luaQuote(std::string_view text);

// Letters, digits and underscores, not starting with a digit, and no Lua
// keyword: a name that can only mean a global variable.
bool isPlainLuaName(std::string_view name);
