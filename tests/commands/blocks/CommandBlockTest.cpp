/*
 * Runs nested command blocks in an AbstractCmdQueue: serial, parallel, AND, OR, IF and loop. Each
 * test compares what Probe commands write to the journal with the expected order of check, start,
 * update, finish and deletion. runFrames drives the queue and splits the journal into one list of
 * events per queue update, so each expected entry is one frame. IfPlan puts a command with a
 * chosen exit code before a CommandIF, to show which branch LastCmdExitCode picks. Counter is a
 * loop's end condition that finishes on its n-th update.
 */
#include "commands/blocks/CommandBlock.h"
#include "commands/CommandTestKit.h"
#include "commands/blocks/CommandIF.h"
#include "commands/blocks/CommandLoop.h"
#include "commands/blocks/LastCmdExitCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using command_test::Journal;
using command_test::Probe;
using command_test::probe;
using Events = std::vector<std::string>;

namespace {

// The events of each update until the queue is empty (at most `limit` updates).
std::vector<Events> runFrames(AbstractCmdQueue& queue, Journal& journal, int limit = 20)
{
    // The first take drops any events from building the plan, so frame 0 holds only the events of
    // the first update.
    std::vector<Events> frames;
    journal.take();
    for (int i = 0; i < limit; ++i) {
        bool running = queue.update();
        frames.push_back(journal.take());
        // The frame in which the queue empties is still recorded. The limit of 20 stops a plan
        // that never ends from hanging the test.
        if (!running) {
            break;
        }
    }
    return frames;
}

} // namespace

// The empty serial block starts and ends in the same update, and the next command starts in that
// update too. This leaves "after" as the only command.
TEST(CommandBlockSerial, AnEmptyBlockEndsInTheStepItStarts)
{
    Journal journal;
    AbstractCmdQueue queue;
    queue.insertCommand(new CommandBlockSerial());
    queue.insertCommand(probe("after", journal, -1));
    journal.take();
    EXPECT_TRUE(queue.update());
    EXPECT_EQ(journal.take(), (Events { "after:start", "after:update" }));
    EXPECT_EQ(queue.getCommandCount(), 1u);
}

// A probe with n finishes on its (n+1)-th update, because updates++ >= n first holds when updates
// equals n. For example, a with 2 finishes on its third update, so frames 1 and 2 hold only a's
// updates.
TEST(CommandBlockSerial, NestedPlanStepsFrameByFrame)
{
    // serial( a(2 updates), parallel-AND( b(1), serial( c(0), d(1) ) ), e(0) )
    Journal journal;
    AbstractCmdQueue queue;
    auto* inner = new CommandBlockSerial();
    inner->add(probe("c", journal, 0)).add(probe("d", journal, 1));
    auto* both = new CommandBlockAND();
    both->add(probe("b", journal, 1)).add(inner);
    auto* plan = new CommandBlockSerial();
    plan->add(probe("a", journal, 2)).add(both).add(probe("e", journal, 0));
    queue.insertCommand(plan);

    const std::vector<Events> expected = {
        { "a:start", "a:update" },
        { "a:update" },
        // a finishes; the AND block starts b and (through the serial block's
        // start) attaches c and d, then updates both children.
        { "a:update", "a:finish", "a:deleted", "b:start", "b:update", "c:start", "c:update", "c:finish",
            "c:deleted", "d:start", "d:update" },
        { "b:update", "b:finish", "b:deleted", "d:update", "d:finish", "d:deleted", "e:start", "e:update",
            "e:finish", "e:deleted" },
    };
    EXPECT_EQ(runFrames(queue, journal), expected);
    EXPECT_TRUE(queue.isEmpty());
}

// When every child answers DONE at its start, the parallel block ends in the queue's first update.
// One child still running keeps the queue busy and the block in it.
TEST(CommandBlockParallel, EndsAtOnceWhenEveryChildEndsAtStart)
{
    for (bool oneKeepsRunning : { false, true }) {
        Journal journal;
        AbstractCmdQueue queue;
        auto* block = new CommandBlockParallel();
        for (const char* label : { "a", "b" }) {
            Probe* child = probe(label, journal, -1);
            child->startResult = CMD_RESULT_DONE;
            block->add(child);
        }
        if (oneKeepsRunning) {
            block->add(probe("c", journal, -1));
        }
        queue.insertCommand(block);
        EXPECT_EQ(queue.update(), oneKeepsRunning);
        EXPECT_EQ(queue.isEmpty(), !oneKeepsRunning);
    }
}

