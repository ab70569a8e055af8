#include "platform/lua/LuaState.h"

#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/lua/LoopRewriter.h"
#include "platform/lua/LuaLibraries.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace LuaPlus {
namespace {

// The interpreter's LUA_IDSIZE: chunk ids in messages are shorter than this.
constexpr size_t kIdSize = 60;
// Enough for any script the game has; a runaway one stops here.
constexpr size_t kDefaultMemoryLimit = size_t(1) << 30;
// Nested protected calls (script -> native -> script ...) allowed at once.
constexpr int kMaxRunDepth = 60;

const char kRestrictedEnvKey = 0;

int atPanic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    std::fprintf(stderr, "Lua: unprotected error: %s\n", message ? message : "(no message)");
    return 0;
}

// Names Lua text from data may not reach.
bool isBlockedName(std::string_view name)
{
    static const std::string_view blocked[] = { "io", "os", "debug", "loadlib", "dofile", "loadfile",
        "require", "load", "loadstring", "module", "package", "getfenv", "setfenv", "jit", "ffi" };
    for (std::string_view b : blocked) {
        if (b == name) {
            return true;
        }
    }
    return false;
}

int restrictedIndex(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TSTRING) {
        std::string_view key = lua_tostring(L, 2);
        if (isBlockedName(key)) {
            lua_pushnil(L);
            return 1;
        }
        if (key == "_G") {
            lua_pushvalue(L, 1);
            return 1;
        }
    }
    lua_pushvalue(L, 2);
    lua_gettable(L, LUA_GLOBALSINDEX);
    return 1;
}

int restrictedNewIndex(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TSTRING) {
        std::string_view key = lua_tostring(L, 2);
        if (isBlockedName(key) || key == "_G") {
            // Shadowed inside the environment only; the real global is untouched.
            lua_rawset(L, 1);
            return 0;
        }
    }
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_settable(L, LUA_GLOBALSINDEX);
    return 0;
}

struct GlobalAssignment {
    std::string_view name;
    const LuaObject* value;
};

int assignGlobal(lua_State* L)
{
    auto* assignment = static_cast<GlobalAssignment*>(lua_touserdata(L, 1));
    lua_pushlstring(L, assignment->name.data(), assignment->name.size());
    // A handle of another state cannot cross over; it assigns nil.
    if (assignment->value->getState() != LuaState::fromCState(L) || !assignment->value->push(L)) {
        lua_pushnil(L);
    }
    lua_settable(L, LUA_GLOBALSINDEX);
    return 0;
}

std::string errorText(lua_State* L, int index)
{
    size_t length = 0;
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
        const char* text = lua_tolstring(L, index, &length);
        return std::string(text, length);
    }
    return std::string("(error object is a ") + lua_typename(L, lua_type(L, index)) + " value)";
}

} // namespace

int toLua50Status(int interpreterStatus)
{
    switch (interpreterStatus) {
    case 0:
        return LUA50_OK;
    case LUA_ERRSYNTAX:
        return LUA50_ERRSYNTAX;
    case LUA_ERRMEM:
        return LUA50_ERRMEM;
    case LUA_ERRERR:
        return LUA50_ERRERR;
    case LUA_ERRERR + 1: // the interpreter's LUA_ERRFILE
        return LUA50_ERRFILE;
    default:
        return LUA50_ERRRUN;
    }
}

std::string luaChunkId(std::string_view name)
{
    if (!name.empty() && name[0] == '=') {
        return std::string(name.substr(1, kIdSize - 1));
    }
    if (!name.empty() && name[0] == '@') {
        std::string_view path = name.substr(1);
        if (path.size() >= kIdSize) {
            return "..." + std::string(path.substr(path.size() - (kIdSize - 4)));
        }
        return std::string(path);
    }
    // [string "..."]: up to the first control character, shortened when long.
    size_t length = 0;
    while (length < kIdSize - 12 && length < name.size() && static_cast<unsigned char>(name[length]) >= ' ') {
        ++length;
    }
    std::string id = "[string \"";
    if (length < name.size()) {
        id.append(name.substr(0, std::min(length, kIdSize - 15)));
        id.append("...");
    } else {
        id.append(name);
    }
    id.append("\"]");
    return id;
}

std::unique_ptr<LuaState> LuaState::create()
{
    std::unique_ptr<LuaState> state(new LuaState());
    if (!state->open()) {
        return nullptr;
    }
    return state;
}

bool LuaState::open()
{
    m_memoryLimit = kDefaultMemoryLimit;
    m_L = lua_newstate(&LuaState::allocate, this);
    if (!m_L) {
        return false;
    }
    lua_atpanic(m_L, atPanic);
    if (lua_cpcall(m_L, openLibraries, this) != 0) {
        lua_close(m_L);
        m_L = nullptr;
        return false;
    }
    lua_newtable(m_L);
    m_slotTable = luaL_ref(m_L, LUA_REGISTRYINDEX);
    return true;
}

