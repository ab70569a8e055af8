// Queues and commands typed by their owner class (units, cities, persons,
// players). They behave as the untyped ones and add a typed view of the owner.
#pragma once

#include "commands/queue/AbstractCmdQueue.h"
#include "commands/queue/RuntimeClassName.h"

#include <string>

template <class Owner> class ObjectCmdQueue : public AbstractCmdQueue {
public:
    ObjectCmdQueue() = default;
    explicit ObjectCmdQueue(Owner* ownerObject) { setOwner(ownerObject); }

    Owner* getObjectOwner() const { return static_cast<Owner*>(getOwner()); }
};

template <class Owner> class ObjectCommand : public AbstractCommand {
public:
    Owner* getObjectOwner() const { return static_cast<Owner*>(owner); }

    // The run-time class of the owner object ("TLManUnit"); empty without one.
    void getParams(std::string& text) const override
    {
        text.clear();
        if (const Owner* object = getObjectOwner()) {
            text = runtimeClassName(*object);
        }
    }

    // The sub-queue is typed like the queue holding the command.
    void createSubQueue() override { adoptSubQueue(new ObjectCmdQueue<Owner>()); }
};