// The children finish on different updates: a on the first, c (1) on the second, b (2) on the
// third. The AND block ends only in the third frame, when its last child is gone.
TEST(CommandBlockAND, FinishesWhenItsLastChildFinishes)
{
    Journal journal;
    AbstractCmdQueue queue;
    auto* block = new CommandBlockAND();
    block->add(probe("a", journal, 0)).add(probe("b", journal, 2)).add(probe("c", journal, 1));
    queue.insertCommand(block);
    const std::vector<Events> expected = {
        { "a:start", "b:start", "c:start", "a:update", "a:finish", "a:deleted", "b:update", "c:update" },
        { "b:update", "c:update", "c:finish", "c:deleted" },
        { "b:update", "b:finish", "b:deleted" },
    };
    EXPECT_EQ(runFrames(queue, journal), expected);
}

// CMD_UPDATE_NO_TARGET keeps the AND block running for as long as the child gives it. Only
// CMD_UPDATE_FINISHED ends the block.
TEST(CommandBlockAND, AnswerTwoDoesNotCountAsFinished)
{
    Journal journal;
    AbstractCmdQueue queue;
    auto* block = new CommandBlockAND();
    Probe* child = probe("a", journal);
    child->updateAnswer = CMD_UPDATE_NO_TARGET;
    block->add(child);
    queue.insertCommand(block);
    EXPECT_TRUE(queue.update());
    EXPECT_TRUE(queue.update());
    child->updateAnswer = CMD_UPDATE_FINISHED;
    EXPECT_FALSE(queue.update());
}

// b finishes on its second update with code 7. In that frame c is not updated, every child is
// finished and deleted in the order it was added, and the queue's last exit code is b's 7.
TEST(CommandBlockOR, TakesTheExitCodeOfTheFirstChildToFinish)
{
    Journal journal;
    AbstractCmdQueue queue;
    auto* block = new CommandBlockOR();
    block->add(probe("a", journal, -1)).add(probe("b", journal, 1, 7)).add(probe("c", journal, -1));
    queue.insertCommand(block);
    const std::vector<Events> expected = {
        { "a:start", "b:start", "c:start", "a:update", "b:update", "c:update" },
        // b finishes: c is not updated, and every child leaves with the block.
        { "a:update", "b:update", "a:finish", "a:deleted", "b:finish", "b:deleted", "c:finish", "c:deleted" },
    };
    EXPECT_EQ(runFrames(queue, journal), expected);
    EXPECT_EQ(queue.getLastExitCode(), 7);
}

TEST(CommandBlockOR, ASerialChildPassesOnTheCodeOfItsLastCommand)
{
    // The approach shape of person orders: OR( serial(walk), watch ) and then
    // an IF on the last exit code. A walk that failed (code 1) must skip the
    // follow-up; one that arrived (code 0) must run it.
    for (const int32_t walkCode : { 0, 1 }) {
        Journal journal;
        AbstractCmdQueue queue;
        auto* walk = new CommandBlockSerial();
        walk->add(probe("walk", journal, 1, walkCode));
        auto* approach = new CommandBlockOR();
        approach->add(walk).add(probe("watch", journal, -1));
        queue.insertCommand(approach);
        auto* condition = new CommandBlockSerial();
        condition->add(new LastCmdExitCode());
        auto* attack = new CommandBlockSerial();
        attack->add(probe("attack", journal, 0));
        queue.insertCommand(new CommandIF(condition, attack, nullptr));
        // At most five updates, which is enough for the walk, the OR and the IF to end. The loop
        // stops early once the queue is empty.
        for (int i = 0; i < 5 && queue.update(); ++i) { }
        const Events events = journal.take();
        const bool attacked = std::find(events.begin(), events.end(), "attack:start") != events.end();
        EXPECT_EQ(attacked, walkCode == 0) << "walk code " << walkCode;
    }
}

namespace {

// A queue holding `before` (ending with exit code `code`) and then an IF whose
// condition is a serial block holding `condition`.
struct IfPlan {
    Journal journal;
    AbstractCmdQueue queue;

