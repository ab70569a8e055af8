// The static registrations of the registries, in registration order. Static
// initialisers run in this order within the file, which is what numbers the
// string enumerations; keep every registration here, in its place.
#include "commands/blocks/CommandBlock.h"
#include "commands/blocks/CommandIF.h"
#include "commands/blocks/CommandLoop.h"
#include "commands/blocks/LastCmdExitCode.h"
#include "commands/factory/CommandFactory.h"

namespace {

// Command kinds ------------------------------------------------------------
KELMO_REGISTER_COMMAND("CommandBlockOR", CommandBlockOR);
KELMO_REGISTER_COMMAND("CommandBlockAND", CommandBlockAND);
KELMO_REGISTER_COMMAND("CommandBlockSerial", CommandBlockSerial);
KELMO_REGISTER_COMMAND("CommandBlockParallel", CommandBlockParallel);
KELMO_REGISTER_COMMAND("CommandIF", CommandIF);
KELMO_REGISTER_COMMAND_CREATOR("LastCmdExitCode", &LastCmdExitCode::createForFactory);
// Loops are registered too, so a saved plan keeps its loops.
KELMO_REGISTER_COMMAND("CommandLoop", CommandLoop);
KELMO_REGISTER_COMMAND("CommandBreakLoop", CommandBreakLoop);

} // namespace
