/*
 * Installs the script libraries into a fresh interpreter state and supplies the C functions that
 * replace or extend some of them. openLibraries opens the standard libraries one at a time,
 * removes "jit", adds the 5.0 aliases and then puts in its own chunk loaders, require's file
 * searcher and coroutine.resume and wrap. The loaders load text through LuaState's loadBuffer and
 * loadFile and share loadResult, so each loader failure reaches scripts as nil and a message. The
 * coroutine functions share resumeCoroutine and its two negative codes, and they enter NestedCall
 * around each resume.
 */
#include "platform/lua/LuaLibraries.h"

#include "platform/FileSystem.h"
#include "platform/lua/LuaPatterns.h"
#include "platform/lua/LuaStackObject.h"
#include "platform/lua/LuaState.h"
#include "platform/lua/LuaWString.h"
#include "platform/lua/RestrictedEnvironment.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace LuaPlus {
namespace {

// Renders one argument for the log lines: text values as their text, nil and booleans as words,
// and any other type as its type name followed by the address lua_topointer gives.
std::string valueText(lua_State* L, int index)
{
    LuaStackObject value(L, index);
    if (value.isText()) {
        return value.getText();
    }
    switch (value.getType()) {
    case LUA_TNIL:
        return "nil";
    case LUA_TBOOLEAN:
        return value.getBoolean() ? "true" : "false";
    default: {
        char address[32];
        std::snprintf(address, sizeof(address), "%p", lua_topointer(L, index));
        return std::string(lua_typename(L, value.getType())) + ": " + address;
    }
    }
}

// The arguments of "_ALERT" and "LOG", tab-separated, and a line end.
std::string argumentsText(lua_State* L)
{
    // Two arguments 1 and "a" give "1\ta\n"; with no arguments the result is just the line end.
    std::string text;
    int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        if (i > 1) {
            text += '\t';
        }
        text += valueText(L, i);
    }
    text += '\n';
    return text;
}

int writeLogArguments(lua_State* L)
{
    // Without a LuaState behind L the text is dropped; either way the script gets no return
    // values.
    if (LuaState* state = LuaState::fromCState(L)) {
        state->writeDebugOutput(argumentsText(L));
    }
    return 0;
}

int writeAlertArguments(lua_State* L)
{
    if (LuaState* state = LuaState::fromCState(L)) {
        state->writeAlert(argumentsText(L));
    }
    return 0;
}

std::string checkString(lua_State* L, int position)
{
    // Numbers are accepted as well as strings, so loadstring(12) loads the text "12"; any other
    // type raises through typeError.
    if (lua_type(L, position) != LUA_TSTRING && lua_type(L, position) != LUA_TNUMBER) {
        typeError(L, position, "string");
    }
    return LuaStackObject(L, position).getText();
}

// The loaders' results: the chunk, or nil and the message.
int loadResult(lua_State* L, int status)
{
    // On success the loader left the chunk on top. On failure its message is on top and nil goes
    // under it, so scripts get nil, message.
    if (status == LUA50_OK) {
        return 1;
    }
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int baseLoadString(lua_State* L)
{
    std::string text = checkString(L, 1);
    // Without a chunk name, the source text itself names the chunk.
    std::string name = lua_isnoneornil(L, 2) ? text : checkString(L, 2);
    return loadResult(L, LuaState::fromCState(L)->loadBuffer(text, name, ChunkMode::TextOnly, L));
}

int baseLoad(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TFUNCTION) {
        typeError(L, 1, "function");
    }
    LuaState* state = LuaState::fromCState(L);
    std::string name = lua_isnoneornil(L, 2) ? std::string("=(load)") : checkString(L, 2);
    std::string text;
    // Held for the whole reading loop, so every reader call runs one nesting level deeper.
    NestedCall nested(L);
    for (;;) {
        lua_pushvalue(L, 1);
        // A reader that raises ends the load, and its error value is returned under the nil.
        if (lua_pcall(L, 0, 1, 0) != 0) {
            return loadResult(L, LUA50_ERRRUN);
        }
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (lua_type(L, -1) != LUA_TSTRING) {
            lua_pop(L, 1);
            lua_pushliteral(L, "reader function must return a string");
            return loadResult(L, LUA50_ERRRUN);
        }
        size_t length = 0;
        const char* piece = lua_tolstring(L, -1, &length);
        // Both nil and an empty string end the input.
        if (length == 0) {
            lua_pop(L, 1);
            break;
        }
        // A limit of zero means no limit. Otherwise the gathered text may not pass it: with a
        // limit of 100 and 90 bytes already read, a 20-byte piece fails.
        if (state->getMemoryLimit() != 0 && text.size() + length > state->getMemoryLimit()) {
            lua_pop(L, 1);
            lua_pushliteral(L, "not enough memory");
            return loadResult(L, LUA50_ERRMEM);
        }
        text.append(piece, length);
        lua_pop(L, 1);
    }
    return loadResult(L, state->loadBuffer(text, name, ChunkMode::TextOnly, L));
}

