// SLWorldPolicy: the world's politics. A stand-in so far: it notes the daily
// update of the level's chain (SLStandInCalls).
#pragma once

class SLWorldPolicy {
public:
    SLWorldPolicy() = default;
    void dailyUpdate();
};
