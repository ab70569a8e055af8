// A nation's persons and captives: who leaves and who leads, what becomes of
// persons where a city changes hands, the captives' fates, and the nation's
// death.
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLTimerCmds.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLPersonHooks.h"
#include "StrategicLevel/construction/SLConstructionQuery.h"
#include "StrategicLevel/construction/SLConstructionStacks.h"
#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/game/SLSelection.h"
#include "StrategicLevel/hud/SLMiddlePanel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/map/SLZoneBorders.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "app/MsgBoxBridge.h"
#include "app/media/MediaCenter.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/math/RandomTables.h"
#include "foundation/script/ScriptManager.h"
#include "gamegui/MsgBox.h"
#include "gamegui/texts/CStringTable.h"

#include <algorithm>
#include <cmath>

namespace {

// Looks a person up by id through the person manager, giving null when there is no manager or no
// such person, so callers need only one null check.
SLPerson* personById(int32_t id)
{
    const SLPersonManager* persons = SLPersonManager::getInstance();
    return persons != nullptr ? persons->getPerson(id) : nullptr;
}

// Finds a nation by id through the players manager, giving null when the manager or the nation is
// missing.
SLPlayer* nationById(int32_t id)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    return players != nullptr ? players->getPlayer(id) : nullptr;
}

// True only when a players manager exists and the human nation has been handed to its AI. The
// captive boxes and the defeat screen are skipped in that case.
bool humanNationByAI()
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    return players != nullptr && players->isMyPlayerAIEnabled();
}

// True while the level is being restored from a save. Hiring and main-person messages are held
// back then, so loading does not post them again.
bool levelIsLoading()
{
    const SLGame* level = SLGame::get();
    return level != nullptr && level->restoring;
}

// Gives the type of the relation from `from` to `to`, or -1 when there is no manager or no
// relation. A -1 matches neither rtOpponents nor rtAllies in onCityCaptured.
int32_t nationsRelationType(int32_t from, int32_t to)
{
    const CRelationsManager* relations = CRelationsManager::getInstance();
    const SLRelation* relation = relations != nullptr ? relations->getRelation(from, to) : nullptr;
    return relation != nullptr ? relation->type : -1;
}

// The straight-line distance, found as the square root of the squared length of the difference.
float pointDistance(const Vector3& a, const Vector3& b)
{
    return std::sqrt((a - b).lengthSquared());
}

// A person with squads, or with a Spy level of zero or more, may stay on an enemy's ground, so
// onCityCaptured neither captures nor moves them.
bool canEnterEnemyTerritory(const SLPerson* person)
{
    return person->hasSquads() || personProfessionLevel(person, "Spy") >= 0;
}

// With no hook registered, every person may stay on foreign ground.
bool canEnterForeignTerritory(const SLPerson* person)
{
    const SLPersonHooks& hooks = SLPersonHooks::get();
    return hooks.canEnterForeignTerritory == nullptr || hooks.canEnterForeignTerritory(person);
}

// The human player decides in the prisoners panel.
void openCaptivesPanel(SLPlayer* captor)
{
    // Without a running game the panel is not opened, and the captives wait for a later call.
    if (SLGame* game = SLGame::get()) {
        game->screens().openCaptivesPanel(captor);
    }
}

// Calls a global script function with the given arguments, asking for no results. A missing or
// non-function global is skipped silently, and a failed call is only logged, so script errors
// never stop the caller.
template <class... Args> void callNationHook(const char* name, const Args&... args)
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    const LuaPlus::LuaObject hook
        = scripts != nullptr ? scripts->getGlobalFunction(name) : LuaPlus::LuaObject();
    if (!hook.isFunction()) {
        return;
    }
    const LuaPlus::LuaCallResult result = hook.call(0, args...);
    if (!result.ok()) {
        logWarning("SLPlayer: \"%s\" failed: %s", name, result.error.c_str());
    }
}

} // namespace

// --- Leaving and leading -------------------------------------------------------

