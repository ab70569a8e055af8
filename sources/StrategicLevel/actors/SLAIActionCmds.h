// The orders the computer player gives its persons. So far each is the kind
// the command factory recreates from a save ("CmdType"); AbstractCommand
// restores its flags and sub-queue.
#pragma once

#include "commands/queue/AbstractCommand.h"

#include <string>

class SLTransferSquadsForAIActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLRemoveTaskAICmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLCollectSquadsBeforeAttackForAIActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLCollectSquadsForAIActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLGetReinforcementForAIActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLGoToPointForAIActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLGoToPersonForAIActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};
