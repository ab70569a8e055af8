// The registry of battle script functions and the object that defines them.
#include "tactical/hud/TLScriptFunctions.h"

#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "platform/lua/LuaStackObject.h"
#include "platform/lua/LuaState.h"

#include <new>
#include <utility>
#include <vector>

// A token only stands for its function; it carries nothing.
static_assert(sizeof(TLScriptFunctionToken) == 1);

// As a function-local static, the registry is constructed before any use, whatever order other
// files' static initialisers run in.
Factory<TLScriptFunctionToken>& getTacticalScriptFunctionFactory()
{
    static Factory<TLScriptFunctionToken> registry;
    return registry;
}

TLScriptFunctionToken* registerTacticalScriptFunction(const char* name, TLScriptFunctionBody body)
{
    // The nothrow form gives null instead of throwing, so running out of memory becomes a logged
    // null.
    auto* token = new (std::nothrow) TLScriptFunctionToken();
    if (token == nullptr) {
        logError("TLScriptFunctions: no memory for the script function \"%s\"", name);
        return nullptr;
    }
    ScriptMgr::ScriptManager* manager = ScriptMgr::ScriptManager::getInstance();
    LuaPlus::LuaState* state = manager != nullptr ? manager->getState() : nullptr;
    if (state == nullptr || body == nullptr) {
        logWarning("TLScriptFunctions: \"%s\" is not defined: %s", name,
            body == nullptr ? "it has no body" : "there is no script manager");
        // The token is still returned, so the constructor's null check does not also report this
        // name.
        return token;
    }
    manager->getGlobals().registerFunction(name, body, name);
    return token;
}

TLScriptFunctions::TLScriptFunctions()
{
    std::vector<std::string> names;
    // The registry's names are listed first, then each is created by name. A creation that fails
    // is logged and skipped, so the rest are still defined.
    listRegisteredNames(getTacticalScriptFunctionFactory(), names);
    for (const std::string& name : names) {
        std::unique_ptr<TLScriptFunctionToken> token(
            createByTypeName(getTacticalScriptFunctionFactory(), name));
        if (token == nullptr) {
            logWarning("TLScriptFunctions: the script function \"%s\" could not be created", name.c_str());
            continue;
        }
        tokens[name] = std::move(token);
    }
}

TLScriptFunctions::~TLScriptFunctions() = default;

int TLScriptFunctions::waitingForItsSubsystem(lua_State* L)
{
    // Upvalue 1 is the name given to registerFunction, so one body serves every function that is
    // waiting.
    const std::string name = LuaPlus::LuaStackObject::upvalue(L, 1).getText();
    logWarning("TLScriptFunctions: \"%s\" waits for the battle's subsystems; nothing done",
        name.empty() ? "?" : name.c_str());
    return 0;
}
