/*
 * Tests the command queue. At insertion a command is checked and attached to the queue. Each
 * update runs commands in turn until one keeps running. Restarts, placement, clearing, removal,
 * searches by type name, owner propagation into the sub-queues of blocks, and teardown are all
 * covered. The last tests show a running command changing its own queue in the middle of an
 * update. Probes log check, start, update, finish and deleted events to a journal, and each test
 * compares the exact order.
 */
#include "commands/queue/AbstractCmdQueue.h"
#include "commands/CommandTestKit.h"
#include "commands/blocks/CommandBlock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using command_test::Journal;
using command_test::Probe;
using command_test::probe;
using Events = std::vector<std::string>;

namespace {

// A command that runs a piece of test code in its update and then finishes.
class Hook : public AbstractCommand {
public:
    // Keeps the action to call on each update; the action gets the command itself, so it can reach
    // the queue through getQueue.
    explicit Hook(std::function<void(Hook&)> action)
        : action(std::move(action))
    {
    }
    int32_t update() override
    {
        action(*this);
        // With finishes false it reports running, so a test can keep it at the front.
        return finishes ? CMD_UPDATE_FINISHED : CMD_UPDATE_RUNNING;
    }
    std::function<void(Hook&)> action;
    bool finishes = true;
};

} // namespace

TEST(AbstractCmdQueue, CheckAnsweringDoneDeletesTheCommandAtInsertion)
{
    for (bool useAdd : { false, true }) {
        Journal journal;
        AbstractCmdQueue queue;
        Probe* command = probe("a", journal);
        // A check that answers done at insertion finishes and deletes the command before it is
        // ever queued, for both addCommand and insertCommand.
        command->checkResult = CMD_RESULT_DONE;
        if (useAdd) {
            queue.addCommand(command);
        } else {
            queue.insertCommand(command);
        }
        EXPECT_TRUE(queue.isEmpty()) << "add: " << useAdd;
        EXPECT_EQ(journal.take(), (Events { "a:check", "a:finish", "a:deleted" })) << "add: " << useAdd;
    }
}

TEST(AbstractCmdQueue, NullCommandsAreIgnored)
{
    AbstractCmdQueue queue;
    queue.insertCommand(nullptr);
    queue.addCommand(nullptr);
    EXPECT_TRUE(queue.isEmpty());
    // update returns false because nothing is left running.
    EXPECT_FALSE(queue.update());
}

TEST(AbstractCmdQueue, OneUpdateRunsCommandsThatEndAtStart)
{
    Journal journal;
    AbstractCmdQueue queue;
    for (int i = 0; i < 3; ++i) {
        Probe* command = probe(std::string(1, static_cast<char>('a' + i)), journal);
        // Each command is done when it starts, so one update finishes all three in turn. The last
        // exit code is that of the last one to finish: 10 + 2 = 12.
        command->startResult = CMD_RESULT_DONE;
        command->exitCode = 10 + i;
        queue.insertCommand(command);
    }
    journal.take();
    EXPECT_FALSE(queue.update());
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queue.getLastExitCode(), 12);
    EXPECT_EQ(journal.take(),
        (Events { "a:start", "a:finish", "a:deleted", "b:start", "b:finish", "b:deleted", "c:start",
            "c:finish", "c:deleted" }));
}

TEST(AbstractCmdQueue, StepRunsOnUntilACommandKeepsRunning)
{
    Journal journal;
    AbstractCmdQueue queue;
    queue.insertCommand(probe("a", journal, 0, 7));
    queue.insertCommand(probe("b", journal, 1));
    queue.insertCommand(probe("c", journal));
    journal.take();

    // update returns true while a command is still running. Here "a" finishes, and "b" with 1
    // stays running, so the step stops at "b".
    EXPECT_TRUE(queue.update());
    EXPECT_EQ(
        journal.take(), (Events { "a:start", "a:update", "a:finish", "a:deleted", "b:start", "b:update" }));
    // While b runs the queue mirrors b's code, not a's final one.
    EXPECT_EQ(queue.getLastExitCode(), 0);
    EXPECT_TRUE(queue.isFrontStarted());

    // This time "b" finishes, and "c" with the default settings starts, updates and finishes in
    // the same step, so the queue empties and update returns false.
    EXPECT_FALSE(queue.update());
    EXPECT_EQ(journal.take(),
        (Events { "b:update", "b:finish", "b:deleted", "c:start", "c:update", "c:finish", "c:deleted" }));
}

