/*
 * Builds the sandbox that restricted Lua runs execute in. openRestrictedEnvironment fills two
 * registry entries once: a table keyed by the game's functions that must not be handed out (false)
 * or must be swapped for a restricted form, and the metatable every run's environment shares.
 * pushRestrictedEnvironment then makes a fresh globals table whose __index, environmentIndex,
 * answers every name the run has not set itself. Game values pass through filterValue, which
 * consults the withheld table, so a withheld function stays out of reach even under another
 * global's name. Copied libraries and substitutes are cached in the environment on first read;
 * other globals are looked up anew each time.
 */
#include "platform/lua/RestrictedEnvironment.h"

#include "platform/lua/LuaState.h"
#include "platform/lua/LuaWString.h"

#include <algorithm>
#include <iterator>

namespace LuaPlus {
namespace {

// Registry keys: addresses unique to this file.
const char kWithheldKey = 0;
const char kEnvironmentMetaKey = 0;

// Names environmentIndex answers with nil, also checked through isWithheldName. "collectgarbage"
// is listed, but environmentIndex matches kSubstitutes first, so a run reading it gets the
// restricted form.
constexpr std::string_view kWithheldNames[]
    = { "io", "os", "debug", "package", "jit", "ffi", "dofile", "loadfile", "loadstring", "load", "loadlib",
          "require", "module", "getfenv", "setfenv", "newproxy", "collectgarbage" };
// Globals whose current functions go into the withheld table; kWithheldLibraries adds every
// function of those library tables, and of package.loaders.
constexpr std::string_view kWithheldGlobals[] = { "dofile", "loadfile", "loadstring", "load", "loadlib",
    "require", "module", "getfenv", "setfenv", "newproxy" };
constexpr std::string_view kWithheldLibraries[] = { "io", "os", "debug", "package" };
// Libraries each run gets as a private filtered copy, so changes a run makes to them stay in its
// own environment.
constexpr std::string_view kCopiedLibraries[] = { "string", "table", "math", "coroutine", "wstring" };

// Without an option it defaults to "collect", which is refused like every option but the two.
// "count" gives kilobytes with the byte remainder as a fraction, so 3 KB plus 512 bytes reads 3.5.
int restrictedCollectGarbage(lua_State* L)
{
    std::string_view option = luaL_optstring(L, 1, "collect");
    if (option == "count") {
        lua_pushnumber(L, lua_gc(L, LUA_GCCOUNT, 0) + lua_gc(L, LUA_GCCOUNTB, 0) / 1024.0);
        return 1;
    }
    if (option == "step") {
        // The step size is clamped to 0..1048576 (1 << 20), so negative sizes become 0 and no
        // single step can be asked to be larger.
        lua_Integer size = std::clamp<lua_Integer>(luaL_optinteger(L, 2, 0), 0, 1 << 20);
        lua_pushboolean(L, lua_gc(L, LUA_GCSTEP, static_cast<int>(size)));
        return 1;
    }
    return luaL_argerror(L, 1, "only \"count\" and \"step\" are allowed here");
}

// Returns the __metatable field when the metatable has one, nil for a value other than a table
// whose metatable lacks that field, and the metatable itself only for a table without it.
int restrictedGetMetatable(lua_State* L)
{
    luaL_checkany(L, 1);
    if (!lua_getmetatable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushliteral(L, "__metatable");
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1) || lua_type(L, 1) != LUA_TTABLE) {
        // The protected value, or nothing: the metatables of strings and
        // other shared values are the game's.
        return 1;
    }
    lua_pop(L, 1);
    return 1;
}

// xpcall whose handler runs once the error has unwound. A stop of the run
// raised from the count hook keeps further hooks off until a protected
// call catches it; a handler run before that could loop unchecked.
int restrictedXpcall(lua_State* L)
{
    // Argument 2 must exist but may be anything; the function itself is called through a plain
    // lua_pcall with no handler.
    luaL_checkany(L, 2);
    NestedCall nested(L);
    // The stack holds f, the handler and arguments 3..top. For xpcall(f, h, 1, 2) top is 4, and f
    // is called with top - 2 = 2 arguments.
    const int top = lua_gettop(L);
    lua_pushvalue(L, 1);
    for (int i = 3; i <= top; ++i) {
        lua_pushvalue(L, i);
    }
    // On success the results sit above top; true is slid in front of them, and all of them are
    // returned.
    if (lua_pcall(L, top - 2, LUA_MULTRET, 0) == 0) {
        lua_pushboolean(L, 1);
        lua_insert(L, top + 1);
        return lua_gettop(L) - top;
    }
    // The error message is on top; the handler is placed under it and called with it as its one
    // argument, after the failed call has already unwound.
    lua_pushvalue(L, 2);
    lua_insert(L, -2);
    // A failing handler yields this fixed message in place of its own error, so xpcall itself does
    // not raise here.
    if (lua_pcall(L, 1, 1, 0) != 0) {
        lua_pop(L, 1);
        lua_pushliteral(L, "error in error handling");
    }
    // Returns false followed by the handler's result.
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
}

// A game global's name and the C function a run gets in its place.
struct Substitute {
    std::string_view name;
    lua_CFunction function;
};

// Each entry is also stored in the withheld table against the game's function of that name, so the
// game's form is swapped even when found under another name.
constexpr Substitute kSubstitutes[] = {
    { "collectgarbage", restrictedCollectGarbage },
    { "getmetatable", restrictedGetMetatable },
    { "xpcall", restrictedXpcall },
};

void pushWithheld(lua_State* L)
{
    pushRegistryValue(L, &kWithheldKey);
}

// withheld[value at index] = false, for a function.
void withhold(lua_State* L, int withheld, int index)
{
    // Non-functions, such as a global this state lacks, are skipped.
    if (lua_type(L, index) == LUA_TFUNCTION) {
        lua_pushvalue(L, index);
        lua_pushboolean(L, 0);
        lua_rawset(L, withheld);
    }
}

// Every function in the table on top of the stack.
void withholdTable(lua_State* L, int withheld)
{
    // The table stays on the stack in every case; the caller pops it.
    if (!lua_istable(L, -1)) {
        return;
    }
    const int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        withhold(L, withheld, -1);
        lua_pop(L, 1);
    }
}

