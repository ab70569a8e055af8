/*
 * Wraps one interpreter state with the game's rules for running scripts: a memory ceiling checked
 * in the allocator, a limit on nested runs, a collector held still between runs, restricted runs
 * bounded by instructions, time and memory growth, and a registry table of slots behind LuaObject
 * handles. Every entry into scripts is bracketed by enterRun and leaveRun, which count m_runDepth.
 * The outermost pair flushes released slots and restarts or stops the collector, and the allocator
 * applies its ceiling only while that depth is above zero. Restricted runs nest through
 * beginRestricted and endRestricted, and results come back as Lua 5.0 status codes.
 */
#include "platform/lua/LuaState.h"

#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/lua/LoopRewriter.h"
#include "platform/lua/LuaLibraries.h"
#include "platform/lua/LuaPatterns.h"
#include "platform/lua/LuaStackObject.h"
#include "platform/lua/RestrictedEnvironment.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <luajit.h>

namespace LuaPlus {
namespace {

// The interpreter's LUA_IDSIZE: chunk ids in messages are shorter than this.
constexpr size_t kIdSize = 60;
// Enough for any script the game has; a runaway one stops here.
constexpr size_t kDefaultMemoryLimit = size_t(1) << 30;
// The count hook of restricted runs fires after this many instructions.
constexpr int kHookPeriod = 1000;
// A finalizer may make new garbage with failing finalizers; a collection of
// ours gives up after this many errors and leaves the rest for later.
constexpr int kMaxFinalizerErrors = 1000;
constexpr const char* kNestingMessage = "stack overflow (scripts and native calls nested too deeply)";

// The interpreter ends the process after this returns, so the message goes to stderr first.
int atPanic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    std::fprintf(stderr, "Lua: unprotected error: %s\n", message ? message : "(no message)");
    return 0;
}

// Carries setGlobal's arguments through lua_cpcall, which passes a single pointer; it arrives as
// light userdata at index 1.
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
    // Not a raw set, so a metatable on the globals table sees the assignment; an error it raises
    // is caught by the cpcall in setGlobal.
    lua_settable(L, LUA_GLOBALSINDEX);
    return 0;
}

// Strings and numbers give their text; any other error object is described by type, so a table
// gives "(error object is a table value)".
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

// Codes not listed, such as a yield, count as run errors.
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

// Examples: "=game" gives "game"; "@path" longer than 59 characters keeps its last 56 behind
// "..."; "print(1)\nprint(2)" stops at the newline and gives [string "print(1)..."]. Text with no
// control character that is longer than 48 characters keeps its first 45.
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

// Null when the state cannot be made or its libraries fail to open.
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
    // The libraries open inside a protected call, so a failure there closes the state instead of
    // reaching atPanic.
    if (lua_cpcall(m_L, openLibraries, this) != 0) {
        lua_close(m_L);
        m_L = nullptr;
        return false;
    }
    lua_newtable(m_L);
    m_slotTable = luaL_ref(m_L, LUA_REGISTRYINDEX);
    // Held until the first run.
    lua_gc(m_L, LUA_GCSTOP, 0);
    m_collectorHeld = true;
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

// Our states are recognised by their allocator function; a state made elsewhere gives null, and
// callers then apply none of our limits.
LuaState* LuaState::fromCState(lua_State* L)
{
    void* self = nullptr;
    lua_Alloc allocator = lua_getallocf(L, &self);
    return allocator == &LuaState::allocate ? static_cast<LuaState*>(self) : nullptr;
}

size_t LuaState::memoryCeiling() const
{
    // A limit of zero means none; inside a restricted run the lower of the two ceilings applies.
    size_t ceiling = m_memoryLimit != 0 ? m_memoryLimit : std::numeric_limits<size_t>::max();
    if (m_restrictedDepth > 0) {
        ceiling = std::min(ceiling, m_restrictedCeiling);
    }
    return ceiling;
}