TEST(AbstractCmdQueue, UpdateOfAnEmptyQueueChangesNothing)
{
    AbstractCmdQueue queue;
    queue.setLastExitCode(4);
    // An update with no commands leaves the stored exit code as it was and leaves isUpdating
    // false.
    EXPECT_FALSE(queue.update());
    EXPECT_EQ(queue.getLastExitCode(), 4);
    EXPECT_FALSE(queue.isUpdating());
}

TEST(AbstractCmdQueue, RestartTakesTheFrontAgainWithinTheStep)
{
    Journal journal;
    AbstractCmdQueue queue;
    Probe* command = probe("a", journal, -1);
    // Two restart answers and then a normal start give three starts before the first update, all
    // within one step.
    command->startResults = { CMD_RESULT_RESTART, CMD_RESULT_RESTART };
    queue.insertCommand(command);
    journal.take();
    EXPECT_TRUE(queue.update());
    EXPECT_EQ(journal.take(), (Events { "a:start", "a:start", "a:start", "a:update" }));
}

TEST(AbstractCmdQueue, EndlessRestartsAreCutOffForTheStep)
{
    AbstractCmdQueue queue;
    // A null journal, so nothing is logged; starts counts the calls instead.
    auto* command = new Probe("a", nullptr, -1);
    command->startResult = CMD_RESULT_RESTART;
    queue.insertCommand(command);
    // Restarting that never ends is cut off within the step: update returns true, and the front is
    // left neither started nor updating, ready to try again next step.
    EXPECT_TRUE(queue.update());
    EXPECT_GT(command->starts, 1);
    EXPECT_FALSE(queue.isFrontStarted());
    EXPECT_FALSE(queue.isUpdating());
}

TEST(AbstractCmdQueue, AddRestartsTheRunningFrontButInsertDoesNot)
{
    for (bool useAdd : { false, true }) {
        Journal journal;
        AbstractCmdQueue queue;
        queue.insertCommand(probe("a", journal, -1));
        queue.update();
        journal.take();
        if (useAdd) {
            // "b" is checked at insertion either way, but only addCommand makes the running front
            // "a" start again before it is updated.
            queue.addCommand(probe("b", journal));
        } else {
            queue.insertCommand(probe("b", journal));
        }
        queue.update();
        Events expected
            = useAdd ? Events { "b:check", "a:start", "a:update" } : Events { "b:check", "a:update" };
        EXPECT_EQ(journal.take(), expected) << "add: " << useAdd;
        // Both append.
        EXPECT_EQ(queue.getCommands().back()->getTypeName(), "Probe");
        EXPECT_EQ(static_cast<Probe*>(queue.getCommands().back())->label, "b");
    }
}

