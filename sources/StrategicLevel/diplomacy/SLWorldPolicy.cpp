/*
 * Reads the two diplomacy power factors from their console variables once, when made; both updates
 * only note their call in SLStandInCalls.
 */
#include "StrategicLevel/diplomacy/SLWorldPolicy.h"

#include "StrategicLevel/map/SLStandInCalls.h"
#include "foundation/cvars/CVarCatalogue.h"

SLWorldPolicy::SLWorldPolicy()
    : m_powerFactor1(cv_ai_slDiplomacyPowerFactor1->floatValue())
    , m_powerFactor2(cv_ai_slDiplomacyPowerFactor2->floatValue())
{
}

void SLWorldPolicy::dailyUpdate()
{
    SLStandInCalls::record("SLWorldPolicy::dailyUpdate");
}

void SLWorldPolicy::recalcAccess()
{
    SLStandInCalls::record("SLWorldPolicy::recalcAccess");
}