void SLPlayer::removePerson(int32_t personId)
{
    // An id not in the list leaves everything unchanged, main person included.
    const auto found = std::find(personIds.begin(), personIds.end(), personId);
    if (found == personIds.end()) {
        return;
    }
    personIds.erase(found);
    if (personId != MainPersonId) {
        return;
    }
    // When the main person leaves, the id is cleared first so the AI can pick a successor. A
    // nation still without one falls into anarchy, unless it already is anarchic. The human nation
    // is then told, whoever drives it.
    MainPersonId = -1;
    if (isAIDriven()) {
        m_ai->chooseMainPerson();
    }
    if (MainPersonId == -1 && m_politics->getCurrentPolitics() != ptAnarchism) {
        m_politics->setCurrentPolitics(ptAnarchism, true);
        if (isMyPlayer()) {
            MsgBox::show(0, CStringTable::instance().getText("IDS_MSG_OnRemoveMainPerson"), std::string());
        }
    }
}

void SLPlayer::dischargePerson(SLPerson* person)
{
    // Only a person listed by this nation can be discharged.
    if (person == nullptr
        || std::find(personIds.begin(), personIds.end(), person->getId()) == personIds.end()) {
        return;
    }
    // A main person cannot be discharged while the change-blocking timer runs. For the human
    // nation, isMainPersonChangeBlocked also shows the box saying until when.
    if (person->getId() == MainPersonId && isMainPersonChangeBlocked()) {
        return;
    }
    // The person leaves the nation's list before leaving the game, so removePerson can choose a
    // new main person or fall back to anarchy.
    removePerson(person->getId());
    removePersonFromGame(person, false);
    if (isRebel()) {
        return;
    }
    if (SLMessage* message = postGameMessage(8, "IDS_MSG_DischargePerson")) {
        message->addArgument("nation", m_nationW, std::string());
        message->addArgument("person", personFullName(person), personLinkScript(person->getId()));
        message->setSource(m_nationW);
    }
}

void SLPlayer::setMainPerson(SLPerson* person)
{
    // A person with a Leader level below zero cannot lead. Setting the current main person again
    // does nothing.
    if (person == nullptr || person->getId() == MainPersonId || personProfessionLevel(person, "Leader") < 0) {
        return;
    }
    const auto listed = std::find(personIds.begin(), personIds.end(), person->getId());
    if (listed == personIds.end() || isMainPersonChangeBlocked()) {
        return;
    }
    MainPersonId = person->getId();
    // The message goes out only for a great power and not while loading. The rest of the change
    // happens in every case.
    if (!isNeutral() && !isRebel() && !levelIsLoading()) {
        if (SLMessage* message = postGameMessage(8, "IDS_MSG_SetMainPerson")) {
            message->addArgument("nation", m_nationW, std::string());
            message->addArgument("person", personFullName(person), personLinkScript(person->getId()));
            message->setSource(m_nationW);
        }
    }
    // Swaps the new main person to the front of personIds, keeping the rule that the main person
    // is listed first.
    std::iter_swap(personIds.begin(), listed);
    const SLPersonHooks& hooks = SLPersonHooks::get();
    // For a great power, a political type above zero from the person's hook becomes the nation's
    // politics. Zero or below leaves the politics as they are.
    if (!isRebel() && !isNeutral() && hooks.politicalType != nullptr) {
        const int32_t type = hooks.politicalType(person);
        if (type > 0) {
            m_politics->setCurrentPolitics(type, true);
        }
    }
    // The quest hook runs only when a quest manager exists. The political-bonus hook always runs,
    // and it is skipped only if the script lacks it.
    const SLGame* level = SLGame::get();
    if (level != nullptr && level->getQuestManager() != nullptr) {
        callNationHook("sl_quest_on_set_main_person", personScriptObject(person));
    }
    callNationHook("sl_special_political_bonus_on_set_main_person", personScriptObject(person));
}

bool SLPlayer::isMainPersonChangeBlocked()
{
    // Without the timer, nothing is blocked.
    SLPlayerTimerCmd* timer = findTimer("MainPersonChangeBlocking");
    if (timer == nullptr) {
        return false;
    }
    // A blocking timer with no main person to protect is removed and ignored, so it cannot hold up
    // choosing a first leader.
    if (MainPersonId == -1) {
        removeTimer("MainPersonChangeBlocking");
        return false;
    }
    // The human player is shown today's date plus the timer's duration. For example, a 30-day
    // timer checked on day 10 shows day 40.
    if (isMyPlayer()) {
        SYSTEMTIME until {};
        if (const SLGame* level = SLGame::get()) {
            until = level->getDate();
        }
        addDaysToDate(until, timer->getDuration());
        MsgBox::show(0,
            CStringTable::formatSpecString("IDS_MSG_OnMainPersonChangeBlocking",
                convertDateToWString(until, true), WString(), WString()),
            std::string());
    }
    return true;
}

