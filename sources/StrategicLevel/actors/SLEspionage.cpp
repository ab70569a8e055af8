/*
 * Espionage rules for persons. A person whose spy ability has search enabled looks each day for
 * foreign, non-allied spies inside its own "Spy" radius. A spy it finds is taken captive when it
 * stands on the searcher's own or an ally's land. Otherwise the searcher becomes one of the spy's
 * watchers, which isDetectedBy reads until updateAntiSpyWatchers drops it. Assassination rolls
 * against the target's guard and then tells the human player. Every step looks up its managers
 * again and does nothing when one is missing.
 */
#include "StrategicLevel/actors/SLEspionage.h"

#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/CCityFactors.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "app/CTorvane.h"
#include "app/MsgBoxBridge.h"
#include "app/media/MediaCenter.h"
#include "foundation/cvars/CVar.h"
#include "foundation/math/RandomTables.h"
#include "foundation/profiler/Profiler.h"
#include "gamegui/texts/CStringTable.h"

#include <algorithm>
#include <string>

namespace {

// The nation owning the ground the person stands on; null without a map or on ground no nation
// holds.
SLPlayer* territoryOwner(SLPerson* person)
{
    CStrategicMap* map = CStrategicMap::getInstance();
    return map != nullptr ? map->getPlayerOfTerritory(person->getPos()) : nullptr;
}

// The human player's nation, unless its AI runs it.
const SLPlayer* humanNation()
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    if (players == nullptr || players->isMyPlayerAIEnabled()) {
        return nullptr;
    }
    return players->getMyPlayer();
}

} // namespace

// Only the relation read in the direction a to b counts, so the answer can differ when the
// arguments are swapped.
bool isAlliedWith(int32_t a, int32_t b)
{
    const CRelationsManager* relations = CRelationsManager::getInstance();
    const SLRelation* relation = relations != nullptr ? relations->getRelation(a, b) : nullptr;
    return relation != nullptr && relation->type == rtAllies;
}

bool SLPerson::isInSpyRadius(const SLSpyAbility& spy) const
{
    // This person is the searcher, so its own "Spy" radius is used. A negative radius means it
    // cannot search at all.
    const float radius = m_abilities->getProfessionRadius("Spy");
    if (radius < 0.0f) {
        return false;
    }
    // Plain distance between the two positions. A spy exactly on the radius is still inside.
    const Vector3 delta = spy.getPerson()->getPos() - pos;
    return delta.length() <= radius;
}

SLSpyAbility::SLSpyAbility(SLPersonAbilities* owner)
    : m_owner(owner)
{
}

SLPerson* SLSpyAbility::getPerson() const
{
    return m_owner->getOwner();
}

int32_t SLSpyAbility::getSpyLevel() const
{
    const SLProfession* spy = m_owner->getProfession("Spy");
    return spy != nullptr ? spy->Level : 0;
}

void SLSpyAbility::addAntiSpyWatcher(int32_t personId)
{
    // The same watcher is never listed twice.
    if (std::find(watchers.begin(), watchers.end(), personId) == watchers.end()) {
        watchers.push_back(personId);
    }
}

void SLSpyAbility::updateAntiSpyWatchers()
{
    PROFILE_SCOPE("SLSpyAbility::updateAntiSpyWatchers");
    const SLPersonManager* persons = SLPersonManager::getInstance();
    // A watcher stays only while it exists, is in the game, still has search enabled and still has
    // this spy inside its radius. Every other watcher is dropped, so detection ends as soon as any
    // of these fails.
    std::erase_if(watchers, [this, persons](int32_t id) {
        const SLPerson* watcher = persons != nullptr ? persons->getPerson(id) : nullptr;
        if (watcher == nullptr || !watcher->isInGame()) {
            return true;
        }
        const SLSpyAbility* search = watcher->getAbilities()->getSpyAbility();
        return search == nullptr || !search->searchEnabled || !watcher->isInSpyRadius(*this);
    });
}

