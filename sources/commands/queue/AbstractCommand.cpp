// AbstractCommand: phases, the base update and the sub-queue. Saving and
// loading are in CommandPersistence.cpp.
#include "commands/queue/AbstractCommand.h"

#include "commands/queue/AbstractCmdQueue.h"
#include "commands/queue/CommandPersistence.h"
#include "commands/queue/CommandRelease.h"

AbstractCommand::~AbstractCommand()
{
    CommandPersistence::forget(this);
    // The sub-queue is detached before it is released, so this command never points at a queue
    // that is being torn down; CommandRelease then owns it.
    CommandRelease::releaseQueue(takeSubQueue());
}

int32_t AbstractCommand::execute(int32_t /*phase*/)
{
    return CMD_RESULT_RUNNING;
}

int32_t AbstractCommand::update()
{
    // Passing false still creates a queue when NeedCreateQueue is set. That new, empty queue's
    // update returns false, so such a command finishes on its first update.
    AbstractCmdQueue* queueToRun = getSubQueue(false);
    if (queueToRun == nullptr) {
        // Nothing to run: a command without a sub-queue has nothing left to do.
        return CMD_UPDATE_FINISHED;
    }
    return queueToRun->update() ? CMD_UPDATE_RUNNING : CMD_UPDATE_FINISHED;
}

const std::string& AbstractCommand::getTypeName() const
{
    static const std::string name("AbstractCommand");
    return name;
}

void AbstractCommand::getName(std::string& text) const
{
    text += getTypeName();
}

void AbstractCommand::getParams(std::string& text) const
{
    text.clear();
}

AbstractCmdQueue* AbstractCommand::getSubQueue(bool create)
{
    // A queue that already exists is returned as it is, whatever create says. For example,
    // getSubQueue(true) on a command that already holds a queue makes nothing.
    if (subQueue == nullptr && (create || NeedCreateQueue)) {
        createSubQueue();
    }
    return subQueue;
}

void AbstractCommand::createSubQueue()
{
    adoptSubQueue(new AbstractCmdQueue());
}

void AbstractCommand::adoptSubQueue(AbstractCmdQueue* created)
{
    // Adopting the queue already held would otherwise make releaseQueue delete it and leave
    // subQueue dangling.
    if (created == subQueue) {
        return;
    }
    if (created != nullptr) {
        created->setParentCommand(this);
        created->setOwner(owner);
    }
    CommandRelease::releaseQueue(takeSubQueue());
    subQueue = created;
}

AbstractCmdQueue* AbstractCommand::takeSubQueue()
{
    AbstractCmdQueue* taken = subQueue;
    subQueue = nullptr;
    return taken;
}

void AbstractCommand::deleteOperand(AbstractCommand* command)
{
    CommandRelease::releaseCommand(command);
}
