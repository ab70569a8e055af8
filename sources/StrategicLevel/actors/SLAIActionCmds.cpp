// Type names of the computer player's person orders.
#include "StrategicLevel/actors/SLAIActionCmds.h"

const std::string& SLTransferSquadsForAIActionCmd::getTypeName() const
{
    static const std::string name("SLTransferSquadsForAIActionCmd");
    return name;
}

const std::string& SLRemoveTaskAICmd::getTypeName() const
{
    static const std::string name("SLRemoveTaskAICmd");
    return name;
}

const std::string& SLCollectSquadsBeforeAttackForAIActionCmd::getTypeName() const
{
    static const std::string name("SLCollectSquadsBeforeAttackForAIActionCmd");
    return name;
}

const std::string& SLCollectSquadsForAIActionCmd::getTypeName() const
{
    static const std::string name("SLCollectSquadsForAIActionCmd");
    return name;
}

const std::string& SLGetReinforcementForAIActionCmd::getTypeName() const
{
    static const std::string name("SLGetReinforcementForAIActionCmd");
    return name;
}

const std::string& SLGoToPointForAIActionCmd::getTypeName() const
{
    static const std::string name("SLGoToPointForAIActionCmd");
    return name;
}

const std::string& SLGoToPersonForAIActionCmd::getTypeName() const
{
    static const std::string name("SLGoToPersonForAIActionCmd");
    return name;
}
