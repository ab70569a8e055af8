// CommandLoop, its body queue and CommandBreakLoop.
#include "commands/blocks/CommandLoop.h"

#include "commands/queue/CommandPersistence.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

#include <iterator>
#include <utility>

// CmdQueueLoop --------------------------------------------------------------

CmdQueueLoop::CmdQueueLoop(AbstractCommand* loop, AbstractCommand* endCondition)
    : cursor(commands.end())
    , endCondition(endCondition)
{
    // The parent link lets commands in the body walk up to the loop; CommandBreakLoop relies on
    // this.
    setParentCommand(loop);
    if (loop != nullptr) {
        setOwner(loop->owner);
    }
}

void CmdQueueLoop::insertCommand(AbstractCommand* command, AbstractCommand* after)
{
    // While no pass runs, the body can grow through the base queue. Once a pass runs, the cursor
    // walks the list.
    if (!running) {
        AbstractCmdQueue::insertCommand(command, after);
        return;
    }
    if (command != nullptr) {
        // The running body cannot take it, and nobody else holds it.
        logWarning("CmdQueueLoop: %s cannot join a running loop body; it is dropped",
            command->getTypeName().c_str());
        delete command;
    }
}

void CmdQueueLoop::rewind(size_t position)
{
    // Every body command is attached again on each rewind, so each pass starts from a fresh
    // attachment.
    for (AbstractCommand* command : commands) {
        attach(command, this);
    }
    cursor = commands.begin();
    // The cursor moves at most to the end. Example: with a 3-command body, position 5 leaves the
    // cursor at the end, so the next update returns false and the loop ends.
    for (size_t i = 0; i < position && cursor != commands.end(); ++i) {
        ++cursor;
    }
    running = true;
    // This makes the next update give the command at the cursor its start phase.
    currentStarted = false;
}

size_t CmdQueueLoop::getCursorIndex() const
{
    return static_cast<size_t>(std::distance(commands.begin(), CommandList::const_iterator(cursor)));
}

void CmdQueueLoop::beforeUnlink(CommandList::iterator position)
{
    // The cursor steps past a command that is about to be unlinked, so it never points at a
    // removed entry. The next command then gets its own start.
    if (position == cursor) {
        ++cursor;
        currentStarted = false;
    }
}

bool CmdQueueLoop::update()
{
    // The cursor is at the end before any rewind and after the loop is over; in both cases the
    // loop has nothing to step.
    if (cursor == commands.end()) {
        return false;
    }
    for (;;) {
        AbstractCommand* command = *cursor;
        updating = true;
        // The start phase runs once per command per pass. m_working is set before each call, so
        // settleWorking can tell whether the call removed that command.
        if (!currentStarted) {
            m_working = command;
            command->execute(CMD_PHASE_START);
            currentStarted = true;
            if (settleWorking(command)) {
                // Removed by its own start; the cursor has moved on past it.
                return true;
            }
        }
        m_working = command;
        const int32_t finished = command->update();
        updating = false;
        if (settleWorking(command)) {
            return true;
        }
        // Any answer other than exactly finished keeps the cursor on this command for the next
        // step.
        if (finished != CMD_UPDATE_FINISHED) {
            return true;
        }
        // Kept as a queue step keeps it, so an IF in the body can test its predecessor.
        lastExitCode = command->exitCode;
        ++cursor;
        currentStarted = false;
        if (cursor != commands.end()) {
            // The for loop keeps going in the same step, so several commands that finish at once
            // can all pass in one update.
            continue;
        }
        // End of a pass.
        if (breakRequested) {
            return false;
        }
        // A break requested during the pass wins over the end condition.
        if (endCondition == nullptr) {
            logWarning("CmdQueueLoop: the loop has no end condition; it ends after this pass");
            return false;
        }
        // The end condition is updated once per pass. Any answer but running ends the loop.
        // Example: a condition that first finishes after the third pass gives three passes.
        if (endCondition->update() != CMD_UPDATE_RUNNING) {
            return false;
        }
        cursor = commands.begin();
        // Passes after the first are not re-attached, unlike rewind. An empty body ends the loop
        // here.
        return cursor != commands.end();
    }
}

// CommandLoop ---------------------------------------------------------------

CommandLoop::CommandLoop() = default;

CommandLoop::CommandLoop(AbstractCommand* endCondition)
    : endCondition(endCondition)
{
}

CommandLoop::~CommandLoop()
{
    deleteOperand(std::exchange(endCondition, nullptr));
}

