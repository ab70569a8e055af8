#include "StrategicLevel/cities/SLCityManager.h"

#include "StrategicLevel/core/SLStandInCalls.h"

void SLCityManager::dailyUpdate()
{
    SLStandInCalls::record("SLCityManager::dailyUpdate");
}
