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
