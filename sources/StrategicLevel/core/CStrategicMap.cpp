/*
 * Only records each daily map update in SLStandInCalls.
 */
#include "StrategicLevel/core/CStrategicMap.h"

#include "StrategicLevel/core/SLStandInCalls.h"

void CStrategicMap::dailyUpdate()
{
    SLStandInCalls::record("CStrategicMap::dailyUpdate");
}
