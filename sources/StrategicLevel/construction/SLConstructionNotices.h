// What the construction and the research tell the world: calls of the Lua
// hooks a city or nation offers, the interface sounds, and the quest
// manager's notices. Each step does nothing when its service is missing
// (headless runs, tests). Main thread only.
#pragma once

#include "platform/lua/LuaObject.h"

#include <string>

class SLCity;

namespace SLConstructionNotices {

// Calls the Lua global of that name, when it is a function, with the
// argument; a script error is logged with the hook's name. False when
// nothing ran.
bool callHook(
    const std::string& name, const LuaPlus::LuaObject& argument, LuaPlus::LuaObject* result = nullptr);
// Runs game-data Lua text (a building's or technology's bonus); an error
// is logged naming `origin`.
void runChunk(const std::string& text, const std::string& origin);
void playGuiSound(const std::string& name);
void playResultSound(const std::string& name, bool success);
void onBuildingConstructed(const std::string& building, SLCity* city);
void onSquadConstructed(const std::string& type, const std::string& cityId);
// The quest manager is in tutorial mode.
bool isTutorial();
// The players manager runs the human nation by its AI.
bool isMyPlayerAI();
// SL:get_my_player():select_city("<id>",false)
std::string selectCityScript(const std::string& cityId);

} // namespace SLConstructionNotices