TEST(AbstractCmdQueue, InsertPlacesBehindAfterOrInsertAfter)
{
    struct Case {
        const char* name;
        // pick below maps these indices to the commands a, b and c, with -1 meaning null and 9
        // meaning stranger.
        int after; // index of the `after` command, -1 none, 9 one not in the queue
        int insertAfter; // the same for insertAfter
        std::string order;
    };
    // A setInsertAfter anchor overrides the after argument, and an anchor that is not in the queue
    // makes the new command go to the end.
    const Case cases[] = {
        { "no position appends", -1, -1, "abcx" },
        { "behind after", 0, -1, "axbc" },
        { "after not in queue appends", 9, -1, "abcx" },
        { "insertAfter wins over after", 0, 1, "abxc" },
        { "insertAfter alone", -1, 2, "abcx" },
        { "insertAfter not in queue appends", 0, 9, "abcx" },
    };
    for (const Case& c : cases) {
        Journal journal;
        AbstractCmdQueue queue;
        std::vector<Probe*> held;
        for (const char* label : { "a", "b", "c" }) {
            held.push_back(probe(label, journal));
            queue.insertCommand(held.back());
        }
        // Never inserted and without a journal, it stands for a command the queue does not hold.
        Probe stranger("s", nullptr);
        auto pick = [&](int index) -> AbstractCommand* {
            if (index < 0) {
                return nullptr;
            }
            return index == 9 ? static_cast<AbstractCommand*>(&stranger) : held[static_cast<size_t>(index)];
        };
        queue.setInsertAfter(pick(c.insertAfter));
        queue.insertCommand(probe("x", journal), pick(c.after));
        std::string order;
        for (AbstractCommand* command : queue.getCommands()) {
            order += static_cast<Probe*>(command)->label;
        }
        EXPECT_EQ(order, c.order) << c.name;
        queue.setInsertAfter(nullptr);
    }
}

TEST(AbstractCmdQueue, SoftClearKeepsAnUninterruptibleRunningFront)
{
    for (bool uninterruptible : { true, false }) {
        Journal journal;
        AbstractCmdQueue queue;
        Probe* front = probe("a", journal, -1);
        front->Uninterruptible = uninterruptible;
        queue.insertCommand(front);
        queue.insertCommand(probe("b", journal));
        queue.update();
        journal.take();

        // The first flag keeps the running front if it is uninterruptible; the others are finished
        // and deleted.
        queue.clear(true, false);
        if (uninterruptible) {
            EXPECT_EQ(journal.take(), (Events { "b:finish", "b:deleted" }));
            ASSERT_EQ(queue.getCommandCount(), 1u);
            EXPECT_TRUE(queue.isFrontStarted());
            queue.update();
            // The kept front stays started, so the next step only updates it.
            EXPECT_EQ(journal.take(), (Events { "a:update" })) << "kept started, not started again";
        } else {
            EXPECT_EQ(journal.take(), (Events { "a:finish", "a:deleted", "b:finish", "b:deleted" }));
            EXPECT_TRUE(queue.isEmpty());
            EXPECT_FALSE(queue.isFrontStarted());
        }
    }
}

TEST(AbstractCmdQueue, ClearKeepingImportantCommandsKeepsThemWherever)
{
    Journal journal;
    AbstractCmdQueue queue;
    const char* labels[] = { "a", "b", "c", "d" };
    const bool important[] = { false, true, false, true };
    for (int i = 0; i < 4; ++i) {
        Probe* command = probe(labels[i], journal);
        command->IsImportant = important[i];
        queue.insertCommand(command);
    }
    journal.take();
    // The second flag keeps important commands at any position, and they keep their relative
    // order.
    queue.clear(false, true);
    EXPECT_EQ(journal.take(), (Events { "a:finish", "a:deleted", "c:finish", "c:deleted" }));
    std::string left;
    for (AbstractCommand* command : queue.getCommands()) {
        left += static_cast<Probe*>(command)->label;
    }
    EXPECT_EQ(left, "bd");
}

TEST(AbstractCmdQueue, RemoveCommandFinishesOnlyItsOwn)
{
    Journal journal;
    AbstractCmdQueue queue;
    Probe* a = probe("a", journal);
    queue.insertCommand(a);
    Probe stranger("s", &journal);
    journal.take();
    // The queue ignores a command it does not hold and a null pointer, so the stack-owned stranger
    // is neither finished nor deleted.
    queue.removeCommand(&stranger);
    queue.removeCommand(nullptr);
    EXPECT_EQ(queue.getCommandCount(), 1u);
    EXPECT_TRUE(journal.take().empty());
    queue.removeCommand(a);
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(journal.take(), (Events { "a:finish", "a:deleted" }));
}

