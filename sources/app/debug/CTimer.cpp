#include "app/debug/CTimer.h"

#include "platform/Clock.h"

void CTimer::restart()
{
    m_clockAtRestart = std::clock();
    // Our counter always exists, so there is no failure to report here.
    m_frequency = platform::queryPerformanceFrequency();
    m_counterAtRestart = platform::queryPerformanceCounter();
}

int64_t CTimer::getElapsedMs() const
{
    const int64_t ticks = platform::queryPerformanceCounter() - m_counterAtRestart;
    // Split so that the multiplication cannot overflow over long runs.
    return ticks / m_frequency * 1000 + ticks % m_frequency * 1000 / m_frequency;
}
