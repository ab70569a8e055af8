// CommonCmdQueueManager: the named common queues, plans that belong to no
// unit, person or city (scripted sequences, the battle AI's plans for key
// areas, autotest scenarios).
//
// The main loop updates every common queue once per simulation step, first
// thing of the step. A queue lives until it runs empty, is removed, or the
// manager is cleared on a level change. The manager owns the queues. One
// instance, made at start-up and deleted at shutdown; main thread only.
#pragma once

#include "foundation/Singleton.h"

#include <map>
#include <string>

class AbstractCmdQueue;

class CommonCmdQueueManager : public QCC::Singleton<CommonCmdQueueManager> {
public:
    CommonCmdQueueManager() = default;
    // Clears (deleting every queue).
    ~CommonCmdQueueManager() override;

    // A new empty queue stored under the name. A queue already under that
    // name is no longer held by the manager; it is not deleted, so whoever
    // still holds it keeps a valid queue.
    AbstractCmdQueue* createQueue(const std::string& name);
    // Stores the queue (a new empty one for null) under a new unique name.
    // The manager owns it from here on.
    AbstractCmdQueue* addQueue(AbstractCmdQueue* queue);
    // The queue under the name, or null.
    AbstractCmdQueue* getQueue(const std::string& name) const;
    // Deletes the queue under the name (finishing its commands); nothing when absent.
    void removeQueue(const std::string& name);
    // Deletes the first queue, in name order, that is this one; nothing when none is.
    void removeQueue(AbstractCmdQueue* queue);
    // Deletes every queue.
    void clear();
    // One step of every queue in name order. A queue that is empty after its
    // step, or whose step threw, is deleted and forgotten in the same step.
    void update();

    const std::map<std::string, AbstractCmdQueue*>& getQueues() const { return queues; }

private:
    std::map<std::string, AbstractCmdQueue*> queues;
};