bool SLPlayer::canHirePerson() const
{
    // The campaign's IsPersonHiring flag counts only when it is a boolean. A missing flag, or one
    // of another type, allows hiring.
    const Attr::AttributeHandle& hiring = Attr::findChild(m_campaignNode, "IsPersonHiring");
    bool allowed = true;
    if (hiring && hiring->getType() == Attr::TYPE_BOOLEAN) {
        allowed = hiring->getValue<Attr::TYPE_BOOLEAN>();
    }
    // The cap comes from the cvar, or is 10 without it. With the cap at 10 and ten persons listed,
    // hiring is refused.
    const int32_t most = cv_ai_slMaxHiredPersons != nullptr ? cv_ai_slMaxHiredPersons->intValue() : 10;
    return allowed && static_cast<int32_t>(personIds.size()) < most;
}

// --- Cities changing hands -------------------------------------------------------

void SLPlayer::cancelAttacksOn(int32_t playerId)
{
    const SLPersonHooks& hooks = SLPersonHooks::get();
    const SLPersonManager* persons = SLPersonManager::getInstance();
    // Loops over a copy of the ids, so changes to personIds during the stops do not disturb the
    // loop.
    for (int32_t id : std::vector<int32_t>(personIds)) {
        SLPerson* person = personById(id);
        if (person == nullptr) {
            continue;
        }
        const AbstractCmdQueue* queue = person->getActionQueue();
        // A city attack is checked first. A person who has one is stopped only if the city belongs
        // to `playerId`, and their person attack, if any, is not checked.
        if (const AbstractCommand* attack = queue->findCommandRecursive("SLAttackCityActionCmd")) {
            const SLCity* city = hooks.attackedCity != nullptr ? hooks.attackedCity(attack) : nullptr;
            if (city != nullptr && city->getPlayerId() == playerId) {
                stopPerson(person);
            }
            continue;
        }
        if (const AbstractCommand* attack = queue->findCommandRecursive("SLAttackPersonActionCmd")) {
            const int32_t targetId = hooks.attackedPersonId != nullptr ? hooks.attackedPersonId(attack) : -1;
            const SLPerson* target = persons != nullptr ? persons->getPerson(targetId) : nullptr;
            // A person attack stops when the target cannot be found, has left the game, or serves
            // `playerId`.
            if (target == nullptr || !isPersonInGame(target) || target->getPlayerId() == playerId) {
                stopPerson(person);
            }
        }
    }
}

void SLPlayer::onCityCaptured(int32_t newOwnerId, SLCity* city, SLCity* refuge)
{
    // Nothing happens before the nation has started.
    if (!started) {
        return;
    }
    // A nation other than the neutrals left without cities disbands every person's army and
    // discharges them. A main person protected by the change-blocking timer stays.
    if (!isNeutral() && cityIds.empty()) {
        for (int32_t id : std::vector<int32_t>(personIds)) {
            SLPerson* person = personById(id);
            if (person == nullptr) {
                continue;
            }
            if (person->getArmy() != nullptr) {
                person->getArmy()->disband();
            }
            dischargePerson(person);
        }
        return;
    }
    SLPlayer* newOwner = nationById(newOwnerId);
    CStrategicMap* map = CStrategicMap::getInstance();
    if (newOwner == nullptr || map == nullptr) {
        return;
    }
    // The relation is taken from the new owner towards this nation.
    const int32_t relation = nationsRelationType(newOwnerId, m_id);
    for (int32_t id : std::vector<int32_t>(personIds)) {
        SLPerson* person = personById(id);
        // Only persons who are in the captured city's zone (anywhere when city is null), on land,
        // and standing on ground the new owner now holds are affected.
        if (person == nullptr || (city != nullptr && person->getZoneCity() != city) || person->isAtSea()
            || map->getPlayerOfTerritory(person->getPos()) != newOwner) {
            continue;
        }
        // Against an opponent, persons who may stay on enemy ground stay. Others are captured when
        // the capture chance beats frand(). For example, a chance of 0.3 against a roll of 0.2
        // means capture. The rest are moved to a city.
        if (relation == rtOpponents) {
            if (canEnterEnemyTerritory(person)) {
                continue;
            }
            if (personCaptureChance(person) > frand()) {
                newOwner->addCaptive(person);
                continue;
            }
        }
        const bool hasSquads = person->getArmy() != nullptr && !person->getArmy()->isEmpty();
        // Persons of opponents or allies, persons with non-empty armies, and persons barred from
        // foreign ground go to the given refuge, or else to this nation's nearest city by straight
        // line. Other persons stay where they are.
        if (relation == rtOpponents || relation == rtAllies || hasSquads
            || !canEnterForeignTerritory(person)) {
            teleportPersonToCity(
                person, refuge != nullptr ? refuge : getNearestCity(person->getPos(), false));
        }
    }
}

