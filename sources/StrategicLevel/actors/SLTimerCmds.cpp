// Type names of the nation and person timers.
#include "StrategicLevel/actors/SLTimerCmds.h"

const std::string& SLPlayerTimerCmd::getTypeName() const
{
    static const std::string name("SLPlayerTimerCmd");
    return name;
}

const std::string& SLPersonTimerCmd::getTypeName() const
{
    static const std::string name("SLPersonTimerCmd");
    return name;
}
