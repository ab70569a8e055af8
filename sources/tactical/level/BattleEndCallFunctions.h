// The call functions of a battle's end: the countdown message in the lower
// panel and the checks that end the battle. Until the tactical level exists
// there is no battle to end.
#pragma once

#include "commands/queue/GlobalFunction.h"

namespace AddMessageToLowerPanelCallFunctionNamespace {

class AddMessageToLowerPanel : public GlobalFunction {
public:
    // Logs that it waits for the tactical level and answers false (not done).
    bool call() override;
};

} // namespace AddMessageToLowerPanelCallFunctionNamespace

namespace checkAndFadeOutTacticCallFunctionNamespace {

class checkAndFadeOutTactic : public GlobalFunction {
public:
    // Logs that it waits for the tactical level and answers false (not done).
    bool call() override;
};

} // namespace checkAndFadeOutTacticCallFunctionNamespace

namespace checkPlayerAresCallFunctionNamespace {

class checkPlayerAres : public GlobalFunction {
public:
    // Logs that it waits for the tactical level and answers false (not done).
    bool call() override;
};

} // namespace checkPlayerAresCallFunctionNamespace
