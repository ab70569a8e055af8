// The one Lua state of the game and its globals.
//
// Everything that runs Lua text, reads or sets a global, builds script values
// or registers functions for scripts goes through the script manager. Files
// are run by path relative to the current folder, never through the virtual
// file system. Failures never throw: a load or run error goes to "_ALERT"
// (standard error when that is no function) and comes back as Lua 5.0's
// status (0 success, 1 run, 2 file, 3 syntax, 4 memory, 5 error handler);
// the state stays usable. Lua text from saves, maps or other data runs with
// doStringRestricted: isolated from the game's own scripts and stopped by
// limits, so it can neither crash, hang nor take over the game. Globals
// named by data are reached through getGlobalFunction. Main thread only;
// handles must be released before the manager is deleted (a late one turns
// into an unbound nil).
#pragma once

#include "foundation/Singleton.h"
#include "platform/CodePage.h"
#include "platform/lua/LuaObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace LuaPlus {
class LuaState;
}

namespace ScriptMgr {

// One queued "set_timeout" call.
struct ScriptTimeout {
    std::string functionName;
    double delay = 0.0;
    double dueTime = 0.0;
};

class ScriptManager : public QCC::Singleton<ScriptManager> {
public:
    // Publishes the instance (getInstance), then creates the state with the
    // libraries of our Lua and registers "set_timeout" and "get_current_time".
    ScriptManager();
    ~ScriptManager() override;

    // Runs a file (game path, relative to the current folder). Status as above.
    int doFile(const std::string& path);
    // Runs text; the chunk is named after the text. Precompiled text is refused.
    int doString(std::string text);
    // Runs text as the chunk `chunkName` ("@file.lua" names a file in
    // messages). Precompiled text is refused. On failure the message goes
    // to `error` (when given), not to "_ALERT": the caller reports it.
    int doBuffer(std::string_view text, const std::string& chunkName, std::string* error);
    // doString for Lua text from data (LuaState::doStringRestricted): its
    // own globals, the game's functions, no way to load code or reach the
    // system. `origin` says where the text came from (a save and what in
    // it, a map ...) for the log line of a failure.
    int doStringRestricted(const std::string& text, const std::string& origin);
    // Calls a handler with one argument in protected mode, the current
    // "_ALERT" as its message handler: an error (a handler that is no
    // function too) goes to the alert and stops here. Results are dropped;
    // the stack is left as it was. Returns the Lua 5.0 status.
    int callHandler(const LuaPlus::LuaObject& handler, const LuaPlus::LuaObject& argument);
    // Frees what the scripts' heap holds for nobody, between runs
    // (LuaState::collectBetweenRuns).
    void collectGarbage();
    // Whether the Lua text now running came from data (doStringRestricted).
    bool isRestrictedRunning() const;

    // Raw look-up; nil when undefined.
    LuaPlus::LuaObject getGlobal(const char* name);
    LuaPlus::LuaObject getGlobal(const std::string& name);
    // Ordinary assignment (metamethods of the globals table run).
    void setGlobal(const std::string& name, LuaPlus::LuaObject value);
    // A global named by data (saves, maps, tables): only a plain name
    // (letters, digits, underscore) that holds a function is given, and no
    // loader nor anything else withheld from Lua text from data; anything
    // else is nil, with a log line unless the global is simply undefined.
    LuaPlus::LuaObject getGlobalFunction(const std::string& name);

    // Value factories. newNil is unbound without a state; newString and
    // newWString of a null pointer give nil.
    LuaPlus::LuaObject newNil();
    LuaPlus::LuaObject newTable();
    LuaPlus::LuaObject newString(const char* text);
    LuaPlus::LuaObject newString(const std::string& text);
    LuaPlus::LuaObject newWString(const WChar* text);
    LuaPlus::LuaObject newWString(const WString& text);
    LuaPlus::LuaObject newBoolean(bool value);
    LuaPlus::LuaObject newNumber(double value);

    // For callers that use the wrapper directly; null when the interpreter
    // could not start.
    LuaPlus::LuaState* getState() const { return m_state.get(); }
    LuaPlus::LuaObject& getGlobals() { return m_globals; }

    // Queues a timeout record due at the clock plus the delay. The queue is
    // kept as the game keeps it: nothing takes records off it, so its
    // records count toward the scripts' memory limit; false, nothing
    // queued, when scripts are running and the record does not fit.
    bool setTimeout(const std::string& functionName, double delay);
    double getCurrentTime() const { return m_clock; }
    size_t getTimeoutCount() const;
    // The record due first, or null when the queue is empty.
    const ScriptTimeout* getNextTimeout() const;

private:
    static int scriptSetTimeout(lua_State* L);
    static int scriptGetCurrentTime(lua_State* L);
    void registerManagerFunction(const char* name, lua_CFunction function);
    static size_t recordSize(size_t nameLength);

    std::unique_ptr<std::vector<ScriptTimeout>> m_timeouts;
    double m_clock = 0.0;
    std::unique_ptr<LuaPlus::LuaState> m_state;
    LuaPlus::LuaObject m_globals;
};

} // namespace ScriptMgr
