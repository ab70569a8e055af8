/*
 * Implements LuaObject, a C++ handle to one script value that belongs to a LuaState. Booleans,
 * numbers and light user data are copied into the handle. Strings, tables, functions, full
 * userdata and threads are held through a slot taken from the state. Every bound handle except a
 * borrowed one is linked to its state. A borrowed handle points at a live stack position and holds
 * nothing, so copying or moving it yields a handle with its own slot. Reads and writes push onto
 * the state's main stack, use raw table access and pop what they pushed. Calls go through
 * callPushed, which turns the outcome into a LuaCallResult.
 */
#include "platform/lua/LuaObject.h"

#include "platform/lua/LuaStackObject.h"
#include "platform/lua/LuaState.h"
#include "platform/lua/LuaWString.h"

#include <climits>
#include <cmath>

namespace LuaPlus {
namespace {

// These are the types that are held through a slot rather than copied into the handle.
bool isReferenceType(int type)
{
    return type == LUA_TSTRING || type == LUA_TTABLE || type == LUA_TFUNCTION || type == LUA_TUSERDATA
        || type == LUA_TTHREAD;
}

} // namespace

LuaObject::LuaObject(LuaState* state)
{
    // A handle made from a state is nil but linked; with a null state it stays unbound, and push
    // refuses it.
    m_number = 0;
    if (state) {
        m_state = state;
        state->linkHandle(this);
    }
}

LuaObject::LuaObject(LuaState* state, lua_State* L, int stackIndex)
{
    m_number = 0;
    bind(state, L, stackIndex);
}

LuaObject LuaObject::borrow(LuaState* state, lua_State* L, int stackIndex)
{
    LuaObject handle;
    if (!state || !L) {
        return handle;
    }
    int type = lua_type(L, stackIndex);
    if (!isReferenceType(type)) {
        handle.bind(state, L, stackIndex);
        return handle;
    }
    // Relative indices become absolute because later pushes would shift them, while pseudo-indices
    // keep their value. With 5 values on the stack, -2 becomes 4.
    if (stackIndex < 0 && stackIndex > LUA_REGISTRYINDEX) {
        stackIndex = lua_gettop(L) + stackIndex + 1;
    }
    // No slot is taken and the handle is not linked, so it is valid only while that stack position
    // keeps the value.
    handle.m_state = state;
    handle.m_type = type;
    handle.m_borrowedFrom = L;
    handle.m_borrowedIndex = stackIndex;
    handle.m_address = type == LUA_TSTRING ? nullptr : lua_topointer(L, stackIndex);
    return handle;
}

LuaObject::LuaObject(const LuaObject& other)
{
    m_number = 0;
    copyFrom(other);
}

LuaObject::LuaObject(LuaObject&& other) noexcept
{
    m_number = 0;
    stealFrom(other);
}

LuaObject& LuaObject::operator=(const LuaObject& other)
{
    // Self-assignment is skipped because reset would release the slot before the copy reads it.
    if (this != &other) {
        reset();
        copyFrom(other);
    }
    return *this;
}

LuaObject& LuaObject::operator=(LuaObject&& other) noexcept
{
    if (this != &other) {
        reset();
        stealFrom(other);
    }
    return *this;
}

void LuaObject::bind(LuaState* state, lua_State* L, int stackIndex)
{
    if (!state || !L) {
        return;
    }
    m_state = state;
    m_type = lua_type(L, stackIndex);
    switch (m_type) {
    // An index past the top reads as none and is kept as nil.
    case LUA_TNONE:
        m_type = LUA_TNIL;
        break;
    case LUA_TBOOLEAN:
        m_boolean = lua_toboolean(L, stackIndex) != 0;
        break;
    case LUA_TNUMBER:
        m_number = lua_tonumber(L, stackIndex);
        break;
    case LUA_TLIGHTUSERDATA:
        m_light = lua_touserdata(L, stackIndex);
        break;
    default:
        if (isReferenceType(m_type)) {
            if (m_type != LUA_TSTRING) {
                m_address = lua_topointer(L, stackIndex);
            }
            // Each bound reference takes its own slot, which reset releases.
            m_slot = state->takeSlot(stackIndex, L);
        }
        break;
    }
    // Linked for every type, including nil and inline values.
    state->linkHandle(this);
}

void LuaObject::reset()
{
    // A borrowed handle owns no slot and was never linked, so it is only forgotten.
    if (m_borrowedFrom) {
        m_borrowedFrom = nullptr;
        m_borrowedIndex = 0;
    } else if (m_state) {
        if (m_slot != 0) {
            m_state->releaseSlot(m_slot);
        }
        m_state->unlinkHandle(this);
    }
    m_state = nullptr;
    m_type = LUA_TNIL;
    m_slot = 0;
    m_address = nullptr;
    m_number = 0;
}

void LuaObject::copyInline(const LuaObject& other)
{
    m_type = other.m_type;
    switch (m_type) {
    case LUA_TBOOLEAN:
        m_boolean = other.m_boolean;
        break;
    case LUA_TNUMBER:
        m_number = other.m_number;
        break;
    case LUA_TLIGHTUSERDATA:
        m_light = other.m_light;
        break;
    // Reference types have no inline payload; the caller sets their slot and address.
    default:
        m_number = 0;
        break;
    }
}

void LuaObject::copyFrom(const LuaObject& other)
{
    if (!other.m_state) {
        return;
    }
    // Inline values, nil included, are copied field by field without touching the stack.
    if (other.m_slot == 0 && !other.m_borrowedFrom) {
        m_state = other.m_state;
        copyInline(other);
        m_state->linkHandle(this);
        return;
    }
    // A value held in a slot or borrowed is pushed and bound again, so the copy gets its own slot
    // and outlives the original and any borrowed stack position.
    lua_State* L = other.mainState();
    other.push(L);
    bind(other.m_state, L, -1);
    lua_pop(L, 1);
}

void LuaObject::stealFrom(LuaObject& other)
{
    if (!other.m_state) {
        return;
    }
    if (other.m_borrowedFrom) {
        // The new handle may be kept past the call: it takes a reference.
        copyFrom(other);
        other.reset();
        return;
    }
    LuaState* state = other.m_state;
    // The slot changes owner without touching the script value. The source is unlinked first and
    // left as an unbound nil.
    state->unlinkHandle(&other);
    m_state = state;
    copyInline(other);
    m_slot = other.m_slot;
    m_address = other.m_address;
    state->linkHandle(this);
    other.m_state = nullptr;
    other.m_type = LUA_TNIL;
    other.m_slot = 0;
    other.m_address = nullptr;
    other.m_number = 0;
}

lua_State* LuaObject::mainState() const
{
    return m_state ? m_state->getCState() : nullptr;
}

std::string LuaObject::getTypeName() const
{
    if (isWString()) {
        return "wstring";
    }
    // Indexed by type number, from nil at 0 up to thread at 8; light user data also reads as
    // "userdata", and any value out of range reads as "nil".
    static const char* const names[]
        = { "nil", "boolean", "userdata", "number", "string", "table", "function", "userdata", "thread" };
    return m_type >= 0 && m_type <= LUA_TTHREAD ? names[m_type] : "nil";
}

bool LuaObject::isWString() const
{
    // Only full userdata can be a wide string, and the check needs the value on the stack.
    if (m_type != LUA_TUSERDATA || !m_state) {
        return false;
    }
    lua_State* L = mainState();
    push(L);
    bool wide = LuaPlus::isWString(L, -1);
    lua_pop(L, 1);
    return wide;
}

int LuaObject::getInteger() const
{
    // NaN gives 0, out-of-range values are clamped to the int range, and the rest truncate toward
    // zero: 2.9 gives 2, -2.9 gives -2 and 3e10 gives INT_MAX.
    if (m_type != LUA_TNUMBER || std::isnan(m_number)) {
        return 0;
    }
    if (m_number >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (m_number <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(m_number);
}

std::string LuaObject::getString() const
{
    // Numbers are formatted by numberToText, strings and userdata go through LuaStackObject, and
    // every other type gives an empty string.
    if (m_type == LUA_TNUMBER) {
        return numberToText(m_number);
    }
    if (m_type != LUA_TSTRING && m_type != LUA_TUSERDATA) {
        return std::string();
    }
    lua_State* L = mainState();
    push(L);
    std::string text = LuaStackObject(L, -1).getText();
    lua_pop(L, 1);
    return text;
}

WString LuaObject::getWString() const
{
    if (m_type == LUA_TNUMBER) {
        return platform::ansiToWide(numberToText(m_number));
    }
    if (m_type != LUA_TSTRING && m_type != LUA_TUSERDATA) {
        return WString();
    }
    lua_State* L = mainState();
    push(L);
    WString text = LuaStackObject(L, -1).getWideText();
    lua_pop(L, 1);
    return text;
}

bool LuaObject::rawEqual(const LuaObject& other) const
{
    // Handles of different states are never equal, while two unbound handles always are.
    if (!m_state || m_state != other.m_state) {
        return !m_state && !other.m_state;
    }
    lua_State* L = mainState();
    push(L);
    other.push(L);
    // The comparison is raw, so no __eq metamethod is consulted.
    bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

bool LuaObject::push(lua_State* L) const
{
    // An unbound handle pushes nothing and returns false. A bound handle pushes exactly one value,
    // which is nil when it holds no slot.
    if (!m_state) {
        return false;
    }
    if (!L) {
        L = mainState();
    }
    switch (m_type) {
    case LUA_TBOOLEAN:
        lua_pushboolean(L, m_boolean);
        break;
    case LUA_TNUMBER:
        lua_pushnumber(L, m_number);
        break;
    case LUA_TLIGHTUSERDATA:
        lua_pushlightuserdata(L, m_light);
        break;
    default:
        if (m_borrowedFrom) {
            // A borrowed value is copied on its own stack and moved over when the target is
            // another thread.
            lua_pushvalue(m_borrowedFrom, m_borrowedIndex);
            if (m_borrowedFrom != L) {
                lua_xmove(m_borrowedFrom, L, 1);
            }
        } else if (m_slot != 0) {
            m_state->pushSlot(L, m_slot);
        } else {
            lua_pushnil(L);
        }
        break;
    }
    return true;
}

LuaObject LuaObject::getByName(std::string_view key) const
{
    // A non-table gives a nil handle of the same state. The lookup is raw, so __index is not
    // followed.
    if (m_type != LUA_TTABLE) {
        return LuaObject(m_state);
    }
    lua_State* L = mainState();
    push(L);
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, -2);
    // Bound before the pops, which remove both the value and the table.
    LuaObject value(m_state, L, -1);
    lua_pop(L, 2);
    return value;
}

LuaObject LuaObject::getByIndex(int index) const
{
    if (m_type != LUA_TTABLE) {
        return LuaObject(m_state);
    }
    lua_State* L = mainState();
    push(L);
    lua_rawgeti(L, -1, index);
    LuaObject value(m_state, L, -1);
    lua_pop(L, 2);
    return value;
}

LuaObject LuaObject::getByObject(const LuaObject& key) const
{
    // A key from another state, or a nil key, gives nil without a lookup.
    if (m_type != LUA_TTABLE || key.m_state != m_state || key.isNil()) {
        return LuaObject(m_state);
    }
    lua_State* L = mainState();
    push(L);
    key.push(L);
    lua_rawget(L, -2);
    LuaObject value(m_state, L, -1);
    lua_pop(L, 2);
    return value;
}

bool LuaObject::pushTableForWrite() const
{
    if (m_type != LUA_TTABLE) {
        return false;
    }
    push(mainState());
    return true;
}

// Leaves the table and key pushed and returns the main stack, or returns null with nothing pushed
// when this is not a table.
lua_State* LuaObject::beginFieldWrite(std::string_view key) const
{
    if (!pushTableForWrite()) {
        return nullptr;
    }
    lua_State* L = mainState();
    lua_pushlstring(L, key.data(), key.size());
    return L;
}

// Table below key below value on the main stack: store and clean up.
void LuaObject::finishFieldWrite() const
{
    lua_State* L = mainState();
    // rawset takes the key and the value; the extra pop removes the table.
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void LuaObject::setObject(std::string_view key, const LuaObject& value)
{
    lua_State* L = beginFieldWrite(key);
    if (L == nullptr) {
        return;
    }
    // A handle of another state cannot cross over; it stores nil.
    if (value.m_state != m_state || !value.push(L)) {
        // Storing nil through a raw set removes the key.
        lua_pushnil(L);
    }
    finishFieldWrite();
}

void LuaObject::setObject(int index, const LuaObject& value)
{
    if (!pushTableForWrite()) {
        return;
    }
    lua_State* L = mainState();
    if (value.m_state != m_state || !value.push(L)) {
        lua_pushnil(L);
    }
    lua_rawseti(L, -2, index);
    lua_pop(L, 1);
}

void LuaObject::setByObject(const LuaObject& key, const LuaObject& value)
{
    // Nil and NaN keys are dropped because a raw set with them raises. pushTableForWrite is tested
    // last, so nothing is pushed on an early return.
    if (key.m_state != m_state || key.isNil() || (key.isNumber() && std::isnan(key.getNumber()))
        || !pushTableForWrite()) {
        return;
    }
    lua_State* L = mainState();
    key.push(L);
    if (value.m_state != m_state || !value.push(L)) {
        lua_pushnil(L);
    }
    finishFieldWrite();
}

void LuaObject::setNil(std::string_view key)
{
    lua_State* L = beginFieldWrite(key);
    if (L == nullptr) {
        return;
    }
    lua_pushnil(L);
    finishFieldWrite();
}

void LuaObject::setBoolean(std::string_view key, bool value)
{
    lua_State* L = beginFieldWrite(key);
    if (L == nullptr) {
        return;
    }
    lua_pushboolean(L, value);
    finishFieldWrite();
}

void LuaObject::setNumber(std::string_view key, double value)
{
    lua_State* L = beginFieldWrite(key);
    if (L == nullptr) {
        return;
    }
    lua_pushnumber(L, value);
    finishFieldWrite();
}

void LuaObject::setString(std::string_view key, std::string_view value)
{
    lua_State* L = beginFieldWrite(key);
    if (L == nullptr) {
        return;
    }
    lua_pushlstring(L, value.data(), value.size());
    finishFieldWrite();
}

void LuaObject::setWString(std::string_view key, std::u16string_view value)
{
    lua_State* L = beginFieldWrite(key);
    if (L == nullptr) {
        return;
    }
    pushWString(L, value);
    finishFieldWrite();
}

void LuaObject::setLightUserData(std::string_view key, void* value)
{
    lua_State* L = beginFieldWrite(key);
    if (L == nullptr) {
        return;
    }
    lua_pushlightuserdata(L, value);
    finishFieldWrite();
}

void LuaObject::registerFunction(std::string_view key, lua_CFunction function)
{
    // A null function stores nothing and leaves any existing field as it is.
    lua_State* L = function ? beginFieldWrite(key) : nullptr;
    if (L == nullptr) {
        return;
    }
    lua_pushcfunction(L, function);
    finishFieldWrite();
}

void LuaObject::registerFunction(std::string_view key, lua_CFunction function, std::string_view upvalue)
{
    lua_State* L = function ? beginFieldWrite(key) : nullptr;
    if (L == nullptr) {
        return;
    }
    // The given string becomes the closure's only upvalue.
    lua_pushlstring(L, upvalue.data(), upvalue.size());
    lua_pushcclosure(L, function, 1);
    finishFieldWrite();
}

LuaObject LuaObject::createTable(std::string_view key)
{
    lua_State* L = beginFieldWrite(key);
    if (L == nullptr) {
        return LuaObject(m_state);
    }
    lua_newtable(L);
    // Bound before finishFieldWrite, which takes the new table off the stack.
    LuaObject table(m_state, L, -1);
    finishFieldWrite();
    return table;
}

size_t LuaObject::getCount() const
{
    // Tables report their border and strings their byte length; every other type gives 0.
    if (m_type != LUA_TTABLE && m_type != LUA_TSTRING) {
        return 0;
    }
    lua_State* L = mainState();
    push(L);
    size_t count = lua_objlen(L, -1);
    lua_pop(L, 1);
    return count;
}

void LuaObject::forEach(const std::function<bool(const LuaObject& key, const LuaObject& value)>& visit) const
{
    if (m_type != LUA_TTABLE || !visit) {
        return;
    }
    lua_State* L = mainState();
    push(L);
    // The index is absolute, since the bindings and the visitor move the top.
    int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        // Key and value each take their own slot, so the visitor may keep copies after the
        // traversal.
        LuaObject key(m_state, L, -2);
        LuaObject value(m_state, L, -1);
        // The value is popped before the visit, leaving the key on top for the next lua_next.
        lua_pop(L, 1);
        if (!visit(key, value)) {
            break;
        }
        // The visitor may have left the stack anywhere above the key.
        lua_settop(L, table + 1);
    }
    // Removes the table and, after an early stop, the key and anything the visitor left on the
    // stack.
    lua_settop(L, table - 1);
}

bool LuaObject::pushFunction() const
{
    return push(mainState());
}

LuaCallResult LuaObject::notCallable() const
{
    LuaCallResult result;
    result.status = LUA50_ERRRUN;
    result.error = "attempt to call an unbound script value";
    return result;
}

LuaCallResult LuaObject::callPushed(int argumentCount, int resultCount) const
{
    LuaCallResult result;
    lua_State* L = mainState();
    // Expects the function and argumentCount arguments on the main stack; base is the index just
    // below the function.
    int base = lua_gettop(L) - argumentCount - 1;
    result.status = m_state->pcall(argumentCount, resultCount);
    if (result.status != LUA50_OK) {
        result.error = LuaStackObject(L, -1).getText();
        // When an error value gives no text and is not a string, its type is described instead, so
        // a table gives "(error object is a table value)".
        if (result.error.empty() && !lua_isstring(L, -1)) {
            result.error = std::string("(error object is a ") + lua_typename(L, lua_type(L, -1)) + " value)";
        }
    } else {
        // The count is measured rather than taken from resultCount, so a variable number of
        // results works: with base 3 and top 5, two results are bound.
        int count = lua_gettop(L) - base;
        result.results.reserve(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i) {
            result.results.emplace_back(m_state, L, base + i);
        }
    }
    // Drops the results or the error, leaving the stack as it was before the function was pushed.
    lua_settop(L, base);
    return result;
}

void LuaObject::pushArgument(const LuaObject& value) const
{
    lua_State* L = mainState();
    // A value from another state, or an unbound handle, is passed as nil.
    if (value.m_state != m_state || !value.push(L)) {
        lua_pushnil(L);
    }
}

void LuaObject::pushArgument(double value) const
{
    lua_pushnumber(mainState(), value);
}

void LuaObject::pushArgument(bool value) const
{
    lua_pushboolean(mainState(), value);
}

void LuaObject::pushArgument(const char* value) const
{
    // A null pointer is passed as nil.
    if (value) {
        lua_pushstring(mainState(), value);
    } else {
        lua_pushnil(mainState());
    }
}

void LuaObject::pushArgument(const std::string& value) const
{
    lua_pushlstring(mainState(), value.data(), value.size());
}

void LuaObject::pushArgument(const WString& value) const
{
    pushWString(mainState(), value);
}

void LuaObject::pushArgument(std::nullptr_t) const
{
    lua_pushnil(mainState());
}

} // namespace LuaPlus
