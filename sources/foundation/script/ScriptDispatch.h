// How a call from Lua reaches a member function: the argument kinds and
// their checks, the result kinds, and the native closures behind every
// registered method and bound global function. Used by ScriptClass.h and
// ScriptFunctions.h; nothing else needs it directly.
//
// Argument kinds by C++ parameter type:
//   int, unsigned, float, double  a number (a numeric string is refused);
//                                 integers truncated toward zero, clamped
//   bool                          a boolean (nil is refused)
//   std::string                   a string, a number ("%.14g") or a wide
//                                 string (narrowed)
//   WString                       a wide string or a number
//   LuaPlus::LuaObject            anything, nil or a missing argument included
// Result kinds: void (no result), numbers, bool, std::string, const char*
// (nil for null), WString, LuaPlus::LuaObject.
// Arguments are checked in increasing position before any is converted;
// the first mismatch raises "bad argument" for its position.
#pragma once

#include "platform/CodePage.h"
#include "platform/lua/LuaObject.h"
#include "platform/lua/LuaStackObject.h"
#include "platform/lua/LuaState.h"
#include "platform/lua/LuaWString.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ScriptMgr::detail {

// What every closure carries before its member pointer.
struct BindingHeader {
    uint32_t ownerSerial; // the script class or function set that registered it
    const void* typeKey; // the model class of method receivers; null for plain functions
    LuaPlus::LuaState* state; // the state the closure lives in
};

// A script class or function set is alive from its construction to its
// destruction; closures of a dead owner refuse to run.
uint32_t acquireOwnerSerial();
void releaseOwnerSerial(uint32_t serial);
bool isOwnerAlive(uint32_t serial);

// Raises a script error unless the closure's owner still exists.
void checkOwner(lua_State* L, const BindingHeader& header);
// Checks a method call: the closure's owner must exist (else a script
// error), and position 1 must hold a live object table of the method's
// model class (else "bad argument" for position 1). Gives the object and
// the table's identity.
void* checkReceiver(lua_State* L, const BindingHeader& header, const void*& table);

