/*
 * Converts between the game's values and script or attribute forms: it normalises angles, turns
 * directions into headings, turns number lists into text and back, maps string lists to numbered
 * attribute children, copies Lua tables to attribute trees and back, and moves vectors to and from
 * {x, y, z} tables. Copying a Lua table to attributes is recursive through addTableChildren, which
 * keeps a stack of the tables it has opened. The reverse copy recurses over object children. The
 * functions hold no state of their own; every result goes into a returned value or an out
 * parameter.
 */
#include "StrategicLevel/map/ScriptValues.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/StringUtils.h"

#include <cmath>

namespace {

template <int N>
Attr::AttributeHandle makeValue(
    const std::string& name, const typename Attr::AttributeTraits<N>::ValueType& value)
{
    // The cast assumes createAttribute with type N makes a TypedAttribute<N>; the value is then
    // set through its value holder.
    Attr::AttributeHandle node = Attr::createAttribute(name, N);
    static_cast<Attr::TypedAttribute<N>*>(node.get())->value->set(value);
    return node;
}

// The tables above the one being read, so that a table holding itself ends
// the walk instead of the stack.
void addTableChildren(const Attr::AttributeHandle& object, const LuaPlus::LuaObject& table,
    std::vector<const void*>& path, const std::string& rootName)
{
    // Only the tables now open are on the path, so a table reached twice from sibling keys is
    // copied twice; only a true cycle is cut.
    if (std::find(path.begin(), path.end(), table.getPointer()) != path.end()) {
        logWarning(
            "script values: table \"%s\" holds itself; the repeated table is left out", rootName.c_str());
        return;
    }
    // The root table is opened at path size 0, so a table at nesting level 64 or deeper below the
    // root is skipped.
    if (static_cast<int>(path.size()) >= kMaxTableDepth) {
        logWarning("script values: table \"%s\" nests deeper than %d tables; the rest is left out",
            rootName.c_str(), kMaxTableDepth);
        return;
    }
    path.push_back(table.getPointer());
    table.forEach([&](const LuaPlus::LuaObject& key, const LuaPlus::LuaObject& value) {
        // Non-string keys go through getInteger, so the array part of a table gives children "1",
        // "2", ...
        const std::string name = key.isString() ? key.getString() : std::to_string(key.getInteger());
        Attr::AttributeHandle child;
        if (value.isBoolean()) {
            child = makeValue<Attr::TYPE_BOOLEAN>(name, value.getBoolean());
        } else if (value.isNumber()) {
            // Every Lua number becomes a float attribute, integers included.
            child = makeValue<Attr::TYPE_FLOAT>(name, value.getNumber());
        } else if (value.isString()) {
            child = makeValue<Attr::TYPE_STRING>(name, value.getString());
        } else if (value.isWString()) {
            child = makeValue<Attr::TYPE_WIDESTRING>(name, value.getWString());
        } else if (value.isTable()) {
            child = Attr::createAttribute(name, Attr::TYPE_OBJECT);
            addTableChildren(child, value, path, rootName);
        }
        if (child) {
            Attr::addChild(object, child);
        }
        return true;
    });
    // Popping after the walk limits the cycle check to ancestors.
    path.pop_back();
}

} // namespace

float normalizeAngle(float& angle)
{
    // Checked before the loops: an angle just above one turn, such as 6.2835, becomes 0 instead of
    // a tiny positive remainder.
    if (std::fabs(angle - kTurn) < 0.001f) {
        angle = 0.0f;
        return angle;
    }
    // Huge or non-finite angles would never come round: fmod first, which
    // leaves every ordinary angle as the loops would.
    if (!std::isfinite(angle)) {
        angle = 0.0f;
        return angle;
    }
    // Only very large magnitudes are reduced first: 700 becomes about 2.566, while -700 becomes
    // about -2.566 and the loop below then lifts it to about 3.717.
    if (std::fabs(angle) > 64.0f * kTurn) {
        angle = std::fmod(angle, kTurn);
    }
    while (angle < 0.0f) {
        angle += kTurn;
    }
    while (angle > kTurn) {
        angle -= kTurn;
    }
    return angle;
}

float directionToHeading(const Vector3& direction)
{
    Vector3 flat(direction.x, 0.0f, direction.z);
    flat.normalize();
    // Covers a zero or vertical input, whose flattened vector is zero, and the exact -z case,
    // which is heading 0 by definition.
    if (flat.x == 0.0f && flat.y == 0.0f && (flat.z == 0.0f || flat.z == -1.0f)) {
        return 0.0f;
    }
    if (flat.x == 0.0f && flat.y == 0.0f && flat.z == 1.0f) {
        return kHalfTurn;
    }
    // acos(-z) measures the angle from -z, so (-1, 0, 0) gives a quarter turn. A positive x is
    // mirrored: (1, 0, 0) gives minus a quarter turn, which normalises to three quarters of a
    // turn.
    float heading = std::acos(-flat.z);
    if (flat.x > 0.0f) {
        heading = -heading;
    }
    return normalizeAngle(heading);
}