    // The condition is wrapped in a serial block by default. A LastCmdExitCode placed straight in
    // the IF finds no queue and picks the false branch, as the test below shows.
    IfPlan(int32_t code, AbstractCommand* condition, bool wrapInBlock = true)
    {
        Probe* before = probe("before", journal, 0, code);
        queue.insertCommand(before);
        AbstractCommand* test = condition;
        if (wrapInBlock) {
            auto* block = new CommandBlockSerial();
            block->add(condition);
            test = block;
        }
        queue.insertCommand(new CommandIF(test, probe("yes", journal, -1), probe("no", journal, -1)));
    }
    // Which branch runs after one update.
    std::string picked()
    {
        queue.update();
        for (const std::string& event : journal.take()) {
            if (event == "yes:start" || event == "no:start") {
                return event.substr(0, event.find(':'));
            }
        }
        return "none";
    }
};

} // namespace

TEST(CommandIF, LastExitCodeTestPicksByThePreviousCommandsCode)
{
    struct Case {
        int32_t code;
        int32_t expected;
        bool testEqual;
        const char* branch;
    };
    // With testEqual false, "yes" runs when the previous code differs from expected: 0 and 5
    // differ from 1, while 1 does not. With testEqual true, "yes" runs only when the two are
    // equal: 0 equals 0, 3 does not.
    const Case cases[] = {
        { 0, 1, false, "yes" }, // as plans build it: the last code is not 1
        { 1, 1, false, "no" },
        { 5, 1, false, "yes" },
        { 0, 0, true, "yes" }, // as the factory builds it
        { 3, 0, true, "no" },
    };
    for (const Case& c : cases) {
        IfPlan plan(c.code, new LastCmdExitCode(c.expected, c.testEqual));
        EXPECT_EQ(plan.picked(), c.branch) << "code " << c.code << " expected " << c.expected;
    }
}

TEST(CommandIF, LastExitCodeUsedDirectlyFindsNoQueueAndPicksFalse)
{
    IfPlan plan(0, new LastCmdExitCode(), false);
    EXPECT_EQ(plan.picked(), "no");
}

// The test answers CMD_UPDATE_NO_TARGET when no IF holds its block. The block's queue takes that
// answer as finished, so the whole queue empties in the first update.
TEST(CommandIF, WithoutTargetTheConditionBlockCountsAsFinished)
{
    // Inside a block that no IF holds the test finds no queue, answers 2, and
    // the block's queue takes that as finished.
    AbstractCmdQueue queue;
    auto* block = new CommandBlockSerial();
    auto* test = new LastCmdExitCode();
    block->add(test);
    queue.insertCommand(block);
    EXPECT_EQ(test->update(), CMD_UPDATE_NO_TARGET);
    EXPECT_FALSE(queue.update());
}

// The condition gets only an update, with no start, and finishes at once. The picked true branch
// is null, so the IF ends in the same step. Its remaining operands are deleted without a finish,
// and "after" starts in that update. Clearing the queue later finishes and deletes "after".
TEST(CommandIF, ANullPickedBranchEndsInTheSameStep)
{
    Journal journal;
    AbstractCmdQueue queue;
    Probe* condition = probe("cond", journal, 0);
    queue.insertCommand(new CommandIF(condition, nullptr, probe("no", journal, -1)));
    queue.insertCommand(probe("after", journal, -1));
    journal.take();
    EXPECT_TRUE(queue.update());
    EXPECT_EQ(journal.take(),
        (Events { "cond:update", "cond:deleted", "no:deleted", "after:start", "after:update" }))
        << "no start phase for the condition; the IF ends at once, its operands without a finish phase";
    queue.clear(false, false);
    EXPECT_EQ(journal.take(), (Events { "after:finish", "after:deleted" }));
}

// The true branch is handed over to run in both modes, so getCommandOnTrue is null afterwards.
// With keep set, the condition and the unused "no" branch stay held until the IF is deleted.
// Without it, they are deleted when the branch is picked.
TEST(CommandIF, OperandsStayUntilDeletionOrGoAtStart)
{
    for (bool keep : { true, false }) {
        Journal journal;
        AbstractCmdQueue queue;
        auto* test
            = new CommandIF(probe("cond", journal, 0), probe("yes", journal, -1), probe("no", journal, -1));
        test->setKeepOperands(keep);
        queue.insertCommand(test);
        journal.take();
        queue.update();
        Events expected = keep
            ? Events { "cond:update", "yes:check", "yes:start", "yes:update" }
            : Events { "cond:update", "cond:deleted", "yes:check", "no:deleted", "yes:start", "yes:update" };
        EXPECT_EQ(journal.take(), expected) << "keep " << keep;
        EXPECT_EQ(test->getCondition() != nullptr, keep);
        EXPECT_EQ(test->getCommandOnTrue(), nullptr);
        queue.clear(false, false);
        // Operands still held go without a finish phase.
        expected = keep ? Events { "cond:deleted", "no:deleted", "yes:finish", "yes:deleted" }
                        : Events { "yes:finish", "yes:deleted" };
        EXPECT_EQ(journal.take(), expected) << "keep " << keep;
    }
}

