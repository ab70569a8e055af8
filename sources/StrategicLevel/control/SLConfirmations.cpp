/*
 * Builds the boxes that confirm strategic orders: attacking a city, declaring war and landing by
 * sea. Each box carries script action strings, built from the person's manager call, that run when
 * a button is chosen. Declarations and landings pause the game, and their strings either resume it
 * or stop the person. Every box goes through showControlBox, which keeps the last box and a count
 * that can be read and cleared. Relation types, the ordering player and the sea-landing test
 * decide whether a box is needed at all.
 */
#include "StrategicLevel/control/SLConfirmations.h"

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPersonSeaRoute.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/control/SLPersonSelectedState.h"
#include "StrategicLevel/dialogs/SLDiplomacyGUI.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "StrategicLevel/map/SLFastPathFinder.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/text/LuaQuote.h"
#include "gamegui/MsgBox.h"
#include "gamegui/texts/CStringTable.h"

#include <vector>

namespace {

// A copy of the most recent box, plus the number of boxes shown since the last clearControlBoxes.
SLControlBox g_lastBox;
int32_t g_boxCount = 0;

std::string personCall(int32_t personId)
{
    return "SLPersMan:get_person(" + std::to_string(personId) + ")";
}

void pauseGame()
{
    if (CTorvane* app = CTorvane::getInstance()) {
        app->set_pause(true);
    }
}

} // namespace

void showControlBox(int32_t kind, const WString& text, const std::string& actions)
{
    g_lastBox.kind = kind;
    g_lastBox.text = text;
    g_lastBox.actions = actions;
    ++g_boxCount;
    MsgBox::show(kind, text, actions);
}

void showControlRefusal(const char* key)
{
    // Kind 0 with no actions: a plain notice whose text comes from the string table key.
    showControlBox(0, CStringTable::instance().getText(key), std::string());
}

const SLControlBox& getLastControlBox()
{
    return g_lastBox;
}

int32_t getControlBoxCount()
{
    return g_boxCount;
}

void clearControlBoxes()
{
    g_lastBox = SLControlBox();
    g_boxCount = 0;
}

SLPlayer* getOrderingPlayer(const SLPerson* person)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    if (players == nullptr) {
        return nullptr;
    }
    const CTorvane* app = CTorvane::getInstance();
    // In debug mode an order acts for the person's own player, so a foreign person's orders use
    // that player's relations; otherwise the human player gives every order.
    if (app != nullptr && app->debugMode && person != nullptr) {
        return players->getPlayer(person->getPlayerId());
    }
    return players->getMyPlayer();
}

int32_t getRelationType(const SLPlayer* a, const SLPlayer* b)
{
    const CRelationsManager* relations = CRelationsManager::getInstance();
    if (relations == nullptr || a == nullptr || b == nullptr) {
        // A missing manager, player or relation all count as neutral.
        return rtNeutral;
    }
    const SLRelation* relation = relations->getRelation(a->getId(), b->getId());
    return relation != nullptr ? relation->type : rtNeutral;
}

bool isWarDeclarationBlocked(const SLPlayer* player)
{
    // Agreement kind 4: the war declaration.
    return checkWarDeclarationBlocking(player, 4, "IDS_MSG_OnWarDeclarationBlocking");
}

std::string attackPersonAction(int32_t personId, int32_t targetId)
{
    return personCall(personId) + ":attack_person(" + std::to_string(targetId) + ")";
}

std::string attackCityAction(int32_t personId, const SLCity* city)
{
    // The zone id is quoted with luaQuote so that the built string can run as a script call.
    return personCall(personId) + ":attack_city(" + luaQuote(city->getZoneId()) + ")";
}

std::string attackFortAction(int32_t personId, const SLFortification* fortification)
{
    const SLCity* city = fortification->getCity();
    // A fortification without a city targets an empty quoted zone id.
    return personCall(personId) + ":attack_fort(" + luaQuote(city != nullptr ? city->getZoneId() : "") + ")";
}

std::string declareWarAction(int32_t personId, const SLPlayer* player)
{
    return personCall(personId) + ":declare_war(" + luaQuote(player->getNation()) + ")";
}

std::string seaMovementCall(int32_t personId, int32_t cityIndex, bool leadingBlank)
{
    // For person 7 and city 12 this gives sl_confirm_sea_movement(7,12), with a leading space when
    // leadingBlank is true.
    return std::string(leadingBlank ? " " : "") + "sl_confirm_sea_movement(" + std::to_string(personId) + ","
        + std::to_string(cityIndex) + ")";
}

std::string stopAction(int32_t personId)
{
    // Stops the person and resumes the game; this string serves as the No action.
    return personCall(personId) + ":stop() set_pause(false)";
}

WString getAttackConfirmationText(const SLPlayer* target, const SLPlayer* me)
{
    // Allies are checked first. A non-neutral target gets the war declaration text, and a null or
    // neutral owner gets the neutral text.
    if (getRelationType(me, target) == rtAllies) {
        return CStringTable::instance().getText("IDS_MSG_OnAttackAlly");
    }
    if (target != nullptr && !target->isNeutral()) {
        return SLDiplomacyGUI::getWarDeclarationConfirmationText(target);
    }
    return CStringTable::instance().getText("IDS_MSG_OnAttackNeutral");
}