TEST(AbstractCmdQueue, SearchesFollowTypeNamesExactly)
{
    Journal journal;
    AbstractCmdQueue queue;
    auto* block = new CommandBlockSerial();
    Probe* inner = probe("inner", journal, -1);
    inner->typeName = "Target";
    block->add(inner);
    queue.insertCommand(block);
    Probe* second = probe("second", journal, -1);
    second->typeName = "Target";
    queue.insertCommand(second);

    // findCommand looks only at the queue's own commands and matches the type name exactly, so the
    // child inside the block is not found.
    EXPECT_EQ(queue.findCommand("Target"), second);
    EXPECT_EQ(queue.findCommand("target"), nullptr);
    EXPECT_EQ(queue.findCommandRecursive("Target", false), second);
    // With true the search goes into the block's sub-queue before moving on, so the earlier nested
    // "Target" wins; without the argument it does the same.
    EXPECT_EQ(queue.findCommandRecursive("Target", true), inner)
        << "depth first: the block's child comes first";
    EXPECT_EQ(queue.findCommandRecursive("Target"), inner);
    EXPECT_EQ(queue.findCommandRecursive("Missing"), nullptr);

    // These follow the front command and then the front of its sub-queue, so the block and its
    // child count as active. "second" is not at the front, and the type name "Probe" was replaced
    // by "Target".
    EXPECT_TRUE(queue.hasActiveCommand("CommandBlockSerial"));
    EXPECT_TRUE(queue.hasActiveCommand("Target"));
    EXPECT_FALSE(queue.hasActiveCommand("Probe"));
    // The path joins the type names of that front chain with dots, and it is empty for an empty
    // queue.
    EXPECT_EQ(queue.getCommandPath(), "CommandBlockSerial.Target");

    AbstractCmdQueue empty;
    EXPECT_EQ(empty.getCommandPath(), "");
    EXPECT_FALSE(empty.hasActiveCommand("Target"));
}

TEST(AbstractCmdQueue, AttachingCopiesTheOwnerOneLevelDown)
{
    int unit = 0;
    AbstractCmdQueue queue;
    // The owner is an untyped pointer; an int's address is enough to compare against.
    queue.setOwner(&unit);
    auto* outer = new CommandBlockSerial();
    auto* inner = new CommandBlockSerial();
    Probe* leaf = new Probe("leaf", nullptr, -1);
    inner->add(leaf);
    outer->add(inner);
    queue.insertCommand(outer);

    // At insertion only the outer block and its sub-queue get the owner and the parent link.
    EXPECT_EQ(outer->owner, &unit);
    EXPECT_EQ(outer->getQueue(), &queue);
    ASSERT_NE(outer->peekSubQueue(), nullptr);
    EXPECT_EQ(outer->peekSubQueue()->getOwner(), &unit);
    EXPECT_EQ(outer->peekSubQueue()->getParentCommand(), outer);
    EXPECT_EQ(inner->owner, nullptr) << "deeper levels are attached when their parent starts";

    queue.update();
    // The update starts the outer block, which passes the owner down to the inner block and the
    // leaf.
    EXPECT_EQ(inner->owner, &unit);
    EXPECT_EQ(leaf->owner, &unit);
}

TEST(AbstractCmdQueue, DeletingATreeFinishesEachCommandBeforeItsSubQueue)
{
    Journal journal;
    auto queue = std::make_unique<AbstractCmdQueue>();
    auto* block = new CommandBlockSerial();
    block->add(probe("b1", journal, -1)).add(probe("b2", journal));
    queue->insertCommand(probe("a", journal, -1));
    queue->insertCommand(block);
    queue->insertCommand(probe("c", journal));
    journal.take();
    // Destroying the queue finishes and deletes its commands in queue order.
    queue.reset();
    // The block itself writes no journal; its children come right after the
    // command before it and before the command after it.
    EXPECT_EQ(journal.take(),
        (Events { "a:finish", "a:deleted", "b1:finish", "b1:deleted", "b2:finish", "b2:deleted", "c:finish",
            "c:deleted" }));
}

