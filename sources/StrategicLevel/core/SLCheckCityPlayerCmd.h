// Watch commands of the strategic plans: a city's owner and a day counter.
// So far each is the kind the command factory recreates from a save
// ("CmdType"); AbstractCommand restores its flags and sub-queue.
#pragma once

#include "commands/queue/AbstractCommand.h"

#include <string>

class SLCheckCityPlayerCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLCheckDayCounterCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};
