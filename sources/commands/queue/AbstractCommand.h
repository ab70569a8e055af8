// AbstractCommand: the unit of behaviour over time.
//
// Every timed behaviour of the game (a unit walking, a person's orders, a
// city's daily work, the AI's plans) is a command held in a queue. A queue
// owns its commands; a command owns its sub-queue, so deleting a top-level
// queue finishes and deletes the whole tree. Trees may be thousands of levels
// deep: deleting, saving and loading them never recurse once per level.
//
// Life of a command: attached and checked (phase 0) on insertion, started
// (phase 2) once it is the unstarted front of its queue, updated once per
// queue step until update() reports it finished, then finished (phase 1) and
// deleted. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"

#include <cstdint>
#include <string>

class AbstractCmdQueue;

namespace Attr {
class AbstractAttribute;
}

// Phases handed to AbstractCommand::execute.
enum CommandPhase : int32_t {
    CMD_PHASE_CHECK = 0, // on insertion into a queue
    CMD_PHASE_FINISH = 1, // when the command leaves its queue
    CMD_PHASE_START = 2, // when it first comes to the front
};

// Results of AbstractCommand::execute.
enum CommandResult : int32_t {
    CMD_RESULT_RUNNING = 3, // accepted, the command goes on
    CMD_RESULT_DONE = 4, // nothing to do, the command ends at once
    CMD_RESULT_RESTART = 5, // start phase only: the queue begins its step again
};

// Results of AbstractCommand::update. The value is an integer, not a bool:
// a condition may answer 2, which containers read differently (a queue takes
// any non-zero value as finished, an AND block and an IF only exactly 1).
enum CommandUpdate : int32_t {
    CMD_UPDATE_RUNNING = 0,
    CMD_UPDATE_FINISHED = 1,
    CMD_UPDATE_NO_TARGET = 2, // LastCmdExitCode before it found its queue
};

class AbstractCommand {
public:
    AbstractCommand() = default;
    // Deletes the sub-queue, which finishes and deletes every command in it.
    virtual ~AbstractCommand();

    AbstractCommand(const AbstractCommand&) = delete;
    AbstractCommand& operator=(const AbstractCommand&) = delete;

    // One phase step (CommandPhase); returns a CommandResult. The base
    // accepts every phase with CMD_RESULT_RUNNING.
    virtual int32_t execute(int32_t phase);
    // One step while running: CMD_UPDATE_RUNNING to go on, non-zero when
    // finished. The base runs the sub-queue one step and is finished when the
    // sub-queue is empty (or missing).
    virtual int32_t update();
    // The class name: the key of the kind in the command factory and the
    // "CmdType" of a save. The text lives as long as the program.
    virtual const std::string& getTypeName() const;
    // Appends the type name to `text`.
    virtual void getName(std::string& text) const;
    // Replaces `text` by a short description of the arguments (debug views).
    virtual void getParams(std::string& text) const;
    // The sub-queue; created first when there is none and either `create` or
    // NeedCreateQueue is set. Null otherwise.
    virtual AbstractCmdQueue* getSubQueue(bool create = false);
    // Writes the command into `node` (an object node): flags, "CmdType" and
    // the sub-queue under "CmdQueue". Subclasses call the base first.
    virtual void save(const SharedPtr<Attr::AbstractAttribute>& node);
    // Restores flags and sub-queue from `node`. False when the node is
    // malformed (its flags cannot be read); the command is then unusable and
    // the caller drops it. Subclasses call the base first.
    virtual bool load(const SharedPtr<Attr::AbstractAttribute>& node);
    // Makes the sub-queue (parent this command, owner this command's owner)
    // and stores it. Subclasses make queues of their own classes.
    virtual void createSubQueue();

    // A new command of the kind named by the node's "CmdType", loaded from
    // the node; null (with a log line) for a null node, an unknown kind or a
    // malformed node. The caller owns the result.
    [[nodiscard]] static AbstractCommand* createFromAttribute(const SharedPtr<Attr::AbstractAttribute>& node);

    // The queue holding the command; null before insertion.
    AbstractCmdQueue* getQueue() const { return queue; }
    // The sub-queue as it is, never creating it.
    AbstractCmdQueue* peekSubQueue() const { return subQueue; }

    // Survives a soft clear while it runs at the front. Never saved.
    bool Uninterruptible = false;
    // The command's result code; set by the command itself.
    int32_t exitCode = 0;
    // The object owning the queue (unit, person, city, player) or null.
    void* owner = nullptr;
    // Asks a running command to end as soon as it can.
    bool QuickFinish = false;
    // Survives a clear that keeps important commands.
    bool IsImportant = false;
    // Keeps the command from being made important.
    bool IsNotImportant = false;
    // Asking for the sub-queue creates it (composite commands set it).
    bool NeedCreateQueue = false;

protected:
    // Hands the sub-queue over to the caller, who then owns it.
    AbstractCmdQueue* takeSubQueue();
    // Makes `created` the sub-queue (parent this command, owner this
    // command's owner); a sub-queue there before is deleted. For createSubQueue.
    void adoptSubQueue(AbstractCmdQueue* created);
    // Saves `command` into the object node; deep trees are written without
    // recursing once per level. For operands a command keeps outside its queue.
    static void saveOperand(AbstractCommand* command, const SharedPtr<Attr::AbstractAttribute>& node);
    // Deletes an operand without its finish phase; deep trees never recurse.
    static void deleteOperand(AbstractCommand* command);

    AbstractCmdQueue* queue = nullptr;
    AbstractCmdQueue* subQueue = nullptr;

private:
    friend class AbstractCmdQueue;
    friend class CommandRelease;

    // Set while the finish phase runs: whoever started it unlinks and
    // deletes the command, nobody else.
    bool m_leaving = false;
    // Marks the commands a running clear will remove.
    uint32_t m_clearMark = 0;
};
