#include "autotests/CmdDebugger.h"
#include "commands/CommandTestKit.h"
#include "commands/blocks/CommandBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using command_test::Probe;

TEST(CmdDebugger, DumpsQueuesIndentedByNesting)
{
    AbstractCmdQueue queue;
    auto* inner = new CommandBlockAND();
    Probe* c = new Probe("c", nullptr, -1);
    inner->add(c);
    auto* outer = new CommandBlockSerial();
    Probe* b = new Probe("b", nullptr, -1);
    outer->add(b).add(inner);
    Probe* a = new Probe("a", nullptr, -1);
    Probe* d = new Probe("d", nullptr, -1);
    d->typeName = "Last";
    queue.insertCommand(a);
    queue.insertCommand(outer);
    queue.insertCommand(d);

    std::string text = "before\n";
    CmdDebugger& debugger = CmdDebugger::instance();
    debugger.dumpQueue(&queue, text);
    EXPECT_EQ(text,
        "before\n"
        "Probe\n"
        "CommandBlockSerial\n"
        "     Probe\n"
        "     CommandBlockAND\n"
        "          Probe\n"
        "Last\n");
    EXPECT_EQ(debugger.getListedCommands(), (std::vector<AbstractCommand*> { a, outer, b, inner, c, d }));

    std::string nothing;
    debugger.dumpQueue(nullptr, nothing);
    EXPECT_EQ(nothing, "");
}
