// ScriptTimerManager: the timers that mission scripts start. Made empty at
// start-up; so far it only knows how many it holds.
#pragma once

#include "foundation/Singleton.h"

#include <cstddef>

class ScriptTimerManager : public QCC::Singleton<ScriptTimerManager> {
public:
    ScriptTimerManager() = default;
    // Removes every script timer.
    void removeAll() { m_count = 0; }
    size_t getCount() const { return m_count; }

private:
    size_t m_count = 0;
};
