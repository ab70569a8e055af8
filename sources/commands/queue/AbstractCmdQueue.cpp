// AbstractCmdQueue: insertion, the update step, clearing and searching.
// Saving and loading are in CommandPersistence.cpp.
#include "commands/queue/AbstractCmdQueue.h"

#include "foundation/log/Log.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Each clear marks the commands it will remove with a number of its own, so
// a clear started from a finish phase never confuses them with its caller's.
uint32_t g_lastClearMark = 0;

// Restart answers one step accepts before it gives up until the next step.
constexpr int32_t kMaxRestartsPerStep = 10000;

} // namespace

AbstractCmdQueue::~AbstractCmdQueue()
{
    // No call of ours can be under way any more (an exception may have left
    // the mark behind); the running command goes like the rest.
    m_working = nullptr;
    clear(false, false);
    if (!commands.empty()) {
        // Finish phases queued more work into the dying queue; nothing will run it.
        logWarning(
            "AbstractCmdQueue: %zu commands added while the queue was deleted are dropped", commands.size());
        while (!commands.empty()) {
            AbstractCommand* command = commands.front();
            commands.pop_front();
            if (!command->m_leaving) {
                delete command;
            }
        }
    }
}

void AbstractCmdQueue::attach(AbstractCommand* command, AbstractCmdQueue* queue)
{
    if (command == nullptr) {
        return;
    }
    command->queue = queue;
    if (queue != nullptr) {
        command->owner = queue->owner;
    }
    AbstractCmdQueue* sub = command->getSubQueue(false);
    if (sub != nullptr) {
        sub->parentCommand = command;
        sub->owner = command->owner;
    }
}

bool AbstractCmdQueue::admit(AbstractCommand* command)
{
    attach(command, this);
    if (command->execute(CMD_PHASE_CHECK) != CMD_RESULT_DONE) {
        return true;
    }
    command->m_leaving = true;
    command->execute(CMD_PHASE_FINISH);
    delete command;
    return false;
}

void AbstractCmdQueue::insertCommand(AbstractCommand* command, AbstractCommand* after)
{
    if (command == nullptr || !admit(command)) {
        return;
    }
    if (insertAfter != nullptr) {
        after = insertAfter;
    }
    auto position = after != nullptr ? std::find(commands.begin(), commands.end(), after) : commands.end();
    if (position == commands.end()) {
        commands.push_back(command);
    } else {
        commands.insert(std::next(position), command);
    }
}

void AbstractCmdQueue::addCommand(AbstractCommand* command)
{
    if (command == nullptr || !admit(command)) {
        return;
    }
    commands.push_back(command);
    frontStarted = false;
}

bool AbstractCmdQueue::settleWorking(AbstractCommand* command)
{
    m_working = nullptr;
    if (!m_workingRemoved) {
        return false;
    }
    // Removed during its own call: already finished and unlinked.
    m_workingRemoved = false;
    updating = false;
    delete command;
    return true;
}

bool AbstractCmdQueue::update()
{
    int32_t restarts = 0;
    while (!commands.empty()) {
        AbstractCommand* command = commands.front();
        updating = true;
        if (!frontStarted) {
            m_working = command;
            int32_t result = command->execute(CMD_PHASE_START);
            if (settleWorking(command)) {
                return !commands.empty();
            }
            lastExitCode = command->exitCode;
            if (result == CMD_RESULT_RESTART) {
                if (++restarts < kMaxRestartsPerStep) {
                    continue;
                }
                // A start phase that never settles would hang the game; try again next step.
                logWarning("AbstractCmdQueue: %s asked for a restart %d times in one step",
                    command->getTypeName().c_str(), restarts);
                updating = false;
                return true;
            }
            if (result == CMD_RESULT_RUNNING) {
                frontStarted = true;
            }
        }
        if (frontStarted) {
            m_working = command;
            int32_t finished = command->update();
            if (settleWorking(command)) {
                return !commands.empty();
            }
            if (finished == CMD_UPDATE_RUNNING) {
                lastExitCode = command->exitCode;
                updating = false;
                return true;
            }
        }
        lastExitCode = command->exitCode;
        // The command may have moved during its calls; find it again.
        auto position = std::find(commands.begin(), commands.end(), command);
        if (position != commands.end()) {
            dispose(position);
        }
        frontStarted = false;
        updating = false;
    }
    return false;
}

