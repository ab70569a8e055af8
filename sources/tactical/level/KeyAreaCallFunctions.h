// The call functions that watch and change the owners of a battle's key
// areas. Until the tactical level exists there is no area to watch.
#pragma once

#include "commands/queue/GlobalFunction.h"

namespace CheckKeyAreaStartCapturingCallFunctionNamespace {

class CheckKeyAreaStartCapturing : public GlobalFunction {
public:
    // Logs that it waits for the tactical level and answers false (not done).
    bool call() override;
};

} // namespace CheckKeyAreaStartCapturingCallFunctionNamespace

namespace CheckKeyAreaExCallFunctionNamespace {

class CheckKeyAreaEx : public GlobalFunction {
public:
    // Logs that it waits for the tactical level and answers false (not done).
    bool call() override;
};

} // namespace CheckKeyAreaExCallFunctionNamespace

namespace GetAreaBackCallFunctionNamespace {

class GetAreaBack : public GlobalFunction {
public:
    // Logs that it waits for the tactical level and answers false (not done).
    bool call() override;
};

} // namespace GetAreaBackCallFunctionNamespace

namespace CaptureAreaCallFunctionNamespace {

class CaptureArea : public GlobalFunction {
public:
    // Logs that it waits for the tactical level and answers false (not done).
    bool call() override;
};

} // namespace CaptureAreaCallFunctionNamespace

namespace DefendAreaCallFunctionNamespace {

class DefendArea : public GlobalFunction {
public:
    // Logs that it waits for the tactical level and answers false (not done).
    bool call() override;
};

} // namespace DefendAreaCallFunctionNamespace