// With no condition, the IF ends in the first update, and its true branch is deleted without ever
// being checked or started.
TEST(CommandIF, WithoutConditionEndsAtOnce)
{
    Journal journal;
    AbstractCmdQueue queue;
    queue.insertCommand(new CommandIF(nullptr, probe("yes", journal), nullptr));
    EXPECT_FALSE(queue.update());
    EXPECT_EQ(journal.take(), (Events { "yes:deleted" }));
}

namespace {

// An end condition that answers finished from its n-th update on.
class Counter : public AbstractCommand {
public:
    explicit Counter(int finishOn, int* callsOut = nullptr)
        : finishOn(finishOn)
        , callsOut(callsOut)
    {
    }
    int32_t update() override
    {
        ++calls;
        if (callsOut != nullptr) {
            *callsOut = calls;
        }
        return calls >= finishOn ? CMD_UPDATE_FINISHED : CMD_UPDATE_RUNNING;
    }
    int finishOn;
    int* callsOut;
    int calls = 0;
};

// Only the type name differs from CommandLoop. The break tests below show that a break does not
// take a loop with another type name as its loop.
class NamedLoop : public CommandLoop {
public:
    using CommandLoop::CommandLoop;
    const std::string& getTypeName() const override
    {
        static const std::string name("NamedLoop");
        return name;
    }
};

// Counts one event over all frames, so a test can check totals without fixing which frame each
// event falls in.
int count(const std::vector<Events>& frames, const std::string& event)
{
    int n = 0;
    for (const Events& frame : frames) {
        for (const std::string& e : frame) {
            n += e == event ? 1 : 0;
        }
    }
    return n;
}

} // namespace

// Each pass takes two frames: a finishes on its first update and b on its second. So there are
// 2*passes frames and two b updates per pass. Counter(passes) finishes on its passes-th call, so
// the body runs exactly passes times.
TEST(CommandLoop, RunsPassesUntilTheEndConditionFinishes)
{
    for (int passes : { 1, 3 }) {
        Journal journal;
        AbstractCmdQueue queue;
        auto* loop = new CommandLoop(new Counter(passes));
        loop->add(probe("a", journal, 0)).add(probe("b", journal, 1));
        queue.insertCommand(loop);
        std::vector<Events> frames = runFrames(queue, journal);
        EXPECT_EQ(count(frames, "a:start"), passes);
        EXPECT_EQ(count(frames, "b:update"), 2 * passes);
        EXPECT_EQ(count(frames, "a:finish"), 1) << "body commands finish only when the loop is deleted";
        EXPECT_EQ(static_cast<int>(frames.size()), 2 * passes);
    }
}

TEST(CommandLoop, FirstPassRunsFrameByFrame)
{
    Journal journal;
    AbstractCmdQueue queue;
    auto* loop = new CommandLoop(new Counter(2));
    loop->add(probe("a", journal, 0)).add(probe("b", journal, 1));
    queue.insertCommand(loop);
    // Pass 2 starts a and b again. Probe resets its update count on start, so b again needs two
    // updates. Finish and deletion come only when the loop itself ends.
    const std::vector<Events> expected = {
        { "a:start", "a:update", "b:start", "b:update" },
        // End of pass 1: the condition says go on; the next update starts pass 2.
        { "b:update" },
        { "a:start", "a:update", "b:start", "b:update" },
        { "b:update", "a:finish", "a:deleted", "b:finish", "b:deleted" },
    };
    EXPECT_EQ(runFrames(queue, journal), expected);
}

