// Picking the target of a skill on the small map: the cursor over targets,
// the admitted nations, capitals and range, the script hooks a click calls
// and their order, the route flag, and the skill cancelled on leaving.
#include "ControlTestSupport.h"

#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/construction/SLCityBuildings.h"
#include "StrategicLevel/control/SLSkillTargetStates.h"
#include "foundation/script/ScriptFunctions.h"

#include <gtest/gtest.h>

using namespace control_test;

namespace {

// The person who uses the skill starts at this point, so the selecting click in SetUp picks its
// figure.
const Vector3 kSkillerAtAlba(200.0f, 0.0f, -100.0f);

class SkillTargetTest : public ControlTest {
protected:
    // The skill lookups are replaced by lambdas: any person's "Bribe" belongs to "Leader", its
    // state is the fixture's skillState, and each change of state sets skillState and appends the
    // skill to cancelled.
    void SetUp() override
    {
        ControlTest::SetUp();
        // Every person has the skill "Bribe" of the profession "Leader"; its
        // state is kept here.
        SLSkillTargetAccess access;
        access.skillProfession = [](const SLPerson&, const std::string& skill) {
            return skill == "Bribe" ? std::string("Leader") : std::string();
        };
        access.skillState = [this](const SLPerson&, const std::string&) { return skillState; };
        access.setSkillState = [this](SLPerson&, const std::string& skill, int32_t state) {
            skillState = state;
            cancelled.push_back(skill);
        };
        setSkillTargetAccess(access);
        // The Lua city hook calls note_route_flag, so the test sees whether the cross-foreign flag
        // was on while that hook ran.
        functions.registerFunction("note_route_flag", this, &SkillTargetTest::noteRouteFlag);
        mine = addPerson(kArland, kSkillerAtAlba);
        click(0, mine->getPos());
        scripts->setGlobal("me", persons->createScriptObject(mine));
        // Each hook appends to log, so the log gives the order of calls; city_ok sets what the
        // city check returns.
        ASSERT_EQ(scripts->doString("log = ''\n"
                                    "function sl_skill_check_target_city(city, person, skill)\n"
                                    "  log = log .. 'check ' .. skill .. ';' return city_ok end\n"
                                    "function sl_on_select_target_for_skill_Bribe_City(person, city)\n"
                                    "  note_route_flag() log = log .. 'city;' end\n"
                                    "function sl_on_select_target_for_skill_Bribe(person, target)\n"
                                    "  log = log .. 'person;' end\n"
                                    "city_ok = true"),
            0);
    }
    void TearDown() override
    {
        // The lambdas capture this, so the access is emptied before the fixture goes.
        setSkillTargetAccess({});
        ControlTest::TearDown();
    }

    void noteRouteFlag() { routeFlags.push_back(mine->hasFlag(SLPERSON_CROSS_FOREIGN)); }
    std::string log() { return scripts->getGlobal("log").getString(); }
    std::string stateName() const { return level->getControlState()->getName(); }
    // Sets the picked point and runs the map controls, as a frame would, before reading the
    // cursor.
    std::string cursorAt(const Vector3& at)
    {
        g_lastPickedMapPoint = at;
        updateMapControls(level.get());
        return level->getControlState()->getCursorName();
    }

    ScriptMgr::ScriptFunctionSet functions;
    SLPerson* mine = nullptr;
    // Starts at 1; a cancel through setSkillState sets it to 0 in the tests below.
    int32_t skillState = 1;
    std::vector<std::string> cancelled;
    std::vector<bool> routeFlags;
};

} // namespace

