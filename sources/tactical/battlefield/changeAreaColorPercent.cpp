/*
 * A placeholder call that logs on each call and always reports the work as not done.
 */
#include "tactical/battlefield/changeAreaColorPercent.h"

#include "foundation/log/Log.h"

namespace changeAreaColorPercentCallFunctionNamespace {

bool changeAreaColorPercent::call()
{
    logWarning("changeAreaColorPercent: waits for the battlefield's key areas; nothing done");
    return false;
}

} // namespace changeAreaColorPercentCallFunctionNamespace
