// CTimer: a millisecond stopwatch on the high-resolution counter. The main
// loop gates its ticks with one; the scene managers time their frames.
#pragma once

#include <cstdint>
#include <ctime>

class CTimer {
public:
    CTimer() { restart(); }
    virtual ~CTimer() = default;

    // Starts counting again from now.
    virtual void restart();
    // Whole milliseconds since the last restart (truncated).
    virtual int64_t getElapsedMs() const;

private:
    std::clock_t m_clockAtRestart = 0;
    int64_t m_counterAtRestart = 0;
    int64_t m_frequency = 1;
};
