// Deleting command trees without recursing once per level.
//
// A command's destructor hands its sub-queue here, and composite commands
// hand the operands they keep outside their queue. The first release on the
// stack works through everything released meanwhile from an explicit list,
// in the order a plain recursive deletion would use (each released tree in
// full before the next, a queue's commands front to back, each command's
// finish phase before its own sub-queue), so the stack stays flat however
// deep the tree is. Main thread only.
#pragma once

class AbstractCmdQueue;
class AbstractCommand;

class CommandRelease {
public:
    // Deletes the queue: each command is finished, unlinked and deleted.
    static void releaseQueue(AbstractCmdQueue* queue);
    // Deletes the command without calling its finish phase.
    static void releaseCommand(AbstractCommand* command);

private:
    static void release(AbstractCmdQueue* queue, AbstractCommand* command);
    static void drain();
};
