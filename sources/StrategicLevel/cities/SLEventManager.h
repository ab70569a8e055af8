// SLEventManager and SLBonusEventsManager: the historical and bonus events
// of the campaign. Stand-ins so far: they note the daily calls of the
// level's chain (SLStandInCalls); the events themselves come with the
// cities and economy.
#pragma once

#include "platform/SystemTime.h"

class SLEventManager {
public:
    SLEventManager() = default;
    // The daily update with the game date.
    void dailyUpdate(const SYSTEMTIME& date);
    // The date of the last daily update.
    const SYSTEMTIME& getLastDate() const { return m_lastDate; }

private:
    SYSTEMTIME m_lastDate {};
};

class SLBonusEventsManager {
public:
    SLBonusEventsManager() = default;
    // Daily.
    void update();
};
