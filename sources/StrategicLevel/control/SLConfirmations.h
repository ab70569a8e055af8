// The questions the map controls ask before a commander's order: attacks on
// allies and neutrals, war declarations, sea landings, and the war-start
// video line that follows the first "Yes" to a war. Each box carries Lua
// actions per button ("MsgBox/Yes|..."); every text from data (a city's id,
// a nation's name) goes into them quoted, so no data changes what they do.
// Boxes run their actions only when a button is pressed. Main thread only.
#pragma once

#include "platform/CodePage.h"

#include <cstdint>
#include <string>

class CStrategicLevel;
class SLBasePersonSelectedState;
class SLCity;
class SLFortification;
class SLPerson;
class SLPlayer;

// The last box the map controls asked for (automatic tests and tools read it).
struct SLControlBox {
    int32_t kind = -1;
    WString text;
    std::string actions;
};
// Notes the box, then shows it (MsgBox).
void showControlBox(int32_t kind, const WString& text, const std::string& actions);
// A kind-0 box with the text of the key.
void showControlRefusal(const char* key);
const SLControlBox& getLastControlBox();
int32_t getControlBoxCount();
void clearControlBoxes();

// The human player, or in debug mode the person's own player.
SLPlayer* getOrderingPlayer(const SLPerson* person);
// The relation type of a towards b (0 Neutral, 1 Opponents, 2 Allies); Neutral when unknown.
int32_t getRelationType(const SLPlayer* a, const SLPlayer* b);

// True when an agreement blocks a war on the player (the check shows its box).
bool isWarDeclarationBlocked(const SLPlayer* player);

// --- The Lua actions ---
std::string attackPersonAction(int32_t personId, int32_t targetId);
std::string attackCityAction(int32_t personId, const SLCity* city);
std::string attackFortAction(int32_t personId, const SLFortification* fortification);
std::string declareWarAction(int32_t personId, const SLPlayer* player);
std::string seaMovementCall(int32_t personId, int32_t cityIndex, bool leadingBlank);
std::string stopAction(int32_t personId);

// "IDS_MSG_OnAttackAlly" towards an ally, the diplomacy window's question
// towards a nation, "IDS_MSG_OnAttackNeutral" towards the neutral countries.
WString getAttackConfirmationText(const SLPlayer* target, const SLPlayer* me);
void confirmAttackCity(SLBasePersonSelectedState* state, SLCity* city);
// Also asked by a person entering the land of a nation it is not at war with.
void confirmWarDeclaration(int32_t personId, SLPlayer* player);
void confirmSeaMovement(int32_t personId, int32_t cityIndex);
// True when the person can reach the city (a naval base of a nation not
// allied to it) only by sea.
bool needsSeaMovementConfirmation(SLCity* city, SLPerson* person);
