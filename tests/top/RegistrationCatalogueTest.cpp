/*
 * Checks that the registration catalogue and the factories agree, one test per catalogue. The
 * catalogues cover commands, units, squads, call functions, key areas, autotests, debug watchers,
 * tactical script functions and string enumerations. The shared helper expectRegistry compares a
 * catalogue's rows in order with the expected names, compares the factory's listed names with them
 * as a set and by count, and creates each name to check its runtime class. Other tests cover a
 * saved strategic command queue coming back intact, the split between nested and top-level
 * autotests, exact name matching, the rule that a later registration keeps the catalogue's row,
 * and each enumeration's names, values and next value.
 */
#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "StrategicLevel/cities/SLCheckCityPlayerCmd.h"
#include "StrategicLevel/map/SLDailyProcesses.h"
#include "autotests/CmdDebugger.h"
#include "autotests/GUITestRunner.h"
#include "autotests/scenarios/TestSuiteEx.h"
#include "autotests/visualizers/DebugVisualizer.h"
#include "commands/blocks/CommandBlock.h"
#include "commands/factory/CommandFactory.h"
#include "commands/factory/EnumCategory.h"
#include "commands/factory/StringEnumValues.h"
#include "commands/queue/AbstractCmdQueue.h"
#include "commands/queue/GlobalFunction.h"
#include "commands/queue/RuntimeClassName.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "tactical/battlefield/TLArrangeArea.h"
#include "tactical/hud/TLScriptFunctions.h"
#include "tactical/units/TLBaseSquad.h"
#include "tactical/units/TLBaseUnit.h"
#include "top/catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A registration as the catalogue must hold it: the name and the class its
// creator makes.
struct Expected {
    // The key the factory is asked for.
    std::string name;
    // The runtimeClassName expected of the object that the key creates.
    std::string className;
};

// Copies the row names in row order, so callers can compare registration order directly.
template <class Base> std::vector<std::string> rowNames(std::span<const CatalogueRow<Base>> rows)
{
    std::vector<std::string> names;
    for (const CatalogueRow<Base>& row : rows) {
        names.emplace_back(row.name);
    }
    return names;
}

// The rows are `expected` in order, the registry holds exactly their names,
// and each name makes an object of its class.
template <class Base>
void expectRegistry(const Factory<Base>& registry, std::span<const CatalogueRow<Base>> rows,
    const std::vector<Expected>& expected)
{
    std::vector<std::string> expectedNames;
    for (const Expected& entry : expected) {
        expectedNames.push_back(entry.name);
    }
    EXPECT_EQ(rowNames(rows), expectedNames) << "registration order";

    std::vector<std::string> registered;
    // The listing may come in a different order from the rows, since the squad and script-function
    // tests show it sorted. The names are therefore compared as sets.
    listRegisteredNames(registry, registered);
    EXPECT_EQ(std::set<std::string>(registered.begin(), registered.end()),
        std::set<std::string>(expectedNames.begin(), expectedNames.end()));
    // The set comparison hides duplicates, so the counts are compared as well.
    EXPECT_EQ(registered.size(), expectedNames.size());

    for (const Expected& entry : expected) {
        // The raw pointer from the factory is taken over so each created object is destroyed after
        // its check.
        std::unique_ptr<Base> made(createByTypeName(registry, entry.name));
        ASSERT_NE(made, nullptr) << entry.name;
        EXPECT_EQ(runtimeClassName(*made), entry.className) << entry.name;
    }
}

} // namespace

