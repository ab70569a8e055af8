#include "StrategicLevel/actors/SLPersonManager.h"

#include "StrategicLevel/actors/SLTimerCmds.h"
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "StrategicLevel/core/CStrategicMap.h"
#include "StrategicLevel/core/SLFishManager.h"
#include "StrategicLevel/core/SLStandInCalls.h"
#include "foundation/profiler/Profiler.h"

SLPerson::SLPerson(int32_t id, int32_t playerId)
    : m_id(id)
    , m_playerId(playerId)
    , m_actionQueue(std::make_unique<ObjectCmdQueue<SLPerson>>(this))
    , m_dailyQueue(std::make_unique<SLDailyProcessesQueue<SLPerson, AbstractCommand>>(this))
{
}

// The orders go first: they may still ask the person about itself.
SLPerson::~SLPerson()
{
    m_actionQueue.reset();
    m_dailyQueue.reset();
}

void SLPerson::dailyUpdate(int32_t)
{
    SLStandInCalls::record("SLPerson::dailyUpdate");
    m_dailyQueue->update();
}

SLMovableFish* SLPerson::getFish()
{
    if (SLMovableGameObject::getFish() == nullptr) {
        setFish(std::make_unique<SLMovableFish>());
    }
    return SLMovableGameObject::getFish();
}

SLTimerCmd* SLPerson::findTimer(const std::string& name, int32_t)
{
    std::vector<AbstractCommand*> timers;
    m_dailyQueue->findCommands("SLPersonTimerCmd", timers);
    for (AbstractCommand* command : timers) {
        auto* timer = dynamic_cast<SLPersonTimerCmd*>(command);
        if (timer != nullptr && timer->getTimerName() == name) {
            return timer;
        }
    }
    return nullptr;
}

void SLPerson::setArmyPresence(bool hasArmy, int32_t squadCount, bool hasLandSquads, float radius)
{
    m_hasArmy = hasArmy;
    m_squadCount = squadCount;
    m_hasLandSquads = hasLandSquads;
    m_armyRadius = radius;
}

bool SLPerson::addAttackPersonAction(SLPerson*)
{
    SLStandInCalls::record("SLPerson::addAttackPersonAction");
    return false;
}

bool SLPerson::addAttackCityAction(SLCity*)
{
    SLStandInCalls::record("SLPerson::addAttackCityAction");
    return false;
}

bool SLPerson::addAttackFortAction(SLFortification*)
{
    SLStandInCalls::record("SLPerson::addAttackFortAction");
    return false;
}

bool SLPerson::addForcesExchangeActions(SLPerson*, SLCity*, SLFortification*, float)
{
    SLStandInCalls::record("SLPerson::addForcesExchangeActions");
    return false;
}

bool SLPerson::findRouteToCity(SLCity*)
{
    SLStandInCalls::record("SLPerson::findRouteToCity");
    return false;
}

bool SLPerson::moveToCityBySea(SLCity*)
{
    SLStandInCalls::record("SLPerson::moveToCityBySea");
    return false;
}

bool SLPerson::canMoveTo(const Vector3& point) const
{
    CStrategicMap* map = CStrategicMap::getInstance();
    if (map == nullptr) {
        return false;
    }
    return point.x >= 0.0f && point.x <= map->getWidth() && point.z <= 0.0f && -point.z <= map->getHeight();
}

bool SLPerson::setAccessibleTerritories()
{
    CStrategicMap* map = CStrategicMap::getInstance();
    if (map == nullptr || hasFlag(SLPERSON_CROSS_FOREIGN)) {
        return false;
    }
    map->blockNeutralTerritories(m_playerId);
    map->allowEnemyTerritories(m_playerId);
    return true;
}

SLPersonManager::SLPersonManager() = default;
// The frame's picks must not outlive the persons.
SLPersonManager::~SLPersonManager()
{
    CSLSelectHelper::resetPicks();
}

SLPerson* SLPersonManager::addPerson(int32_t playerId)
{
    m_persons.push_back(std::make_unique<SLPerson>(static_cast<int32_t>(m_persons.size()), playerId));
    return m_persons.back().get();
}

SLPerson* SLPersonManager::getPerson(int32_t id) const
{
    if (id < 0 || static_cast<size_t>(id) >= m_persons.size()) {
        return nullptr;
    }
    return m_persons[static_cast<size_t>(id)].get();
}

int32_t SLPersonManager::getPersons(std::vector<int32_t>& out, int32_t playerId) const
{
    int32_t found = 0;
    for (const auto& person : m_persons) {
        if (playerId == -1 || person->getPlayerId() == playerId) {
            out.push_back(person->getId());
            ++found;
        }
    }
    return found;
}

void SLPersonManager::checkDeaths()
{
    SLStandInCalls::record("SLPersonManager::checkDeaths");
}

void SLPersonManager::update()
{
    SLStandInCalls::record("SLPersonManager::update");
    PROFILE_SCOPE("SLPersonManager::update");
    for (const auto& person : m_persons) {
        person->getActionQueue()->update();
        person->update();
    }
}
