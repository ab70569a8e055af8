// Type names of the daily-process commands.
#include "StrategicLevel/core/SLDailyProcesses.h"

// Each type name lives in a function-local static, so the returned reference stays valid for the
// whole run.
const std::string& SLInfiniteEmptyCommand::getTypeName() const
{
    static const std::string name("SLInfiniteEmptyCommand");
    return name;
}

const std::string& SLDailyProcesses::getTypeName() const
{
    static const std::string name("SLDailyProcesses");
    return name;
}
