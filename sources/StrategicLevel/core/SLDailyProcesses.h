// The daily processes of nations, persons and cities: the block that holds
// them and the never-ending command that keeps it open. So far each is the
// kind the command factory recreates from a save ("CmdType"); AbstractCommand
// restores its flags and sub-queue.
#pragma once

#include "commands/queue/AbstractCommand.h"

#include <string>

class SLInfiniteEmptyCommand : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLDailyProcesses : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};
