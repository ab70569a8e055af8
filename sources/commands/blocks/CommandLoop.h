// Loops: CommandLoop runs the body kept in its CmdQueueLoop pass after pass
// until its end condition finishes or a CommandBreakLoop inside the body asks
// it to stop at the end of the pass. Body commands stay in the loop queue
// between passes; each pass starts every one of them again.
#pragma once

#include "commands/blocks/CommandBlock.h"
#include "commands/queue/AbstractCmdQueue.h"

#include <cstdint>
#include <string>

// The body queue of a CommandLoop. Not a command.
class CmdQueueLoop : public AbstractCmdQueue {
public:
    // Owner copied from the loop command; the end condition stays the loop's.
    CmdQueueLoop(AbstractCommand* loop, AbstractCommand* endCondition);

    // While the loop runs the body cannot grow this way: the command is
    // refused (deleted unstarted, with a log line). Otherwise as the base.
    void insertCommand(AbstractCommand* command, AbstractCommand* after = nullptr) override;
    // Runs the body command at the cursor, moving on as each finishes; at the
    // end of a pass consults the end condition. False once the loop is over.
    bool update() override;

    // Starts a pass at body position `position` (0 for a fresh start; a
    // position past the end ends the loop at once).
    void rewind(size_t position);
    // Makes the loop end at the end of the current pass.
    void requestBreak() { breakRequested = true; }

    bool isRunning() const { return running; }
    bool isBreakRequested() const { return breakRequested; }
    // The body position the next update works on; the body size when done.
    size_t getCursorIndex() const;
    void setEndCondition(AbstractCommand* command) { endCondition = command; }

protected:
    void beforeUnlink(CommandList::iterator position) override;

private:
    CommandList::iterator cursor;
    AbstractCommand* endCondition; // not owned
    bool running = false;
    bool currentStarted = false;
    bool breakRequested = false;
};

class CommandLoop : public CommandBlock {
public:
    // As the command factory makes it; load restores the end condition.
    CommandLoop();
    // Takes ownership of the end condition, which is required: a loop
    // without one ends after its first pass.
    explicit CommandLoop(AbstractCommand* endCondition);
    // Deletes the end condition (without its finish phase), then the body.
    ~CommandLoop() override;

    int32_t execute(int32_t phase) override;
    const std::string& getTypeName() const override;
    // The body queue, always made when missing.
    AbstractCmdQueue* getSubQueue(bool create = false) override;
    void createSubQueue() override;
    // Adds "EndCondition", "LoopCursor" (the body position the running pass
    // stands at, -1 before the loop started) and "BreakRequested".
    void save(const SharedPtr<Attr::AbstractAttribute>& node) override;
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;

    AbstractCommand* getEndCondition() const { return endCondition; }
    CmdQueueLoop* getLoopQueue();

private:
    AbstractCommand* endCondition = nullptr;
    // A loaded loop resumes its pass at this body position; -1 starts afresh.
    int32_t resumeCursor = -1;
    bool resumeBreak = false;
};

// Ends the enclosing CommandLoop at the end of its current pass. Outside any
// loop it ends with exit code 1.
class CommandBreakLoop : public AbstractCommand {
public:
    int32_t update() override;
    const std::string& getTypeName() const override;
};
