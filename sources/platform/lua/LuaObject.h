// A handle on one Lua value held from native code (a "script value").
//
// A handle is bound to one LuaState and keeps its value reachable for the
// collector while it exists; copying it gives a second reference to the same
// value. A default handle is an unbound nil. When the state closes, every
// handle still alive turns into an unbound nil, so a late handle is harmless.
// Table access here is raw (no metamethods) and never raises a script error;
// reading something of the wrong type gives nil, 0, false or empty text.
// Main thread only.
#pragma once

#include "platform/CodePage.h"

#include <functional>
#include <lua.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace LuaPlus {

class LuaState;
class LuaObject;

// Outcome of LuaObject::call: a Lua 5.0 status, the error message when it
// failed, and the results when it succeeded.
struct LuaCallResult {
    int status = 0;
    std::string error;
    std::vector<LuaObject> results;

    bool ok() const { return status == 0; }
};

class LuaObject {
public:
    LuaObject() { m_number = 0; }
    // Nil bound to the state.
    explicit LuaObject(LuaState* state);
    // The value in a stack slot of the state or of one of its coroutines.
    LuaObject(LuaState* state, lua_State* L, int stackIndex);
    // A handle on a stack slot of a native function that Lua is calling,
    // for that call only: it takes no reference, so it must not outlive the
    // call. Copies and moves of it are ordinary handles.
    static LuaObject borrow(LuaState* state, lua_State* L, int stackIndex);
    // The same for a slot known to hold the table with this identity
    // (lua_topointer); the index must be absolute.
    static LuaObject borrowTable(LuaState* state, lua_State* L, int stackIndex, const void* address)
    {
        LuaObject handle;
        if (state && L) {
            handle.m_state = state;
            handle.m_type = LUA_TTABLE;
            handle.m_borrowedFrom = L;
            handle.m_borrowedIndex = stackIndex;
            handle.m_address = address;
        }
        return handle;
    }
    LuaObject(const LuaObject& other);
    LuaObject(LuaObject&& other) noexcept;
    LuaObject& operator=(const LuaObject& other);
    LuaObject& operator=(LuaObject&& other) noexcept;
    ~LuaObject()
    {
        // A borrowed handle holds nothing to give back.
        if (m_state && !m_borrowedFrom) {
            reset();
        }
    }

    LuaState* getState() const { return m_state; }
    bool isBound() const { return m_state != nullptr; }

    // LUA_TNIL, LUA_TNUMBER, ... (a wide string is LUA_TUSERDATA).
    int getType() const { return m_type; }
    std::string getTypeName() const;
    bool isNil() const { return m_type == LUA_TNIL; }
    bool isBoolean() const { return m_type == LUA_TBOOLEAN; }
    bool isNumber() const { return m_type == LUA_TNUMBER; }
    bool isString() const { return m_type == LUA_TSTRING; }
    bool isWString() const;
    bool isTable() const { return m_type == LUA_TTABLE; }
    bool isFunction() const { return m_type == LUA_TFUNCTION; }
    bool isLightUserData() const { return m_type == LUA_TLIGHTUSERDATA; }
    bool isUserData() const { return m_type == LUA_TUSERDATA; }

    bool getBoolean() const { return m_type == LUA_TBOOLEAN && m_boolean; }
    double getNumber() const { return m_type == LUA_TNUMBER ? m_number : 0.0; }
    // The number truncated toward zero and clamped to 32 bits (NaN gives 0).
    int getInteger() const;
    // Text of a string, number ("%.14g") or wide string (narrowed); empty otherwise.
    std::string getString() const;
    // Wide text of a wide string, number or string (widened); empty otherwise.
    WString getWString() const;
    void* getLightUserData() const { return m_type == LUA_TLIGHTUSERDATA ? m_light : nullptr; }
    // Identity of a table, function, userdata or thread; null for other values.
    const void* getPointer() const { return m_address; }

    bool rawEqual(const LuaObject& other) const;

    // Pushes the value onto a stack (the state's main thread when L is null);
    // an unbound handle pushes nothing and returns false.
    bool push(lua_State* L = nullptr) const;

    // Raw table access; a non-table reads as nil and ignores writes.
    LuaObject getByName(std::string_view key) const;
    LuaObject getByIndex(int index) const;
    LuaObject getByObject(const LuaObject& key) const;
    LuaObject operator[](std::string_view key) const { return getByName(key); }
    LuaObject operator[](int index) const { return getByIndex(index); }
    void setObject(std::string_view key, const LuaObject& value);
    void setObject(int index, const LuaObject& value);
    void setByObject(const LuaObject& key, const LuaObject& value);
    void setNil(std::string_view key);
    void setBoolean(std::string_view key, bool value);
    void setNumber(std::string_view key, double value);
    void setString(std::string_view key, std::string_view value);
    void setWString(std::string_view key, std::u16string_view value);
    void setLightUserData(std::string_view key, void* value);
    void registerFunction(std::string_view key, lua_CFunction function);
    // The same with the text `upvalue` as the closure's one upvalue, for a
    // native body shared by several names (LuaStackObject::upvalue reads it).
    void registerFunction(std::string_view key, lua_CFunction function, std::string_view upvalue);
    // A new empty table stored under the key; nil when this is no table.
    LuaObject createTable(std::string_view key);
    // The length of a table or string without metamethods.
    size_t getCount() const;
    // Visits the fields in the table's order until the visitor returns false.
    void forEach(const std::function<bool(const LuaObject& key, const LuaObject& value)>& visit) const;

    // Calls the value in protected mode (the memory limit in force) with the
    // arguments and up to resultCount results (LUA_MULTRET for all). No alert
    // is raised: the caller decides what a failure means.
    template <class... Args> LuaCallResult call(int resultCount, const Args&... args) const
    {
        if (!pushFunction()) {
            return notCallable();
        }
        (pushArgument(args), ...);
        return callPushed(static_cast<int>(sizeof...(Args)), resultCount);
    }

private:
    friend class LuaState;

    void bind(LuaState* state, lua_State* L, int stackIndex);
    void reset();
    void copyInline(const LuaObject& other);
    void copyFrom(const LuaObject& other);
    void stealFrom(LuaObject& other);
    bool pushFunction() const;
    LuaCallResult notCallable() const;
    LuaCallResult callPushed(int argumentCount, int resultCount) const;
    lua_State* mainState() const;
    // Pushes the table for a field write; false (nothing pushed) for non-tables.
    bool pushTableForWrite() const;
    // Pushes the table and the key for a field write; the main state, or
    // null (nothing pushed) for non-tables.
    lua_State* beginFieldWrite(std::string_view key) const;
    // With the table, a key and a value on the main stack: stores the value
    // and pops the table.
    void finishFieldWrite() const;

    void pushArgument(const LuaObject& value) const;
    void pushArgument(double value) const;
    void pushArgument(int value) const { pushArgument(static_cast<double>(value)); }
    void pushArgument(bool value) const;
    void pushArgument(const char* value) const;
    void pushArgument(const std::string& value) const;
    void pushArgument(const WString& value) const;
    void pushArgument(std::nullptr_t) const;

    LuaState* m_state = nullptr;
    lua_State* m_borrowedFrom = nullptr;
    int m_borrowedIndex = 0;
    LuaObject* m_prev = nullptr;
    LuaObject* m_next = nullptr;
    int m_type = LUA_TNIL;
    int m_slot = 0;
    const void* m_address = nullptr;
    union {
        double m_number;
        bool m_boolean;
        void* m_light;
    };
};

} // namespace LuaPlus