// 200000 nested blocks would overflow the stack if each level deleted the next one recursively;
// only the leaf logs.
TEST(AbstractCmdQueue, DeepTreesAreDeletedWithoutDeepRecursion)
{
    constexpr int kDepth = 200000;
    Journal journal;
    auto queue = std::make_unique<AbstractCmdQueue>();
    AbstractCmdQueue* level = queue.get();
    for (int i = 0; i < kDepth; ++i) {
        auto* block = new CommandBlockSerial();
        level->insertCommand(block);
        // Each block's sub-queue becomes the queue for the next level down.
        level = block->getSubQueue(false);
    }
    level->insertCommand(probe("leaf", journal, -1));
    journal.take();
    queue.reset();
    EXPECT_EQ(journal.take(), (Events { "leaf:finish", "leaf:deleted" }));
}

TEST(AbstractCmdQueue, ACommandMayClearItsOwnQueueWhileItRuns)
{
    Journal journal;
    AbstractCmdQueue queue;
    auto* hook = new Hook([&](Hook& self) {
        // Inside update the hook clears its whole queue and inserts "next"; "b" is finished and
        // deleted and "next" is checked before the hook logs.
        self.getQueue()->clear(false, false);
        self.getQueue()->insertCommand(probe("next", journal, -1));
        journal.add("hook:cleared");
    });
    queue.insertCommand(hook);
    queue.insertCommand(probe("b", journal));
    journal.take();
    // update returns true because "next" is waiting; it is left unstarted and starts only at the
    // next update.
    EXPECT_TRUE(queue.update());
    EXPECT_EQ(journal.take(), (Events { "b:finish", "b:deleted", "next:check", "hook:cleared" }));
    ASSERT_EQ(queue.getCommandCount(), 1u);
    EXPECT_FALSE(queue.isFrontStarted());
    queue.update();
    EXPECT_EQ(journal.take(), (Events { "next:start", "next:update" }));
}

TEST(AbstractCmdQueue, ACommandMayRemoveItselfWhileItRuns)
{
    Journal journal;
    AbstractCmdQueue queue;
    // The hook removes itself and reports running, which leaves "b" at the front.
    auto* hook = new Hook([](Hook& self) { self.getQueue()->removeCommand(&self); });
    hook->finishes = false;
    queue.insertCommand(hook);
    queue.insertCommand(probe("b", journal, -1));
    journal.take();
    // "b" is not updated in this step while unstarted; the next update starts it first.
    EXPECT_TRUE(queue.update());
    EXPECT_EQ(queue.getCommandCount(), 1u);
    queue.update();
    EXPECT_EQ(journal.take(), (Events { "b:start", "b:update" })) << "b was never updated unstarted";
}

TEST(AbstractCmdQueue, CommandsAddedByFinishPhasesDuringAClearStay)
{
    Journal journal;
    AbstractCmdQueue queue;
    class Reporter : public Probe {
    public:
        using Probe::Probe;
        // When finished it adds a "late" command to its queue, but only while it is still attached
        // to one.
        int32_t execute(int32_t phase) override
        {
            if (phase == CMD_PHASE_FINISH && getQueue() != nullptr) {
                getQueue()->addCommand(new Probe("late", journal, -1));
            }
            return Probe::execute(phase);
        }
    };
    queue.insertCommand(new Reporter("a", &journal));
    queue.insertCommand(probe("b", journal));
    journal.take();
    // A command added by a finish phase during clear is checked and kept, so the queue ends
    // holding only "late".
    queue.clear(false, false);
    EXPECT_EQ(journal.take(), (Events { "late:check", "a:finish", "a:deleted", "b:finish", "b:deleted" }));
    ASSERT_EQ(queue.getCommandCount(), 1u);
    EXPECT_EQ(static_cast<Probe*>(queue.getCurrentCommand())->label, "late");
}