void* LuaState::allocate(void* userData, void* block, size_t oldSize, size_t newSize)
{
    auto* self = static_cast<LuaState*>(userData);
    // A new block counts as zero old bytes, whatever oldSize holds.
    size_t current = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        self->m_memoryUsed -= current;
        return nullptr;
    }
    // Only growth during a run is checked; frees and shrinks always pass. Example: with 100 bytes
    // used and a ceiling of 120, growing a 10-byte block to 40 needs 100 - 10 + 40 = 130, so it is
    // refused, and the flag makes leaveRun collect.
    if (newSize > current && self->m_runDepth > 0
        && self->m_memoryUsed - current + newSize > self->memoryCeiling()) {
        self->m_refusedAllocation = true;
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (!grown) {
        // A failed realloc leaves the block and the count as they were.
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
    // Raw, so no metamethod on the globals table runs; the value is copied into a handle before
    // the pop.
    lua_rawget(m_L, LUA_GLOBALSINDEX);
    LuaObject value(this, m_L, -1);
    lua_pop(m_L, 1);
    return value;
}

bool LuaState::reserveMemory(size_t bytes)
{
    // Charges native memory against the same count; the test uses subtraction so that used plus
    // bytes cannot overflow. Outside runs it always succeeds.
    if (m_runDepth > 0 && (bytes > memoryCeiling() || m_memoryUsed > memoryCeiling() - bytes)) {
        return false;
    }
    m_memoryUsed += bytes;
    return true;
}

void LuaState::releaseMemory(size_t bytes)
{
    // Clamped so that releasing more than was counted leaves zero, not a wrapped value.
    m_memoryUsed -= std::min(bytes, m_memoryUsed);
}

bool LuaState::setGlobal(std::string_view name, const LuaObject& value)
{
    GlobalAssignment assignment { name, &value };
    // The assignment counts as a run, so the memory ceiling holds and the collector runs during
    // it.
    enterRun();
    int status = toLua50Status(lua_cpcall(m_L, assignGlobal, &assignment));
    leaveRun();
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
    // A leading escape byte marks a binary chunk, which skips the loop rewriting; with mode "t"
    // the interpreter then refuses it.
    bool binary = !text.empty() && text[0] == '\x1b';
    std::string_view source = text;
    LoopRewriteResult rewrite;
    if (!binary) {
        rewrite = rewriteLoopStatements(text);
        if (rewrite.kind == LoopRewrite::Error) {
            // A rewrite error takes the interpreter's syntax error form, chunk id, line and
            // message, e.g. [string "x = 1"]:3: message.
            std::string message = luaChunkId(chunkName) + ":" + std::to_string(rewrite.errorLine) + ": "
                + rewrite.errorMessage;
            lua_pushlstring(L, message.data(), message.size());
            return LUA50_ERRSYNTAX;
        }
        if (rewrite.kind == LoopRewrite::Rewritten) {
            source = rewrite.output;
        }
    }
    // Compiling counts as a run, so its allocations meet the ceiling.
    enterRun();
    int status
        = toLua50Status(luaL_loadbufferx(L, source.data(), source.size(), chunkName.c_str(), modeText));
    leaveRun();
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
    // A directory is never opened, so it fails like an unreadable file.
    if (!std::filesystem::is_directory(nativePath, error)) {
        file.open(nativePath, std::ios::binary);
    }
    if (!file.is_open()) {
        std::string message = "cannot read " + path;
        lua_pushlstring(L, message.data(), message.size());
        return LUA50_ERRFILE;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The "@" prefix makes luaChunkId show the path in messages.
    return loadBuffer(bytes, "@" + path, ChunkMode::TextOrBinary, L);
}

int LuaState::pcall(int argumentCount, int resultCount, int errorHandler)
{
    // The function and its arguments are replaced by the message, leaving the stack as a failed
    // lua_pcall would.
    if (m_runDepth >= kMaxNesting) {
        // Scripts calling native code calling scripts, without end: stop
        // before the machine's stack does.
        lua_pop(m_L, argumentCount + 1);
        lua_pushstring(m_L, kNestingMessage);
        return LUA50_ERRRUN;
    }
    enterRun();
    int status = toLua50Status(lua_pcall(m_L, argumentCount, resultCount, errorHandler));
    leaveRun();
    return status;
}

void LuaState::enterRun()
{
    // Only the outermost entry does work: released slots are cleared and a held collector
    // restarts.
    if (m_runDepth++ > 0) {
        return;
    }
    flushReleasedSlots();
    if (m_collectorHeld) {
        m_collectorHeld = false;
        lua_gc(m_L, LUA_GCRESTART, 0);
    }
}

void LuaState::leaveRun()
{
    if (--m_runDepth > 0) {
        return;
    }
    flushReleasedSlots();
    // A script may have stopped the collector itself; that stays so.
    const bool running = lua_gc(m_L, LUA_GCISRUNNING, 0) != 0;
    if (m_refusedAllocation) {
        // The interpreter gives up without collecting first; collect now, so
        // the next run does not start out of memory.
        m_refusedAllocation = false;
        collectGarbageProtected();
    }
    // Stopped after every outermost run, whatever its state, so no collection runs while no script
    // is running.
    lua_gc(m_L, LUA_GCSTOP, 0);
    m_collectorHeld = running;
}

void LuaState::collectBetweenRuns()
{
    if (m_L == nullptr || m_runDepth > 0) {
        return;
    }
    flushReleasedSlots();
    collectGarbageProtected();
    // A full collection sets the collector going again.
    lua_gc(m_L, LUA_GCSTOP, 0);
}

// Raises m_runDepth itself, so when called from leaveRun at depth zero the allocator still applies
// the ceiling to finalizers.
void LuaState::collectGarbageProtected()
{
    // Finalizers are scripts: the limits hold while they run.
    ++m_runDepth;
    // Each failed collection pops the error and tries again, up to kMaxFinalizerErrors times.
    for (int errors = 0; errors < kMaxFinalizerErrors; ++errors) {
        if (lua_cpcall(
                m_L, [](lua_State* L) { return lua_gc(L, LUA_GCCOLLECT, 0); }, nullptr)
            == 0) {
            break;
        }
        // The failed finalizer is done with; the next try goes on past it.
        writeDebugOutput("error in a finalizer (dropped): " + errorText(m_L, -1) + "\n");
        lua_pop(m_L, 1);
    }
    --m_runDepth;
}

int LuaState::doFile(const std::string& path)
{
    // The top is taken before loading, so runLoadedChunk drops the chunk, its results and any
    // error message alike.
    const int top = lua_gettop(m_L);
    return runLoadedChunk(top, loadFile(path), false);
}

int LuaState::doString(const std::string& text)
{
    const int top = lua_gettop(m_L);
    // The text is also the chunk name, so messages quote its beginning through luaChunkId.
    return runLoadedChunk(top, loadBuffer(text, text, ChunkMode::TextOnly), false);
}

int LuaState::doStringRestricted(const std::string& text)
{
    // Only the outermost call clears the stop; a nested call keeps a pending stop in force.
    if (m_restrictedDepth == 0) {
        m_restrictedStop = RestrictedStop::None;
    }
    const int top = lua_gettop(m_L);
    return runLoadedChunk(top, loadBuffer(text, text, ChunkMode::TextOnly), true);
}

int LuaState::runLoadedChunk(int top, int loadStatus, bool restricted)
{
    int status = loadStatus;
    if (status == LUA50_OK && restricted) {
        pushRestrictedEnvironment(m_L);
        // The restricted table becomes the chunk's environment, so the globals it reads and writes
        // go there.
        lua_setfenv(m_L, -2);
        beginRestricted();
        status = pcall(0, LUA_MULTRET);
        endRestricted();
    } else if (status == LUA50_OK) {
        status = pcall(0, LUA_MULTRET);
    }
    if (status != LUA50_OK) {
        // reportError expects the error message on top of the stack.
        reportError();
    }
    // Results are dropped: kept, they would pile up on the stack run after run.
    lua_settop(m_L, top);
    return status;
}

// Light userdata keys are addresses of C objects, so they cannot clash with luaL_ref's integer
// keys or with strings.
void pushRegistryValue(lua_State* L, const void* key)
{
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// setUp fills a new table before it is stored; either way the table is left on top of the stack.
void pushRegistryTable(lua_State* L, const void* key, void (*setUp)(lua_State* L))
{
    pushRegistryValue(L, key);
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

bool LuaState::isWithheldFromData(std::string_view name, const LuaObject& value)
{
    if (isWithheldName(name)) {
        return true;
    }
    // Only functions of this state are looked up; any other value withheld by name has already
    // been caught.
    if (value.getState() != this || !value.isFunction()) {
        return false;
    }
    value.push(m_L);
    bool withheld = isWithheldFunction(m_L, -1);
    lua_pop(m_L, 1);
    return withheld;
}

void LuaState::beginRestricted()
{
    // Only the outermost call sets limits: a fresh count, a deadline the set seconds from now and
    // a ceiling of current use plus growth.
    if (m_restrictedDepth++ > 0) {
        return;
    }
    m_restrictedStop = RestrictedStop::None;
    m_restrictedWork = 0;
    auto allowed = std::chrono::duration<double>(m_restrictedLimits.seconds);
    m_restrictedDeadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(allowed);
    size_t growth = m_restrictedLimits.memoryGrowth;
    // Saturates at the largest size instead of wrapping when growth is huge.
    m_restrictedCeiling = m_memoryUsed > std::numeric_limits<size_t>::max() - growth
        ? std::numeric_limits<size_t>::max()
        : m_memoryUsed + growth;
    // Compiled code never looks at hooks: compile nothing during the run.
    luaJIT_setmode(m_L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    m_compiledCodeDropped = false;
    useBoundedPatterns(m_L, true);
    // The game's scripts may have a hook of their own (debug.sethook).
    m_savedHook = { lua_gethook(m_L), lua_gethookmask(m_L), lua_gethookcount(m_L) };
    // The hook fires every kHookPeriod instructions, so counts are checked in steps of that size.
    lua_sethook(m_L, countHook, LUA_MASKCOUNT, kHookPeriod);
}

void LuaState::endRestricted()
{
    if (--m_restrictedDepth > 0) {
        return;
    }
    // Undone in reverse order: hook, patterns, compiler.
    lua_sethook(m_L, m_savedHook.function, m_savedHook.mask, m_savedHook.count);
    useBoundedPatterns(m_L, false);
    luaJIT_setmode(m_L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
}

void LuaState::countHook(lua_State* L, lua_Debug*)
{
    LuaState* self = fromCState(L);
    if (!self || self->m_restrictedDepth == 0) {
        return;
    }
    RestrictedStop reason = self->m_restrictedStop;
    if (reason == RestrictedStop::None) {
        // A whole period is charged per call, so a run may go up to 999 instructions past the
        // limit: with a limit of 5000, the sixth call makes 6000 and stops it.
        self->m_restrictedWork += kHookPeriod;
        if (self->m_restrictedWork > self->m_restrictedLimits.instructions) {
            reason = RestrictedStop::Instructions;
        } else if (std::chrono::steady_clock::now() > self->m_restrictedDeadline) {
            reason = RestrictedStop::Time;
        } else {
            return;
        }
    }
    // Once a stop is recorded, every later call raises it again without counting.
    self->stopRestricted(L, 0, reason);
}

void LuaState::reachGameScripts()
{
    // Flushes compiled code at most once in each outermost restricted run.
    if (m_restrictedDepth > 0 && !m_compiledCodeDropped) {
        m_compiledCodeDropped = true;
        luaJIT_setmode(m_L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_FLUSH);
    }
}

uint64_t LuaState::getRestrictedWorkLeft() const
{
    if (m_restrictedDepth == 0) {
        // No restricted run means no bound; a stopped or used-up run has none left.
        return std::numeric_limits<uint64_t>::max();
    }
    if (m_restrictedStop != RestrictedStop::None || m_restrictedWork >= m_restrictedLimits.instructions) {
        return 0;
    }
    return m_restrictedLimits.instructions - m_restrictedWork;
}

void LuaState::chargeRestrictedWork(lua_State* L, uint64_t steps)
{
    if (m_restrictedDepth == 0) {
        return;
    }
    // Saturating add, so a huge charge cannot wrap the count back under the limit.
    m_restrictedWork += std::min(steps, std::numeric_limits<uint64_t>::max() - m_restrictedWork);
    if (m_restrictedStop != RestrictedStop::None || m_restrictedWork > m_restrictedLimits.instructions) {
        // Level 1 places the message at the script that called the native function.
        stopRestricted(L, 1, RestrictedStop::Instructions);
    }
    if (std::chrono::steady_clock::now() > m_restrictedDeadline) {
        stopRestricted(L, 1, RestrictedStop::Time);
    }
}

void LuaState::stopRestricted(lua_State* L, int level, RestrictedStop reason)
{
    // The first reason sticks: the message below uses the recorded one, so a run stopped for time
    // still reads as time when later charged for instructions.
    if (m_restrictedStop == RestrictedStop::None) {
        m_restrictedStop = reason;
        // From here on every instruction raises the stop again, so a pcall
        // that caught it gains nothing.
        lua_sethook(m_L, countHook, LUA_MASKCOUNT, 1);
    }
    luaL_where(L, level);
    if (m_restrictedStop == RestrictedStop::Time) {
        lua_pushfstring(L, "script stopped: ran longer than %f seconds", m_restrictedLimits.seconds);
    } else {
        std::string limit = std::to_string(m_restrictedLimits.instructions);
        lua_pushfstring(L, "script stopped: more than %s instructions", limit.c_str());
    }
    lua_concat(L, 2);
    lua_error(L);
    __builtin_unreachable();
}

void LuaState::reportError()
{
    // Expects the error message on top; lua_settop at the end removes it and whatever the lookup
    // left.
    int top = lua_gettop(m_L);
    lua_pushliteral(m_L, "_ALERT");
    lua_rawget(m_L, LUA_GLOBALSINDEX);
    if (lua_isfunction(m_L, -1)) {
        lua_pushvalue(m_L, top);
        // Through pcall, so a failing _ALERT is caught and both messages go to stderr.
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

void LuaState::writeAlert(const std::string& text) const
{
    writeDebugOutput(text);
    // Alerts also go to the debug output, then to the listener if one is set.
    if (m_alertListener) {
        m_alertListener(text);
    }
}

void LuaState::writeDebugOutput(const std::string& text) const
{
    if (m_debugOutput) {
        m_debugOutput(text);
        return;
    }
    // Without a callback the text goes to stderr, converted from the game's code page to UTF-8.
    std::fputs(platform::ansiToUtf8(text).c_str(), stderr);
}

int LuaState::takeSlot(int stackIndex, lua_State* L)
{
    // Relative indexes are made absolute because pushing the table shifts them; with 5 values on
    // the stack, -1 becomes 5. Pseudo-indexes stay as they are.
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

// Runs only between runs; clearing the entries lets their values be collected, and the slots
// become free for takeSlot.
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

// Counts native code calling back into scripts as run depth; past the limit it raises the nesting
// message.
NestedCall::NestedCall(lua_State* L)
{
    if (!enter(L)) {
        scriptError(L, "%s", kNestingMessage);
    }
}

NestedCall::NestedCall(lua_State* L, std::nothrow_t)
{
    if (!enter(L)) {
        // Leaves the depth unchanged and pushes the message instead of raising it.
        lua_pushstring(L, kNestingMessage);
    }
}

bool NestedCall::enter(lua_State* L)
{
    LuaState* state = LuaState::fromCState(L);
    if (state && state->m_runDepth >= LuaState::kMaxNesting) {
        return false;
    }
    m_state = state;
    m_entered = true;
    // A state that is not ours is entered without counting.
    if (m_state) {
        ++m_state->m_runDepth;
    }
    return true;
}

NestedCall::~NestedCall()
{
    if (m_state) {
        --m_state->m_runDepth;
    }
}

// Handles form a doubly linked list with the newest at the front, so the destructor can detach
// every live handle.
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
    // A handle with no predecessor is the head, so the head moves on to its successor.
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
