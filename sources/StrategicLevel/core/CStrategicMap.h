// CStrategicMap: the model of the strategic map. A stand-in so far: it notes
// the daily update of the level's chain (SLStandInCalls); territories,
// zones, borders, passability and sea routes come with the map itself.
#pragma once

class CStrategicMap {
public:
    CStrategicMap() = default;
    void dailyUpdate();
};
