/*
 * Tests that GameTimerManager takes ownership of timers added with new and deletes each one whose
 * update reports it done. It also deletes all remaining timers on clearAll and in its destructor.
 * OwnedGameTimer calls a member of its owner each time its interval passes, as its flags say. It
 * consults a shared token so it can skip the call once the owner is gone.
 */
#include "app/GameTimerManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct CountingTimer : GameTimer {
    CountingTimer(int steps, int& deleted)
        : m_steps(steps)
        , m_deleted(deleted)
    {
    }
    ~CountingTimer() override { ++m_deleted; }
    // Reports done on the update that brings the count to zero: a count of 1 finishes at the first
    // step, 3 at the third.
    bool update(float) override { return --m_steps <= 0; }

    int m_steps;
    // Points at a counter that outlives the timer, so each destruction can be counted afterwards.
    int& m_deleted;
};

struct Owner {
    void ring() { ++rings; }
    int rings = 0;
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
    // Never added, so removing it must neither delete nor drop anything. It is destroyed only at
    // the end of the test.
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

TEST(GameTimerManager, AnOwnedTimerCallsItsOwnerAsItsFlagsSay)
{
    using Timer = OwnedGameTimer<Owner>;
    struct Case {
        uint32_t flags;
        int rings;
        size_t left;
    };
    // Ten steps of 0.125 s against an interval of 0.3 s.
    const Case cases[] = {
        { Timer::kRunning | Timer::kDeleteWhenDone, 1, 0u },
        { Timer::kRunning, 1, 1u },
        { Timer::kRunning | Timer::kRepeating, 4, 1u },
        { Timer::kDeleteWhenDone, 0, 1u },
    };
    // The interval passes after 3 steps (0.375 s). A repeating timer rings 4 times, not 3, because
    // the time past each interval carries into the next: at 0.375, 0.625, 1.0 and 1.25 s. Without
    // kRunning it never rings, and without kDeleteWhenDone a finished timer stays.
    for (const Case& c : cases) {
        Owner owner;
        auto alive = std::make_shared<int>(0);
        GameTimerManager timers;
        timers.addTimer(new Timer(&owner, &Owner::ring, 0.3f, c.flags, alive));
        for (int step = 0; step < 10; ++step) {
            timers.update(0.125f);
        }
        EXPECT_EQ(owner.rings, c.rings) << c.flags;
        EXPECT_EQ(timers.size(), c.left) << c.flags;
    }

    // An owner gone first: the timer ends at its next step without the call.
    GameTimerManager timers;
    auto owner = std::make_unique<Owner>();
    auto alive = std::make_shared<int>(0);
    timers.addTimer(new Timer(owner.get(), &Owner::ring, 0.25f, Timer::kRunning | Timer::kRepeating, alive));
    // Releasing the last token before the owner lets the timer see that the owner is gone, so the
    // next update ends it without calling ring.
    alive.reset();
    owner.reset();
    timers.update(1.0f);
    EXPECT_EQ(timers.size(), 0u);
}
