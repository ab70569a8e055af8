// SLFishManager: the figures of cities and persons on the strategic map. A
// stand-in so far: it notes the per-step update (SLStandInCalls); the
// figures come with the map figures.
#pragma once

class SLFishManager {
public:
    SLFishManager() = default;
    void update();
};