// --- Captives --------------------------------------------------------------------

bool SLPlayer::addCaptive(SLPerson* person)
{
    if (person == nullptr) {
        return false;
    }
    // The person stops even when already a captive, and then false is returned.
    stopPerson(person);
    if (std::find(captiveIds.begin(), captiveIds.end(), person->getId()) != captiveIds.end()) {
        return false;
    }
    captiveIds.push_back(person->getId());
    return true;
}

void SLPlayer::removeCaptive(int32_t personId)
{
    const auto found = std::find(captiveIds.begin(), captiveIds.end(), personId);
    if (found != captiveIds.end()) {
        captiveIds.erase(found);
    }
}

void SLPlayer::processCaptives()
{
    // Rebels never decide captives, so their captives stay listed.
    if (captiveIds.empty() || isRebel()) {
        return;
    }
    // The human nation, when not handed to its AI, decides in the prisoners panel instead.
    if (!isAIDriven()) {
        openCaptivesPanel(this);
        return;
    }
    const SLPersonHooks& hooks = SLPersonHooks::get();
    // Loops over a copy of captiveIds, because each fate below removes the captive from the list.
    for (int32_t id : std::vector<int32_t>(captiveIds)) {
        SLPerson* captive = personById(id);
        // A captive id with no person is dropped.
        if (captive == nullptr) {
            removeCaptive(id);
            continue;
        }
        const bool fits
            = hooks.checkNationRestriction != nullptr && hooks.checkNationRestriction(this, captive);
        // The choice is the integer part of x + (4 - x) x frand(): 0 hires, 3 pardons, anything
        // else executes. If frand() gives values in [0, 1), x = 0 allows all four outcomes. A
        // captive passing the nation check gets x = 2, so 2 + 2 x 0.6 = 3.2 pardons and 2.6
        // executes, and such a captive is never hired. When hiring is not possible, x is at least
        // 1.
        float x = fits ? 2.0f : 0.0f;
        if (!canHirePerson()) {
            x = std::max(x, 1.0f);
        }
        const auto choice = static_cast<int32_t>(x + (4.0f - x) * frand());
        if (choice == 0) {
            hireCaptive(captive);
        } else if (choice == 3) {
            pardonCaptive(captive);
        } else {
            executeCaptive(captive);
        }
    }
}

void SLPlayer::executeCaptive(SLPerson* person)
{
    // The captive first gets a chance to escape, and then this call does nothing more.
    if (person == nullptr || tryRunAwayFromFate(person)) {
        return;
    }
    removeCaptive(person->getId());
    if (CRelationsManager* relations = CRelationsManager::getInstance()) {
        // Both directions of the relation change by the same cvar amount.
        const float delta = cv_ai_slRelationDValueForExecute->floatValue();
        relations->addRelationValue(m_id, person->getPlayerId(), delta);
        relations->addRelationValue(person->getPlayerId(), m_id, delta);
    }
    // The message is shown while the person is still in the game.
    showCaptiveMessage("IDS_MSG_OnCaptiveExecute", person);
    // The person leaves their own nation's list first, so that nation can replace its main person,
    // then the game.
    if (SLPlayer* nation = nationById(person->getPlayerId())) {
        nation->removePerson(person->getId());
    }
    removePersonFromGame(person, true);
}

