// CIndicatorManager: the indicators drawn over units (health, selection).
// So far it holds the records the application makes, clears and updates;
// the indicator sprites come with the units' own work.
#pragma once

#include "foundation/Singleton.h"

#include <cstddef>
#include <cstdint>
#include <map>

class CIndicatorManager : public QCC::Singleton<CIndicatorManager> {
public:
    CIndicatorManager() = default;

    // Releases every indicator and frees its records.
    void removeAll() { m_indicators.clear(); }
    // The per-input update.
    void update() { ++m_updates; }

    size_t getCount() const { return m_indicators.size(); }

private:
    [[maybe_unused]] void* m_sprite = nullptr; // the shared indicator sprite, none yet
    std::map<int32_t, int32_t> m_indicators;
    [[maybe_unused]] int32_t m_first = -1;
    [[maybe_unused]] int32_t m_second = -1;
    int64_t m_updates = 0;
};
