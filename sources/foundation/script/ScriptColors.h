// Colours to and from script tables {r =, g =, b =, a =}: the colour tables
// scripts hand to the strategic and GUI code. Main thread only; the script
// manager must exist.
#pragma once

#include "foundation/math/Color.h"
#include "platform/lua/LuaObject.h"

// A new table with the number fields "r", "g", "b" and "a".
void colorToLuaTable(const Color& colour, LuaPlus::LuaObject& out);
// White, opaque (1, 1, 1, 1) with each of the fields "r", "g", "b", "a" that
// is a number put in its place; nil gives white, and a field of another
// kind leaves its channel alone.
Color luaTableToColor(const LuaPlus::LuaObject& table);
