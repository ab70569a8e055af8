/*
 * These tests cover the verbose-level settings. Each class's record holds a default level, levels
 * by object and levels by name. The level functions for scripts appear in the script manager once
 * a level is first asked for. `getVerboseLevel` combines the records of every class a subject
 * carries. The records are global, so the fixture resets each one before every test. It also
 * installs look-up hooks that map unit ids 7 and 8, squad id 3 and the name "Pvt. Gray" to the
 * fixture's ints. Their addresses serve as object identities.
 */
#include "app/debug/VerboseSettings.h"

#include "app/AppHooks.h"
#include "commands/common/CommonCmdQueueManager.h"
#include "foundation/script/ScriptManager.h"
#include "platform/lua/LuaObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Every record back to its state at creation, with a fresh script manager
// and unit look-ups over two units and one squad.
class VerboseTest : public ::testing::Test {
protected:
    // The records outlive each test, so every class is cleared here. With the type filter at 4, a
    // soldier of role 4 is not raised, as the role table in the type-filter test shows.
    void SetUp() override
    {
        for (int32_t i = 0; i < kVerboseClassCount; ++i) {
            VerboseSettings& settings = getVerboseSettings(static_cast<VerboseClass>(i));
            settings.levelsByObject.clear();
            settings.levelsByName.clear();
            settings.defaultLevel = 0;
        }
        getManUnitVerboseSettings().typeFilter = 4;
        getArrangeAreaVerboseSettings().passableTypes.clear();
        getEncodedROVerboseSettings().passableNames.clear();
        // Only id 7 resolves to the soldier and only id 8 to the tank. Any other id returns null,
        // which the ById test uses as its unknown id.
        appHooks().findUnitById = [this](int32_t id) -> const void* {
            return id == 7 ? &soldier : id == 8 ? &tank : nullptr;
        };
        appHooks().findSquadById = [this](int32_t id) -> const void* { return id == 3 ? &squad : nullptr; };
        appHooks().findUnitByName = [this](const std::string& name) -> const void* {
            return name == "Pvt. Gray" ? &soldier : nullptr;
        };
    }
    // The hooks capture `this`, so they must be cleared before the fixture is destroyed. Otherwise
    // a later caller would reach a dead fixture.
    void TearDown() override
    {
        appHooks().findUnitById = nullptr;
        appHooks().findSquadById = nullptr;
        appHooks().findUnitByName = nullptr;
    }

    // The result of `doString` is returned as is. The tests treat 0 as success and any other value
    // as a script error.
    int run(const std::string& text) { return scripts->doString(text); }

    // This subject belongs to both TLManUnit and TLBaseUnit, so levels set on either class can
    // reach the soldier. By default its role is 4, the filter's reset value.
    VerboseSubject soldierSubject(int32_t role = 4) const
    {
        VerboseSubject s;
        s.object = &soldier;
        s.classes = verboseClassBit(VerboseClass::TLManUnit) | verboseClassBit(VerboseClass::TLBaseUnit);
        s.name = "Pvt. Gray";
        s.soldierRole = role;
        return s;
    }
    VerboseSubject of(VerboseClass c, const void* object, const std::string& name = std::string()) const
    {
        VerboseSubject s;
        s.object = object;
        s.classes = verboseClassBit(c);
        s.name = name;
        return s;
    }

    std::unique_ptr<ScriptMgr::ScriptManager> scripts = std::make_unique<ScriptMgr::ScriptManager>();
    int soldier = 0;
    int tank = 0;
    int squad = 0;
};

