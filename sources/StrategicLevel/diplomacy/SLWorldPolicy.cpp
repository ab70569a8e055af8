#include "StrategicLevel/diplomacy/SLWorldPolicy.h"

#include "StrategicLevel/core/SLStandInCalls.h"

void SLWorldPolicy::dailyUpdate()
{
    SLStandInCalls::record("SLWorldPolicy::dailyUpdate");
}