void pushRawGlobal(lua_State* L, std::string_view name)
{
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, LUA_GLOBALSINDEX);
}

// Replaces the value on top by what the text may have of it.
void filterValue(lua_State* L)
{
    // Functions are looked up in the withheld table: no entry keeps the function, a function entry
    // (a substitute) replaces it, and false becomes nil. Tables and threads become nil, as do
    // userdata other than wide strings. Numbers, strings, booleans and nil pass unchanged.
    switch (lua_type(L, -1)) {
    case LUA_TFUNCTION:
        // Done for every Lua function about to be handed out, withheld or not, before the lookup.
        if (!lua_iscfunction(L, -1)) {
            if (LuaState* state = LuaState::fromCState(L)) {
                state->reachGameScripts();
            }
        }
        // The stack is now value, withheld, value; the rawget leaves withheld[value] on top.
        pushWithheld(L);
        lua_pushvalue(L, -2);
        lua_rawget(L, -2);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 2);
            return;
        }
        if (!lua_isfunction(L, -1)) {
            lua_pushnil(L);
            lua_replace(L, -2);
        }
        // The replacement takes the value's slot, then withheld is popped, leaving only the
        // replacement.
        lua_replace(L, -3);
        lua_pop(L, 1);
        return;
    case LUA_TTABLE:
    case LUA_TTHREAD:
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    case LUA_TUSERDATA:
        if (!isWString(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
        }
        return;
    default:
        return;
    }
}

void pushLibraryCopy(lua_State* L, std::string_view name)
{
    // Leaves on the stack a new table of the game library's filtered entries, or nil when that
    // global is not a table. Nested tables become nil like any game table.
    pushRawGlobal(L, name);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    const int library = lua_gettop(L);
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, library) != 0) {
        // Seeding would change the game's own random sequence.
        bool skipped = name == "math" && lua_type(L, -2) == LUA_TSTRING
            && std::string_view(lua_tostring(L, -2)) == "randomseed";
        // Filtering only touches the value, so for a skipped entry, popping that value leaves the
        // key where lua_next expects it.
        filterValue(L);
        if (skipped) {
            lua_pop(L, 1);
            continue;
        }
        // The key is copied under the value so rawset consumes the pair while the original key
        // stays for lua_next; library + 1 is the copy.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, library + 1);
    }
    // Drops the game's table, leaving only the copy.
    lua_remove(L, library);
}

