// The named common queues.
#include "commands/common/CommonCmdQueueManager.h"

#include "commands/queue/AbstractCmdQueue.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"

#include <exception>

CommonCmdQueueManager::~CommonCmdQueueManager()
{
    clear();
}

AbstractCmdQueue* CommonCmdQueueManager::createQueue(const std::string& name)
{
    auto* queue = new AbstractCmdQueue();
    queues[name] = queue;
    return queue;
}

AbstractCmdQueue* CommonCmdQueueManager::addQueue(AbstractCmdQueue* queue)
{
    if (queue == nullptr) {
        queue = new AbstractCmdQueue();
    }
    std::string name = generateUniqueName();
    while (queues.count(name) != 0) {
        // Someone created a queue under this very name; never drop it.
        name = generateUniqueName();
    }
    queues.emplace(std::move(name), queue);
    return queue;
}

AbstractCmdQueue* CommonCmdQueueManager::getQueue(const std::string& name) const
{
    auto found = queues.find(name);
    return found == queues.end() ? nullptr : found->second;
}

void CommonCmdQueueManager::removeQueue(const std::string& name)
{
    auto found = queues.find(name);
    if (found == queues.end()) {
        return;
    }
    AbstractCmdQueue* queue = found->second;
    // Forget it first: finish phases run while it is deleted may ask the manager.
    queues.erase(found);
    delete queue;
}

void CommonCmdQueueManager::removeQueue(AbstractCmdQueue* queue)
{
    for (auto it = queues.begin(); it != queues.end(); ++it) {
        if (it->second == queue) {
            queues.erase(it);
            delete queue;
            return;
        }
    }
}

void CommonCmdQueueManager::clear()
{
    while (!queues.empty()) {
        auto first = queues.begin();
        AbstractCmdQueue* queue = first->second;
        queues.erase(first);
        delete queue;
    }
}

void CommonCmdQueueManager::update()
{
    // Name by name rather than by iterator: a command may create or remove
    // common queues while it runs.
    std::string name;
    bool first = true;
    for (;;) {
        auto it = first ? queues.begin() : queues.upper_bound(name);
        first = false;
        if (it == queues.end()) {
            return;
        }
        name = it->first;
        AbstractCmdQueue* queue = it->second;
        bool running = false;
        try {
            running = queue->update();
        } catch (const std::exception& error) {
            logWarning(
                "CommonCmdQueueManager: queue \"%s\" failed (%s); it is dropped", name.c_str(), error.what());
        } catch (...) {
            logWarning("CommonCmdQueueManager: queue \"%s\" failed; it is dropped", name.c_str());
        }
        if (running) {
            continue;
        }
        // The entry may have changed while the queue ran; drop only this queue.
        auto entry = queues.find(name);
        if (entry != queues.end() && entry->second == queue) {
            queues.erase(entry);
            delete queue;
        }
    }
}
