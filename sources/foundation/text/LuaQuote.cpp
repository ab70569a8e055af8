/*
 * Builds Lua source text from data: luaQuote copies bytes into a double-quoted literal with
 * backslash escapes, and isPlainLuaName accepts only identifier bytes that match no reserved word
 * in its list. The two functions share no state.
 */
#include "foundation/text/LuaQuote.h"

#include <cstdio>

std::string luaQuote(std::string_view text)
{
    std::string quoted;
    // The two extra bytes are the quotes; each escape only grows the string further.
    quoted.reserve(text.size() + 2);
    quoted.push_back('"');
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted.push_back('\\');
            quoted.push_back(c);
        } else if (byte < 0x20 || byte == 0x7F) {
            // Always three digits, so a digit that follows cannot join the escape.
            char escape[5];
            // A tab (byte 9) becomes "\009". The five-byte buffer holds the backslash, three
            // digits and the terminator.
            std::snprintf(escape, sizeof(escape), "\\%03u", static_cast<unsigned>(byte));
            quoted.append(escape);
        } else {
            quoted.push_back(c);
        }
    }
    quoted.push_back('"');
    return quoted;
}

bool isPlainLuaName(std::string_view name)
{
    static const std::string_view keywords[]
        = { "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto", "if", "in",
              "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while", "continue" };
    // The first-byte test runs before the scan, so "2x" is refused while "_x2" reaches the keyword
    // check.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) {
            return false;
        }
    }
    for (std::string_view keyword : keywords) {
        if (keyword == name) {
            return false;
        }
    }
    return true;
}
