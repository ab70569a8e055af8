/*
 * Exercises the commands that call a member or a function object from a queue, and the queue that
 * hands its owner object to its commands. Each test fills an AbstractCmdQueue with heap-allocated
 * commands, drives it with update(), and checks call counts, deletions and type names.
 * CountingFunction reports its calls and its own deletion through counters that outlive it, so a
 * test can see whether a command deleted its target.
 */
#include "commands/queue/CmdCallFunction.h"
#include "commands/queue/ObjectCmdQueue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The members bump calls, and those with an argument keep it in lastArgument; answer is what the
// stepping members return to the repeating commands.
struct Target {
    int calls = 0;
    int lastArgument = 0;
    bool answer = false;

    bool step()
    {
        ++calls;
        return answer;
    }
    bool stepWith(int value)
    {
        ++calls;
        lastArgument = value;
        return answer;
    }
    void touch() { ++calls; }
    int touchWith(const std::string& text)
    {
        ++calls;
        lastArgument = static_cast<int>(text.size());
        return 0;
    }
};

// Counts its calls and deletions through outside counters.
class CountingFunction : public GlobalFunction {
public:
    // call() answers true once the count passes trueAfter, so trueAfter 3 gives false, false,
    // false, true.
    CountingFunction(int* calls, int* deletions, int trueAfter)
        : calls(calls)
        , deletions(deletions)
        , trueAfter(trueAfter)
    {
    }
    // Counted through a pointer, because the object is gone once this runs.
    ~CountingFunction() override { ++*deletions; }
    bool call() override { return ++*calls > trueAfter; }

    int* calls;
    int* deletions;
    int trueAfter;
};

// Counts updates until one returns false, capped at limit so a command that never finishes cannot
// hang the test; a queue that empties in its first update gives 1.
int updatesUntilEmpty(AbstractCmdQueue& queue, int limit = 10)
{
    int updates = 0;
    while (updates < limit) {
        ++updates;
        if (!queue.update()) {
            break;
        }
    }
    return updates;
}

} // namespace

TEST(CmdCallFunction, RepeatingFormsRunUntilTheMemberAnswersTrue)
{
    Target target;
    AbstractCmdQueue queue;
    queue.insertCommand(new CmdCallFunction0<Target>(&target, &Target::step));
    queue.insertCommand(new CmdCallFunction1<Target, int>(&target, &Target::stepWith, 42));
    queue.update();
    queue.update();
    // With answer false, two updates call step twice and leave CmdCallFunction0 current, so only
    // the front command runs while it repeats.
    EXPECT_EQ(target.calls, 2);
    EXPECT_EQ(queue.getCurrentCommand()->getTypeName(), "CmdCallFunction0");
    target.answer = true;
    // Once step answers true, the same update finishes the first command and runs the second,
    // which also answers true, so calls reach 4.
    EXPECT_FALSE(queue.update()) << "both finish in this step";
    EXPECT_EQ(target.calls, 4);
    EXPECT_EQ(target.lastArgument, 42);
}

TEST(CmdCallFunction, GeneralFormsCallOnce)
{
    Target target;
    AbstractCmdQueue queue;
    queue.insertCommand(new CmdCallFunctionGeneral0<Target, void>(&target, 0, &Target::touch));
    queue.insertCommand(
        new CmdCallFunctionGeneral1<Target, int, const std::string&>(&target, "four", 0, &Target::touchWith));
    EXPECT_EQ(queue.getCommands().back()->getTypeName(), "CmdCallFunctionGeneral1");
    // Both general forms finish after one call whatever they return, so one update empties the
    // queue.
    EXPECT_FALSE(queue.update());
    EXPECT_EQ(target.calls, 2);
    EXPECT_EQ(target.lastArgument, 4);
}

TEST(CmdCallFunction, GeneralRetRepeatsOnlyWithItsOption)
{
    struct Case {
        uint8_t option;
        int trueAfter;
        int expectedUpdates;
        int expectedCalls;
    };
    // Rows are option, trueAfter, updates, calls. With CALL_REPEAT_UNTIL_TRUE and trueAfter 3 the
    // fourth call answers true, giving 4 updates; without that bit one call ends the command;
    // trueAfter 0 answers true at once.
    const Case cases[] = {
        { 0, 3, 1, 1 },
        { CALL_REPEAT_UNTIL_TRUE, 3, 4, 4 },
        { CALL_REPEAT_UNTIL_TRUE | CALL_OWNS_TARGET, 0, 1, 1 },
        { CALL_OWNS_TARGET, 5, 1, 1 },
    };
    for (const Case& c : cases) {
        int calls = 0;
        int deletions = 0;
        auto* function = new CountingFunction(&calls, &deletions, c.trueAfter);
        {
            AbstractCmdQueue queue;
            queue.insertCommand(new CmdCallFunctionGeneral0Ret<CountingFunction>(function, c.option));
            EXPECT_EQ(updatesUntilEmpty(queue), c.expectedUpdates) << "option " << int(c.option);
            EXPECT_EQ(calls, c.expectedCalls) << "option " << int(c.option);
            EXPECT_EQ(deletions, (c.option & CALL_OWNS_TARGET) ? 1 : 0) << "deleted by the finish phase";
        }
        // Without CALL_OWNS_TARGET the test deletes the function itself, so every case ends with
        // exactly one deletion.
        if ((c.option & CALL_OWNS_TARGET) == 0) {
            delete function;
        }
        EXPECT_EQ(deletions, 1);
    }
}

TEST(CmdCallFunction, AnOwnedTargetIsDeletedEvenWithoutAFinishPhase)
{
    int calls = 0;
    int deletions = 0;
    // A command deleted without ever running still deletes a target it owns.
    auto* command = new CmdCallFunctionGeneral0Ret<CountingFunction>(
        new CountingFunction(&calls, &deletions, 0), CALL_OWNS_TARGET);
    delete command;
    EXPECT_EQ(deletions, 1);
}

namespace {

class Unit {
public:
    virtual ~Unit() = default;
};
class Soldier : public Unit { };

class UnitOrder : public ObjectCommand<Unit> { };

} // namespace

TEST(ObjectCmdQueue, CommandsSeeTheirOwnerTyped)
{
    Soldier soldier;
    ObjectCmdQueue<Unit> queue(&soldier);
    auto* order = new UnitOrder();
    queue.insertCommand(order);
    EXPECT_EQ(order->getObjectOwner(), &soldier);

    std::string params = "old";
    // With an owner, getParams replaces params with the readable name of the owner's dynamic
    // class.
    order->getParams(params);
    EXPECT_EQ(params, "(anonymous namespace)::Soldier") << "the most derived class, with its namespace";

    // The sub-queue must be typed to the same owner, with order as its parent command.
    AbstractCmdQueue* sub = order->getSubQueue(true);
    auto* typed = dynamic_cast<ObjectCmdQueue<Unit>*>(sub);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->getObjectOwner(), &soldier);
    EXPECT_EQ(sub->getParentCommand(), order);

    // A command never put into a queue has no owner, and getParams then empties params.
    UnitOrder loose;
    loose.getParams(params);
    EXPECT_EQ(params, "");
}
