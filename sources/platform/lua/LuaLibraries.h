// The libraries of our Lua 5.0 on top of the interpreter: the standard ones,
// the wide strings, the 5.0 names scripts still use, chunk loaders that know
// `break N` and `continue N`, and the wrapper's "_ALERT" and "LOG". The
// pattern functions and coroutine.resume and coroutine.wrap are ours: they
// bound the work and the nesting of what scripts start with them.
#pragma once

#include <lua.hpp>

namespace LuaPlus {

// For lua_cpcall with the LuaState as its light user data: opens everything
// in a fresh state. Raises on failure (out of memory).
int openLibraries(lua_State* L);

} // namespace LuaPlus
