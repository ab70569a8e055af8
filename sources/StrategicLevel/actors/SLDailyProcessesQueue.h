// SLDailyProcessesQueue: the queue of a nation's, person's or city's daily
// processes (script timers, agents, skill influences). It holds one command
// that never ends, the daily-processes block, and the processes are that
// block's children; the owner updates the queue once per game day, so every
// process advances one day. Saved as the object "SLDailyProcessesQueue" of
// the owner's node. Main thread only.
#pragma once

#include "StrategicLevel/map/SLDailyProcesses.h"
#include "commands/queue/ObjectCmdQueue.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

#include <string>
#include <vector>

template <class Owner, class Command> class SLDailyProcessesQueue : public ObjectCmdQueue<Owner> {
public:
    explicit SLDailyProcessesQueue(Owner* owner)
        : ObjectCmdQueue<Owner>(owner)
    {
        this->insertCommand(new SLDailyProcesses());
    }

    // The block; null only when something took it out of the queue.
    SLDailyProcesses* getBlock() const { return dynamic_cast<SLDailyProcesses*>(this->getCurrentCommand()); }

    // Takes ownership: the process joins the block.
    void addProcess(Command* process)
    {
        if (SLDailyProcesses* block = ensureBlock()) {
            block->add(process);
        }
    }

    // Appends the block's children of exactly that type name, in block order.
    void findCommands(const std::string& typeName, std::vector<Command*>& out) const
    {
        const SLDailyProcesses* block = getBlock();
        if (block == nullptr) {
            return;
        }
        for (AbstractCommand* child : block->getProcesses()) {
            if (child->getTypeName() == typeName) {
                if (auto* command = dynamic_cast<Command*>(child)) {
                    out.push_back(command);
                }
            }
        }
    }

    // Finishes and deletes one process of the block.
    void removeProcess(AbstractCommand* process)
    {
        if (SLDailyProcesses* block = getBlock()) {
            if (AbstractCmdQueue* children = block->peekSubQueue()) {
                children->removeCommand(process);
            }
        }
    }

    void save(const SharedPtr<Attr::AbstractAttribute>& ownerNode) override
    {
        const Attr::AttributeHandle node
            = Attr::getOrCreateChild(ownerNode, "SLDailyProcessesQueue", Attr::TYPE_OBJECT);
        if (SLDailyProcesses* block = getBlock()) {
            block->save(node);
        }
    }

    // False, nothing changed, without the node "SLDailyProcessesQueue".
    bool load(const SharedPtr<Attr::AbstractAttribute>& ownerNode) override
    {
        const Attr::AttributeHandle& node = Attr::findChild(ownerNode, "SLDailyProcessesQueue");
        if (!node) {
            return false;
        }
        SLDailyProcesses* block = ensureBlock();
        if (block != nullptr && !block->load(node)) {
            logWarning("SLDailyProcessesQueue: the saved daily processes of \"%s\" are malformed",
                ownerNode->name.c_str());
        }
        return true;
    }

private:
    SLDailyProcesses* ensureBlock()
    {
        if (getBlock() == nullptr) {
            this->insertCommand(new SLDailyProcesses());
        }
        return getBlock();
    }
};
