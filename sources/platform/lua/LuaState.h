// Our stand-in for the LuaPlus wrapper: one interpreter state with the
// libraries of the game's Lua, loading and running of chunks with Lua 5.0's
// status codes and "_ALERT" convention, and the bookkeeping behind value
// handles (LuaObject).
//
// Rules of this layer:
// - Every chunk is loaded through it, so `break N` and `continue N` work in
//   files, texts, loadstring, dofile and require alike.
// - Status codes are Lua 5.0's: 0 success, 1 run-time error, 2 file error,
//   3 syntax error, 4 memory error, 5 error in the error handler.
// - Nothing here throws or aborts on bad scripts: a failed run leaves an
//   error message and the state stays usable. The memory limit applies
//   while scripts run, so a runaway script gets a memory error instead of
//   taking the machine's memory.
// - The collector works only while scripts run: native code between runs
//   never sets off a finalizer, whose error would have nothing to catch it.
//   Collections of our own run protected; a finalizer's error there goes
//   to the debug output and is dropped.
// - Native code calling scripts from inside scripts (nested runs, coroutine
//   resumes, library callbacks) nests at most kMaxNesting deep, far inside
//   the machine's stack.
// - Restricted runs (Lua text from data) see an environment of their own,
//   are stopped by an instruction count and a wall-time limit, and may add
//   only so much memory; the count hook is set for them alone, so the
//   game's own scripts run at full speed.
// - Main thread only.
#pragma once

#include "platform/lua/LuaObject.h"

#include <chrono>
#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace LuaPlus {

// Lua 5.0's status codes.
enum LuaStatus : int {
    LUA50_OK = 0,
    LUA50_ERRRUN = 1,
    LUA50_ERRFILE = 2,
    LUA50_ERRSYNTAX = 3,
    LUA50_ERRMEM = 4,
    LUA50_ERRERR = 5,
};

// The interpreter's status code as Lua 5.0 numbers it.
int toLua50Status(int interpreterStatus);

// The chunk name as the interpreter shows it in messages: "=name" as the
// name, "@path" as the path (long ones shortened from the left), anything
// else as [string "first line..."].
std::string luaChunkId(std::string_view chunkName);

// Pushes what the registry keeps under the address `key` (nil if nothing).
void pushRegistryValue(lua_State* L, const void* key);

// Pushes the table the registry keeps under the address `key`. The first
// time, a new table is pushed, `setUp` works on it at the top of the stack
// (and leaves it there), and the registry keeps it.
void pushRegistryTable(lua_State* L, const void* key, void (*setUp)(lua_State* L));

// Limits of a restricted run. Runs nested in it share its limits.
struct RestrictedLimits {
    // Lua instructions; a pattern-matching step counts as one.
    uint64_t instructions = 20000000;
    // Wall time, for library calls that do much work in one instruction.
    double seconds = 2.0;
    // Bytes the run may add to what the state holds.
    size_t memoryGrowth = size_t(64) << 20;
};

// What stopped the last restricted run, if anything did.
enum class RestrictedStop { None, Instructions, Time };

// Whether a chunk may be precompiled. Text from outside the game's own files
// never may: the interpreter does not verify precompiled code.
enum class ChunkMode { TextOnly, TextOrBinary };

class LuaState {
public:
    using DebugOutput = void (*)(const std::string& text);

    // A state with the libraries of our Lua 5.0: base with coroutines,
    // table, io and os, string, wstring, math, debug and loadlib, plus
    // "_ALERT" and "LOG". Null when the interpreter cannot start.
    static std::unique_ptr<LuaState> create();
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* getCState() const { return m_L; }
    // The wrapper object of a state or any of its coroutines.
    static LuaState* fromCState(lua_State* L);

    LuaObject getGlobals();
    // Raw look-up of a global; nil when it is undefined.
    LuaObject getGlobal(std::string_view name);
    // Assigns a global through ordinary assignment (metamethods of the
    // globals table run, protected). False, with the message given to the
    // alert, when that raised an error.
    bool setGlobal(std::string_view name, const LuaObject& value);

    // Loads a chunk and pushes it onto L (the main thread when null); on
    // failure pushes the error message instead. Returns a Lua 5.0 status.
    int loadBuffer(
        std::string_view text, const std::string& chunkName, ChunkMode mode, lua_State* L = nullptr);
    // Loads a file by game path relative to the current folder (never
    // through the virtual file system); the chunk is named "@" + path.
    // A missing file gives status 2 and "cannot read <path>".
    int loadFile(const std::string& path, lua_State* L = nullptr);

    // Calls the function below `argumentCount` arguments in protected mode
    // with the memory limit in force; on failure the error message is left
    // on the stack. Returns a Lua 5.0 status.
    int pcall(int argumentCount, int resultCount, int errorHandler = 0);

    // Lua 5.0's lua_dofile and lua_dostring: load, run, and on failure
    // report the error through the alert. The stack is left as it was: the
    // chunk's results are dropped.
    int doFile(const std::string& path);
    int doString(const std::string& text);
    // doString for Lua text from saves, maps and other data. The text gets
    // globals of its own, fresh for the run (see RestrictedEnvironment.h):
    // it calls the game's functions but cannot change what the game's own
    // scripts see, load code or reach the system. Precompiled text is
    // refused; the run stops at the restricted limits.
    int doStringRestricted(const std::string& text);
    // Whether Lua text from data may be given this global: true for loaders
    // and for what reaches the system or the collector, by name or by value.
    bool isWithheldFromData(std::string_view name, const LuaObject& value);

