#include "app/GameTimerManager.h"

#include <vector>

GameTimerManager::~GameTimerManager()
{
    clearAll();
}

void GameTimerManager::addTimer(GameTimer* timer)
{
    if (timer != nullptr) {
        m_timers.insert(timer);
    }
}

void GameTimerManager::removeTimer(GameTimer* timer)
{
    if (timer == nullptr || m_timers.erase(timer) == 0) {
        return;
    }
    delete timer;
}

void GameTimerManager::clearAll()
{
    // Timers are deleted with their destructors run: a timer may own things.
    std::set<GameTimer*> timers;
    timers.swap(m_timers);
    for (GameTimer* timer : timers) {
        delete timer;
    }
}

void GameTimerManager::update(float timeStep)
{
    // A timer's update may add or remove timers: walk a copy and skip the
    // ones that went meanwhile.
    const std::vector<GameTimer*> timers(m_timers.begin(), m_timers.end());
    for (GameTimer* timer : timers) {
        if (m_timers.count(timer) == 0) {
            continue;
        }
        if (timer->update(timeStep)) {
            m_timers.erase(timer);
            delete timer;
        }
    }
}
