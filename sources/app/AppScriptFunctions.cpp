/*
 * Binds the application's global script functions to this object: the constructor registers each
 * member under its script name on m_functions, and each body hands its arguments to an application
 * singleton (the game object, the media centre, the string table) or to the message-box bridge and
 * the application hooks. The media calls do nothing when the media centre is missing.
 * "FinishTacticLevel" is registered only when registerFinishTacticLevel is called. Lua reaches
 * these methods through the registrations, and they return their results to it the same way.
 */
#include "app/AppScriptFunctions.h"

#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/MsgBoxBridge.h"
#include "app/console/CConsole.h"
#include "app/media/BackgroundMusic.h"
#include "app/media/MediaCenter.h"
#include "foundation/crash/CrashReport.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/texts/CStringTable.h"
#include "platform/lua/LuaState.h"

// The names are registered in this order, which is the order getNames reports; "quit" at the end
// is a second name for exit_from_game, so both names set the same flag.
AppScriptFunctions::AppScriptFunctions()
{
    using F = AppScriptFunctions;
    m_functions.registerFunction("show_overlay", this, &F::show_overlay);
    m_functions.registerFunction("hide_overlay", this, &F::hide_overlay);
    m_functions.registerFunction("set_pause", this, &F::set_pause);
    m_functions.registerFunction("is_paused", this, &F::is_paused);
    m_functions.registerFunction("toggle_pause", this, &F::toggle_pause);
    m_functions.registerFunction("show_main_menu", this, &F::show_main_menu);
    m_functions.registerFunction("exit_from_game", this, &F::exit_from_game);
    m_functions.registerFunction("save_visible_overlays", this, &F::save_visible_overlays);
    m_functions.registerFunction("save_loaded_textures", this, &F::save_loaded_textures);
    m_functions.registerFunction("set_background_enabled", this, &F::set_background_enabled);
    m_functions.registerFunction("set_sndfx_enabled", this, &F::set_sndfx_enabled);
    m_functions.registerFunction("crash_app", this, &F::crash_app);
    m_functions.registerFunction("log_message", this, &F::log_message);
    m_functions.registerFunction("get_string", this, &F::get_string);
    m_functions.registerFunction("get_text", this, &F::get_text);
    m_functions.registerFunction("show_msg_box", this, &F::show_msg_box);
    m_functions.registerFunction("show_msg_box_ht", this, &F::show_msg_box_ht);
    m_functions.registerFunction("is_msg_box_ht_visible", this, &F::is_msg_box_ht_visible);
    m_functions.registerFunction("flash_top_msg_box_ht_button", this, &F::flash_top_msg_box_ht_button);
    m_functions.registerFunction("sl_on_skill_success", this, &F::sl_on_skill_success);
    m_functions.registerFunction("quit", this, &F::exit_from_game);
}

void AppScriptFunctions::registerFinishTacticLevel()
{
    // Kept out of the constructor, so the name is unknown to scripts until this is called.
    m_functions.registerFunction("FinishTacticLevel", this, &AppScriptFunctions::FinishTacticLevel);
}

void AppScriptFunctions::show_overlay(std::string name, bool modal)
{
    CTorvane::getInstance()->show_overlay(name, modal);
}

void AppScriptFunctions::hide_overlay(std::string name)
{
    CTorvane::getInstance()->hide_overlay(name);
}

void AppScriptFunctions::set_pause(bool on)
{
    CTorvane::getInstance()->set_pause(on);
}

bool AppScriptFunctions::is_paused()
{
    return CTorvane::getInstance()->is_paused();
}

bool AppScriptFunctions::toggle_pause()
{
    return CTorvane::getInstance()->toggle_pause();
}

void AppScriptFunctions::show_main_menu()
{
    CTorvane::getInstance()->show_main_menu();
}

void AppScriptFunctions::exit_from_game()
{
    // Only raises the request flag; nothing is torn down within this call.
    CTorvane::getInstance()->quitRequested = true;
}

void AppScriptFunctions::save_visible_overlays(std::string fileName)
{
    CTorvane::getInstance()->save_visible_overlays(fileName);
}

void AppScriptFunctions::save_loaded_textures(std::string fileName)
{
    CTorvane::getInstance()->save_loaded_textures(fileName);
}

void AppScriptFunctions::set_background_enabled(bool on)
{
    MediaCenter* media = MediaCenter::getInstance();
    // Both the media centre and its music may be absent, and then the call does nothing.
    if (media != nullptr && media->getMusic() != nullptr) {
        media->getMusic()->setFlag(BackgroundMusic::kEnabled, on);
    }
}

void AppScriptFunctions::set_sndfx_enabled(bool on)
{
    if (MediaCenter* media = MediaCenter::getInstance()) {
        media->setSoundFXEnabled(on);
    }
}

void AppScriptFunctions::crash_app()
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    // A restricted run (Lua text from data) is refused with a warning and the process goes on;
    // without a script manager or state the crash goes ahead.
    if (scripts != nullptr && scripts->getState() != nullptr && scripts->getState()->isRestrictedRunning()) {
        logWarning("crash_app: refused for Lua text from data");
        return;
    }
    causeDeliberateCrash(DeliberateCrash::accessViolation);
}

void AppScriptFunctions::log_message(std::string)
{
    // Scripts may call it; the text is accepted and dropped.
}

WString AppScriptFunctions::get_string(std::string key)
{
    return CStringTable::instance().getText(key);
}

WString AppScriptFunctions::get_text(std::string key, bool title)
{
    const AppHooks& hooks = appHooks();
    // Without a longText hook the key itself is widened and returned, and title is ignored:
    // get_text("intro", true) gives "intro" as a wide string.
    return hooks.longText ? hooks.longText(key, title) : stringToWide(key);
}

void AppScriptFunctions::show_msg_box(LuaPlus::LuaObject text, std::string kind, std::string action)
{
    // The Lua value is read as a wide string here; kind and action reach the bridge as given.
    scriptShowMsgBox(text.getWString(), kind, action);
}

void AppScriptFunctions::show_msg_box_ht(LuaPlus::LuaObject description)
{
    scriptShowMsgBoxHT(description);
}

bool AppScriptFunctions::is_msg_box_ht_visible()
{
    // Asks the msgBoxHTVisible hook, with false handed to askHook as the fallback answer.
    return askHook(appHooks().msgBoxHTVisible, false);
}

void AppScriptFunctions::flash_top_msg_box_ht_button(std::string button, bool on)
{
    scriptFlashMsgBoxHTButton(button, on);
}

void AppScriptFunctions::sl_on_skill_success(std::string name)
{
    if (MediaCenter* media = MediaCenter::getInstance()) {
        media->playResultSound(name, true);
    }
}

void AppScriptFunctions::FinishTacticLevel()
{
    CTorvane* application = CTorvane::getInstance();
    TacticLevelBase* tactic = tacticLevel();
    // Game Over (state 4) is set only when the application's level type is tactical and a tactical
    // level exists; in any other case the console gets the refusal line instead.
    if (application->levelType == LEVEL_TACTICAL && tactic != nullptr) {
        tactic->state = TacticLevelBase::kStateGameOver;
        consolePrintW(u"Have setted Game Over on Tactical Level.");
    } else {
        consolePrintW(u"You can use this command only on Tactic Level.");
    }
}