// Thirty-two command kinds come first and the two loop kinds come last, making 34 rows. Each
// kind's class name is the kind itself.
TEST(RegistrationCatalogue, CommandKindsAreTheThirtyTwoKindsThenTheLoops)
{
    const std::vector<std::string> kinds = { "CommandBlockOR", "CommandBlockAND", "CommandBlockSerial",
        "CommandBlockParallel", "CommandIF", "LastCmdExitCode", "SLPlayerTimerCmd", "SLGoToPointActionCmd",
        "SLGoToPersonActionCmd", "SLAttackCityActionCmd", "SLAttackPersonActionCmd",
        "SLForcesExchangeActionCmd", "SLApplySkillBonusToCityActionCmd", "SLApplySkillBonusToPersonActionCmd",
        "SLBuildFortificationActionCmd", "SLSeaModeActionCmd", "SLTransferSquadsForAIActionCmd",
        "SLRemoveTaskAICmd", "SLCollectSquadsBeforeAttackForAIActionCmd", "SLCollectSquadsForAIActionCmd",
        "SLGetReinforcementForAIActionCmd", "SLEscortActionCmd", "SLRemoveEscortActionCmd",
        "SLGoToPointForAIActionCmd", "SLGoToPersonForAIActionCmd", "SLPersonTimerCmd", "SLCityAgent",
        "SLCityTimerCmd", "SLInfiniteEmptyCommand", "SLDailyProcesses", "SLCheckCityPlayerCmd",
        "SLCheckDayCounterCmd", "CommandLoop", "CommandBreakLoop" };
    ASSERT_EQ(kinds.size(), 34u);
    std::vector<Expected> expected;
    for (const std::string& kind : kinds) {
        expected.push_back({ kind, kind });
    }
    expectRegistry(getCommandFactory(), commandKindCatalogue(), expected);

    // A saved "CmdType" must name the kind that recreates the command.
    for (const std::string& kind : kinds) {
        std::unique_ptr<AbstractCommand> made(createByTypeName(getCommandFactory(), kind));
        ASSERT_NE(made, nullptr);
        // A command's type name must equal the key that created it, so a saved CmdType recreates
        // the same kind.
        EXPECT_EQ(made->getTypeName(), kind);
    }
}

TEST(RegistrationCatalogue, StrategicCommandsComeBackFromASave)
{
    AbstractCmdQueue queue;
    auto* serial = new CommandBlockSerial();
    serial->add(new SLGoToPointActionCmd());
    auto* approach = new CommandBlockOR();
    // add returns something that add can be called on again, so the OR block gets the serial block
    // and then the city check in that order.
    approach->add(serial).add(new SLCheckCityPlayerCmd());
    queue.insertCommand(approach);
    queue.insertCommand(new SLDailyProcesses());
    std::string before;
    // The queue's listing before saving is compared with the listing of the loaded queue, so the
    // whole tree must come back.
    CmdDebugger::instance().dumpQueue(&queue, before);

    SharedPtr<Attr::AbstractAttribute> root = Attr::createAttribute("root", Attr::TYPE_OBJECT);
    queue.save(root);
    AbstractCmdQueue loaded;
    // The capture starts before load, so any warning logged while loading counts against the zero
    // expected below.
    QCC::LogCapture capture;
    EXPECT_TRUE(loaded.load(root));
    EXPECT_EQ(capture.count(), 0u);
    std::string after;
    CmdDebugger::instance().dumpQueue(&loaded, after);
    EXPECT_EQ(after, before);
    // Each nesting level indents by five spaces. SLDailyProcesses lists an SLInfiniteEmptyCommand
    // the test never added, so that child comes with SLDailyProcesses itself and is saved and
    // loaded with it.
    EXPECT_EQ(after,
        "CommandBlockOR\n"
        "     CommandBlockSerial\n"
        "          SLGoToPointActionCmd\n"
        "     SLCheckCityPlayerCmd\n"
        "SLDailyProcesses\n"
        "     SLInfiniteEmptyCommand\n");
    std::string nothing;
    CmdDebugger::instance().dumpQueue(nullptr, nothing); // lists no command of this test any more
}

TEST(RegistrationCatalogue, UnitKinds)
{
    // "Dummy" makes the base TLBaseUnit, and most other kinds make their own TL class. The kind
    // names differ from the UnitType enumeration's names.
    expectRegistry(getUnitFactory(), unitKindCatalogue(),
        {
            { "Dummy", "TLBaseUnit" },
            { "ballone", "TLBalloneUnit" },
            { "plane", "TLPlaneUnitEx" },
            { "CannonRecoil", "TLCannonRecoilUnit" },
            { "Cannon", "TLCannonUnit" },
            { "EffectUnit", "TLEffectUnit" },
            { "RotateUnit", "TLRotateUnit" },
            { "aa_gun", "TLAAGunTruck" },
            { "tank", "TLTankUnit" },
            { "soldier", "TLManUnit" },
            { "artillery", "TLArtilleryUnit" },
            { "howitzer", "TLHowitzerUnit" },
            { "machinegun", "TLMachineGunUnit" },
            { "mortar", "TLMortarUnit" },
            { "cavalry", "TLCavalryUnit" },
            { "animal", "TLAnimalUnit" },
            { "bird", "TLBirdUnit" },
        });
}