LuaState::~LuaState()
{
    // Late handles become unbound nils instead of pointing into a closed state.
    while (m_handles) {
        LuaObject* handle = m_handles;
        m_handles = handle->m_next;
        handle->m_state = nullptr;
        handle->m_prev = nullptr;
        handle->m_next = nullptr;
        handle->m_type = LUA_TNIL;
        handle->m_slot = 0;
        handle->m_address = nullptr;
    }
    if (m_L) {
        lua_close(m_L);
    }
}

LuaState* LuaState::fromCState(lua_State* L)
{
    void* self = nullptr;
    lua_Alloc allocator = lua_getallocf(L, &self);
    return allocator == &LuaState::allocate ? static_cast<LuaState*>(self) : nullptr;
}

void* LuaState::allocate(void* userData, void* block, size_t oldSize, size_t newSize)
{
    auto* self = static_cast<LuaState*>(userData);
    size_t current = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        self->m_memoryUsed -= current;
        return nullptr;
    }
    if (newSize > current && self->m_memoryLimit != 0 && self->m_runDepth > 0
        && self->m_memoryUsed - current + newSize > self->m_memoryLimit) {
        self->m_refusedAllocation = true;
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (!grown) {
        return nullptr;
    }
    self->m_memoryUsed = self->m_memoryUsed - current + newSize;
    return grown;
}

LuaObject LuaState::getGlobals()
{
    LuaObject globals(this, m_L, LUA_GLOBALSINDEX);
    return globals;
}

LuaObject LuaState::getGlobal(std::string_view name)
{
    lua_pushlstring(m_L, name.data(), name.size());
    lua_rawget(m_L, LUA_GLOBALSINDEX);
    LuaObject value(this, m_L, -1);
    lua_pop(m_L, 1);
    return value;
}

bool LuaState::setGlobal(std::string_view name, const LuaObject& value)
{
    GlobalAssignment assignment { name, &value };
    ++m_runDepth;
    int status = toLua50Status(lua_cpcall(m_L, assignGlobal, &assignment));
    --m_runDepth;
    if (status != LUA50_OK) {
        reportError();
        return false;
    }
    return true;
}

int LuaState::loadBuffer(std::string_view text, const std::string& chunkName, ChunkMode mode, lua_State* L)
{
    if (!L) {
        L = m_L;
    }
    const char* modeText = mode == ChunkMode::TextOnly ? "t" : "bt";
    bool binary = !text.empty() && text[0] == '\x1b';
    std::string_view source = text;
    LoopRewriteResult rewrite;
    if (!binary) {
        rewrite = rewriteLoopStatements(text);
        if (rewrite.kind == LoopRewrite::Error) {
            std::string message = luaChunkId(chunkName) + ":" + std::to_string(rewrite.errorLine) + ": "
                + rewrite.errorMessage;
            lua_pushlstring(L, message.data(), message.size());
            return LUA50_ERRSYNTAX;
        }
        if (rewrite.kind == LoopRewrite::Rewritten) {
            source = rewrite.output;
        }
    }
    ++m_runDepth;
    int status
        = toLua50Status(luaL_loadbufferx(L, source.data(), source.size(), chunkName.c_str(), modeText));
    --m_runDepth;
    if (m_runDepth == 0) {
        collectAfterRefusal();
    }
    return status;
}

