/*
 * Tests the tactical script functions. Building TLScriptFunctions defines each name from the
 * registration factory as a global Lua function in the current script manager and keeps one token
 * per name. Functions whose subsystem is not there yet log a warning and return nothing. With no
 * script manager, or for a registration without a body, nothing is defined and a warning names the
 * function.
 */
#include "tactical/hud/TLScriptFunctions.h"

#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using LuaPlus::LuaObject;

namespace {

// Lists the names registered with the factory, in the order the kept tokens are expected in.
std::vector<std::string> registeredNames()
{
    std::vector<std::string> names;
    listRegisteredNames(getTacticalScriptFunctionFactory(), names);
    return names;
}

} // namespace

TEST(TLScriptFunctions, DefinesEveryRegisteredFunctionAndKeepsItsToken)
{
    ScriptMgr::ScriptManager manager;
    ASSERT_NE(manager.getState(), nullptr);
    const std::vector<std::string> names = registeredNames();
    // 51 pins the number of registrations, so adding or removing one must change this count.
    ASSERT_EQ(names.size(), 51u);

    QCC::LogCapture capture;
    auto functions = std::make_unique<TLScriptFunctions>();
    // Construction with a manager present logs nothing.
    EXPECT_EQ(capture.count(), 0u);
    std::vector<std::string> kept;
    for (const auto& [name, token] : functions->getTokens()) {
        kept.push_back(name);
        EXPECT_NE(token, nullptr) << name;
    }
    EXPECT_EQ(kept, names);
    for (const std::string& name : names) {
        EXPECT_TRUE(manager.getGlobal(name).isFunction()) << name;
    }

    // The tokens go with the battle; the functions stay callable.
    functions.reset();
    EXPECT_TRUE(manager.getGlobal("reset_profiler_info").isFunction());
    // doString returns 0 when the chunk ran without an error.
    EXPECT_EQ(manager.doString("reset_profiler_info()"), 0);
}

TEST(TLScriptFunctions, FunctionsWaitingForTheirSubsystemSaySoAndGiveNothing)
{
    ScriptMgr::ScriptManager manager;
    TLScriptFunctions functions;
    struct Case {
        const char* name;
        const char* call;
    };
    for (const Case& test : { Case { "get_units_count", "result = get_units_count(0)" },
             Case { "kill_unit", "result = kill_unit(12, 'x', {})" },
             Case { "print_ai_squad_flags", "result = print_ai_squad_flags()" },
             Case { "get_my_player_id", "result = get_my_player_id(nil)" } }) {
        QCC::LogCapture capture;
        // The sentinel shows that each call set `result` to nil rather than leaving it alone.
        ASSERT_EQ(manager.doString("result = 'untouched'"), 0);
        EXPECT_EQ(manager.doString(test.call), 0) << test.name;
        EXPECT_TRUE(manager.getGlobal("result").isNil()) << test.name << " gives no result";
        EXPECT_TRUE(capture.contains(std::string("\"") + test.name + "\" waits for", "WARNING")) << test.name;
        // Exactly one warning per call, and nothing else is logged.
        EXPECT_EQ(capture.count(), 1u);
    }
}

TEST(TLScriptFunctions, WithoutAScriptManagerTokensAreMadeAndNothingIsDefined)
{
    // The manager is found through getInstance, so no manager may be alive at this point.
    ASSERT_EQ(ScriptMgr::ScriptManager::getInstance(), nullptr);
    QCC::LogCapture capture;
    TLScriptFunctions functions;
    EXPECT_EQ(functions.getTokens().size(), registeredNames().size());
    EXPECT_TRUE(capture.contains("\"kill_unit\" is not defined: there is no script manager", "WARNING"));

    // A manager made later starts without them.
    ScriptMgr::ScriptManager manager;
    // Functions are defined only in a manager that exists when TLScriptFunctions is built.
    EXPECT_TRUE(manager.getGlobal("kill_unit").isNil());
}

TEST(TLScriptFunctions, ABodylessRegistrationDefinesNothing)
{
    ScriptMgr::ScriptManager manager;
    QCC::LogCapture capture;
    // A registration with a null body still returns a token, which the unique_ptr deletes.
    std::unique_ptr<TLScriptFunctionToken> token(registerTacticalScriptFunction("no_body", nullptr));
    EXPECT_NE(token, nullptr);
    EXPECT_TRUE(capture.contains("\"no_body\" is not defined: it has no body", "WARNING"));
    EXPECT_TRUE(manager.getGlobal("no_body").isNil());
}
