// Battle-end call functions, waiting for the tactical level.
#include "tactical/level/BattleEndCallFunctions.h"

#include "foundation/log/Log.h"

// Every call logs a warning and returns false. No state is read or changed, so repeated calls
// behave alike.
bool AddMessageToLowerPanelCallFunctionNamespace::AddMessageToLowerPanel::call()
{
    logWarning("AddMessageToLowerPanel: waits for the tactical level; nothing done");
    return false;
}

bool checkAndFadeOutTacticCallFunctionNamespace::checkAndFadeOutTactic::call()
{
    logWarning("checkAndFadeOutTactic: waits for the tactical level; nothing done");
    return false;
}

// Same as the two above: a warning and false on each call.
bool checkPlayerAresCallFunctionNamespace::checkPlayerAres::call()
{
    logWarning("checkPlayerAres: waits for the tactical level; nothing done");
    return false;
}
