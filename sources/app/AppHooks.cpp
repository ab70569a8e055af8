/*
 * A single function-local AppHooks per process, made on first use. The level queries answer null
 * when their hook is empty.
 */
#include "app/AppHooks.h"

AppHooks& appHooks()
{
    static AppHooks hooks;
    return hooks;
}

StrategicLevelBase* strategicLevel()
{
    return askHook(appHooks().strategicLevel, static_cast<StrategicLevelBase*>(nullptr));
}

TacticLevelBase* tacticLevel()
{
    return askHook(appHooks().tacticLevel, static_cast<TacticLevelBase*>(nullptr));
}