    void setRestrictedLimits(const RestrictedLimits& limits) { m_restrictedLimits = limits; }
    const RestrictedLimits& getRestrictedLimits() const { return m_restrictedLimits; }
    bool isRestrictedRunning() const { return m_restrictedDepth > 0; }
    // Set when a restricted run is stopped by a limit; cleared when the next
    // outermost restricted run starts.
    RestrictedStop getLastRestrictedStop() const { return m_restrictedStop; }
    // Work a restricted run may still do (instructions); unlimited outside one.
    uint64_t getRestrictedWorkLeft() const;
    // Counts work done by a library function in a restricted run; past the
    // limit, stops the run with a script error raised in L.
    void chargeRestrictedWork(lua_State* L, uint64_t steps);
    // A restricted run is given a Lua function of the game's. Code the
    // compiler made never looks at the count hook, so the first time in a
    // run all of it is dropped (the game's scripts compile it again later).
    void reachGameScripts();

    // The alert: the message on top of the stack goes to the function in
    // "_ALERT" (called protected), or to standard error when there is none;
    // the message is popped.
    void reportError();

    // Where the default "_ALERT" and "LOG" write ("debugger output");
    // standard error until set.
    void setDebugOutput(DebugOutput output) { m_debugOutput = output; }
    void writeDebugOutput(const std::string& text) const;
    // Who is also told of what the default "_ALERT" writes (the script
    // errors), besides the debugger output; none until set, none again with
    // null.
    void setAlertListener(DebugOutput listener) { m_alertListener = listener; }
    void writeAlert(const std::string& text) const;

    // A full collection between runs, protected as the collections of our
    // own are, with the collector held again after it: what native code let
    // go of (tables of restored timers, handles) is otherwise freed only as
    // much as the next runs allocate. Nothing while a script runs.
    void collectBetweenRuns();

    // Bytes the scripts may hold while they run; 0 lifts the limit.
    void setMemoryLimit(size_t bytes) { m_memoryLimit = bytes; }
    size_t getMemoryLimit() const { return m_memoryLimit; }
    size_t getMemoryUsed() const { return m_memoryUsed; }
    // Memory kept outside the state on the scripts' behalf counts toward the
    // limits too. False, nothing counted, when scripts are running and the
    // bytes do not fit.
    [[nodiscard]] bool reserveMemory(size_t bytes);
    void releaseMemory(size_t bytes);

    // Handle bookkeeping for LuaObject.
    int takeSlot(int stackIndex, lua_State* L);
    void pushSlot(lua_State* L, int slot) const;
    void releaseSlot(int slot);
    void linkHandle(LuaObject* handle);
    void unlinkHandle(LuaObject* handle);
    // Clears the slots of released handles so their values can be collected.
    void flushReleasedSlots();

    // How deep native code may call scripts from inside scripts: Lua 5.0's
    // limit of nested native calls. As many nested gsub callbacks, the
    // deepest kind, take about 2 MB of the machine's stack.
    static constexpr int kMaxNesting = 200;

private:
    friend class NestedCall;

    LuaState() = default;
    bool open();
    static void* allocate(void* self, void* block, size_t oldSize, size_t newSize);
    size_t memoryCeiling() const;
    // Runs the chunk a load left on the stack when `loadStatus` says it
    // loaded (in the restricted environment if asked), reports a failure
    // and cuts the stack back to `top`. Returns the Lua 5.0 status.
    int runLoadedChunk(int top, int loadStatus, bool restricted);
    // Brackets of everything that runs scripts.
    void enterRun();
    void leaveRun();
    void collectGarbageProtected();
    void beginRestricted();
    void endRestricted();
    static void countHook(lua_State* L, lua_Debug* ar);
    [[noreturn]] void stopRestricted(lua_State* L, int level, RestrictedStop reason);

    lua_State* m_L = nullptr;
    size_t m_memoryUsed = 0;
    size_t m_memoryLimit = 0;
    int m_runDepth = 0;
    bool m_refusedAllocation = false;
    bool m_collectorHeld = false;
    DebugOutput m_debugOutput = nullptr;
    DebugOutput m_alertListener = nullptr;

    RestrictedLimits m_restrictedLimits;
    int m_restrictedDepth = 0;
    uint64_t m_restrictedWork = 0;
    std::chrono::steady_clock::time_point m_restrictedDeadline;
    size_t m_restrictedCeiling = 0;
    RestrictedStop m_restrictedStop = RestrictedStop::None;
    bool m_compiledCodeDropped = false;
    struct {
        lua_Hook function = nullptr;
        int mask = 0;
        int count = 0;
    } m_savedHook;

    int m_slotTable = LUA_NOREF;
    int m_slotTop = 0;
    std::vector<int> m_freeSlots;
    std::vector<int> m_releasedSlots;
    LuaObject* m_handles = nullptr;
};

// One level of native code running scripts again from inside a script (a
// coroutine resume, a library function calling back). It counts toward the
// same limit as nested runs, so the machine's stack never runs out.
class NestedCall {
public:
    // Past the limit, raises "stack overflow" in L.
    explicit NestedCall(lua_State* L);
    // Past the limit, pushes the message onto L instead; see entered().
    NestedCall(lua_State* L, std::nothrow_t);
    ~NestedCall();
    NestedCall(const NestedCall&) = delete;
    NestedCall& operator=(const NestedCall&) = delete;

    bool entered() const { return m_entered; }

private:
    bool enter(lua_State* L);

    LuaState* m_state = nullptr;
    bool m_entered = false;
};

} // namespace LuaPlus
