/*
 * Runs one strategic step by calling the Lua global "sl_main" with no arguments; the step time is
 * not used.
 */
#include "StrategicLevel/core/CStrategicLevel.h"

#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"

void CStrategicLevel::update(float)
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    // A missing script manager or function skips the step silently; only a failed call is logged.
    if (scripts == nullptr) {
        return;
    }
    LuaPlus::LuaObject step = scripts->getGlobalFunction("sl_main");
    if (!step.isFunction()) {
        return;
    }
    const LuaPlus::LuaCallResult result = step.call(0);
    if (!result.ok()) {
        logWarning("strategic level: \"sl_main\" failed (%s)", result.error.c_str());
    }
}
