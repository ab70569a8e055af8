// Key-area call functions, waiting for the tactical level.
#include "tactical/level/KeyAreaCallFunctions.h"

#include "foundation/log/Log.h"

// Each call function here only logs a warning and returns false. Nothing is read or changed, so
// repeated calls behave alike.
bool CheckKeyAreaStartCapturingCallFunctionNamespace::CheckKeyAreaStartCapturing::call()
{
    logWarning("CheckKeyAreaStartCapturing: waits for the tactical level; nothing done");
    return false;
}

bool CheckKeyAreaExCallFunctionNamespace::CheckKeyAreaEx::call()
{
    logWarning("CheckKeyAreaEx: waits for the tactical level; nothing done");
    return false;
}

bool GetAreaBackCallFunctionNamespace::GetAreaBack::call()
{
    logWarning("GetAreaBack: waits for the tactical level; nothing done");
    return false;
}

// Same pattern as the others: a warning and false on every call, with no area state touched.
bool CaptureAreaCallFunctionNamespace::CaptureArea::call()
{
    logWarning("CaptureArea: waits for the tactical level; nothing done");
    return false;
}

bool DefendAreaCallFunctionNamespace::DefendArea::call()
{
    logWarning("DefendArea: waits for the tactical level; nothing done");
    return false;
}
