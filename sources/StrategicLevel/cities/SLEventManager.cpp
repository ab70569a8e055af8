#include "StrategicLevel/cities/SLEventManager.h"

#include "StrategicLevel/core/SLStandInCalls.h"

void SLEventManager::dailyUpdate(const SYSTEMTIME& date)
{
    m_lastDate = date;
    SLStandInCalls::record("SLEventManager::dailyUpdate");
}

void SLBonusEventsManager::update()
{
    SLStandInCalls::record("SLBonusEventsManager::update");
}
