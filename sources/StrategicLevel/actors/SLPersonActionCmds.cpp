// Type names of the person orders.
#include "StrategicLevel/actors/SLPersonActionCmds.h"

const std::string& SLGoToPointActionCmd::getTypeName() const
{
    static const std::string name("SLGoToPointActionCmd");
    return name;
}

const std::string& SLGoToPersonActionCmd::getTypeName() const
{
    static const std::string name("SLGoToPersonActionCmd");
    return name;
}

const std::string& SLAttackCityActionCmd::getTypeName() const
{
    static const std::string name("SLAttackCityActionCmd");
    return name;
}

const std::string& SLAttackPersonActionCmd::getTypeName() const
{
    static const std::string name("SLAttackPersonActionCmd");
    return name;
}

const std::string& SLForcesExchangeActionCmd::getTypeName() const
{
    static const std::string name("SLForcesExchangeActionCmd");
    return name;
}

const std::string& SLApplySkillBonusToCityActionCmd::getTypeName() const
{
    static const std::string name("SLApplySkillBonusToCityActionCmd");
    return name;
}

const std::string& SLApplySkillBonusToPersonActionCmd::getTypeName() const
{
    static const std::string name("SLApplySkillBonusToPersonActionCmd");
    return name;
}

const std::string& SLBuildFortificationActionCmd::getTypeName() const
{
    static const std::string name("SLBuildFortificationActionCmd");
    return name;
}

const std::string& SLSeaModeActionCmd::getTypeName() const
{
    static const std::string name("SLSeaModeActionCmd");
    return name;
}

const std::string& SLEscortActionCmd::getTypeName() const
{
    static const std::string name("SLEscortActionCmd");
    return name;
}

const std::string& SLRemoveEscortActionCmd::getTypeName() const
{
    static const std::string name("SLRemoveEscortActionCmd");
    return name;
}