// A number as a 32-bit integer: truncated toward zero, clamped, NaN as 0.
inline int clampToInt(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

template <class P> struct Param;

template <> struct Param<int> {
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static int get(lua_State* L, LuaPlus::LuaState*, int i) { return clampToInt(lua_tonumber(L, i)); }
};

template <> struct Param<unsigned> {
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static unsigned get(lua_State* L, LuaPlus::LuaState*, int i)
    {
        double value = lua_tonumber(L, i);
        if (std::isnan(value) || value <= 0) {
            return 0;
        }
        return value >= 4294967295.0 ? 4294967295u : static_cast<unsigned>(value);
    }
};

template <> struct Param<double> {
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static double get(lua_State* L, LuaPlus::LuaState*, int i) { return lua_tonumber(L, i); }
};

template <> struct Param<float> {
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static float get(lua_State* L, LuaPlus::LuaState*, int i)
    {
        return static_cast<float>(lua_tonumber(L, i));
    }
};

template <> struct Param<bool> {
    static bool check(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
    static bool get(lua_State* L, LuaPlus::LuaState*, int i) { return lua_toboolean(L, i) != 0; }
};

template <> struct Param<std::string> {
    static bool check(lua_State* L, int i) { return LuaPlus::LuaStackObject(L, i).isText(); }
    static std::string get(lua_State* L, LuaPlus::LuaState*, int i)
    {
        return LuaPlus::LuaStackObject(L, i).getText();
    }
};

template <> struct Param<WString> {
    static bool check(lua_State* L, int i) { return LuaPlus::LuaStackObject(L, i).isWideText(); }
    static WString get(lua_State* L, LuaPlus::LuaState*, int i)
    {
        return LuaPlus::LuaStackObject(L, i).getWideText();
    }
};

template <> struct Param<LuaPlus::LuaObject> {
    static bool check(lua_State*, int) { return true; }
    static LuaPlus::LuaObject get(lua_State* L, LuaPlus::LuaState* state, int i)
    {
        return LuaPlus::LuaObject(state, L, i);
    }
};

template <class R> struct Result;

template <class N>
requires std::is_arithmetic_v<N>
struct Result<N> {
    static void push(lua_State* L, N value)
    {
        if constexpr (std::is_same_v<N, bool>) {
            lua_pushboolean(L, value);
        } else {
            lua_pushnumber(L, static_cast<double>(value));
        }
    }
};

template <> struct Result<std::string> {
    static void push(lua_State* L, const std::string& value)
    {
        lua_pushlstring(L, value.data(), value.size());
    }
};

template <> struct Result<const char*> {
    static void push(lua_State* L, const char* value)
    {
        if (value) {
            lua_pushstring(L, value);
        } else {
            lua_pushnil(L);
        }
    }
};

template <> struct Result<WString> {
    static void push(lua_State* L, const WString& value) { LuaPlus::pushWString(L, value); }
};

template <> struct Result<LuaPlus::LuaObject> {
    static void push(lua_State* L, const LuaPlus::LuaObject& value)
    {
        // A value of another state, or an unbound one, reaches the script as nil.
        if (value.getState() != LuaPlus::LuaState::fromCState(L) || !value.push(L)) {
            lua_pushnil(L);
        }
    }
};

// The receiver a running method call has checked.
struct ReceiverCache {
    const void* table = nullptr;
    void* object = nullptr;
    const void* typeKey = nullptr;
    uint64_t invalidations = 0;
};

// The receiver of the innermost running method call, and a count of the
// events that can make an object table stale (it retires the entry).
extern ReceiverCache g_receiver;
extern uint64_t g_receiverInvalidations;

// While a method runs, getObjectPtr on its receiver needs no look-up.
class ReceiverScope {
public:
    ReceiverScope(const void* table, const BindingHeader& header, void* object)
        : m_saved(g_receiver)
    {
        g_receiver = ReceiverCache { table, object, header.typeKey, g_receiverInvalidations };
    }
    // The outer call's receiver is still on its stack; an invalidation in
    // between has retired it anyway.
    ~ReceiverScope() { g_receiver = m_saved; }
    ReceiverScope(const ReceiverScope&) = delete;
    ReceiverScope& operator=(const ReceiverScope&) = delete;

private:
    ReceiverCache m_saved;
};

template <class T> using Plain = std::remove_cvref_t<T>;

// Position of the first argument that fails its check, or 0.
template <class... A> int firstBadArgument([[maybe_unused]] lua_State* L, int first)
{
    int position = first;
    int bad = 0;
    ((bad == 0 && !Param<Plain<A>>::check(L, position) ? (bad = position) : 0, ++position), ...);
    return bad;
}

// Converts the arguments, calls, pushes the result; returns the result count.
template <class R, class... A> struct Invoker {
    template <class Call, size_t... I>
    static int run(lua_State* L, [[maybe_unused]] LuaPlus::LuaState* state, [[maybe_unused]] int first,
        Call&& call, std::index_sequence<I...>)
    {
        std::tuple<Plain<A>...> arguments { Param<Plain<A>>::get(L, state, first + static_cast<int>(I))... };
        if constexpr (std::is_void_v<R>) {
            call(std::get<I>(arguments)...);
            return 0;
        } else {
            Result<Plain<R>>::push(L, call(std::get<I>(arguments)...));
            return 1;
        }
    }
};

template <class C, class R, class Self, class... A> struct MethodBinding {
    BindingHeader header;
    C* target;
    R (C::*member)(Self, A...);
};

template <class C, class R, class... A> struct FunctionBinding {
    BindingHeader header;
    C* target;
    R (C::*member)(A...);
};

// A method call: the object table at 1, the member's own arguments from 2.
template <class C, class R, class Self, class... A> int dispatchMethod(lua_State* L)
{
    auto* binding = static_cast<MethodBinding<C, R, Self, A...>*>(lua_touserdata(L, lua_upvalueindex(1)));
    const void* table = nullptr;
    void* object = checkReceiver(L, binding->header, table);
    if (int bad = firstBadArgument<A...>(L, 2)) {
        LuaPlus::argError(L, bad, "bad argument");
    }
    ReceiverScope receiver(table, binding->header, object);
    LuaPlus::LuaState* state = binding->header.state;
    C* target = binding->target;
    auto member = binding->member;
    // The object table goes in borrowed: no reference is taken unless the member keeps a copy.
    return Invoker<R, A...>::run(
        L, state, 2,
        [&](auto&... arguments) -> decltype(auto) {
            return (target->*member)(LuaPlus::LuaObject::borrowTable(state, L, 1, table), arguments...);
        },
        std::index_sequence_for<A...> {});
}

// A global function bound to an object: its arguments from 1.
template <class C, class R, class... A> int dispatchFunction(lua_State* L)
{
    auto* binding = static_cast<FunctionBinding<C, R, A...>*>(lua_touserdata(L, lua_upvalueindex(1)));
    checkOwner(L, binding->header);
    if (int bad = firstBadArgument<A...>(L, 1)) {
        LuaPlus::argError(L, bad, "bad argument");
    }
    C* target = binding->target;
    auto member = binding->member;
    return Invoker<R, A...>::run(
        L, binding->header.state, 1,
        [&](auto&... arguments) -> decltype(auto) { return (target->*member)(arguments...); },
        std::index_sequence_for<A...> {});
}

// Defines the global `name` as a closure over a copy of the binding bytes;
// the closure also holds the object tag table that checkReceiver reads.
// False when there is no script manager.
bool defineBoundGlobal(const std::string& name, lua_CFunction dispatcher, const void* binding, size_t size);

} // namespace ScriptMgr::detail
