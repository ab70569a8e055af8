// The daily processes of nations, persons and cities: the parallel block
// that holds them and the never-ending command that keeps it open, so the
// block never finishes whatever its processes do. The owner updates the
// queue holding the block once per game day.
#pragma once

#include "commands/blocks/CommandBlock.h"

#include <string>

class SLInfiniteEmptyCommand : public AbstractCommand {
public:
    int32_t update() override { return CMD_UPDATE_RUNNING; }
    const std::string& getTypeName() const override;
};

class SLDailyProcesses : public CommandBlockParallel {
public:
    // Holds one SLInfiniteEmptyCommand from the start.
    SLDailyProcesses();
    const std::string& getTypeName() const override;
    // A save whose block lost its never-ending child gets a new one, with a
    // log line, so the block stays open.
    bool load(const SharedPtr<Attr::AbstractAttribute>& node) override;
    // The children, the never-ending one included, in block order.
    std::vector<AbstractCommand*> getProcesses() const { return children(); }
};
