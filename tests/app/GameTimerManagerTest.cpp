#include "app/GameTimerManager.h"

#include <gtest/gtest.h>

namespace {

struct CountingTimer : GameTimer {
    CountingTimer(int steps, int& deleted)
        : m_steps(steps)
        , m_deleted(deleted)
    {
    }
    ~CountingTimer() override { ++m_deleted; }
    bool update(float) override { return --m_steps <= 0; }

    int m_steps;
    int& m_deleted;
};

} // namespace

TEST(GameTimerManager, FinishedTimersAreDeletedAtTheirStep)
{
    int deleted = 0;
    GameTimerManager timers;
    timers.addTimer(new CountingTimer(1, deleted));
    timers.addTimer(new CountingTimer(3, deleted));
    timers.update(1.0f / 30);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(timers.size(), 1u);
    timers.update(1.0f / 30);
    timers.update(1.0f / 30);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(timers.size(), 0u);
}

TEST(GameTimerManager, ClearingAndDeletingRunEveryDestructor)
{
    int deleted = 0;
    {
        GameTimerManager timers;
        timers.addTimer(new CountingTimer(5, deleted));
        timers.addTimer(new CountingTimer(5, deleted));
        timers.clearAll();
        EXPECT_EQ(deleted, 2);
        timers.addTimer(new CountingTimer(5, deleted));
    }
    EXPECT_EQ(deleted, 3);
}

TEST(GameTimerManager, RemovingAStrangerOrNullChangesNothing)
{
    int deleted = 0;
    GameTimerManager timers;
    auto* held = new CountingTimer(5, deleted);
    CountingTimer stranger(5, deleted);
    timers.addTimer(held);
    timers.removeTimer(nullptr);
    timers.removeTimer(&stranger);
    EXPECT_EQ(timers.size(), 1u);
    EXPECT_EQ(deleted, 0);
    timers.removeTimer(held);
    EXPECT_EQ(timers.size(), 0u);
    EXPECT_EQ(deleted, 1);
}
