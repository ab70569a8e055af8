// Our string.find, string.match, string.gmatch and string.gsub: the pattern
// language of the interpreter's string library, the same results and the
// same messages, with the work bounded. A pattern may make a matcher
// backtrack without end ("a*a*a*...b"), so ours counts its steps: in a
// restricted run they count toward the run's instruction limit, which stops
// it with a script error; elsewhere they are only counted. Nesting stops at
// "pattern too complex", and gsub calling back into scripts counts toward
// the nesting limit of the state.
//
// The game's own scripts keep the interpreter's find, match and gmatch,
// which its compiler knows; ours take their place in the string library
// while restricted text runs. gsub, whose callbacks could nest without end,
// is always ours.
#pragma once

#include <lua.hpp>

namespace LuaPlus {

// Puts our gsub into the string library table on top of the stack and
// keeps both forms of the others at hand.
void openPatternFunctions(lua_State* L);

// Switches find, match, gmatch (and gfind) of the string library between
// ours, bounded, and the interpreter's own. An entry the game's scripts
// have replaced is left alone.
void useBoundedPatterns(lua_State* L, bool bounded);

} // namespace LuaPlus
