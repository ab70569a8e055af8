// Script-value helpers: the game's own values (angles, directions, numbers,
// string lists, vectors, attribute subtrees) to and from the forms scripts
// and saves hold them in. Stateless; the table-building ones make their
// tables in the script manager's state, which must exist. Colours have
// their own header (foundation/script/ScriptColors.h). Main thread only.
#pragma once

#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"
#include "platform/CodePage.h"
#include "platform/lua/LuaObject.h"

#include <cstdint>
#include <string>
#include <vector>

// One turn and its parts, as floats.
constexpr float kTurn = 6.2831855f;
constexpr float kHalfTurn = 3.1415927f;
constexpr float kQuarterTurn = 1.5707964f;

// Brings the angle (radians) into 0 .. one turn in place and returns it; an
// angle within 0.001 of one turn becomes 0.
float normalizeAngle(float& angle);
// The heading of a direction in the ground plane: 0 along -z, growing
// toward -x; 0 for a vertical or zero direction.
float directionToHeading(const Vector3& direction);

// The value printed with "%f".
WString floatToWideString(float value);
// The values in decimal with the separator between neighbours.
std::string intsToString(const std::vector<int32_t>& values, const std::string& separator);
// The numbers of the text cut at any of the separator characters (atoi),
// appended to the list; empty text leaves it alone.
std::vector<int32_t>& stringToInts(
    const std::string& text, const std::string& separators, std::vector<int32_t>& out);
// The same with atof, replacing what the list held (empty text: unchanged).
std::vector<float>& stringToFloats(
    const std::string& text, const std::string& separators, std::vector<float>& out);

// An object attribute with one string child per string, named "0", "1", ...
Attr::AttributeHandle stringsToAttribute(const std::vector<std::string>& strings, const std::string& name);
// The children "0" .. count - 1 of the object into the list (empty text for
// a missing one); a null handle leaves the list alone.
void attributeToStrings(const Attr::AttributeHandle& object, std::vector<std::string>& out);

// An object attribute holding the table's booleans, numbers (as floats),
// strings, wide strings and tables (as objects), named by their keys (a
// number key truncated and written in decimal); other values are skipped,
// and a non-table gives the bare object. A table met again inside itself,
// and tables nested deeper than kMaxTableDepth, are left out with a log line.
Attr::AttributeHandle luaTableToAttributes(const LuaPlus::LuaObject& table, const std::string& name);
constexpr int kMaxTableDepth = 64;
// A new table of the object's children keyed by their names, always as
// strings; binary children are skipped.
void attributesToLuaTable(const Attr::AttributeHandle& object, LuaPlus::LuaObject& out);

// The default with each of the fields "x", "y", "z" that is a number put in
// its place; nil gives the default, a field of another kind leaves its
// component alone.
Vector3 luaTableToVector3(const LuaPlus::LuaObject& table, const Vector3& defaultValue);
// A new table {x =, y =, z =}.
void vector3ToLuaTable(const Vector3& vector, LuaPlus::LuaObject& out);
