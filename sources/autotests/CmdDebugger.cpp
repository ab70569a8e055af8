// The command debugger: queue listing and the profiling records.
#include "autotests/CmdDebugger.h"

#include "commands/queue/AbstractCmdQueue.h"
#include "foundation/log/Log.h"

#include <vector>

CmdDebugger& CmdDebugger::instance()
{
    static CmdDebugger debugger;
    return debugger;
}

CmdDebugger::CmdDebugger()
    : profileRecords(ProfileRecordCapacity)
{
}

std::vector<const CmdProfileRecord*> CmdDebugger::listProfileRecordsInUse() const
{
    // The count can exceed the table; reading is clamped to the table's size, and records in use
    // are the first count entries.
    size_t count = profileRecordCount;
    if (count > profileRecords.size()) {
        logWarning("CmdDebugger: %u profiling records in use, but the table holds %zu; reading the table",
            profileRecordCount, profileRecords.size());
        count = profileRecords.size();
    }
    std::vector<const CmdProfileRecord*> inUse;
    inUse.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        inUse.push_back(&profileRecords[i]);
    }
    return inUse;
}

void CmdDebugger::dumpQueue(const AbstractCmdQueue* queue, std::string& text)
{
    // The list is refilled on each call in printing order, so entry i matches line i of what this
    // call appends; the text itself is appended to, never cleared.
    listedCommands.clear();
    if (queue == nullptr) {
        return;
    }
    // Depth first without recursion: plans can be very deep.
    using Position = AbstractCmdQueue::CommandList::const_iterator;
    struct Open {
        Position next;
        Position end;
    };
    std::vector<Open> open;
    open.push_back({ queue->getCommands().begin(), queue->getCommands().end() });
    while (!open.empty()) {
        Open& level = open.back();
        if (level.next == level.end) {
            open.pop_back();
            continue;
        }
        AbstractCommand* command = *level.next;
        // The parent's position moves past this command before the child level is pushed, so the
        // walk resumes at the next sibling; level is not used after push_back, which may
        // reallocate the vector.
        ++level.next;
        // Five spaces per nesting level: top-level commands get none, their sub-commands five, the
        // next level ten.
        text.append(5 * (open.size() - 1), ' ');
        command->getName(text);
        text += '\n';
        listedCommands.push_back(command);
        if (const AbstractCmdQueue* sub = command->peekSubQueue()) {
            open.push_back({ sub->getCommands().begin(), sub->getCommands().end() });
        }
    }
}
