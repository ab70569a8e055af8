// The application's script functions: the global Lua functions through
// which scripts show overlays and message boxes, pause the game, read
// texts, switch the music and the sound effects, and end the game.
// Registered at start-up in the order below ("FinishTacticLevel" after the
// console), gone with the script manager. Arguments are checked by the
// script bindings: a wrong type raises "bad argument" with its position.
#pragma once

#include "foundation/script/ScriptFunctions.h"
#include "platform/CodePage.h"

#include <string>
#include <vector>

class AppScriptFunctions {
public:
    // Registers every function but "FinishTacticLevel" on the script manager.
    AppScriptFunctions();
    // "FinishTacticLevel", registered after the console.
    void registerFinishTacticLevel();

    void show_overlay(std::string name, bool modal);
    void hide_overlay(std::string name);
    void set_pause(bool on);
    bool is_paused();
    bool toggle_pause();
    void show_main_menu();
    void exit_from_game();
    void save_visible_overlays(std::string fileName);
    void save_loaded_textures(std::string fileName);
    void set_background_enabled(bool on);
    void set_sndfx_enabled(bool on);
    // Ends the process through the crash reporter; refused (logged) for Lua
    // text from saves and maps, which must not be able to kill the game.
    void crash_app();
    void log_message(std::string text);
    WString get_string(std::string key);
    WString get_text(std::string key, bool title);
    void show_msg_box(LuaPlus::LuaObject text, std::string kind, std::string action);
    void show_msg_box_ht(LuaPlus::LuaObject description);
    bool is_msg_box_ht_visible();
    void flash_top_msg_box_ht_button(std::string button, bool on);
    void sl_on_skill_success(std::string name);
    void FinishTacticLevel();

    // The function names in their registration order.
    const std::vector<std::string>& getNames() const { return m_functions.getNames(); }

private:
    ScriptMgr::ScriptFunctionSet m_functions;
};