TEST_F(SkillTargetTest, APersonOfAnAdmittedNationInRangeIsATargetAndHandedToTheSkill)
{
    SLPerson* enemy = addPerson(kBorsk, cityPos("Cora") + Vector3(0.0f, 0.0f, 30.0f));
    struct Case {
        const char* nations;
        bool inRadius;
        const char* cursor;
    };
    // The leader's radius is 0 here: range rules out every target.
    const Case cases[] = { { "", false, "attack" }, { "Borsk", false, "attack" },
        { "Arland|Nowhere", false, "skill" }, { "Nowhere", false, "skill" }, { "Borsk", true, "skill" } };
    // Each case re-enters the state with a nation list: "attack" marks a valid target and "skill"
    // a rejected one. An empty list admits Borsk, a list without Borsk rejects it, and in-radius
    // rejects it because the radius is 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nations) + (c.inRadius ? " in radius" : ""));
        ASSERT_EQ(scripts->doString(std::string("me:set_select_person_for_skill_state('Bribe', '") + c.nations
                      + "', " + (c.inRadius ? "true" : "false") + ")"),
            0);
        ASSERT_EQ(stateName(), "SelectPersonForSkill");
        EXPECT_EQ(cursorAt(enemy->getPos()), c.cursor);
        EXPECT_EQ(cursorAt(cityPos("Esta")), "skill");
    }
    const auto* state = dynamic_cast<SLSelectPersonForSkillState*>(level->getControlState());
    ASSERT_NE(state, nullptr);
    // After the last case only Borsk is kept: the unknown name "Nowhere" is dropped from the list.
    EXPECT_EQ(state->allowedNations, (std::vector<int32_t> { kBorsk }));

    ASSERT_EQ(scripts->doString("me:set_select_person_for_skill_state('Bribe', 'Nowhere|Borsk', false)"), 0);
    // A miss keeps the state; a hit calls the skill and selects the person again.
    click(0, cityPos("Esta"));
    EXPECT_EQ(stateName(), "SelectPersonForSkill");
    click(0, enemy->getPos());
    EXPECT_EQ(log(), "person;");
    EXPECT_EQ(stateName(), "PersonSelected");
}

TEST_F(SkillTargetTest, TheCityHookRunsAfterItsCheckAndBeforeThePersonHook)
{
    // Cora's figure with a Borsk person standing on it.
    addPerson(kBorsk, cityPos("Cora"));
    struct Case {
        uint32_t modifiers;
        bool cityOk;
        const char* log;
        std::vector<bool> flags;
    };
    // Modifier 0 has the cross-foreign flag on while the city hook runs, 1 has it off; when the
    // check returns false the city hook is skipped but the person hook still runs.
    const Case cases[] = {
        { 0, true, "check Bribe;city;person;", { true } },
        { 1, true, "check Bribe;city;person;", { false } },
        { 0, false, "check Bribe;person;", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        routeFlags.clear();
        ASSERT_EQ(scripts->doString(std::string("log = '' city_ok = ") + (c.cityOk ? "true" : "false")
                      + " me:set_select_city_or_person_for_skill_state('Bribe', 'Borsk', false, false)"),
            0);
        EXPECT_EQ(cursorAt(cityPos("Cora")), "attack");
        click(0, cityPos("Cora"), c.modifiers);
        EXPECT_EQ(log(), c.log);
        EXPECT_EQ(routeFlags, c.flags);
        // Whatever the hooks saw, the flag is off again once the click is done.
        EXPECT_FALSE(mine->hasFlag(SLPERSON_CROSS_FOREIGN));
        EXPECT_EQ(stateName(), "PersonSelected");
    }
}

TEST_F(SkillTargetTest, OnlyCapitalsAreTargetsWhenAskedAndLeavingCancelsTheSkill)
{
    ASSERT_EQ(scripts->doString("me:set_select_city_for_skill_state('Bribe', { nations = 'Borsk', "
                                "isOnlyCapital = true, inProfRadius = 1 })"),
        0);
    const auto* state = dynamic_cast<SLSelectCityForSkillState*>(level->getControlState());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getName(), "SelectCityForSkill");
    EXPECT_TRUE(state->onlyCapital);
    EXPECT_FALSE(state->inRadius);
    // Cora is rejected until it has a Residence, then accepted as a capital; my own Alba stays
    // rejected.
    EXPECT_EQ(cursorAt(cityPos("Cora")), "skill");
    city("Cora")->getBuildings()->completeBuilding("Residence", false);
    EXPECT_EQ(cursorAt(cityPos("Cora")), "attack");
    EXPECT_EQ(cursorAt(cityPos("Alba")), "skill");

    // A right click sets the skill idle and goes back to the person.
    click(1, cityPos("Alba"));
    EXPECT_EQ(stateName(), "PersonSelected");
    EXPECT_EQ(skillState, 0);
    EXPECT_EQ(cancelled, (std::vector<std::string> { "Bribe" }));

    // The person state's right click leaves for the common state: the
    // skill, still active, is cancelled as the state goes.
    skillState = 1;
    ASSERT_EQ(scripts->doString("me:set_select_person_for_skill_state('Bribe', '', false)"), 0);
    click(1, cityPos("Alba"));
    EXPECT_EQ(stateName(), "Common");
    // The second cancel brings cancelled to two entries.
    EXPECT_EQ(cancelled.size(), 2u);
    EXPECT_EQ(skillState, 0);
}