// Asking for the level of an empty subject is enough to register the functions. Every class gets
// its set-level and set-default functions. Only the seven listed extras exist, so TLPlayer has no
// type-passable function.
TEST_F(VerboseTest, EveryClassHasItsScriptFunctionsOnceALevelIsAsked)
{
    getVerboseLevel(VerboseSubject {});
    for (int32_t i = 0; i < kVerboseClassCount; ++i) {
        const std::string name = verboseClassName(static_cast<VerboseClass>(i));
        EXPECT_TRUE(scripts->getGlobal(name + "_setVerboseLevel").isFunction()) << name;
        EXPECT_TRUE(scripts->getGlobal(name + "_setDefaultVerboseLevel").isFunction()) << name;
    }
    for (const char* extra :
        { "TLManUnit_setTypePassable", "TLManUnit_setVerboseDeep", "TLBaseUnit_setVerboseLevelByID",
            "AbstractCmdQueue_setPassableCommonQueue", "TLArrangeArea_setTypePassable",
            "MovableEncodedRO_setPassableByUnitName", "TLBaseSquad_setVerboseLevelByID" }) {
        EXPECT_TRUE(scripts->getGlobal(extra).isFunction()) << extra;
    }
    EXPECT_TRUE(scripts->getGlobal("TLPlayer_setTypePassable").isNil());
}

// Traced: 1 and 2 are kept. 3, -1, 1e300 and NaN each leave the default at 0. In the two-call
// case, the 7 is dropped and the earlier 1 stays. Setting SLPerson's default never changes
// TLPlayer's level. Both defaults are reset before each case, so no case inherits the last one's
// level.
TEST_F(VerboseTest, DefaultLevelsPerClassAndOutOfRangeLevelsIgnored)
{
    const struct {
        const char* script;
        int32_t expected;
    } cases[] = {
        { "TLPlayer_setDefaultVerboseLevel(1)", 1 },
        { "TLPlayer_setDefaultVerboseLevel(2)", 2 },
        { "TLPlayer_setDefaultVerboseLevel(3)", 0 },
        { "TLPlayer_setDefaultVerboseLevel(-1)", 0 },
        { "TLPlayer_setDefaultVerboseLevel(1e300)", 0 },
        { "TLPlayer_setDefaultVerboseLevel(0/0)", 0 },
        { "TLPlayer_setDefaultVerboseLevel(1) TLPlayer_setDefaultVerboseLevel(7)", 1 },
        { "SLPerson_setDefaultVerboseLevel(2)", 0 },
    };
    int player = 0;
    for (const auto& c : cases) {
        getVerboseSettings(VerboseClass::TLPlayer).defaultLevel = 0;
        getVerboseSettings(VerboseClass::SLPerson).defaultLevel = 0;
        EXPECT_EQ(run(c.script), 0) << c.script;
        EXPECT_EQ(getVerboseLevel(of(VerboseClass::TLPlayer, &player)), c.expected) << c.script;
    }
}

// A string where a number is expected, and a function of an unknown class, each give a nonzero
// script result. The test is that the call returns at all. `findVerboseSettings` matches class
// names exactly, case included.
TEST_F(VerboseTest, WrongArgumentsAndUnknownClassesAreScriptErrorsNotCrashes)
{
    EXPECT_NE(run("TLPlayer_setDefaultVerboseLevel('loud')"), 0);
    EXPECT_NE(run("NoSuchClass_setVerboseLevel('x', 1)"), 0);
    EXPECT_EQ(findVerboseSettings("NoSuchClass"), nullptr);
    EXPECT_EQ(findVerboseSettings("TLPlayer"), &getVerboseSettings(VerboseClass::TLPlayer));
    EXPECT_EQ(findVerboseSettings("tlplayer"), nullptr) << "class names are exact";
}

// The soldier matches TLBaseUnit's name entry at level 2. The area "North" asked for 2 but reports
// 1. An area named "South" has no entry and stays at 0. TLPlayer's name entry is ignored. A level
// of 5 is never stored.
TEST_F(VerboseTest, LevelsByNameCountOnlyForUnitsAndAreas)
{
    ASSERT_EQ(run("TLBaseUnit_setVerboseLevel('Pvt. Gray', 2) TLArrangeArea_setVerboseLevel('North', 2) "
                  "TLPlayer_setVerboseLevel('Blue', 2) TLBaseUnit_setVerboseLevel('Other', 5)"),
        0);
    int area = 0;
    int player = 0;
    EXPECT_EQ(getVerboseLevel(soldierSubject()), 2);
    EXPECT_EQ(getVerboseLevel(of(VerboseClass::TLArrangeArea, &area, "North")), 1) << "raised to 1 only";
    EXPECT_EQ(getVerboseLevel(of(VerboseClass::TLArrangeArea, &area, "South")), 0);
    EXPECT_EQ(getVerboseLevel(of(VerboseClass::TLPlayer, &player, "Blue")), 0);
    EXPECT_EQ(getBaseUnitVerboseSettings().levelsByName.count("Other"), 0u);
}

