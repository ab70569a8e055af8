/*
 * Small gateways from construction code to the script manager, the media center and the quest
 * manager, each reached through its instance and skipped quietly when that instance is null.
 * callHook returns false only when nothing was called, so a script error still counts as having
 * run.
 */
#include "StrategicLevel/construction/SLConstructionNotices.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/game/SLGame.h"
#include "app/media/MediaCenter.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/LuaQuote.h"

namespace SLConstructionNotices {

bool callHook(const std::string& name, const LuaPlus::LuaObject& argument, LuaPlus::LuaObject* result)
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        return false;
    }
    const LuaPlus::LuaObject hook = scripts->getGlobal(name);
    if (!hook.isFunction()) {
        return false;
    }
    // A failed call is logged and still returns true, and `result` is then left untouched.
    const LuaPlus::LuaCallResult called = hook.call(1, argument);
    if (!called.ok()) {
        logWarning("construction: the script hook \"%s\" failed: %s", name.c_str(), called.error.c_str());
        return true;
    }
    // Only the first return value is kept, and only when the hook returned at least one.
    if (result != nullptr && !called.results.empty()) {
        *result = called.results[0];
    }
    return true;
}

void runChunk(const std::string& text, const std::string& origin)
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr || text.empty()) {
        return;
    }
    // Any nonzero result from doString is treated as a failure and logged with `origin`.
    if (scripts->doString(text) != 0) {
        logWarning("construction: the script of \"%s\" failed", origin.c_str());
    }
}

void playGuiSound(const std::string& name)
{
    if (MediaCenter* media = MediaCenter::getInstance()) {
        media->playGuiSound(name, false, 1.0f);
    }
}

void playResultSound(const std::string& name, bool success)
{
    if (MediaCenter* media = MediaCenter::getInstance()) {
        media->playResultSound(name, success);
    }
}

void onBuildingConstructed(const std::string& building, SLCity* city)
{
    const SLGame* level = SLGame::get();
    if (SLQuestManager* quests = level != nullptr ? level->getQuestManager() : nullptr) {
        quests->onBuildingConstructed(building, city);
    }
}

void onSquadConstructed(const std::string& type, const std::string& cityId)
{
    const SLGame* level = SLGame::get();
    if (SLQuestManager* quests = level != nullptr ? level->getQuestManager() : nullptr) {
        quests->onSquadConstructed(type, cityId);
    }
}

bool isTutorial()
{
    const SLGame* level = SLGame::get();
    const SLQuestManager* quests = level != nullptr ? level->getQuestManager() : nullptr;
    return quests != nullptr && quests->isTutorial();
}

bool isMyPlayerAI()
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    return players != nullptr && players->isMyPlayerAIEnabled();
}

std::string selectCityScript(const std::string& cityId)
{
    // luaQuote wraps the id as a Lua string literal, so the id is passed as data and not as code.
    return "SL:get_my_player():select_city(" + luaQuote(cityId) + ",false)";
}

} // namespace SLConstructionNotices
