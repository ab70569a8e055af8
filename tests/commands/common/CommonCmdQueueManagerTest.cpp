/*
 * Exercises the common queue manager, which holds named queues and updates them once per step.
 * getInstance returns a pointer to the manager only while one exists. Queues are visited in byte
 * order of their names, and a queue is dropped once it is empty or has thrown. Removing a queue
 * finishes its commands at once. Probes log start, update, finish and deleted events to a journal,
 * so each test compares the exact order of what ran, including changes a running command makes
 * through getInstance.
 */
#include "commands/common/CommonCmdQueueManager.h"
#include "commands/CommandTestKit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using command_test::Journal;
using command_test::Probe;
using command_test::probe;
using Events = std::vector<std::string>;

namespace {

// Its update always throws and it logs nothing, so the journal only shows what the other queues
// did.
class Thrower : public AbstractCommand {
public:
    int32_t update() override { throw std::runtime_error("broken plan"); }
};

} // namespace

// getInstance is null both before and after the scope, so the pointer lives exactly as long as the
// one manager.
TEST(CommonCmdQueueManager, IsTheOneInstanceWhileItLives)
{
    EXPECT_EQ(CommonCmdQueueManager::getInstance(), nullptr);
    {
        CommonCmdQueueManager manager;
        EXPECT_EQ(CommonCmdQueueManager::getInstance(), &manager);
    }
    EXPECT_EQ(CommonCmdQueueManager::getInstance(), nullptr);
}

TEST(CommonCmdQueueManager, AnEmptyQueueGoesAtTheNextUpdate)
{
    CommonCmdQueueManager manager;
    AbstractCmdQueue* queue = manager.createQueue("empty");
    EXPECT_EQ(manager.getQueue("empty"), queue);
    EXPECT_EQ(queue->getOwner(), nullptr);
    EXPECT_EQ(queue->getParentCommand(), nullptr);
    // Nothing runs in this step, yet the queue is dropped because it holds no commands; creating
    // it did not drop it.
    manager.update();
    EXPECT_EQ(manager.getQueue("empty"), nullptr);
    EXPECT_TRUE(manager.getQueues().empty());
}

TEST(CommonCmdQueueManager, UpdatesQueuesInNameOrderAndDropsThemWhenTheyEmpty)
{
    Journal journal;
    CommonCmdQueueManager manager;
    // Per the journal below, a probe with 0 finishes in the step it starts and a probe with 1
    // needs a second update.
    manager.createQueue("b")->insertCommand(probe("b", journal, 1));
    manager.createQueue("a")->insertCommand(probe("a", journal, 0));
    manager.createQueue("B")->insertCommand(probe("B", journal, 1));
    // Discards events logged while inserting, so only the update's events are compared.
    journal.take();
    // Uppercase bytes sort before lowercase ones, so the order is "B", "a", "b" and not the order
    // of creation.
    manager.update();
    EXPECT_EQ(journal.take(),
        (Events {
            "B:start", "B:update", "a:start", "a:update", "a:finish", "a:deleted", "b:start", "b:update" }));
    EXPECT_EQ(manager.getQueue("a"), nullptr) << "removed in the step it ran out";
    EXPECT_NE(manager.getQueue("b"), nullptr);
    manager.update();
    EXPECT_TRUE(manager.getQueues().empty());
}

TEST(CommonCmdQueueManager, CreatingTwiceUnderOneNameKeepsTheSecond)
{
    CommonCmdQueueManager manager;
    AbstractCmdQueue* first = manager.createQueue("plan");
    AbstractCmdQueue* second = manager.createQueue("plan");
    EXPECT_NE(first, second);
    EXPECT_EQ(manager.getQueue("plan"), second);
    // The manager keeps only the newer queue and releases the first without deleting it, so the
    // test deletes it to avoid a leak.
    EXPECT_EQ(manager.getQueues().size(), 1u);
    // The manager let go of the first one; whoever holds it deletes it.
    delete first;
}

