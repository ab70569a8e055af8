// SLWorldPolicy: the world's politics. So far it keeps the two power factors
// of the nations' rating, the values of "ai_slDiplomacyPowerFactor1" and
// "ai_slDiplomacyPowerFactor2" when it was made, and notes the daily update
// of the level's chain (SLStandInCalls).
#pragma once

#include "foundation/Singleton.h"

class SLWorldPolicy : public QCC::Singleton<SLWorldPolicy> {
public:
    SLWorldPolicy();
    void dailyUpdate();
    // After a change of owner: the access between nations is worked out
    // again (noted in SLStandInCalls until the world's politics come).
    void recalcAccess();
    float getPowerFactor1() const { return m_powerFactor1; }
    float getPowerFactor2() const { return m_powerFactor2; }

private:
    float m_powerFactor1;
    float m_powerFactor2;
};
