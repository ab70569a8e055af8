// The blocks a person's order builders put into an action queue: an
// approach (a walk side by side with a watch on the city's owner, ending at
// whichever ends first) and its follow-up, which runs only when the walk
// ended with success.
#pragma once

#include <cstdint>

class AbstractCmdQueue;
class AbstractCommand;
class SLCity;

namespace SLPersonOrders {

// Appends a CommandBlockOR of (a serial block holding `walk`) and a watch
// that ends once `city` is no longer owned by `ownerId`; then, when
// `followUp` is given, a CommandIF on LastCmdExitCode that runs it.
void appendApproach(
    AbstractCmdQueue* queue, AbstractCommand* walk, SLCity* city, int32_t ownerId, AbstractCommand* followUp);

} // namespace SLPersonOrders