TEST(CommonCmdQueueManager, AddedQueuesGetNamesOfTheirOwn)
{
    Journal journal;
    CommonCmdQueueManager manager;
    // Passing null makes the manager build a fresh empty queue, while a given queue is taken as it
    // is; both get generated names that are not empty.
    AbstractCmdQueue* made = manager.addQueue(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isEmpty());
    auto* given = new AbstractCmdQueue();
    given->insertCommand(probe("g", journal, 1));
    EXPECT_EQ(manager.addQueue(given), given);
    EXPECT_EQ(manager.getQueues().size(), 2u);
    for (const auto& [name, queue] : manager.getQueues()) {
        EXPECT_FALSE(name.empty());
    }
    // The empty queue goes at the first update, and the probe with 1 finishes at the second, so
    // then no queue remains.
    manager.update();
    EXPECT_EQ(manager.getQueues().size(), 1u) << "the empty one went";
    manager.update();
    EXPECT_TRUE(manager.getQueues().empty());
}

TEST(CommonCmdQueueManager, AThrowingQueueEndsAndTheOthersGoOn)
{
    Journal journal;
    CommonCmdQueueManager manager;
    manager.createQueue("a")->insertCommand(new Thrower());
    manager.createQueue("b")->insertCommand(probe("b", journal, -1));
    journal.take();
    // The exception stays inside update: queue "a" is removed and "b" still starts and updates in
    // the same step.
    manager.update();
    EXPECT_EQ(manager.getQueue("a"), nullptr);
    EXPECT_NE(manager.getQueue("b"), nullptr);
    EXPECT_EQ(journal.take(), (Events { "b:start", "b:update" }));
}

TEST(CommonCmdQueueManager, RemovingFinishesTheQueuesCommands)
{
    Journal journal;
    CommonCmdQueueManager manager;
    AbstractCmdQueue* byName = manager.createQueue("x");
    byName->insertCommand(probe("x", journal, -1));
    AbstractCmdQueue* byPointer = manager.createQueue("y");
    byPointer->insertCommand(probe("y", journal, -1));
    manager.createQueue("z")->insertCommand(probe("z", journal, -1));
    journal.take();

    // An unknown name and a queue the manager does not hold are both ignored; stranger lives on
    // the stack, so it must not be deleted.
    manager.removeQueue("absent");
    AbstractCmdQueue stranger;
    manager.removeQueue(&stranger);
    EXPECT_EQ(manager.getQueues().size(), 3u);

    // Removing by name or by pointer finishes and deletes the queue's running commands at once,
    // not at the next update; clear does the same for the rest.
    manager.removeQueue("x");
    manager.removeQueue(byPointer);
    EXPECT_EQ(journal.take(), (Events { "x:finish", "x:deleted", "y:finish", "y:deleted" }));
    manager.clear();
    EXPECT_EQ(journal.take(), (Events { "z:finish", "z:deleted" }));
    EXPECT_TRUE(manager.getQueues().empty());
}

// Spawner's queue "a" runs first and removes "b" before "b" is updated, so "b" only finishes. It
// then creates "c", which is checked, started and updated in this same step, so the manager walks
// the changed set rather than a fixed copy.
TEST(CommonCmdQueueManager, ACommandMayChangeTheCommonQueuesWhileTheyRun)
{
    class Spawner : public AbstractCommand {
    public:
        int32_t update() override
        {
            CommonCmdQueueManager* manager = CommonCmdQueueManager::getInstance();
            manager->removeQueue("b");
            manager->createQueue("c")->insertCommand(new Probe("c", journal, -1));
            return CMD_UPDATE_FINISHED;
        }
        // Set after construction, since the local class cannot capture the test's journal.
        Journal* journal = nullptr;
    };
    Journal journal;
    CommonCmdQueueManager manager;
    auto* spawner = new Spawner();
    spawner->journal = &journal;
    manager.createQueue("a")->insertCommand(spawner);
    manager.createQueue("b")->insertCommand(probe("b", journal, -1));
    journal.take();
    manager.update();
    EXPECT_EQ(journal.take(), (Events { "b:finish", "b:deleted", "c:check", "c:start", "c:update" }));
    EXPECT_EQ(manager.getQueue("a"), nullptr);
    EXPECT_NE(manager.getQueue("c"), nullptr);
}