AbstractCommand* AbstractCmdQueue::getCurrentCommand() const
{
    return commands.empty() ? nullptr : commands.front();
}

AbstractCommand* AbstractCmdQueue::getParentCommand() const
{
    return parentCommand;
}

void AbstractCmdQueue::beforeUnlink(CommandList::iterator /*position*/)
{
}

bool AbstractCmdQueue::dispose(CommandList::iterator position)
{
    AbstractCommand* command = *position;
    if (command->m_leaving) {
        return false;
    }
    command->m_leaving = true;
    command->execute(CMD_PHASE_FINISH);
    // The position stays valid: nobody else unlinks a leaving command.
    beforeUnlink(position);
    if (position == commands.begin()) {
        // Whatever comes to the front next has not been started.
        frontStarted = false;
    }
    commands.erase(position);
    if (command == m_working) {
        m_workingRemoved = true;
    } else {
        delete command;
    }
    return true;
}

void AbstractCmdQueue::clear(bool keepUninterruptible, bool keepImportant)
{
    if (commands.empty()) {
        return;
    }
    auto first = commands.begin();
    if (keepUninterruptible && commands.front()->Uninterruptible) {
        ++first;
    } else {
        frontStarted = false;
    }
    uint32_t mark = ++g_lastClearMark;
    for (auto it = first; it != commands.end(); ++it) {
        AbstractCommand* command = *it;
        if (!(keepImportant && command->IsImportant) && !command->m_leaving) {
            command->m_clearMark = mark;
        }
    }
    // Finish phases may change the list; look for the next marked command afresh each time.
    for (;;) {
        auto next = std::find_if(commands.begin(), commands.end(), [mark](const AbstractCommand* command) {
            return command->m_clearMark == mark && !command->m_leaving;
        });
        if (next == commands.end()) {
            break;
        }
        dispose(next);
    }
}

void AbstractCmdQueue::removeCommand(AbstractCommand* command)
{
    auto position = std::find(commands.begin(), commands.end(), command);
    if (position != commands.end()) {
        dispose(position);
    }
}

AbstractCommand* AbstractCmdQueue::findCommand(const std::string& typeName) const
{
    for (AbstractCommand* command : commands) {
        if (command->getTypeName() == typeName) {
            return command;
        }
    }
    return nullptr;
}

AbstractCommand* AbstractCmdQueue::findCommandRecursive(const std::string& typeName, bool recursive) const
{
    if (!recursive) {
        return findCommand(typeName);
    }
    // Depth first without recursion: a stack of positions, one per open queue.
    std::vector<std::pair<CommandList::const_iterator, CommandList::const_iterator>> open;
    open.emplace_back(commands.begin(), commands.end());
    while (!open.empty()) {
        auto& [position, end] = open.back();
        if (position == end) {
            open.pop_back();
            continue;
        }
        AbstractCommand* command = *position;
        ++position;
        if (command->getTypeName() == typeName) {
            return command;
        }
        AbstractCmdQueue* sub = command->peekSubQueue();
        if (sub != nullptr) {
            open.emplace_back(sub->commands.begin(), sub->commands.end());
        }
    }
    return nullptr;
}

AbstractCommand* AbstractCmdQueue::findCommandRecursive(const std::string& typeName) const
{
    return findCommandRecursive(typeName, true);
}

bool AbstractCmdQueue::hasActiveCommand(const std::string& typeName) const
{
    for (const AbstractCmdQueue* level = this; level != nullptr && !level->commands.empty();) {
        AbstractCommand* command = level->commands.front();
        if (command->getTypeName() == typeName) {
            return true;
        }
        level = command->peekSubQueue();
    }
    return false;
}

const std::string& AbstractCmdQueue::getCommandPath() const
{
    static std::string path;
    path.clear();
    for (const AbstractCmdQueue* level = this; level != nullptr && !level->commands.empty();) {
        AbstractCommand* command = level->commands.front();
        if (!path.empty()) {
            path += '.';
        }
        path += command->getTypeName();
        level = command->peekSubQueue();
    }
    return path;
}
