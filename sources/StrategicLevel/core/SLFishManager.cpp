/*
 * Only records each per-step figure update in SLStandInCalls.
 */
#include "StrategicLevel/core/SLFishManager.h"

#include "StrategicLevel/core/SLStandInCalls.h"

void SLFishManager::update()
{
    SLStandInCalls::record("SLFishManager::update");
}
