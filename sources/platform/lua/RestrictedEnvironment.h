// What Lua text from saves, maps and other data sees when it runs.
//
// Each restricted run gets a fresh table for its globals. Reading a name it
// has not set gives the game's global of that name when that is something
// the text may have: functions (it can call them but not change them),
// numbers, strings, booleans and wide strings. The game's tables stay out
// of reach, except the libraries "string", "table", "math", "coroutine" and
// "wstring", which the run gets as copies of its own. Withheld are the
// loaders and what reaches the system or outlives the run unchecked ("io",
// "os", "debug", "package", "jit", "ffi", "dofile", "loadfile",
// "loadstring", "load", "loadlib", "require", "module", "getfenv",
// "setfenv", "newproxy"), whether asked for by name or found under another.
// Three functions have restricted forms: "collectgarbage" offers "count"
// and "step" only, "getmetatable" gives no shared metatable (those of
// strings and other values that are not tables), and "xpcall" runs its
// handler after the error has unwound, where the run's limits hold. The
// first Lua function of the game's handed out in a run drops the code the
// compiler made (LuaState::reachGameScripts), so that the game's loops the
// text calls run under its count hook too.
#pragma once

#include <lua.hpp>
#include <string_view>

namespace LuaPlus {

// Registers what restricted runs need in a new state; called once the
// libraries are open (the functions it withholds must exist).
void openRestrictedEnvironment(lua_State* L);

// Pushes a fresh environment table for one restricted run.
void pushRestrictedEnvironment(lua_State* L);

// Names and values withheld from Lua text from data.
bool isWithheldName(std::string_view name);
bool isWithheldFunction(lua_State* L, int index);

} // namespace LuaPlus