// Ids are resolved through the fixture's hooks. Id 8 stores level 1 on the tank. Id 99 and squad
// id 4 resolve to nothing and are dropped. Id 7 asks for level 3 and is rejected. This leaves
// exactly one object entry in each of the two records.
TEST_F(VerboseTest, ObjectLevelsByIdAndByName)
{
    EXPECT_EQ(run("TLBaseUnit_setVerboseLevelByID(8, 1) TLBaseUnit_setVerboseLevelByID(99, 2) "
                  "TLBaseUnit_setVerboseLevelByID(7, 3) TLBaseSquad_setVerboseLevelByID(3, 2) "
                  "TLBaseSquad_setVerboseLevelByID(4, 2)"),
        0);
    EXPECT_EQ(getVerboseLevel(of(VerboseClass::TLBaseUnit, &tank)), 1);
    EXPECT_EQ(getVerboseLevel(soldierSubject()), 0) << "level 3 is ignored";
    EXPECT_EQ(getVerboseLevel(of(VerboseClass::TLBaseSquad, &squad)), 2);
    EXPECT_EQ(getBaseUnitVerboseSettings().levelsByObject.size(), 1u) << "unknown ids change nothing";
    EXPECT_EQ(getBaseSquadVerboseSettings().levelsByObject.size(), 1u);

    // Deep beats a verbose unit default; off puts the soldier back to the default.
    ASSERT_EQ(run("TLBaseUnit_setDefaultVerboseLevel(1) TLManUnit_setVerboseDeep('Pvt. Gray', true) "
                  "TLManUnit_setVerboseDeep('Nobody', true)"),
        0);
    // The unit default is 1, and deep for "Pvt. Gray" raises the soldier to 2. "Nobody" finds no
    // unit through the name hook, so it changes nothing.
    EXPECT_EQ(getVerboseLevel(soldierSubject()), 2);
    ASSERT_EQ(run("TLManUnit_setVerboseDeep('Pvt. Gray', false)"), 0);
    EXPECT_EQ(getVerboseLevel(soldierSubject()), 1);
}

// Traced: filter 0 raises a role-0 soldier to 1 but leaves role 3 at 0. Filter 4 raises no one,
// not even role 4. After 3, both 5 and -2 are rejected, so role 3 stays raised.
TEST_F(VerboseTest, TheTypeFilterRaisesSoldiersOfThatRole)
{
    const struct {
        const char* script;
        int32_t role;
        int32_t expected;
    } cases[] = {
        { "TLManUnit_setTypePassable(0)", 0, 1 },
        { "TLManUnit_setTypePassable(0)", 3, 0 },
        { "TLManUnit_setTypePassable(1)", 1, 1 },
        { "TLManUnit_setTypePassable(4)", 4, 0 },
        { "TLManUnit_setTypePassable(3) TLManUnit_setTypePassable(5)", 3, 1 },
        { "TLManUnit_setTypePassable(3) TLManUnit_setTypePassable(-2)", 3, 1 },
    };
    for (const auto& c : cases) {
        getManUnitVerboseSettings().typeFilter = 4;
        ASSERT_EQ(run(c.script), 0) << c.script;
        EXPECT_EQ(getVerboseLevel(soldierSubject(c.role)), c.expected) << c.script << " role " << c.role;
    }
    // A soldier with a level of his own keeps it.
    getManUnitVerboseSettings().setObjectLevel(&soldier, 2);
    getManUnitVerboseSettings().typeFilter = 0;
    EXPECT_EQ(getVerboseLevel(soldierSubject(0)), 2);
}

