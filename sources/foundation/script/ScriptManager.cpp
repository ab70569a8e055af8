/*
 * Owns the game's single Lua state and wraps running Lua text, reading and setting globals,
 * building script values and a queue of timeout records. The constructor creates the state and
 * registers two C closures that carry the manager itself as their upvalue. Most methods check for
 * a missing state first and then log, return a run-error status or give nil instead of touching
 * Lua. doBuffer and callHandler put the stack top back where they found it. Timeouts sit in a
 * binary min-heap on due time; each record's size is reserved from the state's memory budget and
 * given back only in the destructor.
 */
#include "foundation/script/ScriptManager.h"

#include "foundation/script/ScriptDispatch.h"

#include "foundation/log/Log.h"
#include "foundation/text/LuaQuote.h"
#include "platform/lua/LuaStackObject.h"
#include "platform/lua/LuaState.h"
#include "platform/lua/LuaWString.h"

#include <cstdio>

namespace ScriptMgr {

namespace {

// The "debugger output" of "_ALERT" and "LOG": standard error and the log.
void writeScriptOutput(const std::string& text)
{
    // The console gets the text converted from the ANSI code page to UTF-8 with its line ends; the
    // log copy gets the raw text with trailing CR and LF stripped, so "x\r\n" is logged as "Lua:
    // x".
    std::fputs(platform::ansiToUtf8(text).c_str(), stderr);
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    logMessage("Lua: %s", line.c_str());
}

// The value on top of the state's stack as a handle; popped.
LuaPlus::LuaObject popHandle(LuaPlus::LuaState& state)
{
    lua_State* L = state.getCState();
    // The handle is made before the pop, so it outlives the stack slot; the stack ends as it was
    // before the value was pushed.
    LuaPlus::LuaObject handle(&state, L, -1);
    lua_pop(L, 1);
    return handle;
}

} // namespace

ScriptManager::ScriptManager()
{
    m_clock = 0.0;
    m_state = LuaPlus::LuaState::create();
    // The queue is created before the state check, so setTimeout, getTimeoutCount and the
    // destructor still work when the interpreter failed to start.
    m_timeouts = std::make_unique<std::vector<ScriptTimeout>>();
    if (!m_state) {
        logError("ScriptManager: the Lua interpreter could not start; scripts will not run");
        return;
    }
    m_state->setDebugOutput(writeScriptOutput);
    m_globals = m_state->getGlobals();
    // Registered only once a state exists, since registerManagerFunction uses the state without
    // checking it.
    registerManagerFunction("set_timeout", scriptSetTimeout);
    registerManagerFunction("get_current_time", scriptGetCurrentTime);
}

ScriptManager::~ScriptManager()
{
    if (m_state) {
        // Each queued record still holds its reservation; the same recordSize figure as in
        // setTimeout is released, so reservations and releases balance.
        for (const ScriptTimeout& timeout : *m_timeouts) {
            m_state->releaseMemory(recordSize(timeout.functionName.size()));
        }
    }
    m_timeouts.reset();
    // The globals handle is dropped before the state it refers into is destroyed.
    m_globals = LuaPlus::LuaObject();
    m_state.reset();
    // A later state may put its tables where this one's were: checks
    // remembered of these go stale.
    ++detail::g_receiverInvalidations;
}

void ScriptManager::registerManagerFunction(const char* name, lua_CFunction function)
{
    // Stored with lua_rawset, so a __newindex metamethod on the globals table is bypassed; each
    // closure's single upvalue is this manager.
    lua_State* L = m_state->getCState();
    lua_pushstring(L, name);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, function, 1);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

int ScriptManager::doFile(const std::string& path)
{
    if (!m_state) {
        logError("ScriptManager: cannot run \"%s\" without a Lua state", path.c_str());
        // A missing state is reported with the same status as a failed script run.
        return LuaPlus::LUA50_ERRRUN;
    }
    return m_state->doFile(path);
}

int ScriptManager::doString(std::string text)
{
    if (!m_state) {
        logError("ScriptManager: cannot run Lua text without a Lua state");
        return LuaPlus::LUA50_ERRRUN;
    }
    return m_state->doString(text);
}

int ScriptManager::doBuffer(std::string_view text, const std::string& chunkName, std::string* error)
{
    if (!m_state) {
        if (error != nullptr) {
            *error = "no Lua state";
        }
        return LuaPlus::LUA50_ERRRUN;
    }
    lua_State* L = m_state->getCState();
    // The saved top lets the final settop drop the chunk or the error message, whichever path was
    // taken.
    const int top = lua_gettop(L);
    // TextOnly refuses precompiled chunks; a load failure skips the call and leaves its message on
    // top, just as a failed pcall does.
    int status = m_state->loadBuffer(text, chunkName, LuaPlus::ChunkMode::TextOnly);
    if (status == 0) {
        status = m_state->pcall(0, 0);
    }
    if (status != 0 && error != nullptr) {
        // An error value need not be a string; lua_tostring gives null for a table, for example,
        // hence the fallback text.
        const char* message = lua_tostring(L, -1);
        *error = message != nullptr ? message : "error object is not a string";
    }
    lua_settop(L, top);
    return status;
}

int ScriptManager::doStringRestricted(const std::string& text, const std::string& origin)
{
    if (!m_state) {
        logError("ScriptManager: cannot run Lua text from %s without a Lua state", origin.c_str());
        return LuaPlus::LUA50_ERRRUN;
    }
    int status = m_state->doStringRestricted(text);
    // Only failures are logged; the limit that stopped the text decides the wording, and None
    // means the text failed on its own.
    if (status == LuaPlus::LUA50_OK) {
        return status;
    }
    const LuaPlus::RestrictedLimits& limits = m_state->getRestrictedLimits();
    switch (m_state->getLastRestrictedStop()) {
    case LuaPlus::RestrictedStop::Instructions:
        logWarning("ScriptManager: stopped Lua text from %s after %llu instructions", origin.c_str(),
            static_cast<unsigned long long>(limits.instructions));
        break;
    case LuaPlus::RestrictedStop::Time:
        logWarning(
            "ScriptManager: stopped Lua text from %s after %g seconds", origin.c_str(), limits.seconds);
        break;
    case LuaPlus::RestrictedStop::None:
        logWarning("ScriptManager: Lua text from %s failed (status %d)", origin.c_str(), status);
        break;
    }
    return status;
}

void ScriptManager::collectGarbage()
{
    if (m_state) {
        m_state->collectBetweenRuns();
    }
}

int ScriptManager::callHandler(const LuaPlus::LuaObject& handler, const LuaPlus::LuaObject& argument)
{
    if (!m_state) {
        return LuaPlus::LUA50_ERRRUN;
    }
    lua_State* L = m_state->getCState();
    const int top = lua_gettop(L);
    // "_ALERT" is read raw and left at top + 1, below the handler and its argument, so pcall can
    // use that slot as its message handler.
    lua_pushliteral(L, "_ALERT");
    lua_rawget(L, LUA_GLOBALSINDEX);
    const bool alert = lua_isfunction(L, -1);
    // A handle that cannot be pushed becomes nil, so the call still happens and fails as a call of
    // nil, handled like any other error.
    if (!handler.push(L)) {
        lua_pushnil(L);
    }
    if (!argument.push(L)) {
        lua_pushnil(L);
    }
    // Example: with top 3, "_ALERT" is at 4, the handler at 5, the argument at 6, and 4 is passed;
    // with no alert function the index is 0, meaning no message handler.
    const int status = m_state->pcall(1, LUA_MULTRET, alert ? top + 1 : 0);
    if (status != LuaPlus::LUA50_OK && !alert) {
        // No message handler to show it: the alert's fallback does.
        m_state->reportError();
    }
    // Drops "_ALERT" along with any results or error message.
    lua_settop(L, top);
    return status;
}

bool ScriptManager::isRestrictedRunning() const
{
    return m_state && m_state->isRestrictedRunning();
}

LuaPlus::LuaObject ScriptManager::getGlobal(const char* name)
{
    // A null name gives nil instead of reaching the look-up.
    if (!m_state || !name) {
        return newNil();
    }
    return m_state->getGlobal(name);
}

LuaPlus::LuaObject ScriptManager::getGlobal(const std::string& name)
{
    if (!m_state) {
        return newNil();
    }
    return m_state->getGlobal(name);
}

void ScriptManager::setGlobal(const std::string& name, LuaPlus::LuaObject value)
{
    if (!m_state) {
        logError("ScriptManager: cannot set the global \"%s\" without a Lua state", name.c_str());
        return;
    }
    m_state->setGlobal(name, value);
}

LuaPlus::LuaObject ScriptManager::getGlobalFunction(const std::string& name)
{
    // Checked first, so a dotted name such as "a.b" never reaches the look-up.
    if (!isPlainLuaName(name)) {
        logWarning("ScriptManager: refused to call \"%s\": not a plain global name", name.c_str());
        return newNil();
    }
    LuaPlus::LuaObject value = getGlobal(name);
    // Even a plain name is refused when the state withholds it from Lua text run from data.
    if (m_state && m_state->isWithheldFromData(name, value)) {
        logWarning("ScriptManager: refused to call \"%s\": data may not call it", name.c_str());
        return newNil();
    }
    // Nil passes without a log line, so an undefined name is silent; callers must test for nil.
    if (value.isNil() || value.isFunction()) {
        return value;
    }
    logWarning("ScriptManager: refused to call \"%s\": it holds a %s, not a function", name.c_str(),
        value.getTypeName().c_str());
    return newNil();
}

LuaPlus::LuaObject ScriptManager::newNil()
{
    // Built without pushing anything, so it works with a null state and then gives an unbound nil.
    return LuaPlus::LuaObject(m_state.get());
}

LuaPlus::LuaObject ScriptManager::newTable()
{
    if (!m_state) {
        return newNil();
    }
    // Each factory pushes onto the state's stack and pops into a handle, leaving the stack
    // balanced.
    lua_newtable(m_state->getCState());
    return popHandle(*m_state);
}

LuaPlus::LuaObject ScriptManager::newString(const char* text)
{
    if (!text) {
        return newNil();
    }
    return newString(std::string(text));
}

LuaPlus::LuaObject ScriptManager::newString(const std::string& text)
{
    if (!m_state) {
        return newNil();
    }
    lua_pushlstring(m_state->getCState(), text.data(), text.size());
    return popHandle(*m_state);
}

LuaPlus::LuaObject ScriptManager::newWString(const WChar* text)
{
    if (!text) {
        return newNil();
    }
    return newWString(WString(text));
}

LuaPlus::LuaObject ScriptManager::newWString(const WString& text)
{
    if (!m_state) {
        return newNil();
    }
    LuaPlus::pushWString(m_state->getCState(), text);
    return popHandle(*m_state);
}

LuaPlus::LuaObject ScriptManager::newBoolean(bool value)
{
    if (!m_state) {
        return newNil();
    }
    lua_pushboolean(m_state->getCState(), value);
    return popHandle(*m_state);
}

LuaPlus::LuaObject ScriptManager::newNumber(double value)
{
    if (!m_state) {
        return newNil();
    }
    lua_pushnumber(m_state->getCState(), value);
    return popHandle(*m_state);
}

size_t ScriptManager::recordSize(size_t nameLength)
{
    // Example: a 7-character name costs sizeof(ScriptTimeout) + 7 bytes.
    return sizeof(ScriptTimeout) + nameLength;
}

bool ScriptManager::setTimeout(const std::string& functionName, double delay)
{
    // Without a state the reservation is skipped and the record is queued anyway.
    if (m_state && !m_state->reserveMemory(recordSize(functionName.size()))) {
        return false;
    }
    std::vector<ScriptTimeout>& heap = *m_timeouts;
    // The due time is absolute: with the clock at 10 and a delay of 2.5 the record is due at 12.5.
    heap.push_back({ functionName, delay, m_clock + delay });
    // Sift up: the earliest due time stays on top.
    size_t child = heap.size() - 1;
    // Example: due times [5, 8, 9] and a new 3 at index 3 swap with 8 at index 1, then with 5 at
    // index 0, giving [3, 5, 9, 8].
    while (child > 0) {
        size_t parent = (child - 1) / 2;
        // Strict less-than: a record never rises past a parent with the same due time.
        if (!(heap[child].dueTime < heap[parent].dueTime)) {
            break;
        }
        std::swap(heap[child], heap[parent]);
        child = parent;
    }
    return true;
}

size_t ScriptManager::getTimeoutCount() const
{
    return m_timeouts ? m_timeouts->size() : 0;
}

const ScriptTimeout* ScriptManager::getNextTimeout() const
{
    // By the heap order the front holds the earliest due time.
    return m_timeouts && !m_timeouts->empty() ? &m_timeouts->front() : nullptr;
}

int ScriptManager::scriptSetTimeout(lua_State* L)
{
    // The manager comes from the closure's upvalue set by registerManagerFunction.
    auto* self = static_cast<ScriptManager*>(lua_touserdata(L, lua_upvalueindex(1)));
    LuaPlus::LuaStackObject name(L, 1);
    LuaPlus::LuaStackObject delay(L, 2);
    if (!name.isText()) {
        LuaPlus::argError(L, 1, "bad argument");
    }
    if (!delay.isNumber()) {
        LuaPlus::argError(L, 2, "bad argument");
    }
    // A failed memory reservation turns into a script error in the calling script.
    if (!self->setTimeout(name.getText(), delay.getNumber())) {
        LuaPlus::scriptError(L, "set_timeout: no script memory left for the timeout");
    }
    return 0;
}

int ScriptManager::scriptGetCurrentTime(lua_State* L)
{
    auto* self = static_cast<ScriptManager*>(lua_touserdata(L, lua_upvalueindex(1)));
    // The same clock that setTimeout adds delays to.
    lua_pushnumber(L, self->getCurrentTime());
    return 1;
}

} // namespace ScriptMgr
