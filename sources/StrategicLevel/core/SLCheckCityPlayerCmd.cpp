// Type names of the strategic watch commands.
#include "StrategicLevel/core/SLCheckCityPlayerCmd.h"

const std::string& SLCheckCityPlayerCmd::getTypeName() const
{
    static const std::string name("SLCheckCityPlayerCmd");
    return name;
}

const std::string& SLCheckDayCounterCmd::getTypeName() const
{
    static const std::string name("SLCheckDayCounterCmd");
    return name;
}
