// Who sees a person on the strategic map: its own nation and allies always,
// an undetected spy nobody else, others only on allied ground or within the
// view of a person of the observer's side.
#include "StrategicLevel/actors/SLEspionage.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/game/SLSelection.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "app/CTorvane.h"
#include "foundation/profiler/Profiler.h"

// The checks run in a fixed order and the first that decides returns. That order is: own nation;
// debug mode, unless forced; alliance; a WatchMode timer for the observer; an undetected spy
// without squads, which is hidden; ground owned by the observer or its ally; and lastly the view
// of any person on the observer's side.
bool SLPerson::isVisibleForPlayer(int32_t playerId, bool forced)
{
    PROFILE_SCOPE("SLPerson::isVisibleForPlayer");
    const int32_t nation = m_playerId;
    if (nation == playerId) {
        return true;
    }
    if (!forced) {
        if (const CTorvane* app = CTorvane::getInstance(); app != nullptr && app->debugMode) {
            return true;
        }
    }
    if (isAlliedWith(nation, playerId)) {
        return true;
    }
    if (hasFlag(SLPERSON_WATCH_MODE) && findTimer("WatchMode", playerId) != nullptr) {
        return true;
    }
    if (!hasSquads()) {
        // Only a person with no squads hides as a spy. Because this comes before the ground test,
        // an undetected spy stays hidden even on the observer's own land.
        if (const SLSpyAbility* spy = m_abilities->getSpyAbility();
            spy != nullptr && !spy->isDetectedBy(playerId)) {
            return false;
        }
    }
    if (CStrategicMap* map = CStrategicMap::getInstance()) {
        if (const SLPlayer* ground = map->getPlayerOfTerritory(pos)) {
            if (ground->getId() == playerId || isAlliedWith(playerId, ground->getId())) {
                return true;
            }
        }
    }
    const CRelationsManager* relations = CRelationsManager::getInstance();
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPersonManager* persons = SLPersonManager::getInstance();
    if (players == nullptr || persons == nullptr || players->getPlayer(playerId) == nullptr) {
        return false;
    }
    // The observers are the observer's allies plus the observer itself. The person is seen when it
    // lies strictly inside the largest ability radius of any of their persons.
    std::vector<int32_t> observers;
    if (relations != nullptr) {
        observers = relations->getNationsByRelations(playerId, rtAllies);
    }
    observers.push_back(playerId);
    for (const int32_t observerId : observers) {
        const SLPlayer* observer = players->getPlayer(observerId);
        if (observer == nullptr) {
            continue;
        }
        for (const int32_t id : observer->personIds) {
            const SLPerson* other = persons->getPerson(id);
            if (other == nullptr) {
                continue;
            }
            if ((other->pos - pos).length() < other->getAbilities()->getLargestRadius()) {
                return true;
            }
        }
    }
    return false;
}

void showMovedFigureToHumanNation(SLPerson& person)
{
    SLMovableFish* fish = person.SLMovableGameObject::getFish();
    const SLPlayer* own = person.getPlayer();
    // Persons of the human nation are never hidden by this function.
    if (fish == nullptr || own == nullptr || own->isMyPlayer()) {
        return;
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    SLPlayer* me = players != nullptr ? players->getMyPlayer() : nullptr;
    const bool visible = person.isVisibleForPlayer(me != nullptr ? me->getId() : -1, false);
    // A selected figure that turns invisible first drops the human selection of persons, city and
    // fortification, and resets the object panels, so no panel keeps showing a person that can no
    // longer be seen.
    if (!visible && person.isSelected()) {
        if (SLSelection* selection = me != nullptr ? me->getSelection() : nullptr) {
            selection->unselectAllPersons();
            selection->unselectCity();
            selection->unselectFortification();
        }
        if (SLGame* level = SLGame::get()) {
            level->screens().resetObjectPanels();
        }
    }
    fish->setVisible(visible);
}
