#include "StrategicLevel/diplomacy/SLQuestManager.h"

#include "StrategicLevel/core/SLStandInCalls.h"

SLQuestManager::SLQuestManager(std::string questSet)
    : m_questSet(std::move(questSet))
    , m_tutorial(m_questSet == "Tutorial")
{
}

void SLQuestManager::dailyUpdate()
{
    SLStandInCalls::record("SLQuestManager::dailyUpdate");
}

void SLQuestManager::onBuildingConstructed(const std::string&, SLCity*)
{
    SLStandInCalls::record("SLQuestManager::onBuildingConstructed");
}

void SLQuestManager::onSquadConstructed(const std::string&, const std::string&)
{
    SLStandInCalls::record("SLQuestManager::onSquadConstructed");
}
