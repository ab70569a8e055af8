// AbstractCmdQueue: an ordered list of owned commands run one after another
// from the front.
//
// The queue owns every command handed to insertCommand or addCommand, even
// one its check phase deletes at once. Nothing here keeps time: the owner
// calls update() once per step of its own. A command may clear or remove
// commands of its own queue from inside its phases or its update; the queue
// then finishes and unlinks them at once and deletes the running one only
// after its call has returned.
#pragma once

#include "commands/queue/AbstractCommand.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

class AbstractCmdQueue {
public:
    using CommandList = std::list<AbstractCommand*>;

    AbstractCmdQueue() = default;
    // Clears (finishing and deleting every command, sub-queues included).
    virtual ~AbstractCmdQueue();

    AbstractCmdQueue(const AbstractCmdQueue&) = delete;
    AbstractCmdQueue& operator=(const AbstractCmdQueue&) = delete;

    // Takes ownership. Attaches and checks the command; a check answering
    // CMD_RESULT_DONE finishes and deletes it. Otherwise it goes behind
    // insertAfter when set, else behind `after` when that is in the queue,
    // else at the end. A null command is ignored.
    virtual void insertCommand(AbstractCommand* command, AbstractCommand* after = nullptr);
    // Takes ownership. Attaches and checks as insertCommand, appends, and
    // makes the next update start the front command again.
    virtual void addCommand(AbstractCommand* command);
    // One step: starts, updates, finishes and deletes front commands until
    // one keeps running. True while a command runs after the step, false when
    // the queue is (or became) empty.
    virtual bool update();
    // The front command or null.
    virtual AbstractCommand* getCurrentCommand() const;
    virtual AbstractCommand* getParentCommand() const;
    // Writes the queue under a new object child "AbstractCmdQueue" of `node`.
    virtual void save(const SharedPtr<Attr::AbstractAttribute>& node);
    // Clears the queue, then re-creates its commands from `node`'s
    // "AbstractCmdQueue" child. False when that child is missing. Commands
    // that cannot be re-created are skipped with a log line.
    virtual bool load(const SharedPtr<Attr::AbstractAttribute>& node);

    // Finishes and deletes the commands, except a started front command with
    // Uninterruptible (keepUninterruptible) and commands with IsImportant
    // (keepImportant). Commands added while the clear runs stay.
    void clear(bool keepUninterruptible, bool keepImportant);
    // Finishes and deletes the command when it is in this queue.
    void removeCommand(AbstractCommand* command);
    // The first command with exactly this type name, or null.
    AbstractCommand* findCommand(const std::string& typeName) const;
    // As findCommand; with `recursive` a command that does not match has its
    // sub-queue searched, depth first, before the next command is tried.
    AbstractCommand* findCommandRecursive(const std::string& typeName, bool recursive) const;
    AbstractCommand* findCommandRecursive(const std::string& typeName) const;
    // True when a command on the chain of running commands (front command,
    // the front of its sub-queue, and so on) has the type name.
    bool hasActiveCommand(const std::string& typeName) const;
    // The type names along that chain joined by "."; empty for an empty
    // queue. One shared text, overwritten by the next call.
    const std::string& getCommandPath() const;

    // Attaches a command to a queue (which may be null): queue pointer, owner
    // copied from the queue, and the command's sub-queue (asked for without
    // forcing creation) re-parented to it. One level deep only.
    static void attach(AbstractCommand* command, AbstractCmdQueue* queue);

    const CommandList& getCommands() const { return commands; }
    size_t getCommandCount() const { return commands.size(); }
    bool isEmpty() const { return commands.empty(); }
    bool isFrontStarted() const { return frontStarted; }
    bool isUpdating() const { return updating; }
    int32_t getLastExitCode() const { return lastExitCode; }
    void setLastExitCode(int32_t code) { lastExitCode = code; }
    void* getOwner() const { return owner; }
    void setOwner(void* object) { owner = object; }
    void setParentCommand(AbstractCommand* command) { parentCommand = command; }
    AbstractCommand* getInsertAfter() const { return insertAfter; }
    void setInsertAfter(AbstractCommand* command) { insertAfter = command; }

protected:
    // Attaches and checks a command; false when the check ended it (it is
    // then finished and deleted).
    bool admit(AbstractCommand* command);
    // Calls the finish phase of the command at `position`, unlinks and
    // deletes it. Returns false when the command is already leaving.
    bool dispose(CommandList::iterator position);
    // Called just before the command at `position` is unlinked.
    virtual void beforeUnlink(CommandList::iterator position);

    CommandList commands;
    AbstractCommand* parentCommand = nullptr;
    bool frontStarted = false;
    bool updating = false;
    int32_t lastExitCode = 0;
    void* owner = nullptr;
    AbstractCommand* insertAfter = nullptr;

    // The command update() is calling into; when it is removed meanwhile its
    // deletion waits until that call has returned.
    AbstractCommand* m_working = nullptr;
    bool m_workingRemoved = false;
    // Ends a call into `command` begun by setting m_working: deletes the
    // command when it was removed meanwhile (then true).
    bool settleWorking(AbstractCommand* command);

private:
    friend class CommandRelease;
};
