// SLCityManager: the cities of the strategic map. A stand-in so far: it
// notes the daily update the level's chain asks of it (SLStandInCalls); the
// city table, economy and epidemics come with the cities.
#pragma once

#include "foundation/Singleton.h"

class SLCityManager : public QCC::Singleton<SLCityManager> {
public:
    SLCityManager() = default;
    // The daily update of every city, then the epidemics.
    void dailyUpdate();
};
