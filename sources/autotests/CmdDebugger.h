// CmdDebugger: the process-wide command debugger of the debug views. For now
// it lists the commands of a queue tree as indented text.
#pragma once

#include <string>
#include <vector>

class AbstractCmdQueue;
class AbstractCommand;

class CmdDebugger {
public:
    // The one debugger, made on first use.
    static CmdDebugger& instance();

    // Appends one line per command of the queue tree: five spaces per level
    // of nesting (0 for `queue`), the command's getName, a line break; a
    // command's sub-queue follows its line one level deeper. The listed
    // commands are replaced by the commands written, in that order. A null
    // queue appends nothing.
    void dumpQueue(const AbstractCmdQueue* queue, std::string& text);

    const std::vector<AbstractCommand*>& getListedCommands() const { return listedCommands; }

private:
    std::vector<AbstractCommand*> listedCommands;
};
