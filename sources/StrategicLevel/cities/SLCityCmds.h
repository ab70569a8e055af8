// The daily commands of a city: its agents and its script timers. So far
// each is the kind the command factory recreates from a save ("CmdType");
// AbstractCommand restores its flags and sub-queue.
#pragma once

#include "commands/queue/AbstractCommand.h"

#include <string>

class SLCityAgent : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLCityTimerCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};