void confirmAttackCity(SLBasePersonSelectedState* state, SLCity* city)
{
    SLPerson* person = state->person;
    // Only a person with land squads can attack a city.
    if (person == nullptr || city == nullptr || !person->hasLandSquads()) {
        return;
    }
    SLPlayer* owner = city->getPlayer();
    if (isWarDeclarationBlocked(owner)) {
        return;
    }
    SLPlayer* me = getOrderingPlayer(person);
    // Against current opponents no attack box is shown: the attack is queued, and a landing box
    // follows only if the action was added and the city needs a sea landing.
    if (owner != nullptr && getRelationType(me, owner) == rtOpponents) {
        if (person->addAttackCityAction(city) && needsSeaMovementConfirmation(city, person)) {
            confirmSeaMovement(person->getId(), city->getId());
        }
        return;
    }
    std::string yes = attackCityAction(person->getId(), city);
    if (needsSeaMovementConfirmation(city, person)) {
        yes += seaMovementCall(person->getId(), city->getId(), true);
    }
    // Any war-start video script is appended to the Yes action after the attack and landing calls.
    const std::string video
        = (SLGame::get() != nullptr ? SLGame::get()->takeWarStartVideoScript() : std::string());
    if (!video.empty()) {
        yes += " " + video;
    }
    showControlBox(1, getAttackConfirmationText(owner, me), "MsgBox/Yes|" + yes);
}

void confirmWarDeclaration(int32_t personId, SLPlayer* player)
{
    const SLPersonManager* persons = SLPersonManager::getInstance();
    SLPerson* person = persons != nullptr ? persons->getPerson(personId) : nullptr;
    if (person == nullptr || player == nullptr) {
        return;
    }
    // A blocked declaration stops the person without showing a box.
    if (isWarDeclarationBlocked(player)) {
        person->stop();
        return;
    }
    pauseGame();
    const WString text = CStringTable::formatSpecString("IDS_MSG_OnMyPlayerWarDeclarationConfirmation_4",
                             WString(), WString(), WString())
        + u"\n" + SLDiplomacyGUI::getWarDeclarationConfirmationText(player);
    // A landing waiting behind the declaration is asked for next; the game
    // stays paused for it.
    std::string yes = declareWarAction(personId, player);
    // The landing target is the destination port of the person's sea route, if the person has one.
    SLCity* target = person->getSeaRoute() != nullptr ? person->getSeaRoute()->getDestinationPort() : nullptr;
    if (target != nullptr && needsSeaMovementConfirmation(target, person)) {
        yes += seaMovementCall(personId, target->getId(), false);
    } else {
        // Without a landing, the Yes action resumes the game itself; with one, the game stays
        // paused for the landing box.
        yes += " set_pause(false)";
    }
    const std::string video
        = (SLGame::get() != nullptr ? SLGame::get()->takeWarStartVideoScript() : std::string());
    if (!video.empty()) {
        yes += " " + video;
    }
    // No stops the person and resumes the game.
    showControlBox(1, text, "MsgBox/Yes|" + yes + "|MsgBox/No|" + stopAction(personId));
}

void confirmSeaMovement(int32_t personId, int32_t cityIndex)
{
    pauseGame();
    const SLCityManager* cities = SLCityManager::getInstance();
    const SLCity* city = cities != nullptr ? cities->getCityByIndex(cityIndex) : nullptr;
    const WString name = city != nullptr ? city->getNameW() : WString();
    // Only a No action is attached, which stops the person and resumes the game.
    showControlBox(1,
        CStringTable::formatSpecString(
            "IDS_MSG_OnMyPlayerSeaMovementConfirmation", name, WString(), WString()),
        "MsgBox/No|" + stopAction(personId));
}

bool needsSeaMovementConfirmation(SLCity* city, SLPerson* person)
{
    // No landing box is needed for own cities, allied cities, cities without a NavalBase, or
    // persons without an army or squads.
    if (city == nullptr || person == nullptr || city->getPlayerId() == person->getPlayerId()) {
        return false;
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPlayer* own = players != nullptr ? players->getPlayer(person->getPlayerId()) : nullptr;
    if (getRelationType(own, city->getPlayer()) == rtAllies || !city->hasBuilding("NavalBase")
        || !person->hasArmy() || !person->hasSquads()) {
        return false;
    }
    SLFastPathFinder* finder = SLFastPathFinder::getInstance();
    // Without a path finder, the landing is taken to be needed.
    if (finder == nullptr) {
        return true;
    }
    // When setAccessibleTerritories reports a change, the players' passability is reset after the
    // land-only search.
    const bool changed = person->setAccessibleTerritories();
    const bool reachable
        = finder->findPathByPos(person->getPos(), city->getFishPos(), nullptr, SLFastPathFinder::LandOnly);
    if (changed) {
        CStrategicMap* map = CStrategicMap::getInstance();
        if (CStrategicPassabilityMap* passability = map != nullptr ? map->getPassabilityMap() : nullptr) {
            passability->resetPlayersPassability();
        }
    }
    // A city that cannot be reached over land needs a sea landing, so the box is needed.
    return !reachable;
}