void SLSpyAbility::searchForSpies()
{
    if (!searchEnabled) {
        return;
    }
    SLPerson* searcher = getPerson();
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPersonManager* persons = SLPersonManager::getInstance();
    if (players == nullptr || persons == nullptr) {
        return;
    }
    const int32_t nation = searcher->getPlayerId();
    // a is the sum of all the searcher's levels and b its spy level. Both raise the chance of
    // finding a spy.
    const float a = static_cast<float>(m_owner->getLevelsSum());
    const float b = static_cast<float>(getSpyLevel());
    for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
        const SLPlayer* other = players->getPlayer(id);
        // The searcher's own nation, its allies and empty player slots are never searched.
        if (id == nation || isAlliedWith(id, nation) || other == nullptr) {
            continue;
        }
        // The list may change while spies are captured.
        const std::vector<int32_t> ids = other->personIds;
        for (const int32_t personId : ids) {
            SLPerson* spy = persons->getPerson(personId);
            SLSpyAbility* hidden = spy != nullptr ? spy->getAbilities()->getSpyAbility() : nullptr;
            // A spy leading squads or travelling by sea cannot be found. Neither can a person
            // without a spy ability.
            if (hidden == nullptr || spy->hasSquads() || spy->isAtSea()
                || !searcher->isInSpyRadius(*hidden)) {
                continue;
            }
            const float l = static_cast<float>(hidden->getSpyLevel());
            const float m = static_cast<float>(spy->getAbilities()->getLevelsSum());
            // t is the spy's strength: its spy level plus its levels sum, in hundredths. On the
            // searcher's own ground it grows by the nation's ftEnemySpyEfficiency factor.
            float t = (l + m) * 0.01f;
            const SLPlayer* ground = territoryOwner(spy);
            if (ground != nullptr && ground->getId() == nation) {
                t *= 1.0f + ground->getFactors()->getValue(ftEnemySpyEfficiency);
            }
            const float u = hidden->secretiveness;
            // Chance = (a + b + 30) / 100 − t · secretiveness. Example: a = 10, b = 4 gives 0.44;
            // a spy with level 3 and levels sum 7 gives t = 0.1; secretiveness 2 gives 0.44 − 0.2
            // = 0.24. The spy is found when the draw is below 0.24. A result of 0 or less never
            // finds it.
            if (frand() < (a + b + 30.0f) * 0.01f - t * u) {
                onSpyFound(spy);
            }
        }
    }
    // Captives are handled only after every nation has been searched, by the searcher's nation and
    // each of its allies.
    for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
        SLPlayer* friendly = players->getPlayer(id);
        if (friendly != nullptr && (id == nation || isAlliedWith(id, nation))) {
            friendly->processCaptives();
        }
    }
}

void SLSpyAbility::onSpyFound(SLPerson* spy)
{
    SLPerson* searcher = getPerson();
    const int32_t nation = searcher->getPlayerId();
    SLPlayer* ground = territoryOwner(spy);
    const int32_t groundId = ground != nullptr ? ground->getId() : -1;
    // A spy can be caught only on the searcher's or an ally's territory, and never when it is a
    // quest person. In every other case the searcher is only noted as a watcher, so the spy counts
    // as detected.
    const bool catchable = ground != nullptr && (groundId == nation || isAlliedWith(groundId, nation))
        && !spy->hasFlag(SLPERSON_QUEST_PERSON);
    if (!catchable) {
        spy->getAbilities()->getSpyAbility()->addAntiSpyWatcher(searcher->getId());
        return;
    }
    const SLPlayer* human = humanNation();
    if (groundId == nation) {
        // On the searcher's own ground the message appears only when the capture succeeds and the
        // searcher's nation is the human one.
        if (!ground->addCaptive(spy) || human == nullptr || human->getId() != nation) {
            return;
        }
    } else {
        if (!ground->addCaptive(spy)) {
            return;
        }
        if (CRelationsManager* relations = CRelationsManager::getInstance()) {
            // A spy handed over to an ally changes the relation between the searcher's nation and
            // the ally in both directions, by the cvar's value.
            relations->addRelationValueMutual(
                nation, groundId, cv_ai_slRelationDValueOnSpyTransfer->floatValue());
        }
        // The message is shown when the human nation either receives the spy or is the one that
        // found it.
        if (human == nullptr || (human->getId() != groundId && human->getId() != nation)) {
            return;
        }
    }
    showSpyFoundMessage(spy, ground);
}