// __index of an environment: (environment, key).
int environmentIndex(lua_State* L)
{
    // Only string keys are looked up; any other key reads as nil.
    if (lua_type(L, 2) != LUA_TSTRING) {
        lua_pushnil(L);
        return 1;
    }
    // The checks run in order: substitutes, withheld names, _G, copied libraries, then the game's
    // filtered global.
    std::string_view name(lua_tostring(L, 2), lua_objlen(L, 2));
    for (const Substitute& substitute : kSubstitutes) {
        if (name == substitute.name) {
            // Kept in the environment, so it is one value for the whole run.
            lua_pushcfunction(L, substitute.function);
            lua_pushvalue(L, 2);
            lua_pushvalue(L, -2);
            lua_rawset(L, 1);
            return 1;
        }
    }
    if (isWithheldName(name)) {
        lua_pushnil(L);
        return 1;
    }
    // Reached only when the run has cleared its own _G, which pushRestrictedEnvironment sets raw.
    if (name == "_G") {
        lua_pushvalue(L, 1);
        return 1;
    }
    if (std::find(std::begin(kCopiedLibraries), std::end(kCopiedLibraries), name)
        != std::end(kCopiedLibraries)) {
        // Cached with rawset, so later reads in the same run get the same copy without calling
        // __index.
        pushLibraryCopy(L, name);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -2);
        lua_rawset(L, 1);
        return 1;
    }
    // Not cached: each read filters the game's current value.
    lua_pushvalue(L, 2);
    lua_rawget(L, LUA_GLOBALSINDEX);
    filterValue(L);
    return 1;
}

} // namespace

// Needs the libraries open first; a global missing at this point is simply not withheld.
void openRestrictedEnvironment(lua_State* L)
{
    // registry[&kWithheldKey] becomes a table keyed by function: false for withheld ones, and the
    // restricted C function for the game's collectgarbage, getmetatable and xpcall.
    lua_pushlightuserdata(L, const_cast<char*>(&kWithheldKey));
    lua_newtable(L);
    const int withheld = lua_gettop(L);
    for (std::string_view name : kWithheldGlobals) {
        pushRawGlobal(L, name);
        withhold(L, withheld, -1);
        lua_pop(L, 1);
    }
    for (std::string_view name : kWithheldLibraries) {
        pushRawGlobal(L, name);
        withholdTable(L, withheld);
        // package.loaders holds the searchers of require; their functions are withheld as well.
        if (name == "package" && lua_istable(L, -1)) {
            lua_getfield(L, -1, "loaders");
            withholdTable(L, withheld);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    for (const Substitute& substitute : kSubstitutes) {
        pushRawGlobal(L, substitute.name);
        if (lua_isfunction(L, -1)) {
            lua_pushcfunction(L, substitute.function);
            lua_rawset(L, withheld);
        } else {
            lua_pop(L, 1);
        }
    }
    // The stack holds the key and the withheld table; this stores the table in the registry.
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_pushlightuserdata(L, const_cast<char*>(&kEnvironmentMetaKey));
    lua_newtable(L);
    lua_pushcfunction(L, environmentIndex);
    lua_setfield(L, -2, "__index");
    // With __metatable set to false, getmetatable on an environment gives false and setmetatable
    // on it fails, so a run cannot replace its __index.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void pushRestrictedEnvironment(lua_State* L)
{
    // _G is set raw so it names this environment rather than the game's globals.
    lua_newtable(L);
    lua_pushliteral(L, "_G");
    lua_pushvalue(L, -2);
    lua_rawset(L, -3);
    pushRegistryValue(L, &kEnvironmentMetaKey);
    lua_setmetatable(L, -2);
}

bool isWithheldName(std::string_view name)
{
    return std::find(std::begin(kWithheldNames), std::end(kWithheldNames), name) != std::end(kWithheldNames);
}

// True for any function with an entry, whether withheld outright or swapped for a substitute.
bool isWithheldFunction(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TFUNCTION) {
        return false;
    }
    // The value and then withheld are pushed and swapped, so withheld sits under the key for
    // rawget; both are popped before returning.
    lua_pushvalue(L, index);
    pushWithheld(L);
    lua_insert(L, -2);
    lua_rawget(L, -2);
    bool withheld = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return withheld;
}

} // namespace LuaPlus
