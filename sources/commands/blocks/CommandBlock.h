// Composite blocks: commands that run the children kept in their own
// sub-queue, one after another (serial) or side by side (parallel, AND, OR).
// Blocks nest freely and are saved and loaded like any command.
#pragma once

#include "commands/queue/AbstractCommand.h"

#include <string>
#include <vector>

class CommandBlock : public AbstractCommand {
public:
    CommandBlock() { NeedCreateQueue = true; }

    // Takes ownership: inserts the command at the end of the block's
    // sub-queue (attached and checked there). Returns the block for chaining.
    CommandBlock& add(AbstractCommand* command);

protected:
    // The children as they are now; their calls may change the sub-queue,
    // so callers walk this copy and check each child is still held.
    std::vector<AbstractCommand*> children() const;
    bool holds(const AbstractCommand* child) const;
    // Finishes, unlinks and deletes a child that has ended.
    void finishChild(AbstractCommand* child);
    // Updates every child in order, finishing those that answer exactly
    // finished; true when no child is left.
    bool updateAllChildren();
};

// Runs its children one after another; finished when the last has finished,
// with the exit code of the last child that ended. An empty block ends at once.
class CommandBlockSerial : public CommandBlock {
public:
    int32_t execute(int32_t phase) override;
    int32_t update() override;
    const std::string& getTypeName() const override;
};

// Starts all children together and runs them side by side until every one
// has finished. An empty block (or one whose children all end at their start)
// ends at once.
class CommandBlockParallel : public CommandBlock {
public:
    int32_t execute(int32_t phase) override;
    int32_t update() override;
    const std::string& getTypeName() const override;
};

// Side by side; finished when every child has finished. Each child is
// finished and deleted on the update it answers exactly finished.
class CommandBlockAND : public CommandBlockParallel {
public:
    int32_t update() override;
    const std::string& getTypeName() const override;
};

// Side by side; finished as soon as one child answers non-zero, taking that
// child's exit code. The children stay until the block is deleted.
class CommandBlockOR : public CommandBlockParallel {
public:
    int32_t update() override;
    const std::string& getTypeName() const override;
};