// Each kind of passable setting is switched on and then off. A queue is found by its name in the
// manager created here, and "ghosts" matches no queue. An area is matched by its war type. An
// encoded object is matched when its tested name contains "Gray". Adding "Gray" twice and then
// turning it off once must still leave the list empty.
TEST_F(VerboseTest, PassableQueuesAreasAndNames)
{
    CommonCmdQueueManager queues;
    AbstractCmdQueue* moves = queues.createQueue("moves");
    ASSERT_EQ(run("AbstractCmdQueue_setPassableCommonQueue('moves', true) "
                  "AbstractCmdQueue_setPassableCommonQueue('ghosts', true)"),
        0);
    EXPECT_EQ(getVerboseLevel(of(VerboseClass::AbstractCmdQueue, moves)), 1);
    EXPECT_EQ(getCmdQueueVerboseSettings().levelsByObject.size(), 1u);
    ASSERT_EQ(run("AbstractCmdQueue_setPassableCommonQueue('moves', false)"), 0);
    EXPECT_EQ(getVerboseLevel(of(VerboseClass::AbstractCmdQueue, moves)), 0);

    int area = 0;
    VerboseSubject attack = of(VerboseClass::TLArrangeArea, &area, "South");
    attack.warType = "attack";
    ASSERT_EQ(run("TLArrangeArea_setTypePassable('attack', true)"), 0);
    EXPECT_EQ(getVerboseLevel(attack), 1);
    ASSERT_EQ(run("TLArrangeArea_setTypePassable('attack', false)"), 0);
    EXPECT_EQ(getVerboseLevel(attack), 0);

    int model = 0;
    VerboseSubject encoded = of(VerboseClass::MovableEncodedRO, &model);
    ASSERT_EQ(run("MovableEncodedRO_setPassableByUnitName('Gray', true)"), 0);
    EXPECT_EQ(getVerboseLevel(encoded), 0) << "the tested name is empty";
    encoded.testedName = "Pvt. Gray's rifle";
    EXPECT_EQ(getVerboseLevel(encoded), 1);
    ASSERT_EQ(run("MovableEncodedRO_setPassableByUnitName('Gray', true) "
                  "MovableEncodedRO_setPassableByUnitName('Gray', false)"),
        0);
    EXPECT_TRUE(getEncodedROVerboseSettings().passableNames.empty()) << "off removes every copy";
}

// Here TLWarAI gives 1 by default and SLPerson gives 2 for this object, so the subject carrying
// both gets 2. A subject with no class bits skips every record and gets the base level of the
// debug tools.
TEST_F(VerboseTest, AnObjectOfSeveralClassesGetsTheHighestAndOfNoneTheBase)
{
    int object = 0;
    getVerboseSettings(VerboseClass::TLWarAI).defaultLevel = 1;
    getVerboseSettings(VerboseClass::SLPerson).setObjectLevel(&object, 2);
    VerboseSubject both = of(VerboseClass::TLWarAI, &object);
    both.classes |= verboseClassBit(VerboseClass::SLPerson);
    EXPECT_EQ(getVerboseLevel(both), 2);
    EXPECT_EQ(getVerboseLevel(of(VerboseClass::TLWarAI, &soldier)), 1);
    VerboseSubject none;
    none.object = &object;
    EXPECT_EQ(getVerboseLevel(none), getDebugToolsState().baseVerboseLevel);
}

// After the manager is replaced, the new one has no functions until a level is asked for again.
// The function registered then must still write to the global TLPlayer record.
TEST_F(VerboseTest, ANewScriptManagerGetsTheFunctionsAgain)
{
    getVerboseLevel(VerboseSubject {});
    scripts.reset();
    scripts = std::make_unique<ScriptMgr::ScriptManager>();
    EXPECT_TRUE(scripts->getGlobal("TLPlayer_setVerboseLevel").isNil());
    getVerboseLevel(VerboseSubject {});
    EXPECT_TRUE(scripts->getGlobal("TLPlayer_setVerboseLevel").isFunction());
    EXPECT_EQ(run("TLPlayer_setDefaultVerboseLevel(2)"), 0);
    EXPECT_EQ(getVerboseSettings(VerboseClass::TLPlayer).defaultLevel, 2);
}

} // namespace