void SLSpyAbility::showSpyFoundMessage(SLPerson* spy, SLPlayer* territory)
{
    const SLPlayer* human = humanNation();
    // No message when nobody plays as a human or when the caught spy belongs to the human nation.
    if (human == nullptr || territory == nullptr || spy->getPlayerId() == human->getId()) {
        return;
    }
    const SLPerson* searcher = getPerson();
    const SLPlayer* nation = searcher->getPlayer();
    const bool toMe = territory->getId() == human->getId();
    // Only the human nation that receives the spy gets an "OK" action. It runs the script that
    // handles that nation's captives.
    const std::string actions = toMe
        ? "OK|sl_get_player(" + std::to_string(territory->getId()) + "):process_captives()"
        : std::string();
    // Three cases. The searcher's own ground; a transfer to the human nation; or a transfer to an
    // ally of the human nation.
    const char* key = territory->getId() == searcher->getPlayerId() ? "IDS_MSG_OnSpyFindingMyPlayer"
        : toMe                                                      ? "IDS_MSG_OnSpyTransferToMyPlayer"
                                                                    : "IDS_MSG_OnSpyTransferToAlly";
    const SLPlayer* ally = toMe ? nation : territory;
    // Pairs of placeholder name and value separated by "|", filled into the text of the key.
    WString texts = u"spy|" + spy->getNameW() + u"|antiSpy|" + searcher->getNameW();
    if (ally != nullptr) {
        texts += u"|ally|" + ally->getNationW();
    }
    if (const SLPlayer* spyNation = spy->getPlayer()) {
        texts += u"|spyCountry|" + spyNation->getNationW();
    }
    showFilledMsgBoxHT(0, CStringTable::instance().getText("IDS_TITLE_Espionage"), actions, key, texts);
}

bool SLSpyAbility::isDetectedBy(int32_t playerId) const
{
    const SLPersonManager* persons = SLPersonManager::getInstance();
    if (persons == nullptr) {
        return false;
    }
    // A spy counts as detected by a nation when any live watcher belongs to that nation or is
    // allied with it. The alliance is read from the watcher's side.
    return std::any_of(watchers.begin(), watchers.end(), [persons, playerId](int32_t id) {
        const SLPerson* watcher = persons->getPerson(id);
        return watcher != nullptr && watcher->isInGame()
            && (watcher->getPlayerId() == playerId || isAlliedWith(watcher->getPlayerId(), playerId));
    });
}

bool SLSpyAbility::tryAssassinate(SLPerson* target, float bonus)
{
    if (target == nullptr || target->getPlayerId() < 0) {
        return false;
    }
    SLPerson* spy = getPerson();
    float defence = 1.0f;
    if (target->isMainPerson()) {
        // A main person outside every zone has no city to guard it.
        if (const SLCity* city = target->getZoneCity(); city != nullptr && city->getFactors() != nullptr) {
            defence = city->getFactors()->main_person_defence;
        }
    }
    const float draw = frand();
    const float k = target->antiKillerFactor;
    const float level = static_cast<float>(getSpyLevel());
    // Success when level / defence / antiKillerFactor · bonus / 100 ≥ draw. Example: spy level 5,
    // defence 1, factor 1, bonus 2 gives 0.1, so the attempt succeeds when the draw is at most
    // 0.1.
    const bool success = level * (1.0f / defence / k) * bonus * 0.01f >= draw;
    // Read before removal, because removeFromGame sets the target's player id to −1.
    const int32_t targetNation = target->getPlayerId();
    if (success) {
        // The target's army is disbanded and the person leaves its nation before it leaves the
        // game and is marked dead.
        if (SLArmy* army = target->getArmy()) {
            army->disband();
        }
        if (SLPlayer* owner = target->getPlayer()) {
            owner->removePerson(target->getId());
        }
        target->removeFromGame();
        target->setDead(true);
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    if (players == nullptr) {
        return success;
    }
    // The sound plays only for the human's own spy. The message box appears whenever the human
    // nation is not AI-run. Its wording depends on whether the target was the human's own person.
    if (spy->getPlayerId() == players->getMyPlayerId()) {
        if (MediaCenter* media = MediaCenter::getInstance()) {
            media->playResultSound("Assassination", success);
        }
    }
    if (!players->isMyPlayerAIEnabled()) {
        const bool mine = targetNation == players->getMyPlayerId();
        const char* key = mine
            ? (success ? "IDS_MSG_OnMyPersonAssassinationOk" : "IDS_MSG_OnMyPersonAssassinationFailed")
            : (success ? "IDS_MSG_OnAssassinationOk" : "IDS_MSG_OnAssassinationFailed");
        if (CTorvane* app = CTorvane::getInstance()) {
            app->showMsgBoxHT(key, u"spy|" + spy->getNameW() + u"|target|" + target->getNameW(), WString());
        }
    }
    return success;
}

void SLSpyAbility::addSecretiveness(float delta)
{
    // Secretiveness never goes below 0. A large negative delta simply stops at 0.
    secretiveness = std::max(0.0f, secretiveness + delta);
}