TEST(RegistrationCatalogue, SquadKindsShareOneClassForCrewedGuns)
{
    // The four crewed gun kinds, artillery, howitzer, machinegun and mortar, all make
    // TLArtillerySquad, and "unknown_squad" makes the base squad.
    expectRegistry(getSquadFactory(), squadKindCatalogue(),
        {
            { "ballone", "TLBalloneSquad" },
            { "plane", "TLPlaneSquad" },
            { "tank", "TLTankSquad" },
            { "soldier", "TLManSquad" },
            { "unknown_squad", "TLBaseSquad" },
            { "artillery", "TLArtillerySquad" },
            { "howitzer", "TLArtillerySquad" },
            { "machinegun", "TLArtillerySquad" },
            { "mortar", "TLArtillerySquad" },
            { "cavalry", "TLCavalrySquad" },
        });
    std::vector<std::string> names;
    listRegisteredNames(getSquadFactory(), names);
    ASSERT_FALSE(names.empty());
    // The catalogue starts with "ballone", but the listing starts with "artillery" and ends with
    // "unknown_squad", so the listing does not follow registration order.
    EXPECT_EQ(names.front(), "artillery");
    EXPECT_EQ(names.back(), "unknown_squad");
}

TEST(RegistrationCatalogue, CallFunctionKindsWaitForTheTacticalLevel)
{
    // Each class lives in a namespace named after the function with "CallFunctionNamespace"
    // appended.
    const std::vector<Expected> expected = {
        { "AddMessageToLowerPanel", "AddMessageToLowerPanelCallFunctionNamespace::AddMessageToLowerPanel" },
        { "checkAndFadeOutTactic", "checkAndFadeOutTacticCallFunctionNamespace::checkAndFadeOutTactic" },
        { "checkPlayerAres", "checkPlayerAresCallFunctionNamespace::checkPlayerAres" },
        { "CheckKeyAreaStartCapturing",
            "CheckKeyAreaStartCapturingCallFunctionNamespace::CheckKeyAreaStartCapturing" },
        { "CheckKeyAreaEx", "CheckKeyAreaExCallFunctionNamespace::CheckKeyAreaEx" },
        { "GetAreaBack", "GetAreaBackCallFunctionNamespace::GetAreaBack" },
        { "CaptureArea", "CaptureAreaCallFunctionNamespace::CaptureArea" },
        { "DefendArea", "DefendAreaCallFunctionNamespace::DefendArea" },
        { "changeAreaColorPercent", "changeAreaColorPercentCallFunctionNamespace::changeAreaColorPercent" },
    };
    expectRegistry(getCallFunctionFactory(), callFunctionKindCatalogue(), expected);

    // Nothing to act on yet: each says so and reports "not done".
    for (const Expected& entry : expected) {
        // Each function is created and called with no tactical level present.
        std::unique_ptr<GlobalFunction> function(createByTypeName(getCallFunctionFactory(), entry.name));
        ASSERT_NE(function, nullptr);
        QCC::LogCapture capture;
        // Each call must return false and log exactly one warning that begins with the function's
        // name followed by ": waits for".
        EXPECT_FALSE(function->call()) << entry.name;
        EXPECT_TRUE(capture.contains(entry.name + ": waits for", "WARNING")) << entry.name;
        EXPECT_EQ(capture.count(), 1u);
    }
}

TEST(RegistrationCatalogue, KeyAreaKinds)
{
    // The attack and defend kinds share TLArrangeArea; only key_point makes TLKeyArea.
    expectRegistry(keyAreaKindRegistry(), keyAreaKindCatalogue(),
        {
            { "attack", "TLArrangeArea" },
            { "defend", "TLArrangeArea" },
            { "key_point", "TLKeyArea" },
        });
}