void SLPlayer::pardonCaptive(SLPerson* person)
{
    if (person == nullptr) {
        return;
    }
    // A pardon allows no escape roll. A person still in the game is moved to their nation's
    // nearest city, if it has one.
    removeCaptive(person->getId());
    const SLPlayer* nation = nationById(person->getPlayerId());
    if (nation != nullptr && isPersonInGame(person)) {
        if (const SLCity* home = nation->getNearestCity(person->getPos(), false)) {
            teleportPersonToCity(person, home);
        }
    }
    if (CRelationsManager* relations = CRelationsManager::getInstance()) {
        const float delta = cv_ai_slRelationDValueForPardon->floatValue();
        relations->addRelationValue(m_id, person->getPlayerId(), delta);
        relations->addRelationValue(person->getPlayerId(), m_id, delta);
    }
    showCaptiveMessage("IDS_MSG_OnCaptivePardon", person);
}

void SLPlayer::hireCaptive(SLPerson* person)
{
    if (person == nullptr) {
        return;
    }
    removeCaptive(person->getId());
    // The person leaves the former nation, and leaves the game with `false`, before joining this
    // nation at their current position.
    if (SLPlayer* former = nationById(person->getPlayerId())) {
        former->removePerson(person->getId());
    }
    removePersonFromGame(person, false);
    hirePerson(person, person->getPos());
    showCaptiveMessage("IDS_MSG_OnCaptiveHire", person);
}

void SLPlayer::watchCaptive(SLPerson* person)
{
    // Like an execution, watching starts only if the escape roll fails. The script hook receives
    // this nation's id and the person.
    if (person == nullptr || tryRunAwayFromFate(person)) {
        return;
    }
    removeCaptive(person->getId());
    callNationHook("sl_set_watch_by_person", m_id, personScriptObject(person));
}

bool SLPlayer::tryRunAwayFromFate(SLPerson* person)
{
    // The chance is 0.04 x the sum of the person's profession levels. A sum of 10 gives 0.4, and a
    // sum of 25 or more always passes. Passing still needs a refuge of the person's own nation.
    if (!(0.04f * static_cast<float>(personProfessionLevelsSum(person)) > frand())) {
        return false;
    }
    // No `other` person is given, so no refuge is excluded by an army's reach.
    SLCity* refuge = findRefugeCity(nationById(person->getPlayerId()), person, nullptr);
    if (refuge == nullptr) {
        return false;
    }
    removeCaptive(person->getId());
    teleportPersonToCity(person, refuge);
    showCaptiveMessage("IDS_MSG_OnCaptiveRunAway", person);
    return true;
}

SLCity* SLPlayer::findRefugeCity(const SLPlayer* nation, SLPerson* person, SLPerson* other)
{
    // A person outside any zone city has no candidates, so the result is null.
    if (nation == nullptr || person == nullptr) {
        return nullptr;
    }
    SLCity* zone = person->getZoneCity();
    std::vector<SLCity*> candidates;
    if (zone != nullptr) {
        candidates.push_back(zone);
        std::vector<SLCity*> neighbours;
        if (const SLZoneBorders* borders = SLZoneBorders::getInstance()) {
            borders->getNeighbourCities(zone, neighbours);
        }
        // Neighbours are tried in reverse of the order the borders give them, after the zone city
        // itself.
        candidates.insert(candidates.end(), neighbours.rbegin(), neighbours.rend());
    }
    for (SLCity* candidate : candidates) {
        const int32_t owner = candidate->getPlayerId();
        // The city must belong to the nation or to one of its allies.
        if (owner != nation->getId() && !nation->isAlly(owner)) {
            continue;
        }
        // A city closer to `other` than that person's maximum army radius is skipped. For example,
        // at a radius of 50, a city 40 away is rejected.
        if (other != nullptr
            && pointDistance(candidate->getPos(), other->getPos()) < other->getMaxArmyRadius()) {
            continue;
        }
        return candidate;
    }
    return nullptr;
}

void SLPlayer::showCaptiveMessage(const std::string& key, const SLPerson* person) const
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // Nothing is shown when the human nation is driven by its AI.
    if (players == nullptr || humanNationByAI()) {
        return;
    }
    const int32_t human = players->getMyPlayerId();
    // Only the captor and the captive's own nation see the box, and only when one of them is the
    // human nation.
    if (human != m_id && human != person->getPlayerId()) {
        return;
    }
    showFilledMsgBoxHT(
        0, WString(), std::string(), key, u"person|" + personFullName(person) + u"|country|" + m_nationW);
}

