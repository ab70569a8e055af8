// Command kinds of the registration catalogue, in registration order: the
// framework's blocks, the strategic orders, timers and daily processes, and
// last the loops, which are registered too so that a saved plan keeps them.
#include "StrategicLevel/actors/SLAIActionCmds.h"
#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "StrategicLevel/actors/SLSkillActionCmds.h"
#include "StrategicLevel/actors/SLTimerCmds.h"
#include "StrategicLevel/cities/SLCheckCityPlayerCmd.h"
#include "StrategicLevel/cities/SLCityCmds.h"
#include "StrategicLevel/map/SLDailyProcesses.h"
#include "commands/blocks/CommandBlock.h"
#include "commands/blocks/CommandIF.h"
#include "commands/blocks/CommandLoop.h"
#include "commands/blocks/LastCmdExitCode.h"
#include "top/catalogue/Catalogue.h"

namespace {

// command<T> points at createDefault for T, so a row built with it makes a default-constructed T
// as an AbstractCommand.
template <class T> constexpr AbstractCommand* (*command)() = &createDefault<AbstractCommand, T>;

// The names are the "CmdType" strings of saves, and they equal the class names. Renaming a row
// means a save holding the old name no longer finds a creator, and a repeated name would be
// dropped because the first registration wins.
const CatalogueRow<AbstractCommand> kCommandRows[] = {
    { "CommandBlockOR", command<CommandBlockOR> },
    { "CommandBlockAND", command<CommandBlockAND> },
    { "CommandBlockSerial", command<CommandBlockSerial> },
    { "CommandBlockParallel", command<CommandBlockParallel> },
    { "CommandIF", command<CommandIF> },
    { "LastCmdExitCode", &LastCmdExitCode::createForFactory },
    { "SLPlayerTimerCmd", command<SLPlayerTimerCmd> },
    { "SLGoToPointActionCmd", command<SLGoToPointActionCmd> },
    { "SLGoToPersonActionCmd", command<SLGoToPersonActionCmd> },
    { "SLAttackCityActionCmd", command<SLAttackCityActionCmd> },
    { "SLAttackPersonActionCmd", command<SLAttackPersonActionCmd> },
    { "SLForcesExchangeActionCmd", command<SLForcesExchangeActionCmd> },
    { "SLApplySkillBonusToCityActionCmd", command<SLApplySkillBonusToCityActionCmd> },
    { "SLApplySkillBonusToPersonActionCmd", command<SLApplySkillBonusToPersonActionCmd> },
    { "SLBuildFortificationActionCmd", command<SLBuildFortificationActionCmd> },
    { "SLSeaModeActionCmd", command<SLSeaModeActionCmd> },
    { "SLTransferSquadsForAIActionCmd", command<SLTransferSquadsForAIActionCmd> },
    { "SLRemoveTaskAICmd", command<SLRemoveTaskAICmd> },
    { "SLCollectSquadsBeforeAttackForAIActionCmd", command<SLCollectSquadsBeforeAttackForAIActionCmd> },
    { "SLCollectSquadsForAIActionCmd", command<SLCollectSquadsForAIActionCmd> },
    { "SLGetReinforcementForAIActionCmd", command<SLGetReinforcementForAIActionCmd> },
    { "SLEscortActionCmd", command<SLEscortActionCmd> },
    { "SLRemoveEscortActionCmd", command<SLRemoveEscortActionCmd> },
    { "SLGoToPointForAIActionCmd", command<SLGoToPointForAIActionCmd> },
    { "SLGoToPersonForAIActionCmd", command<SLGoToPersonForAIActionCmd> },
    { "SLPersonTimerCmd", command<SLPersonTimerCmd> },
    { "SLCityAgent", command<SLCityAgent> },
    { "SLCityTimerCmd", command<SLCityTimerCmd> },
    { "SLInfiniteEmptyCommand", command<SLInfiniteEmptyCommand> },
    { "SLDailyProcesses", command<SLDailyProcesses> },
    { "SLCheckCityPlayerCmd", command<SLCheckCityPlayerCmd> },
    { "SLCheckDayCounterCmd", command<SLCheckDayCounterCmd> },
    // Loops can be restored from saves as well.
    { "CommandLoop", command<CommandLoop> },
    { "CommandBreakLoop", command<CommandBreakLoop> },
};

} // namespace

// Returns a span over the static table, valid for the whole run and in registration order, so
// tools can read what was registered.
std::span<const CatalogueRow<AbstractCommand>> commandKindCatalogue()
{
    return kCommandRows;
}