TEST(RegistrationCatalogue, AutotestsAreSuitesNamedAfterTheirName)
{
    std::vector<Expected> expected;
    for (const char* name : { "ArtilleryTest", "CaptureGunTest", "RotateTestArtillery", "ShootTestArtillery",
             "CleanUp", "DeathTestArtrillery", "CreateUnits", "UnitLODTest", "TestsForUnits", "MapTest",
             "CreateHouse", "HousesFuncs", "HouseDestruction", "HouseTest", "PlayAnimation",
             "UnitCannonsTest_Rotate", "UnitCannonsTest_Shoot", "TankTest", "TrenchTest", "TestsSoldiers",
             "TankFightTest", "TanksMovementTest", "SendingSquadsTest", "SetUnitsInPos", "TestBaelricIslands",
             "TestSendUnitWithShift", "TankPathTest" }) {
        // Each autotest class is named after the suite: for "MapTest", the class is
        // "MapTestnmspc::MapTest".
        expected.push_back({ name, std::string(name) + "nmspc::" + name });
    }
    ASSERT_EQ(expected.size(), 27u);
    expectRegistry(getAutotestFactory(), autotestCatalogue(), expected);

    for (const Expected& entry : expected) {
        std::unique_ptr<TestSuiteEx> suite(createByTypeName(getAutotestFactory(), entry.name));
        ASSERT_NE(suite, nullptr);
        // A suite reports its registration name as its own name.
        EXPECT_EQ(suite->getName(), entry.name);
    }
}

TEST(RegistrationCatalogue, DebugWatchers)
{
    std::vector<Expected> expected;
    for (const char* name :
        { "WatchFormation", "CommonCmdQueueWatch", "WatchFormationMoveTo", "UnitCommandsVis",
            "ManAttackListener", "EmptyQueueListener", "CheckTargets", "UnitDebugPanelClass",
            "UnitDeltaAngle", "ManAnimationPanel", "WatchFormationMoveToPanel", "DistanceIndicator",
            "KeyAreasParams", "HousePanel", "BridgeLocators", "LogAllCommands", "TankCurGoPos" }) {
        // Watcher classes add a "DbxVis" prefix to the namespace: "WatchFormation" makes
        // "DbxVisWatchFormationnmspc::WatchFormation".
        expected.push_back({ name, std::string("DbxVis") + name + "nmspc::" + name });
    }
    ASSERT_EQ(expected.size(), 17u);
    expectRegistry(getDebugWatcherFactory(), debugWatcherCatalogue(), expected);
}

TEST(RegistrationCatalogue, TacticalScriptFunctions)
{
    const std::vector<std::string> expected
        = { "log_profiler_info", "reset_profiler_info", "kill_crew_unit", "detach_crew", "dbg_send_unit",
              "splitFormations", "recalcPathMap", "show_roads", "set_key_point_player", "kill_unit_type",
              "kill_unit_type_except", "add_message", "add_system_message", "set_panels_visible",
              "set_unit_id_debug", "set_fog_of_war", "camera_move_to_unit", "set_new_formations",
              "camera_move_to", "get_units_count_in_zone", "get_units_count", "get_squads_count",
              "create_and_add_support", "create_and_send_support", "set_command_squads",
              "get_random_name_squad", "get_tl_player_id_by_sl_id", "get_my_player_id", "change_units_morale",
              "get_support_cnt", "add_support_cnt", "set_support_cnt", "send_all_units_in_building",
              "get_alive_units_in_squad", "select_unit", "get_unit_info", "print_all_units",
              "print_squad_units", "print_player", "print_squad_flags", "print_squad_for", "print_leader_for",
              "print_house_no_act", "kill_unit", "send_selected_to", "tl_set_unit_pos", "print_name_by_id",
              "add_reinforcement", "log_squads_all", "log_squads_for_player", "print_ai_squad_flags" };
    ASSERT_EQ(expected.size(), 51u);
    // The rows must be in exactly this order. The factory's listing is compared with a sorted
    // copy, because the listing comes back sorted.
    EXPECT_EQ(rowNames(tacticalScriptFunctionCatalogue()), expected);

    std::vector<std::string> registered;
    listRegisteredNames(getTacticalScriptFunctionFactory(), registered);
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(registered, sorted);
}

