// The flat deletion of command trees.
#include "commands/queue/CommandRelease.h"

#include "commands/queue/AbstractCmdQueue.h"

#include <algorithm>
#include <vector>

namespace {

struct Released {
    AbstractCmdQueue* queue; // a queue to empty and delete, or
    AbstractCommand* command; // a command to delete without its finish phase
};

// Work still to do, the next item at the back.
std::vector<Released> g_pending;
bool g_draining = false;

} // namespace

void CommandRelease::releaseQueue(AbstractCmdQueue* queue)
{
    if (queue != nullptr) {
        release(queue, nullptr);
    }
}

void CommandRelease::releaseCommand(AbstractCommand* command)
{
    if (command != nullptr) {
        release(nullptr, command);
    }
}

void CommandRelease::release(AbstractCmdQueue* queue, AbstractCommand* command)
{
    if (queue != nullptr) {
        // Its parent command is going away; nothing may reach it through the queue.
        queue->parentCommand = nullptr;
    }
    g_pending.push_back({ queue, command });
    if (!g_draining) {
        drain();
    }
}

void CommandRelease::drain()
{
    g_draining = true;
    while (!g_pending.empty()) {
        Released item = g_pending.back();
        size_t mark = g_pending.size();
        if (item.command != nullptr) {
            g_pending.pop_back();
            mark = g_pending.size();
            delete item.command;
        } else if (item.queue->commands.empty()) {
            g_pending.pop_back();
            mark = g_pending.size();
            delete item.queue;
        } else {
            // One command at a time, so its own sub-queue (released while it
            // is deleted and now on top) goes before the next command.
            if (!item.queue->dispose(item.queue->commands.begin())) {
                // Its finish phase is running further up the stack; that caller deletes it.
                item.queue->commands.pop_front();
            }
        }
        // What one deletion released was pushed in release order; take it in that order.
        std::reverse(g_pending.begin() + static_cast<std::ptrdiff_t>(mark), g_pending.end());
    }
    g_draining = false;
}
