// The command debugger's queue listing.
#include "autotests/CmdDebugger.h"

#include "commands/queue/AbstractCmdQueue.h"

#include <utility>

CmdDebugger& CmdDebugger::instance()
{
    static CmdDebugger debugger;
    return debugger;
}

void CmdDebugger::dumpQueue(const AbstractCmdQueue* queue, std::string& text)
{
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
        ++level.next;
        text.append(5 * (open.size() - 1), ' ');
        command->getName(text);
        text += '\n';
        listedCommands.push_back(command);
        if (const AbstractCmdQueue* sub = command->peekSubQueue()) {
            open.push_back({ sub->getCommands().begin(), sub->getCommands().end() });
        }
    }
}
