// The script timers of nations and persons. So far each is the kind the
// command factory recreates from a save ("CmdType"); AbstractCommand restores
// its flags and sub-queue.
#pragma once

#include "commands/queue/AbstractCommand.h"

#include <string>

class SLPlayerTimerCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLPersonTimerCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};