WString floatToWideString(float value)
{
    return stringToWide(floatToString(value));
}

std::string intsToString(const std::vector<int32_t>& values, const std::string& separator)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        // The separator goes only between values: {1, 2, 3} with ", " gives "1, 2, 3", and an
        // empty list gives "".
        if (i > 0) {
            text += separator;
        }
        text += std::to_string(values[i]);
    }
    return text;
}

std::vector<int32_t>& stringToInts(
    const std::string& text, const std::string& separators, std::vector<int32_t>& out)
{
    if (text.empty()) {
        return out;
    }
    // The list is not cleared, so parsed numbers are added after whatever the caller left in it.
    for (const std::string& part : split(text, separators)) {
        out.push_back(parseInt32(part.c_str()));
    }
    return out;
}

std::vector<float>& stringToFloats(
    const std::string& text, const std::string& separators, std::vector<float>& out)
{
    if (text.empty()) {
        return out;
    }
    // Unlike stringToInts, the old contents are dropped, but only when there is text to parse.
    out.clear();
    for (const std::string& part : split(text, separators)) {
        out.push_back(static_cast<float>(parseDouble(part.c_str())));
    }
    return out;
}

Attr::AttributeHandle stringsToAttribute(const std::vector<std::string>& strings, const std::string& name)
{
    Attr::AttributeHandle object = Attr::createAttribute(name, Attr::TYPE_OBJECT);
    for (size_t i = 0; i < strings.size(); ++i) {
        Attr::addChild(object, makeValue<Attr::TYPE_STRING>(std::to_string(i), strings[i]));
    }
    return object;
}

void attributeToStrings(const Attr::AttributeHandle& object, std::vector<std::string>& out)
{
    if (!object) {
        return;
    }
    // The list is cleared only for a real object. The count then fixes how many slots are read, by
    // the names "0".."count-1".
    out.clear();
    const size_t count = Attr::childCount(object);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(Attr::getStringValue(Attr::findChild(object, std::to_string(i)), std::string()));
    }
}

Attr::AttributeHandle luaTableToAttributes(const LuaPlus::LuaObject& table, const std::string& name)
{
    Attr::AttributeHandle object = Attr::createAttribute(name, Attr::TYPE_OBJECT);
    if (table.isTable()) {
        std::vector<const void*> path;
        addTableChildren(object, table, path, name);
    }
    return object;
}

void attributesToLuaTable(const Attr::AttributeHandle& object, LuaPlus::LuaObject& out)
{
    // The out table is always replaced with a fresh one, even for a null or non-object attribute.
    out = ScriptMgr::ScriptManager::getInstance()->newTable();
    if (!object || object->getType() != Attr::TYPE_OBJECT) {
        return;
    }
    for (auto it = Attr::childrenBegin(object); it != Attr::childrenEnd(object); ++it) {
        const Attr::AttributeHandle& child = it->second;
        const std::string& key = it->first;
        switch (child->getType()) {
        case Attr::TYPE_BOOLEAN:
            out.setBoolean(key, child->getValue<Attr::TYPE_BOOLEAN>());
            break;
        case Attr::TYPE_WIDESTRING:
            out.setWString(key, child->getValue<Attr::TYPE_WIDESTRING>());
            break;
        case Attr::TYPE_INTEGER:
            // Integers and floats both become Lua numbers, so the types collapse on the way back.
            out.setNumber(key, child->getValue<Attr::TYPE_INTEGER>());
            break;
        case Attr::TYPE_FLOAT:
            out.setNumber(key, child->getValue<Attr::TYPE_FLOAT>());
            break;
        case Attr::TYPE_STRING:
            out.setString(key, child->getValue<Attr::TYPE_STRING>());
            break;
        // Nested objects become nested tables through recursion.
        case Attr::TYPE_OBJECT: {
            LuaPlus::LuaObject inner;
            attributesToLuaTable(child, inner);
            out.setObject(key, inner);
            break;
        }
        default:
            break;
        }
    }
}

Vector3 luaTableToVector3(const LuaPlus::LuaObject& table, const Vector3& defaultValue)
{
    Vector3 result = defaultValue;
    float* components[] = { &result.x, &result.y, &result.z };
    const char* names[] = { "x", "y", "z" };
    for (int i = 0; i < 3; ++i) {
        const LuaPlus::LuaObject field = table.getByName(names[i]);
        // A field is only taken when it is a number, so {x = "1"} leaves x at its default.
        if (field.isNumber()) {
            *components[i] = static_cast<float>(field.getNumber());
        }
    }
    return result;
}

void vector3ToLuaTable(const Vector3& vector, LuaPlus::LuaObject& out)
{
    // Builds a fresh table each time; whatever `out` held before is replaced.
    out = ScriptMgr::ScriptManager::getInstance()->newTable();
    out.setNumber("x", vector.x);
    out.setNumber("y", vector.y);
    out.setNumber("z", vector.z);
}