int baseLoadFile(lua_State* L)
{
    // A missing name does not fall back to standard input; it returns nil and a message.
    if (lua_isnoneornil(L, 1)) {
        lua_pushnil(L);
        lua_pushliteral(L, "loadfile needs a file name");
        return 2;
    }
    std::string path = checkString(L, 1);
    return loadResult(L, LuaState::fromCState(L)->loadFile(path, L));
}

int baseDoFile(lua_State* L)
{
    std::string path = checkString(L, 1);
    // Only the path stays on the stack, so after the call everything above index 1 is a result of
    // the chunk, which is why the count is the top minus one.
    lua_settop(L, 1);
    // On failure the loader's message is on top and is raised as it stands.
    if (LuaState::fromCState(L)->loadFile(path, L) != LUA50_OK) {
        lua_error(L);
    }
    NestedCall nested(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

bool isReadableFile(const std::string& path)
{
    std::string nativePath = platform::resolvePath(path);
    std::error_code error;
    // The error_code overload turns failures into false instead of throwing.
    return std::filesystem::is_regular_file(nativePath, error);
}

// require's searcher for Lua files (package.loaders[2]), through our loader.
int searchLuaFile(lua_State* L)
{
    // The only upvalue is the package table, so package.path is read again on every search.
    std::string name = checkString(L, 1);
    lua_getfield(L, lua_upvalueindex(1), "path");
    if (lua_type(L, -1) != LUA_TSTRING) {
        scriptError(L, "'package.path' must be a string");
    }
    std::string templates = lua_tostring(L, -1);
    lua_pop(L, 1);
    std::string fileName = name;
    // Dots become directory separators, so "ui.menu" becomes "ui/menu".
    for (char& c : fileName) {
        if (c == '.') {
            c = '/';
        }
    }
    std::string notFound;
    size_t start = 0;
    // Splits the path on semicolons. The <= lets the text after the last semicolon be read, and
    // empty templates are skipped, including the one an empty path gives.
    while (start <= templates.size()) {
        size_t end = templates.find(';', start);
        if (end == std::string::npos) {
            end = templates.size();
        }
        std::string candidate = templates.substr(start, end - start);
        start = end + 1;
        if (candidate.empty()) {
            continue;
        }
        // Every '?' is replaced, and each search resumes after the inserted name, so a '?' inside
        // the name is not replaced again; "lib/?/?.lua" with "ui/menu" gives
        // "lib/ui/menu/ui/menu.lua".
        for (size_t at = candidate.find('?'); at != std::string::npos;
             at = candidate.find('?', at + fileName.size())) {
            candidate.replace(at, 1, fileName);
        }
        if (!isReadableFile(candidate)) {
            notFound += "\n\tno file '" + candidate + "'";
            continue;
        }
        // The first readable file wins; if it fails to load, the error is raised and later
        // templates are not tried.
        if (LuaState::fromCState(L)->loadFile(candidate, L) != LUA50_OK) {
            scriptError(L, "error loading module '%s' from file '%s':\n\t%s", name.c_str(), candidate.c_str(),
                lua_tostring(L, -1));
        }
        return 1;
    }
    // When no file is found, the list of tried names is returned as a string, which require adds
    // to its own error message.
    lua_pushlstring(L, notFound.data(), notFound.size());
    return 1;
}

// Resumes run on the machine's stack, one level per nested resume: ours
// count toward the nesting limit. Results as the interpreter's own.
enum : int { kResumeFailed = -1, kResumeRefused = -2 };

// Whether co may be resumed from L; when not, pushes the interpreter's message.
bool isResumable(lua_State* L, lua_State* co)
{
    // Counts as running if it is the calling thread itself, or if its status is normal and it has
    // a call frame at level 0.
    const int status = lua_status(co);
    lua_Debug frame;
    if (co == L || (status == 0 && lua_getstack(co, 0, &frame))) {
        lua_pushliteral(L, "cannot resume running coroutine");
        return false;
    }
    // A thread that died by error has a status that is neither 0 nor a yield; one that returned
    // has status 0 and an empty stack. A fresh coroutine passes because its function is still on
    // its stack.
    if (status != LUA_YIELD && (status != 0 || lua_gettop(co) == 0)) {
        lua_pushliteral(L, "cannot resume dead coroutine");
        return false;
    }
    return true;
}

// Resumes co with the `count` values on top of L. Returns how many results
// it moved onto L, or kResumeFailed (the coroutine's error on top of L) or
// kResumeRefused (why it did not start, on top of L).
int resumeCoroutine(lua_State* L, lua_State* co, int count)
{
    if (!isResumable(L, co)) {
        return kResumeRefused;
    }
    // Room for the arguments plus one spare slot on the coroutine's stack.
    if (!lua_checkstack(co, count + 1)) {
        lua_pushliteral(L, "too many arguments to resume");
        return kResumeRefused;
    }
    NestedCall nested(L, std::nothrow);
    // When the nesting level is not entered, the resume never starts.
    if (!nested.entered()) {
        return kResumeRefused;
    }
    lua_xmove(L, co, count);
    int status = lua_resume(co, count);
    // Anything other than 0 or a yield is an error: the error value is moved to L.
    if (status != 0 && status != LUA_YIELD) {
        lua_xmove(co, L, 1);
        return kResumeFailed;
    }
    int results = lua_gettop(co);
    // If L cannot hold every result, they are discarded from the coroutine and the call is
    // reported as refused.
    if (!lua_checkstack(L, results + 1)) {
        lua_settop(co, 0);
        lua_pushliteral(L, "too many results to resume");
        return kResumeRefused;
    }
    lua_xmove(co, L, results);
    return results;
}

int coroutineResume(lua_State* L)
{
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
    // Every argument after the coroutine itself is passed on to it.
    int results = resumeCoroutine(L, co, lua_gettop(L) - 1);
    // Both negative codes leave a message on top; false goes under it, giving false, message.
    if (results < 0) {
        lua_pushboolean(L, 0);
        lua_insert(L, -2);
        return 2;
    }
    lua_pushboolean(L, 1);
    // true goes under the results: with two results, inserting at -3 gives true, r1, r2.
    lua_insert(L, -(results + 1));
    return results + 1;
}

int wrappedCoroutine(lua_State* L)
{
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    int results = resumeCoroutine(L, co, lua_gettop(L));
    // Only a refusal gets the caller's position put in front of it; an error from inside the
    // coroutine propagates unchanged.
    if (results == kResumeRefused) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    if (results < 0) {
        lua_error(L);
    }
    return results;
}

int coroutineWrap(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // The new thread, pushed on L, becomes the closure's upvalue; the function is moved onto the
    // thread so the first resume starts it.
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushcclosure(L, wrappedCoroutine, 1);
    return 1;
}

int tableGetn(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TTABLE) {
        typeError(L, 1, "table");
    }
    // Reports the border that lua_objlen gives, not a count of every key.
    lua_pushnumber(L, static_cast<double>(lua_objlen(L, 1)));
    return 1;
}

void openOne(lua_State* L, lua_CFunction open, const char* name)
{
    // Calls the opener as a Lua function with the library name as its argument and discards its
    // results, so a failure raises into the caller.
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// Lua 5.0 names our scripts use where the interpreter has newer ones.
void aliasField(lua_State* L, const char* table, const char* name, const char* existing)
{
    // Fills in the name only when it is missing, copying the existing field. The named global
    // table must exist.
    lua_getglobal(L, table);
    lua_getfield(L, -1, name);
    bool missing = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (missing) {
        lua_getfield(L, -1, existing);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

} // namespace

int openLibraries(lua_State* L)
{
    openOne(L, luaopen_base, "");
    openOne(L, luaopen_package, LUA_LOADLIBNAME);
    openOne(L, luaopen_table, LUA_TABLIBNAME);
    openOne(L, luaopen_io, LUA_IOLIBNAME);
    openOne(L, luaopen_os, LUA_OSLIBNAME);
    openOne(L, luaopen_string, LUA_STRLIBNAME);
    // The pattern functions are installed into the string table while it is on the stack.
    lua_getglobal(L, LUA_STRLIBNAME);
    openPatternFunctions(L);
    lua_pop(L, 1);
    openOne(L, luaopen_math, LUA_MATHLIBNAME);
    openOne(L, luaopen_debug, LUA_DBLIBNAME);
    // Opening "jit" switches the compiler on; the library itself is not for scripts.
    openOne(L, luaopen_jit, LUA_JITLIBNAME);
    // "jit" is removed both as a global and from package.loaded, so neither a global lookup nor
    // require finds it.
    lua_pushnil(L);
    lua_setglobal(L, LUA_JITLIBNAME);
    // From here on, the package table stays on the stack: loadlib and loaders are read from it
    // below, and it is popped together with the loaders.
    lua_getglobal(L, LUA_LOADLIBNAME);
    lua_getfield(L, -1, "loaded");
    lua_pushnil(L);
    lua_setfield(L, -2, LUA_JITLIBNAME);
    lua_pop(L, 1);

    openWStringLibrary(L);

    // The 5.0 global loadlib is a copy of package.loadlib.
    lua_getfield(L, -1, "loadlib");
    lua_setglobal(L, "loadlib");
    aliasField(L, LUA_MATHLIBNAME, "mod", "fmod");
    aliasField(L, LUA_STRLIBNAME, "gfind", "gmatch");
    lua_getglobal(L, LUA_TABLIBNAME);
    lua_getfield(L, -1, "getn");
    // getn is added only when missing; -3 is the table library, under the nil that was just read.
    if (lua_isnil(L, -1)) {
        lua_pushcfunction(L, tableGetn);
        lua_setfield(L, -3, "getn");
    }
    lua_pop(L, 2);

    lua_register(L, "loadstring", baseLoadString);
    lua_register(L, "load", baseLoad);
    lua_register(L, "loadfile", baseLoadFile);
    lua_register(L, "dofile", baseDoFile);
    lua_getfield(L, -1, "loaders");
    // Only the second searcher, the one for Lua files, is replaced, and it gets the package table
    // as its upvalue.
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, -2);
        lua_pushcclosure(L, searchLuaFile, 1);
        lua_rawseti(L, -2, 2);
    }
    lua_pop(L, 2);

    lua_getglobal(L, LUA_COLIBNAME);
    lua_pushcfunction(L, coroutineResume);
    lua_setfield(L, -2, "resume");
    lua_pushcfunction(L, coroutineWrap);
    lua_setfield(L, -2, "wrap");
    lua_pop(L, 1);

    lua_register(L, "_ALERT", writeAlertArguments);
    lua_register(L, "LOG", writeLogArguments);
    // Runs last, after every global above has been set.
    openRestrictedEnvironment(L);
    return 0;
}

} // namespace LuaPlus