TEST(RegistrationCatalogue, NestedAutotestsAreLeftOutOfTheTopLevel)
{
    const std::vector<std::string> nested = { "ArtilleryTest", "CaptureGunTest", "RotateTestArtillery",
        "ShootTestArtillery", "CleanUp", "DeathTestArtrillery", "CreateUnits", "UnitLODTest", "CreateHouse",
        "HousesFuncs", "HouseDestruction", "PlayAnimation", "UnitCannonsTest_Rotate", "UnitCannonsTest_Shoot",
        "TrenchTest", "TestsSoldiers", "TankFightTest" };
    // The nested rows are plain names, copied into strings for an in-order comparison.
    std::vector<std::string> rows(nestedAutotestCatalogue().begin(), nestedAutotestCatalogue().end());
    EXPECT_EQ(rows, nested);
    EXPECT_EQ(getNestedAutotestNames(), std::set<std::string>(nested.begin(), nested.end()));

    // The vector is seeded with "left over", and the expected result lacks it, so
    // collectTopLevelAutotestNames replaces the contents instead of appending.
    std::vector<std::string> topLevel = { "left over" };
    collectTopLevelAutotestNames(topLevel);
    // The 27 autotests minus the 17 nested ones leave these 10, in byte order, so "TankPathTest"
    // comes before "TankTest" and "TestSendUnitWithShift" before "TestsForUnits".
    EXPECT_EQ(topLevel,
        (std::vector<std::string> { "HouseTest", "MapTest", "SendingSquadsTest", "SetUnitsInPos",
            "TankPathTest", "TankTest", "TanksMovementTest", "TestBaelricIslands", "TestSendUnitWithShift",
            "TestsForUnits" }));
}

TEST(RegistrationCatalogue, NamesMatchExactlyAndVocabulariesStaySeparate)
{
    // Lookup is exact. Case folding, a trailing space, the empty name, the abstract base and an
    // unregistered name all return null.
    for (const char* name : { "commandblockor", "CommandBlockOR ", "", "AbstractCommand", "SLTimerCmd" }) {
        EXPECT_EQ(createByTypeName(getCommandFactory(), name), nullptr) << name;
    }
    // "AAGun" is a UnitType value, not a unit kind; "Soldier" differs in case.
    for (const char* name : { "AAGun", "Soldier", "ArtilleryUnit", "soldier_union" }) {
        // "AAGun", "ArtilleryUnit" and "soldier_union" are UnitType names, not unit kinds, and
        // "Soldier" differs from "soldier" only in case.
        EXPECT_EQ(createByTypeName(getUnitFactory(), name), nullptr) << name;
    }
    // Each factory knows only its own names, so the unit kind "Dummy" is not a squad kind.
    EXPECT_EQ(createByTypeName(getSquadFactory(), "Dummy"), nullptr);
    EXPECT_EQ(createByTypeName(keyAreaKindRegistry(), "keypoint"), nullptr);
    EXPECT_EQ(createByTypeName(getAutotestFactory(), "TestInner"), nullptr);
    EXPECT_EQ(createByTypeName(getDebugWatcherFactory(), "DebugVisualizer"), nullptr);
    EXPECT_EQ(createByTypeName(getCallFunctionFactory(), "call"), nullptr);
    EXPECT_EQ(createByTypeName(getTacticalScriptFunctionFactory(), "Kill_unit"), nullptr);
}

TEST(RegistrationCatalogue, ALaterRegistrationNeverReplacesACatalogueRow)
{
    // Registering a name that is already taken returns false, and the catalogue's creator for
    // "soldier" stays in place.
    EXPECT_FALSE(registerCreator(getUnitFactory(), "soldier", &createDefault<TLBaseUnit, TLBaseUnit>));
    std::unique_ptr<TLBaseUnit> soldier(createByTypeName(getUnitFactory(), "soldier"));
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(runtimeClassName(*soldier), "TLManUnit");

    // Running the catalogue again registers nothing twice.
    const int32_t next = getStringEnum("AnimationType").getNextValue();
    runRegistrationCatalogue();
    EXPECT_EQ(getStringEnum("AnimationType").getNextValue(), next);
    // 69 is the number of AnimationType names listed in enumCases.
    EXPECT_EQ(getStringEnum("AnimationType").size(), 69u);
}

// String enumerations -------------------------------------------------------

