// A view of one slot of a Lua stack, and the argument conventions of our Lua:
// what counts as text and as wide text, how numbers become text, and the
// argument error in the interpreter's message form.
#pragma once

#include "platform/CodePage.h"

#include <lua.hpp>
#include <string>

namespace LuaPlus {

// A number as our Lua writes it: "%.14g" of the game's C runtime, locale
// free, with at least three exponent digits (3 -> "3", 0.5 -> "0.5",
// 1e20 -> "1e+020").
std::string numberToText(double value);

// Raises the argument error of the calling C function: the message
// "bad argument #N to `name' (extra)", prefixed with the script position.
// With the colon syntax the object does not count, as the interpreter has
// it: the first own argument is #1 and a bad object gives
// "calling `name' on bad self (extra)". Does not return.
[[noreturn]] void argError(lua_State* L, int position, const char* extraMessage);

// The argument error for a value of the wrong type:
// "bad argument #N to `name' (<expected> expected, got <type>)". Does not return.
[[noreturn]] void typeError(lua_State* L, int position, const char* expected);

// Raises a script error with the script position in front, printf-style.
// Does not return.
[[noreturn]] void scriptError(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));

class LuaStackObject {
public:
    LuaStackObject(lua_State* L, int index)
        : m_L(L)
        , m_index(index)
    {
    }

    // Upvalue `n` (from 1) of the native closure Lua is calling.
    static LuaStackObject upvalue(lua_State* L, int n) { return LuaStackObject(L, lua_upvalueindex(n)); }

    lua_State* getCState() const { return m_L; }
    int getIndex() const { return m_index; }
    int getType() const { return lua_type(m_L, m_index); }

    bool isNone() const { return getType() == LUA_TNONE; }
    bool isNil() const { return getType() == LUA_TNIL; }
    bool isBoolean() const { return getType() == LUA_TBOOLEAN; }
    // A number, never a numeric string.
    bool isNumber() const { return getType() == LUA_TNUMBER; }
    // A narrow string, never a number.
    bool isString() const { return getType() == LUA_TSTRING; }
    bool isWString() const;
    bool isTable() const { return getType() == LUA_TTABLE; }
    bool isFunction() const { return getType() == LUA_TFUNCTION; }
    bool isLightUserData() const { return getType() == LUA_TLIGHTUSERDATA; }

    // Text parameters take a string, a number or a wide string.
    bool isText() const;
    // Wide-text parameters take a wide string or a number.
    bool isWideText() const;

    bool getBoolean() const { return lua_toboolean(m_L, m_index) != 0; }
    double getNumber() const { return isNumber() ? lua_tonumber(m_L, m_index) : 0.0; }
    // The text of a string, number or wide string (narrowed); empty otherwise.
    std::string getText() const;
    // The wide text of a wide string, number or string (widened); empty otherwise.
    WString getWideText() const;
    void* getLightUserData() const { return isLightUserData() ? lua_touserdata(m_L, m_index) : nullptr; }

private:
    lua_State* m_L;
    int m_index;
};

} // namespace LuaPlus
