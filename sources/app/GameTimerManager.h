// Game timers: objects owned by game code that advance once per simulation
// step with the fixed time step, and the manager that advances them.
//
// The manager owns every timer it holds: a timer that reports finished is
// deleted, and so is every timer still held when the manager is cleared or
// deleted. Main thread only; no lock.
#pragma once

#include "foundation/Singleton.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>

class GameTimer {
public:
    virtual ~GameTimer() = default;
    // One step; true when the timer has finished and may go.
    virtual bool update(float timeStep) = 0;
};

// A timer of a game object: once its remaining time runs out it calls the
// owner's member function. The owner hands in a token it drops when it goes,
// so a timer that outlives its owner ends without the call.
template <typename Owner> class OwnedGameTimer : public GameTimer {
public:
    static constexpr uint32_t kRunning = 0x1;
    static constexpr uint32_t kRepeating = 0x2;
    static constexpr uint32_t kDeleteWhenDone = 0x4;
    using Callback = void (Owner::*)();

    OwnedGameTimer(Owner* owner, Callback callback, float interval, uint32_t flags, std::weak_ptr<void> alive)
        : m_owner(owner)
        , m_callback(callback)
        , m_interval(interval)
        , m_remaining(interval)
        , m_flags(flags)
        , m_alive(std::move(alive))
    {
    }

    bool update(float timeStep) override
    {
        if (m_alive.expired()) {
            return true;
        }
        if ((m_flags & kRunning) == 0) {
            return false;
        }
        m_remaining -= timeStep;
        if (m_remaining > 0.0f) {
            return false;
        }
        (m_owner->*m_callback)();
        if ((m_flags & kRepeating) != 0) {
            m_remaining += m_interval;
            return false;
        }
        m_flags &= ~kRunning;
        return (m_flags & kDeleteWhenDone) != 0;
    }

    float getRemaining() const { return m_remaining; }
    uint32_t getFlags() const { return m_flags; }

private:
    Owner* m_owner;
    Callback m_callback;
    float m_interval;
    float m_remaining;
    uint32_t m_flags;
    std::weak_ptr<void> m_alive;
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