// The breaker sits between a and c. c still runs in the same pass, the end condition is never
// asked, and the loop ends after that pass.
TEST(CommandLoop, BreakEndsTheLoopAtTheEndOfThePass)
{
    Journal journal;
    AbstractCmdQueue queue;
    int conditionCalls = 0;
    auto* loop = new CommandLoop(new Counter(1000, &conditionCalls));
    auto* breaker = new CommandBreakLoop();
    loop->add(probe("a", journal, 0)).add(breaker).add(probe("c", journal, 0));
    queue.insertCommand(loop);
    std::vector<Events> frames = runFrames(queue, journal);
    EXPECT_EQ(count(frames, "a:update"), 1);
    EXPECT_EQ(count(frames, "c:update"), 1) << "the rest of the pass still runs";
    EXPECT_EQ(conditionCalls, 0) << "the end condition is not asked";
    EXPECT_TRUE(queue.isEmpty());
}

// The break is found through an enclosing serial block, so nesting does not hide the loop.
TEST(CommandLoop, BreakInsideNestedBlocksFindsTheLoop)
{
    Journal journal;
    AbstractCmdQueue queue;
    auto* loop = new CommandLoop(new Counter(1000));
    auto* block = new CommandBlockSerial();
    block->add(new CommandBreakLoop());
    loop->add(block).add(probe("c", journal, 0));
    queue.insertCommand(loop);
    std::vector<Events> frames = runFrames(queue, journal);
    EXPECT_EQ(count(frames, "c:update"), 1);
    EXPECT_TRUE(queue.isEmpty());
}

// With no loop around it, the break alone ends with exit code 1 and the queue empties.
TEST(CommandBreakLoop, OutsideALoopEndsWithExitCodeOne)
{
    {
        AbstractCmdQueue queue;
        queue.insertCommand(new CommandBreakLoop());
        EXPECT_FALSE(queue.update());
        EXPECT_EQ(queue.getLastExitCode(), 1);
    }
    {
        // A loop class with a name of its own is no "CommandLoop".
        Journal journal;
        AbstractCmdQueue queue;
        auto* loop = new NamedLoop(new Counter(2));
        auto* breaker = new CommandBreakLoop();
        loop->add(breaker).add(probe("a", journal, 0));
        queue.insertCommand(loop);
        queue.update();
        EXPECT_EQ(breaker->exitCode, 1);
        // runFrames first takes the journal, which drops the first pass's events. The single
        // "a:start" it counts therefore belongs to the second pass, which Counter(2) still allows.
        std::vector<Events> frames = runFrames(queue, journal);
        EXPECT_EQ(count(frames, "a:start"), 1) << "the second pass still runs";
    }
}

// While the body runs, insertCommand deletes the new command at once, so the count stays at 1.
// addCommand still appends and gives 2. Both probes stay in the subqueue, which is cleaned up with
// the loop.
TEST(CommandLoop, ARunningBodyRefusesInsertedCommands)
{
    Journal journal;
    AbstractCmdQueue queue;
    auto* loop = new CommandLoop(new Counter(1000));
    loop->add(probe("a", journal, -1));
    queue.insertCommand(loop);
    queue.update();
    journal.take();
    loop->getSubQueue(false)->insertCommand(probe("late", journal));
    EXPECT_EQ(journal.take(), (Events { "late:deleted" })) << "neither attached, checked nor queued";
    EXPECT_EQ(loop->getSubQueue(false)->getCommandCount(), 1u);
    loop->getSubQueue(false)->addCommand(probe("added", journal));
    EXPECT_EQ(loop->getSubQueue(false)->getCommandCount(), 2u) << "addCommand appends even while it runs";
}

// A loop with no body ends in the first update, however far away its end condition is.
TEST(CommandLoop, AnEmptyBodyEndsTheLoop)
{
    AbstractCmdQueue queue;
    queue.insertCommand(new CommandLoop(new Counter(1000)));
    EXPECT_FALSE(queue.update());
}

// x ends with code 1. The LastCmdExitCode built with its defaults tests that code against the
// previous command in the body, and 1 leads to the "no" branch, as in the second IfPlan case.
// Counter(1) allows one pass.
TEST(CommandLoop, AnIfInTheBodyTestsItsPredecessor)
{
    Journal journal;
    AbstractCmdQueue queue;
    auto* loop = new CommandLoop(new Counter(1));
    auto* block = new CommandBlockSerial();
    block->add(new LastCmdExitCode());
    loop->add(probe("x", journal, 0, 1))
        .add(new CommandIF(block, probe("yes", journal, 0), probe("no", journal, 0)));
    queue.insertCommand(loop);
    std::vector<Events> frames = runFrames(queue, journal);
    EXPECT_EQ(count(frames, "no:update"), 1);
    EXPECT_EQ(count(frames, "yes:update"), 0);
}