namespace {

struct EnumCase {
    const char* category;
    // The pairs are compared with the catalogue rows by position, so their order is the
    // registration order.
    std::vector<std::pair<std::string, int32_t>> values; // in registration order
    // One past the largest value. For the numbered categories this equals the count of names; for
    // DeniedActionType it is 16 + 1 = 17.
    int32_t nextValue;
};

// Each name gets the count of names before it, so the values run 0, 1, 2 and so on in list order.
std::vector<std::pair<std::string, int32_t>> numbered(const std::vector<std::string>& names)
{
    std::vector<std::pair<std::string, int32_t>> values;
    for (const std::string& name : names) {
        values.emplace_back(name, static_cast<int32_t>(values.size()));
    }
    return values;
}

// The categories are listed in the catalogue's order, because the check compares them by position.
std::vector<EnumCase> enumCases()
{
    return {
        { "AnimationType",
            numbered({ "breath", "climb_over", "close_combat", "close_combat_run", "death_by_bullet_run",
                "death_by_bullet_stand", "death_by_explo", "death_by_fire_run", "death_by_fire_stand",
                "death_by_gas", "entrench_start", "entrench", "entrench_end", "explo_to_lie", "gas_mask_on",
                "gas_mask_off", "jump_trench", "rotate_minus", "rotate_plus", "run", "run_burning",
                "run_to_stay", "run_to_walk", "shellshock", "shoot_start", "shoot", "shoot_end",
                "stay_to_run", "stay_to_walk", "stay_start", "stay", "stay_end", "throw_grenade",
                "transportation_in", "transportation_out", "use_start", "use", "use_end", "walk",
                "walk_water", "walk_to_run", "walk_to_stay", "stand_to_lie", "lie_to_stand",
                "stand_to_trench", "trench_to_stand", "explo_to_stand", "binocular", "binocular_start",
                "binocular_end", "reload", "rotate_start", "rotate_end", "put_up", "put_down", "pointing",
                "rotate_start_plus", "rotate_start_minus", "rotate_end_plus", "rotate_end_minus",
                "rotate_start_plus_walk", "rotate_start_minus_walk", "rotate_end_plus_walk",
                "rotate_end_minus_walk", "rotate_minus_walk", "rotate_plus_walk", "lie_to_run", "run_to_lie",
                "lie_to_trench" }),
            69 },
        { "AnimMarkerType", numbered({ "shoot", "jump_start", "jump_end", "gas_mask" }), 4 },
        { "UnitState", numbered({ "STAND", "LYING", "TRENCH", "HOUSE" }), 4 },
        { "UnitType",
            numbered({ "soldier_union", "soldier", "tank", "Cannon", "CannonRecoil", "plane", "RotateUnit",
                "EffectUnit", "ArtilleryUnit", "cavalry", "ballone", "AAGun", "animal", "bird" }),
            14 },
        { "RotateUnitType", numbered({ "Unknown", "FrontWheel", "BackWheel", "Propeller" }), 4 },
        { "MeshType", numbered({ "gun", "main", "gas_mask", "unknown" }), 4 },
        { "ParamType",
            numbered({ "Speed", "WalkSpeed", "CrawlSpeed", "RunSpeed", "SquadSize", "GrenadeCombatRange",
                "FireRange", "FireRangeMid", "FireRangeMin", "CloseCombatRange", "RotateRadius",
                "RotateSpeed", "Precision", "VisibleRange", "Health", "LifeTime", "Width", "Length", "Armor",
                "RoundsCount", "ShellsCount" }),
            21 },
        { "AmmoDamageType", numbered({ "Frag", "ArmourPiersing", "Smoke", "Gas" }), 4 },
        { "AmmoType", numbered({ "Bullet", "Shell", "Bomb" }), 3 },
        { "DeniedActionType",
            { { "move", 1 }, { "shoot", 2 }, { "stay", 4 }, { "rotate", 8 }, { "lift", 16 } }, 17 },
        { "DebugUnitFlags",
            { { "UF_SHOW_SPECULAR_", 1 }, { "UF_SELECTED_", 2 }, { "UF_SUB_UNIT_", 4 }, { "UF_VISIBLE_", 8 },
                { "UF_DEAD_", 16 }, { "UF_HARD_WOUNDED_", 32 }, { "UF_DEAD_OR_HWOUNDED_", 48 },
                { "UF_ANIMAL_", 64 }, { "UF_LAND_ALIGNED_", 128 }, { "UF_ALIGN_INTERPOLATED_", 256 },
                { "UF_USER_TARGET_", 512 }, { "UF_IN_ATTACK_", 1024 }, { "UF_SENDED_AI_", 2048 },
                { "UF_HOLD_POSITION_", 4096 }, { "UF_AMBUSH_", 8192 }, { "UF_ROOT_ONLY_", 16384 },
                { "UF_GAS_MASK_", 65536 }, { "UF_IN_WATER_NOW_", 131072 }, { "UF_NO_TASKS_", 262144 } },
            262145 },
    };
}

} // namespace

