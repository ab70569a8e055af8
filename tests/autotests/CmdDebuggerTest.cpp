/*
 * Checks the CmdDebugger singleton. dumpQueue appends one line per command, its type name indented
 * five spaces per level of nesting, and keeps the commands it visited in depth-first order.
 * listProfileRecordsInUse returns pointers to the front of the profile table; the test expects at
 * most 1000 of them and a warning when the set count is higher. The singleton's state carries over
 * between tests, so the profile count is set back to zero at the end.
 */
#include "autotests/CmdDebugger.h"
#include "commands/CommandTestKit.h"
#include "commands/blocks/CommandBlock.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using command_test::Probe;

TEST(CmdDebugger, DumpsQueuesIndentedByNesting)
{
    // The outer serial block holds b and then the AND block, which holds c. The dump shows each
    // block's children one level deeper than the block itself.
    AbstractCmdQueue queue;
    auto* inner = new CommandBlockAND();
    Probe* c = new Probe("c", nullptr, -1);
    inner->add(c);
    auto* outer = new CommandBlockSerial();
    Probe* b = new Probe("b", nullptr, -1);
    outer->add(b).add(inner);
    Probe* a = new Probe("a", nullptr, -1);
    Probe* d = new Probe("d", nullptr, -1);
    // Each line of the dump comes from getTypeName, so renaming d makes the dump's last line
    // "Last".
    d->typeName = "Last";
    queue.insertCommand(a);
    queue.insertCommand(outer);
    queue.insertCommand(d);

    std::string text = "before\n";
    CmdDebugger& debugger = CmdDebugger::instance();
    // The dump is appended to the string, so the "before" line stays at the front.
    debugger.dumpQueue(&queue, text);
    EXPECT_EQ(text,
        "before\n"
        "Probe\n"
        "CommandBlockSerial\n"
        "     Probe\n"
        "     CommandBlockAND\n"
        "          Probe\n"
        "Last\n");
    // The commands are listed in pre-order: each block comes before its children, and the children
    // come before the block's next sibling.
    EXPECT_EQ(debugger.getListedCommands(), (std::vector<AbstractCommand*> { a, outer, b, inner, c, d }));

    std::string nothing;
    // A null queue adds nothing to the text.
    debugger.dumpQueue(nullptr, nothing);
    EXPECT_EQ(nothing, "");
}

TEST(CmdDebugger, ListsTheProfilingRecordsInUse)
{
    CmdDebugger& debugger = CmdDebugger::instance();
    const std::vector<CmdProfileRecord>& table = debugger.getProfileRecords();
    ASSERT_EQ(table.size(), CmdDebugger::ProfileRecordCapacity);
    struct Case {
        uint32_t count;
        size_t listed;
        bool warned;
    };
    // The largest uint32 count is still cut to 1000 entries, and it warns the same way as a count
    // of 1001 does.
    for (const Case& test : { Case { 0, 0, false }, Case { 3, 3, false }, Case { 1000, 1000, false },
             Case { 1001, 1000, true }, Case { 0xFFFFFFFFu, 1000, true } }) {
        debugger.setProfileRecordCount(test.count);
        QCC::LogCapture capture;
        std::vector<const CmdProfileRecord*> listed = debugger.listProfileRecordsInUse();
        ASSERT_EQ(listed.size(), test.listed) << test.count;
        for (size_t i = 0; i < listed.size(); ++i) {
            ASSERT_EQ(listed[i], &table[i]);
        }
        EXPECT_EQ(capture.contains("profiling records in use", "WARNING"), test.warned) << test.count;
    }
    // The debugger is a singleton shared with other tests, so the count is set back to zero.
    debugger.setProfileRecordCount(0);
}
