// CBattleManager: the hand-over between the strategic map and a tactical
// battle. A stand-in so far: it keeps the hand-over state the application
// reads (0 idle, 1 requested, 2 running, 3 over, 4 result applied, 5 as the
// hand-over defines it); choosing, starting and resolving battles come with
// the battle hand-over.
#pragma once

#include <cstdint>

class CBattleManager {
public:
    CBattleManager() = default;
    int32_t state = 0;
};