CmdQueueLoop* CommandLoop::getLoopQueue()
{
    // This is null if the body queue is of another type.
    return dynamic_cast<CmdQueueLoop*>(getSubQueue(true));
}

int32_t CommandLoop::execute(int32_t phase)
{
    if (phase != CMD_PHASE_START) {
        return CMD_RESULT_RUNNING;
    }
    CmdQueueLoop* body = getLoopQueue();
    if (body == nullptr) {
        logWarning("CommandLoop: the body is not a loop queue; the loop ends");
        return CMD_RESULT_DONE;
    }
    // The loaded position and break are used once and then cleared, so a later start begins afresh
    // at position 0.
    if (resumeCursor >= 0) {
        body->rewind(static_cast<size_t>(resumeCursor));
        if (resumeBreak) {
            body->requestBreak();
        }
        resumeCursor = -1;
        resumeBreak = false;
    } else {
        body->rewind(0);
    }
    return CMD_RESULT_RUNNING;
}

const std::string& CommandLoop::getTypeName() const
{
    static const std::string name("CommandLoop");
    return name;
}

AbstractCmdQueue* CommandLoop::getSubQueue(bool /*create*/)
{
    // The create flag is ignored, so the body queue always exists.
    return AbstractCommand::getSubQueue(true);
}

void CommandLoop::createSubQueue()
{
    adoptSubQueue(new CmdQueueLoop(this, endCondition));
}

void CommandLoop::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    AbstractCommand::save(node);
    if (!CommandPersistence::isObject(node)) {
        return;
    }
    if (endCondition != nullptr) {
        saveOperand(endCondition, CommandPersistence::freshObjectChild(node, "EndCondition"));
    }
    // A running body reports its live cursor. Otherwise a loaded position that has not yet been
    // used is kept, and -1 is saved only when neither applies.
    auto* body = dynamic_cast<CmdQueueLoop*>(peekSubQueue());
    int32_t position = -1;
    if (body != nullptr && body->isRunning()) {
        position = static_cast<int32_t>(body->getCursorIndex());
    } else if (resumeCursor >= 0) {
        position = resumeCursor;
    }
    CommandPersistence::setInteger(node, "LoopCursor", position);
    CommandPersistence::setBoolean(node, "BreakRequested",
        body != nullptr && body->isRunning() ? body->isBreakRequested() : resumeBreak);
}

bool CommandLoop::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!AbstractCommand::load(node)) {
        return false;
    }
    deleteOperand(std::exchange(
        endCondition, AbstractCommand::createFromAttribute(Attr::getChild(node, "EndCondition"))));
    if (endCondition == nullptr) {
        logWarning("CommandLoop: \"%s\" has no end condition; the loop will end after one pass",
            node ? node->name.c_str() : "(null)");
    }
    // A body that already exists still points at the end condition deleted just above, so it is
    // given the new one.
    if (auto* body = dynamic_cast<CmdQueueLoop*>(peekSubQueue())) {
        body->setEndCondition(endCondition);
    }
    resumeCursor = -1;
    CommandPersistence::readInteger(node, "LoopCursor", resumeCursor);
    // Values below -1 are rejected. A value past the body's end is kept, and on resume it ends the
    // loop at once.
    if (resumeCursor < -1) {
        logWarning(
            "CommandLoop: \"LoopCursor\" %d is no body position; the loop starts afresh", resumeCursor);
        resumeCursor = -1;
    }
    resumeBreak = false;
    CommandPersistence::readBoolean(node, "BreakRequested", resumeBreak);
    return true;
}

// CommandBreakLoop ----------------------------------------------------------

int32_t CommandBreakLoop::update()
{
    // The search climbs from queue to parent command, then to that command's queue. The nearest
    // enclosing loop is found first.
    for (AbstractCmdQueue* level = queue; level != nullptr;) {
        AbstractCommand* parent = level->getParentCommand();
        if (parent == nullptr) {
            break;
        }
        if (parent->getTypeName() == "CommandLoop") {
            // A command named CommandLoop whose sub-queue is not a CmdQueueLoop is passed over,
            // and the search climbs on.
            if (auto* body = dynamic_cast<CmdQueueLoop*>(parent->peekSubQueue())) {
                body->requestBreak();
                return CMD_UPDATE_FINISHED;
            }
        }
        level = parent->getQueue();
    }
    // With no loop above it, the command still finishes, but with exit code 1.
    exitCode = 1;
    return CMD_UPDATE_FINISHED;
}

const std::string& CommandBreakLoop::getTypeName() const
{
    static const std::string name("CommandBreakLoop");
    return name;
}
