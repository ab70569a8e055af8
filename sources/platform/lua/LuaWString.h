// The wide-string value type of our Lua: UTF-16 text (WString) carried by a
// full userdata with its own metatable, and the "wstring" library.
//
// Wide strings are immutable and interned like Lua strings, so two wide
// strings with the same text are the same value: `==`, table keys and
// rawequal behave as for strings. `type(w)` answers "wstring". They concatenate
// with strings and numbers (`..` gives a wide string), compare by code units
// (`==`, `<`, `<=`), give their length in code units (`#w`) and turn into
// narrow code-page text with tostring.
//
// Library "wstring" (w is a wide string; narrow texts are code page 1251):
//   wstring.new(v)          wide string from a narrow text, a number or a wide string
//   wstring.fromutf8(s)     wide string from UTF-8 bytes
//   wstring.toutf8(w)       UTF-8 bytes of w
//   wstring.tostring(w)     narrow text of w ('?' for characters the code page lacks)
//   wstring.len(w)          number of code units
//   wstring.sub(w, i [, j]) code units i..j, negative indices counting from the end
//   wstring.byte(w [, i [, j]]) the code units i..j as numbers
//   wstring.char(...)       wide string of the given code units
//   wstring.rep(w, n)       w repeated n times
//   wstring.upper(w), wstring.lower(w)   case of Latin and Cyrillic letters
//   wstring.find(w, what [, init])       plain search: first and last index, or nil
// Methods are reachable with the colon syntax too (w:len(), w:sub(2)).
#pragma once

#include "platform/CodePage.h"

#include <lua.hpp>
#include <string_view>

namespace LuaPlus {

// Registers the metatable and the "wstring" global table in the state.
void openWStringLibrary(lua_State* L);

// Whether the value at the index is one of our wide strings.
bool isWString(lua_State* L, int index);

// The text of the wide string at the index (empty when it is none). The
// view stays valid while the value is reachable.
std::u16string_view toWString(lua_State* L, int index);

// Pushes the wide string of the text (the interned one when it exists).
// Raises a memory error when the state refuses the allocation.
void pushWString(lua_State* L, std::u16string_view text);

} // namespace LuaPlus
