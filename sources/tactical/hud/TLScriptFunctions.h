// TLScriptFunctions: the script functions of a battle ("kill_unit",
// "get_units_count" ...) and their registry.
//
// Each name of the registry has a creator that defines the global script
// function of that name in the script manager and hands back a one-byte token
// standing for it. A battle's TLScriptFunctions creates them all when the
// battle starts and frees the tokens when it ends; the globals stay defined.
// Functions whose subsystem is not built yet are defined all the same, with a
// body that logs a warning naming the function and does nothing. Main thread
// only; the script manager must exist for anything to be defined.
#pragma once

#include "commands/factory/Factory.h"

#include <map>
#include <memory>
#include <string>

struct lua_State;

// What a creator of the registry hands back; the caller owns it.
struct TLScriptFunctionToken { };

// The native body of a script function.
using TLScriptFunctionBody = int (*)(lua_State* L);

// Script functions of the tactical level by name. Made on first call.
Factory<TLScriptFunctionToken>& getTacticalScriptFunctionFactory();

// For the registry's creators: defines the global `name` in the script
// manager's globals table as `body`, with the name as the closure's first
// upvalue, and returns a new token (null only without memory). Without a
// script manager nothing is defined (with a log line) and the token still
// comes back.
TLScriptFunctionToken* registerTacticalScriptFunction(const char* name, TLScriptFunctionBody body);

class TLScriptFunctions {
public:
    using Tokens = std::map<std::string, std::unique_ptr<TLScriptFunctionToken>>;

    // Creates every name of the registry, in name order, and keeps the tokens.
    TLScriptFunctions();
    // Frees the tokens.
    ~TLScriptFunctions();

    TLScriptFunctions(const TLScriptFunctions&) = delete;
    TLScriptFunctions& operator=(const TLScriptFunctions&) = delete;

    const Tokens& getTokens() const { return tokens; }

    // The body of a function whose subsystem is not built yet: a warning
    // naming the function (the closure's first upvalue); no results.
    static int waitingForItsSubsystem(lua_State* L);

private:
    Tokens tokens;
};
