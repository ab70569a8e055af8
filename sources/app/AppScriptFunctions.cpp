#include "app/AppScriptFunctions.h"

#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "foundation/log/Log.h"

AppScriptFunctions::AppScriptFunctions()
{
    m_functions.registerFunction("set_pause", this, &AppScriptFunctions::set_pause);
    m_functions.registerFunction("is_paused", this, &AppScriptFunctions::is_paused);
    m_functions.registerFunction("toggle_pause", this, &AppScriptFunctions::toggle_pause);
    m_functions.registerFunction("show_main_menu", this, &AppScriptFunctions::show_main_menu);
    m_functions.registerFunction("exit_from_game", this, &AppScriptFunctions::exit_from_game);
    m_functions.registerFunction("log_message", this, &AppScriptFunctions::log_message);
    m_functions.registerFunction("quit", this, &AppScriptFunctions::exit_from_game);
}

void AppScriptFunctions::registerFinishTacticLevel()
{
    m_functions.registerFunction("FinishTacticLevel", this, &AppScriptFunctions::FinishTacticLevel);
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
    CTorvane::getInstance()->quitRequested = true;
}

void AppScriptFunctions::log_message(std::string)
{
    // Scripts may call it; the text is accepted and dropped.
}

void AppScriptFunctions::FinishTacticLevel()
{
    CTorvane* application = CTorvane::getInstance();
    TacticLevelBase* tactic = tacticLevel();
    if (application->levelType == LEVEL_TACTICAL && tactic != nullptr) {
        tactic->state = TacticLevelBase::kStateGameOver;
        logMessage("Have setted Game Over on Tactical Level.");
    } else {
        logMessage("You can use this command only on Tactic Level.");
    }
}
