// Our string.find, string.match, string.gmatch and string.gsub: the pattern
// language of the interpreter's string library, the same results and the
// same messages, with the work bounded. A pattern may make a matcher
// backtrack without end ("a*a*a*...b"), so the matcher counts its steps:
// in a restricted run they count toward the run's instruction limit, which
// stops it with a script error; elsewhere they are only counted. Nesting
// stops at "pattern too complex", and gsub calling back into scripts counts
// toward the nesting limit of the state.
#pragma once

#include <lua.hpp>

namespace LuaPlus {

// Puts the four functions into the string library table on top of the stack.
void openPatternFunctions(lua_State* L);

} // namespace LuaPlus
