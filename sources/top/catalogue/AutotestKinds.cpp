// Developer tools of the registration catalogue, in registration order: the
// scenario tests, the debug watchers and panels, and the scenario tests that
// other suites contain.
#include "autotests/scenarios/ArtilleryTests.h"
#include "autotests/scenarios/HouseTests.h"
#include "autotests/scenarios/PathTests.h"
#include "autotests/scenarios/SoldierTests.h"
#include "autotests/scenarios/TankTests.h"
#include "autotests/scenarios/TestSuiteEx.h"
#include "autotests/scenarios/UnitTests.h"
#include "autotests/visualizers/DebugRecordWatchers.h"
#include "autotests/visualizers/DebugVisualizer.h"
#include "autotests/visualizers/MapObjectPanels.h"
#include "autotests/visualizers/UnitDebugPanels.h"
#include "top/catalogue/Catalogue.h"

namespace {

// test<T> and watcher<T> are pointers to createDefault for T, so each row's creator builds a
// default T and hands it back as the base type of its table.
template <class T> constexpr TestSuiteEx* (*test)() = &createDefault<TestSuiteEx, T>;
template <class T> constexpr DebugVisualizer* (*watcher)() = &createDefault<DebugVisualizer, T>;

// The names are the keys getAutotestFactory knows the tests by. They are spelled exactly as here,
// including unusual spellings, and a name repeated later in the table would be dropped, since the
// first registration wins.
const CatalogueRow<TestSuiteEx> autotestRows[] = {
    { "ArtilleryTest", test<ArtilleryTestnmspc::ArtilleryTest> },
    { "CaptureGunTest", test<CaptureGunTestnmspc::CaptureGunTest> },
    { "RotateTestArtillery", test<RotateTestArtillerynmspc::RotateTestArtillery> },
    { "ShootTestArtillery", test<ShootTestArtillerynmspc::ShootTestArtillery> },
    { "CleanUp", test<CleanUpnmspc::CleanUp> },
    { "DeathTestArtrillery", test<DeathTestArtrillerynmspc::DeathTestArtrillery> },
    { "CreateUnits", test<CreateUnitsnmspc::CreateUnits> },
    { "UnitLODTest", test<UnitLODTestnmspc::UnitLODTest> },
    { "TestsForUnits", test<TestsForUnitsnmspc::TestsForUnits> },
    { "MapTest", test<MapTestnmspc::MapTest> },
    { "CreateHouse", test<CreateHousenmspc::CreateHouse> },
    { "HousesFuncs", test<HousesFuncsnmspc::HousesFuncs> },
    { "HouseDestruction", test<HouseDestructionnmspc::HouseDestruction> },
    { "HouseTest", test<HouseTestnmspc::HouseTest> },
    { "PlayAnimation", test<PlayAnimationnmspc::PlayAnimation> },
    { "UnitCannonsTest_Rotate", test<UnitCannonsTest_Rotatenmspc::UnitCannonsTest_Rotate> },
    { "UnitCannonsTest_Shoot", test<UnitCannonsTest_Shootnmspc::UnitCannonsTest_Shoot> },
    { "TankTest", test<TankTestnmspc::TankTest> },
    { "TrenchTest", test<TrenchTestnmspc::TrenchTest> },
    { "TestsSoldiers", test<TestsSoldiersnmspc::TestsSoldiers> },
    { "TankFightTest", test<TankFightTestnmspc::TankFightTest> },
    { "TanksMovementTest", test<TanksMovementTestnmspc::TanksMovementTest> },
    { "SendingSquadsTest", test<SendingSquadsTestnmspc::SendingSquadsTest> },
    { "SetUnitsInPos", test<SetUnitsInPosnmspc::SetUnitsInPos> },
    { "TestBaelricIslands", test<TestBaelricIslandsnmspc::TestBaelricIslands> },
    { "TestSendUnitWithShift", test<TestSendUnitWithShiftnmspc::TestSendUnitWithShift> },
    { "TankPathTest", test<TankPathTestnmspc::TankPathTest> },
};

// The watcher and panel names are the keys getDebugWatcherFactory uses; each differs from its
// namespace only by the DbxVis prefix and the namespace suffix.
const CatalogueRow<DebugVisualizer> watcherRows[] = {
    { "WatchFormation", watcher<DbxVisWatchFormationnmspc::WatchFormation> },
    { "CommonCmdQueueWatch", watcher<DbxVisCommonCmdQueueWatchnmspc::CommonCmdQueueWatch> },
    { "WatchFormationMoveTo", watcher<DbxVisWatchFormationMoveTonmspc::WatchFormationMoveTo> },
    { "UnitCommandsVis", watcher<DbxVisUnitCommandsVisnmspc::UnitCommandsVis> },
    { "ManAttackListener", watcher<DbxVisManAttackListenernmspc::ManAttackListener> },
    { "EmptyQueueListener", watcher<DbxVisEmptyQueueListenernmspc::EmptyQueueListener> },
    { "CheckTargets", watcher<DbxVisCheckTargetsnmspc::CheckTargets> },
    { "UnitDebugPanelClass", watcher<DbxVisUnitDebugPanelClassnmspc::UnitDebugPanelClass> },
    { "UnitDeltaAngle", watcher<DbxVisUnitDeltaAnglenmspc::UnitDeltaAngle> },
    { "ManAnimationPanel", watcher<DbxVisManAnimationPanelnmspc::ManAnimationPanel> },
    { "WatchFormationMoveToPanel", watcher<DbxVisWatchFormationMoveToPanelnmspc::WatchFormationMoveToPanel> },
    { "DistanceIndicator", watcher<DbxVisDistanceIndicatornmspc::DistanceIndicator> },
    { "KeyAreasParams", watcher<DbxVisKeyAreasParamsnmspc::KeyAreasParams> },
    { "HousePanel", watcher<DbxVisHousePanelnmspc::HousePanel> },
    { "BridgeLocators", watcher<DbxVisBridgeLocatorsnmspc::BridgeLocators> },
    { "LogAllCommands", watcher<DbxVisLogAllCommandsnmspc::LogAllCommands> },
    { "TankCurGoPos", watcher<DbxVisTankCurGoPosnmspc::TankCurGoPos> },
};

// These are plain strings with no link to the rows above: each must match an autotest name
// exactly. All 17 do; the other 10 autotests (TestsForUnits, MapTest, HouseTest, TankTest and the
// later movement, squad, position, island, shift and path tests) are not nested.
const char* const nestedAutotestRows[] = {
    "ArtilleryTest",
    "CaptureGunTest",
    "RotateTestArtillery",
    "ShootTestArtillery",
    "CleanUp",
    "DeathTestArtrillery",
    "CreateUnits",
    "UnitLODTest",
    "CreateHouse",
    "HousesFuncs",
    "HouseDestruction",
    "PlayAnimation",
    "UnitCannonsTest_Rotate",
    "UnitCannonsTest_Shoot",
    "TrenchTest",
    "TestsSoldiers",
    "TankFightTest",
};

} // namespace

// The three catalogue functions return spans over arrays with static storage, so the spans stay
// valid for as long as the program runs.
std::span<const CatalogueRow<TestSuiteEx>> autotestCatalogue()
{
    return autotestRows;
}

std::span<const CatalogueRow<DebugVisualizer>> debugWatcherCatalogue()
{
    return watcherRows;
}

std::span<const char* const> nestedAutotestCatalogue()
{
    return nestedAutotestRows;
}
