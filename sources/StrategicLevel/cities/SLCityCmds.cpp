// Type names of the city commands.
#include "StrategicLevel/cities/SLCityCmds.h"

const std::string& SLCityAgent::getTypeName() const
{
    static const std::string name("SLCityAgent");
    return name;
}

const std::string& SLCityTimerCmd::getTypeName() const
{
    static const std::string name("SLCityTimerCmd");
    return name;
}
