// Serial, parallel, AND and OR blocks.
#include "commands/blocks/CommandBlock.h"

#include "commands/queue/AbstractCmdQueue.h"

#include <algorithm>

CommandBlock& CommandBlock::add(AbstractCommand* command)
{
    // Blocks have NeedCreateQueue; one loaded without it still gets its queue here.
    AbstractCmdQueue* children = getSubQueue(false);
    if (children == nullptr) {
        children = getSubQueue(true);
    }
    children->insertCommand(command);
    return *this;
}

// Returns a copy of the sub-queue's list, so the caller can walk it while children add or remove
// entries. It uses peekSubQueue, so reading an empty block never creates its queue.
std::vector<AbstractCommand*> CommandBlock::children() const
{
    AbstractCmdQueue* children = peekSubQueue();
    if (children == nullptr) {
        return {};
    }
    return { children->getCommands().begin(), children->getCommands().end() };
}

// This is a linear search by pointer. Callers ask it before touching a child from a snapshot,
// because an earlier call may already have removed and deleted that child.
bool CommandBlock::holds(const AbstractCommand* child) const
{
    AbstractCmdQueue* children = peekSubQueue();
    if (children == nullptr) {
        return false;
    }
    const auto& list = children->getCommands();
    return std::find(list.begin(), list.end(), child) != list.end();
}

void CommandBlock::finishChild(AbstractCommand* child)
{
    // A block without a sub-queue has nothing to finish, so this does nothing.
    if (AbstractCmdQueue* children = peekSubQueue()) {
        children->removeCommand(child);
    }
}

bool CommandBlock::updateAllChildren()
{
    for (AbstractCommand* child : children()) {
        // The first holds skips a child that an earlier child's update removed. The second skips
        // one that its own update removed, so it is not finished twice. Only exactly
        // CMD_UPDATE_FINISHED finishes a child; any other value leaves it held. Example: with
        // children A and B, if A's update removes B, B is not updated this step.
        if (holds(child) && child->update() == CMD_UPDATE_FINISHED && holds(child)) {
            finishChild(child);
        }
    }
    AbstractCmdQueue* children = peekSubQueue();
    // A block that never got a sub-queue counts as having no children left.
    return children == nullptr || children->isEmpty();
}

// Serial ------------------------------------------------------------------

int32_t CommandBlockSerial::execute(int32_t phase)
{
    // Only the start phase does work here; every later phase reports running and leaves the
    // stepping to update.
    if (phase != CMD_PHASE_START) {
        return CMD_RESULT_RUNNING;
    }
    AbstractCmdQueue* children = getSubQueue(false);
    if (children == nullptr || children->isEmpty()) {
        return CMD_RESULT_DONE;
    }
    // Each child is attached to the sub-queue, and the queue then runs them in order.
    for (AbstractCommand* child : children->getCommands()) {
        AbstractCmdQueue::attach(child, children);
    }
    return CMD_RESULT_RUNNING;
}

int32_t CommandBlockSerial::update()
{
    const int32_t result = CommandBlock::update();
    // The block answers for its plan: an OR or IF around it must see a failed
    // walk inside, not a blanket success.
    if (result == CMD_UPDATE_FINISHED) {
        // The exit code is copied only once the block has finished and only if it has a sub-queue;
        // otherwise the block's own exitCode stays as it was.
        if (const AbstractCmdQueue* children = peekSubQueue()) {
            exitCode = children->getLastExitCode();
        }
    }
    return result;
}

const std::string& CommandBlockSerial::getTypeName() const
{
    static const std::string name("CommandBlockSerial");
    return name;
}

// Parallel ----------------------------------------------------------------

int32_t CommandBlockParallel::execute(int32_t phase)
{
    // This asks without creating, so a block with no queue ends at the start and reports running
    // in every other phase.
    AbstractCmdQueue* children = getSubQueue(false);
    if (children == nullptr) {
        return phase == CMD_PHASE_START ? CMD_RESULT_DONE : CMD_RESULT_RUNNING;
    }
    for (AbstractCommand* child : this->children()) {
        if (!holds(child)) {
            continue;
        }
        // Attaching happens in every phase, not only at the start, and only for children that are
        // still held.
        AbstractCmdQueue::attach(child, children);
        // At the start each child gets its start phase. A child that is done there and still held
        // is finished at once. Example: if two of three children return CMD_RESULT_DONE, one is
        // left and the block runs.
        if (phase == CMD_PHASE_START && child->execute(CMD_PHASE_START) == CMD_RESULT_DONE && holds(child)) {
            finishChild(child);
        }
    }
    // The block is done only if every child ended during its own start.
    if (phase == CMD_PHASE_START && children->isEmpty()) {
        return CMD_RESULT_DONE;
    }
    return CMD_RESULT_RUNNING;
}

int32_t CommandBlockParallel::update()
{
    // A plain parallel block runs its children side by side like an AND block:
    // the queue's own step would run them one by one and start the front twice.
    return updateAllChildren() ? CMD_UPDATE_FINISHED : CMD_UPDATE_RUNNING;
}

const std::string& CommandBlockParallel::getTypeName() const
{
    static const std::string name("CommandBlockParallel");
    return name;
}

// AND ---------------------------------------------------------------------

int32_t CommandBlockAND::update()
{
    return updateAllChildren() ? CMD_UPDATE_FINISHED : CMD_UPDATE_RUNNING;
}

const std::string& CommandBlockAND::getTypeName() const
{
    static const std::string name("CommandBlockAND");
    return name;
}

// OR ----------------------------------------------------------------------

int32_t CommandBlockOR::update()
{
    // Children are not removed here, so an empty list means the block started with none. Its
    // exitCode is left untouched.
    std::vector<AbstractCommand*> current = children();
    if (current.empty()) {
        // Nothing left that could ever finish it.
        return CMD_UPDATE_FINISHED;
    }
    for (AbstractCommand* child : current) {
        // Children are checked in order. The first held one that answers anything but running
        // (finished, or any other code) decides the block, and later children are not updated in
        // that step.
        if (holds(child) && child->update() != CMD_UPDATE_RUNNING) {
            exitCode = child->exitCode;
            return CMD_UPDATE_FINISHED;
        }
    }
    return CMD_UPDATE_RUNNING;
}

const std::string& CommandBlockOR::getTypeName() const
{
    static const std::string name("CommandBlockOR");
    return name;
}
