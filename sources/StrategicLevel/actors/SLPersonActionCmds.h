// The orders a person carries out on the strategic map. So far each is the
// kind the command factory recreates from a save ("CmdType"); AbstractCommand
// restores its flags and sub-queue.
#pragma once

#include "commands/queue/AbstractCommand.h"

#include <string>

class SLGoToPointActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLGoToPersonActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLAttackCityActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLAttackPersonActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLForcesExchangeActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLApplySkillBonusToCityActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLApplySkillBonusToPersonActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLBuildFortificationActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLSeaModeActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLEscortActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};

class SLRemoveEscortActionCmd : public AbstractCommand {
public:
    const std::string& getTypeName() const override;
};
