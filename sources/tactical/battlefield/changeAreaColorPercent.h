// The call function that colours a key area's ground circle while it is being
// captured. Until the key areas exist it has no circle to colour.
#pragma once

#include "commands/queue/GlobalFunction.h"

namespace changeAreaColorPercentCallFunctionNamespace {

class changeAreaColorPercent : public GlobalFunction {
public:
    // Logs that it waits for the key areas and answers false (not done).
    bool call() override;
};

} // namespace changeAreaColorPercentCallFunctionNamespace