// For each category the test checks the catalogue's name and row count, the category's size and
// next value, and each row's name. It also checks the variable each row points at and the lookups
// in both directions.
TEST(RegistrationCatalogue, StringEnumerationsHoldTheirNamesAndValues)
{
    const std::vector<EnumCase> cases = enumCases();
    std::span<const StringEnumCatalogue> catalogue = stringEnumCatalogue();
    ASSERT_EQ(catalogue.size(), cases.size());
    for (size_t c = 0; c < cases.size(); ++c) {
        const EnumCase& expected = cases[c];
        SCOPED_TRACE(expected.category);
        EXPECT_STREQ(catalogue[c].category, expected.category);
        ASSERT_EQ(catalogue[c].rows.size(), expected.values.size());

        const EnumCategory& category = getStringEnum(expected.category);
        EXPECT_EQ(category.size(), expected.values.size());
        EXPECT_EQ(category.getNextValue(), expected.nextValue);
        for (size_t i = 0; i < expected.values.size(); ++i) {
            const auto& [name, value] = expected.values[i];
            EXPECT_EQ(catalogue[c].rows[i].name, name);
            // Each row points at the variable that code uses, such as UnitType::AAGun, and that
            // variable must hold the registered value.
            EXPECT_EQ(*catalogue[c].rows[i].variable, value) << name;
            EXPECT_EQ(category.indexOf(name), value) << name;
            EXPECT_EQ(category.nameOf(value), name);
        }
    }
}

TEST(RegistrationCatalogue, StringEnumerationLookUps)
{
    // The same name has its own value in each category.
    EXPECT_EQ(getStringEnum("AnimMarkerType").indexOf("shoot"), 0);
    // The same name "shoot" has value 0 in AnimMarkerType, 2 in DeniedActionType and 25 in
    // AnimationType.
    EXPECT_EQ(getStringEnum("DeniedActionType").indexOf("shoot"), 2);
    EXPECT_EQ(getStringEnum("AnimationType").indexOf("shoot"), 25);

    const EnumCategory& flags = getStringEnum("DebugUnitFlags");
    // 48 is 16 | 32, the dead and hard-wounded flags together, and it has its own name.
    EXPECT_EQ(flags.nameOf(48), "UF_DEAD_OR_HWOUNDED_");
    // No flag has the value 32768; the values jump from 16384 to 65536.
    EXPECT_EQ(flags.nameOf(32768), "");
    EXPECT_EQ(flags.nameOf(262145), "") << "the next value is never used";
    EXPECT_EQ(flags.indexOf("UF_GAS_MASK_"), 65536);
    EXPECT_EQ(flags.indexOf("UF_ROOT_ONLY_"), 16384);
    // The combined flag's value equals the two flags' variables combined with |.
    EXPECT_EQ(
        flags.indexOf("UF_DEAD_OR_HWOUNDED_"), DebugUnitFlags::UF_DEAD_ | DebugUnitFlags::UF_HARD_WOUNDED_);

    // indexOf returns -1 for an unknown name, including a name that only adds a trailing space.
    EXPECT_EQ(getStringEnum("UnitType").indexOf("aa_gun"), -1);
    EXPECT_EQ(getStringEnum("UnitType").indexOf("soldier "), -1);
    // nameOf returns an empty name for -1 and for 4, one past the last UnitState value 3.
    EXPECT_EQ(getStringEnum("UnitState").nameOf(-1), "");
    EXPECT_EQ(getStringEnum("UnitState").nameOf(4), "");

    // Code refers to values by their variables.
    EXPECT_EQ(UnitType::AAGun, 11);
    // MeshType::main is second in registration order, so its value is 1.
    EXPECT_EQ(MeshType::main, 1);
    EXPECT_EQ(AnimationType::lie_to_trench, 68);
    EXPECT_EQ(DeniedActionType::lift, 16);
    EXPECT_EQ(AmmoType::Bomb, 2);
}
