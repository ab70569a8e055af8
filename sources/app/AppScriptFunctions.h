// The application's script functions: the global Lua functions through
// which scripts pause the game, open the main menu and end the game.
// Registered at start-up (Finish... last), gone with the script manager.
#pragma once

#include "foundation/script/ScriptFunctions.h"

class AppScriptFunctions {
public:
    // Registers the functions of start-up's step 13 on the script manager.
    AppScriptFunctions();
    // "FinishTacticLevel", registered after the console.
    void registerFinishTacticLevel();

    void set_pause(bool on);
    bool is_paused();
    bool toggle_pause();
    void show_main_menu();
    void exit_from_game();
    void log_message(std::string text);
    void FinishTacticLevel();

private:
    ScriptMgr::ScriptFunctionSet m_functions;
};
