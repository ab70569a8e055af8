// Game timers: objects owned by game code that advance once per simulation
// step with the fixed time step, and the manager that advances them.
//
// The manager owns every timer it holds: a timer that reports finished is
// deleted, and so is every timer still held when the manager is cleared or
// deleted. Main thread only; no lock.
#pragma once

#include "foundation/Singleton.h"

#include <cstddef>
#include <set>

class GameTimer {
public:
    virtual ~GameTimer() = default;
    // One step; true when the timer has finished and may go.
    virtual bool update(float timeStep) = 0;
};

class GameTimerManager : public QCC::Singleton<GameTimerManager> {
public:
    GameTimerManager() = default;
    // Clears.
    ~GameTimerManager() override;

    // Takes the timer over; a timer already held or null is ignored.
    void addTimer(GameTimer* timer);
    // Deletes the timer when it is held; nothing for null or a stranger.
    void removeTimer(GameTimer* timer);
    // Deletes every timer.
    void clearAll();
    // Updates every timer once and deletes those that finish.
    void update(float timeStep);

    size_t size() const { return m_timers.size(); }
    bool contains(GameTimer* timer) const { return m_timers.count(timer) != 0; }

private:
    std::set<GameTimer*> m_timers;
};
