// The daily-processes block and its never-ending child.
#include "StrategicLevel/map/SLDailyProcesses.h"

#include "commands/queue/AbstractCmdQueue.h"
#include "foundation/log/Log.h"

const std::string& SLInfiniteEmptyCommand::getTypeName() const
{
    static const std::string name("SLInfiniteEmptyCommand");
    return name;
}

SLDailyProcesses::SLDailyProcesses()
{
    // Added during construction, so a fresh block already holds the child that never finishes.
    add(new SLInfiniteEmptyCommand());
}

const std::string& SLDailyProcesses::getTypeName() const
{
    static const std::string name("SLDailyProcesses");
    return name;
}

bool SLDailyProcesses::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    // The base class restores the saved children first; only after that can the queue be searched
    // for the never-ending one.
    if (!CommandBlockParallel::load(node)) {
        return false;
    }
    AbstractCmdQueue* processes = getSubQueue(true);
    // Found by the same name its getTypeName returns.
    if (processes->findCommand("SLInfiniteEmptyCommand") == nullptr) {
        logWarning("SLDailyProcesses: the saved block holds no \"SLInfiniteEmptyCommand\"; one is added");
        processes->insertCommand(new SLInfiniteEmptyCommand());
    }
    return true;
}