// --- Hiring ---------------------------------------------------------------------

void SLPlayer::hirePerson(SLPerson* person, const Vector3& position)
{
    if (person == nullptr) {
        return;
    }
    // The person leaves any waiting hiring query of another nation, so two nations cannot hire
    // them.
    removeFromOtherHiringQueues(person);
    // A person already listed is not added twice.
    if (std::find(personIds.begin(), personIds.end(), person->getId()) == personIds.end()) {
        personIds.push_back(person->getId());
    }
    person->getFish();
    if (SLPersonHooks::get().setPlayer != nullptr) {
        SLPersonHooks::get().setPlayer(person, m_id);
    }
    person->setPos(position);
    // Rebels and hires made while loading get no message, but the position and nation are still
    // set.
    if (isRebel() || levelIsLoading()) {
        return;
    }
    if (SLMessage* message = postGameMessage(8, "IDS_PERSON_HIRE_MSG")) {
        message->addArgument("person", personFullName(person), personLinkScript(person->getId()));
        // The nation argument uses the "_RP" form of the nation's display text.
        message->addArgument(
            "nation", CStringTable::instance().getText("IDS_NATION_" + m_nation + "_RP"), std::string());
        message->setSource(m_nationW);
    }
}

void SLPlayer::removeFromOtherHiringQueues(const SLPerson* person)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    if (person == nullptr || players == nullptr) {
        return;
    }
    // Each nation other than this one is searched.
    for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
        const SLPlayer* other = players->getPlayerAt(id);
        GlobalConstructionStack* waiting
            = other != nullptr && other != this ? other->getConstructionStack() : nullptr;
        if (waiting == nullptr) {
            continue;
        }
        for (CSLBaseConstructionQuery* query : waiting->getWaitingQueue()) {
            const auto* hiring = dynamic_cast<const CSLPersonQuery*>(query);
            if (hiring != nullptr && hiring->PersonId == person->getId()) {
                // Stops right after one removal: only the first matching query goes, and the
                // waiting queue is not walked again after it changed.
                waiting->removeAndDeleteQuery(query);
                return;
            }
        }
    }
}

// --- Death ------------------------------------------------------------------------

bool SLPlayer::checkDeath()
{
    // makeDead runs only when a living nation drops to zero cities, so later calls do not repeat
    // it.
    if (IsAlive && cityIds.empty()) {
        IsAlive = false;
        makeDead();
    }
    return IsAlive;
}

void SLPlayer::makeDead()
{
    // Rebels and neutrals may lose their IsAlive flag here, but they keep their persons and
    // construction table.
    if (isRebel() || isNeutral()) {
        return;
    }
    // The nation's construction queries are dropped before its persons go.
    if (m_constructionTable != nullptr) {
        m_constructionTable->clear();
    }
    for (int32_t id : personIds) {
        // An id no person answers to is only dropped from the list.
        SLPerson* person = personById(id);
        if (person == nullptr) {
            continue;
        }
        if (person->getArmy() != nullptr) {
            person->getArmy()->disband();
        }
        removePersonFromGame(person, false);
    }
    personIds.clear();
    // For the human nation, the selection and side panels are cleared. Any other nation plays its
    // "<nation>_defeat" sound and posts the death message.
    if (isMyPlayer()) {
        if (SLSelection* selection = getSelection()) {
            selection->unselectAllPersons();
            selection->unselectCity();
            selection->unselectFortification();
        }
        SLMiddlePanel::showPage(SLMiddlePanel::PageNone, false);
        SLRightPanel::setMode(SLRightPanel::ModeEmpty);
    } else {
        if (MediaCenter* media = MediaCenter::getInstance()) {
            media->playGuiSound(m_nation + "_defeat", false, 1.0f);
        }
        if (SLMessage* message = postGameMessage(6, "IDS_MSG_OnPlayerDeath")) {
            message->addArgument("nation", m_nationW, std::string());
        }
    }
    // The defeat screen is shown for any nation unless the human nation is driven by its AI.
    if (!humanNationByAI()) {
        if (SLPlayerDefeatGUI* defeat = SLPlayerDefeatGUI::getInstance()) {
            defeat->show(this);
        }
    }
    logMessage("SLPlayer: \"%s\" is defeated", m_nation.c_str());
}
