/*
 * Implements the number formatting, the error raisers and the text readers declared with
 * LuaStackObject. argError and typeError build the interpreter's message and pass it to
 * scriptError, which puts the script position in front and raises; none of the three returns.
 * getText and getWideText read a slot by its type. Numbers go through numberToText, and narrow and
 * wide text convert through the platform code page functions.
 */
#include "platform/lua/LuaStackObject.h"

#include "platform/lua/LuaWString.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace LuaPlus {

std::string numberToText(double value)
{
    char buffer[64];
    // General format with 14 significant digits gives what "%.14g" gives, so 1e20 comes out as
    // "1e+20" before the exponent padding below.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 14);
    // The 64-byte buffer is far larger than any 14-digit general form; "0" is only a fallback.
    if (ec != std::errc()) {
        return "0";
    }
    std::string text(buffer, end);
    // The C runtime the scripts were written against prints three exponent digits.
    size_t e = text.find('e');
    // e + 2 skips the 'e' and its sign. For "1e+20", e is 1 and two digits follow, so one '0' goes
    // in at position 3, giving "1e+020".
    if (e != std::string::npos && e + 2 < text.size()) {
        size_t digits = text.size() - (e + 2);
        if (digits < 3) {
            text.insert(e + 2, 3 - digits, '0');
        }
    }
    return text;
}

void scriptError(lua_State* L, const char* format, ...)
{
    {
        va_list args;
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        // The first call only measures the message, on a copy, because a va_list cannot be read
        // twice.
        int size = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        // There is always at least one byte, so an empty message or a failed format still leaves a
        // valid buffer.
        std::vector<char> text(size > 0 ? static_cast<size_t>(size) + 1 : 1, '\0');
        if (size > 0) {
            std::vsnprintf(text.data(), text.size(), format, args);
        }
        va_end(args);
        // Level 1 is the function that called the native function, so the position names the
        // script line making the call.
        luaL_where(L, 1);
        lua_pushlstring(L, text.data(), size > 0 ? static_cast<size_t>(size) : 0);
    }
    // The inner block has already closed, so the buffer is destroyed before lua_error leaves this
    // function without returning.
    lua_concat(L, 2);
    lua_error(L);
    __builtin_unreachable();
}

void argError(lua_State* L, int position, const char* extraMessage)
{
    lua_Debug ar;
    // With no active function there is no name to report, so the shorter message is used.
    if (!lua_getstack(L, 0, &ar)) {
        scriptError(L, "bad argument #%d (%s)", position, extraMessage);
    }
    lua_getinfo(L, "n", &ar);
    const char* name = ar.name ? ar.name : "?";
    // For obj:f(x) with a bad x at position 2, the message says #1; a bad obj at position 1 turns
    // into the bad-self message.
    if (ar.namewhat && std::strcmp(ar.namewhat, "method") == 0) {
        --position;
        if (position == 0) {
            scriptError(L, "calling `%s' on bad self (%s)", name, extraMessage);
        }
    }
    scriptError(L, "bad argument #%d to `%s' (%s)", position, name, extraMessage);
}

void typeError(lua_State* L, int position, const char* expected)
{
    std::string message = std::string(expected) + " expected, got " + lua_typename(L, lua_type(L, position));
    // The message is pushed so that argError reads a copy owned by the interpreter rather than
    // this local string.
    lua_pushstring(L, message.c_str());
    argError(L, position, lua_tostring(L, -1));
}

bool LuaStackObject::isWString() const
{
    return LuaPlus::isWString(m_L, m_index);
}

bool LuaStackObject::isText() const
{
    int type = getType();
    // Numbers count as text, as they do for the interpreter's own string functions.
    return type == LUA_TSTRING || type == LUA_TNUMBER || isWString();
}

bool LuaStackObject::isWideText() const
{
    return getType() == LUA_TNUMBER || isWString();
}

std::string LuaStackObject::getText() const
{
    switch (getType()) {
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(m_L, m_index, &length);
        return std::string(text, length);
    }
    case LUA_TNUMBER:
        return numberToText(lua_tonumber(m_L, m_index));
    default:
        // A wide string is narrowed through the code page; any other type gives empty text.
        return isWString() ? platform::wideToAnsi(toWString(m_L, m_index)) : std::string();
    }
}

WString LuaStackObject::getWideText() const
{
    switch (getType()) {
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(m_L, m_index, &length);
        return platform::ansiToWide(std::string_view(text, length));
    }
    case LUA_TNUMBER:
        return platform::ansiToWide(numberToText(lua_tonumber(m_L, m_index)));
    default:
        return isWString() ? WString(toWString(m_L, m_index)) : WString();
    }
}

} // namespace LuaPlus
