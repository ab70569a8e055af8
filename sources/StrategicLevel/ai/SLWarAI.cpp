#include "StrategicLevel/ai/SLWarAI.h"

#include "StrategicLevel/core/SLStandInCalls.h"

// The war AI's tasks come with the computer player; until then a rebel city
// is left to itself.
void SLWarAI::putDownRebellion(SLCity*)
{
}

void SLWarAI::onForeignPersonInZone(SLPerson*)
{
    SLStandInCalls::record("SLWarAI::onForeignPersonInZone");
}

// The builder AI's choice comes with the buildings and the computer player.
void SLBuilderAI::constructBuildings(SLCity*)
{
}