int LuaState::loadFile(const std::string& path, lua_State* L)
{
    if (!L) {
        L = m_L;
    }
    std::string nativePath = platform::resolvePath(path);
    std::error_code error;
    std::ifstream file;
    if (!std::filesystem::is_directory(nativePath, error)) {
        file.open(nativePath, std::ios::binary);
    }
    if (!file.is_open()) {
        std::string message = "cannot read " + path;
        lua_pushlstring(L, message.data(), message.size());
        return LUA50_ERRFILE;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return loadBuffer(bytes, "@" + path, ChunkMode::TextOrBinary, L);
}

int LuaState::pcall(int argumentCount, int resultCount, int errorHandler)
{
    if (m_runDepth == 0) {
        flushReleasedSlots();
        collectAfterRefusal();
    }
    if (m_runDepth >= kMaxRunDepth) {
        // Scripts calling native code calling scripts, without end: stop
        // before the machine's stack does.
        lua_pop(m_L, argumentCount + 1);
        lua_pushliteral(m_L, "stack overflow (scripts and native calls nested too deeply)");
        return LUA50_ERRRUN;
    }
    ++m_runDepth;
    int status = toLua50Status(lua_pcall(m_L, argumentCount, resultCount, errorHandler));
    --m_runDepth;
    if (m_runDepth == 0) {
        flushReleasedSlots();
        collectAfterRefusal();
    }
    return status;
}

void LuaState::collectAfterRefusal()
{
    // The interpreter gives up without collecting first; collect now, so the
    // next run does not start out of memory.
    if (m_refusedAllocation) {
        m_refusedAllocation = false;
        lua_gc(m_L, LUA_GCCOLLECT, 0);
    }
}

int LuaState::doFile(const std::string& path)
{
    const int top = lua_gettop(m_L);
    return runLoadedChunk(top, loadFile(path), false);
}

int LuaState::doString(const std::string& text)
{
    const int top = lua_gettop(m_L);
    return runLoadedChunk(top, loadBuffer(text, text, ChunkMode::TextOnly), false);
}

int LuaState::doStringRestricted(const std::string& text)
{
    const int top = lua_gettop(m_L);
    return runLoadedChunk(top, loadBuffer(text, text, ChunkMode::TextOnly), true);
}

int LuaState::runLoadedChunk(int top, int loadStatus, bool restricted)
{
    int status = loadStatus;
    if (status == LUA50_OK) {
        if (restricted) {
            pushRestrictedEnvironment();
            lua_setfenv(m_L, -2);
        }
        status = pcall(0, LUA_MULTRET);
    }
    if (status != LUA50_OK) {
        reportError();
    }
    // Results are dropped: kept, they would pile up on the stack run after run.
    lua_settop(m_L, top);
    return status;
}

void pushRegistryTable(lua_State* L, const void* key, void (*setUp)(lua_State* L))
{
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    setUp(L);
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void LuaState::pushRestrictedEnvironment()
{
    pushRegistryTable(m_L, &kRestrictedEnvKey, [](lua_State* L) {
        lua_newtable(L);
        lua_pushcfunction(L, restrictedIndex);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, restrictedNewIndex);
        lua_setfield(L, -2, "__newindex");
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
        lua_setmetatable(L, -2);
    });
}

void LuaState::reportError()
{
    int top = lua_gettop(m_L);
    lua_pushliteral(m_L, "_ALERT");
    lua_rawget(m_L, LUA_GLOBALSINDEX);
    if (lua_isfunction(m_L, -1)) {
        lua_pushvalue(m_L, top);
        if (pcall(1, 0) != LUA50_OK) {
            // The alert itself failed: both messages still reach someone.
            std::string failure = errorText(m_L, -1);
            std::fprintf(stderr, "%s\n%s\n", platform::ansiToUtf8(errorText(m_L, top)).c_str(),
                platform::ansiToUtf8(failure).c_str());
        }
    } else {
        std::fprintf(stderr, "%s\n", platform::ansiToUtf8(errorText(m_L, top)).c_str());
    }
    lua_settop(m_L, top - 1);
}

void LuaState::writeDebugOutput(const std::string& text) const
{
    if (m_debugOutput) {
        m_debugOutput(text);
        return;
    }
    std::fputs(platform::ansiToUtf8(text).c_str(), stderr);
}

int LuaState::takeSlot(int stackIndex, lua_State* L)
{
    if (stackIndex < 0 && stackIndex > LUA_REGISTRYINDEX) {
        stackIndex = lua_gettop(L) + stackIndex + 1;
    }
    int slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else if (!m_releasedSlots.empty()) {
        slot = m_releasedSlots.back();
        m_releasedSlots.pop_back();
    } else {
        slot = ++m_slotTop;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_slotTable);
    lua_pushvalue(L, stackIndex);
    lua_rawseti(L, -2, slot);
    lua_pop(L, 1);
    return slot;
}

void LuaState::pushSlot(lua_State* L, int slot) const
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_slotTable);
    lua_rawgeti(L, -1, slot);
    lua_remove(L, -2);
}

void LuaState::releaseSlot(int slot)
{
    // No interpreter call here: a handle may die while a script error unwinds.
    m_releasedSlots.push_back(slot);
}

void LuaState::flushReleasedSlots()
{
    if (m_releasedSlots.empty() || !m_L) {
        return;
    }
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_slotTable);
    for (int slot : m_releasedSlots) {
        lua_pushnil(m_L);
        lua_rawseti(m_L, -2, slot);
        m_freeSlots.push_back(slot);
    }
    lua_pop(m_L, 1);
    m_releasedSlots.clear();
}

void LuaState::linkHandle(LuaObject* handle)
{
    handle->m_prev = nullptr;
    handle->m_next = m_handles;
    if (m_handles) {
        m_handles->m_prev = handle;
    }
    m_handles = handle;
}

void LuaState::unlinkHandle(LuaObject* handle)
{
    if (handle->m_prev) {
        handle->m_prev->m_next = handle->m_next;
    } else {
        m_handles = handle->m_next;
    }
    if (handle->m_next) {
        handle->m_next->m_prev = handle->m_prev;
    }
    handle->m_prev = nullptr;
    handle->m_next = nullptr;
}

} // namespace LuaPlus
