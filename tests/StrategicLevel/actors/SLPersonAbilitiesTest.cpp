// A person's abilities over a small table (levels of 100, 200 and 300, the
// second earning a skill slot; the skills Rally and Drill of leaders, Scout
// of generals, Mask of spies): professions from the row, radii, experience
// and levels, skills and their hooks, the skill orders, the person timer
// and the save. Lua hooks write what they saw into the global "seen".
#include "NationsTestSupport.h"

#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLSkillActionCmds.h"
#include "StrategicLevel/actors/SLTimerCmds.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/ai/SLWarAI.h"
#include "StrategicLevel/construction/SLChunkFields.h"
#include "StrategicLevel/hud/SLPersonFastSelectionGUI.h"
#include "StrategicLevel/map/ScriptValues.h"
#include "StrategicLevel/visuals/SLPersonFish.h"
#include "app/GameTimerManager.h"
#include "app/media/MediaCenter.h"
#include "app/media/MediaHost.h"
#include "commands/blocks/CommandIF.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "render/scene/CSceneManager.h"
#include "support/SavedCVar.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace abilities_test {

using namespace nations_test;

// Each level costs 100, 200 and 300 experience; level 2 also opens a skill slot. Rally belongs to
// Leader and has a Time of 2, the value that init_skill_reloading uses. The Foch row gives Leader
// level 2 and lists the skills Rally and Unknown, and Unknown is not in PersonSkills.
const char* kTables
    = "<root><object name=\"GameParams\">"
      "<object name=\"PersonProfessions\">"
      "<object name=\"General\"><boolean name=\"IsArmy\" value=\"true\" /></object>"
      "<object name=\"Leader\"><boolean name=\"IsArmy\" value=\"false\" /></object>"
      "<object name=\"Spy\"><boolean name=\"IsArmy\" value=\"false\" /></object>"
      "</object><object name=\"ProfessionLevels\">"
      "<object name=\"1\"><integer name=\"DExp\" value=\"100\" /></object>"
      "<object name=\"2\"><integer name=\"DExp\" value=\"200\" />"
      "<boolean name=\"IsNewSkill\" value=\"true\" /></object>"
      "<object name=\"3\"><integer name=\"DExp\" value=\"300\" /></object>"
      "</object><object name=\"PersonSkills\">"
      "<object name=\"Rally\"><string name=\"Profession\" value=\"Leader\" />"
      "<boolean name=\"IsKey\" value=\"true\" /><integer name=\"Time\" value=\"2\" /></object>"
      "<object name=\"Drill\"><string name=\"Profession\" value=\"Leader\" /></object>"
      "<object name=\"Scout\"><string name=\"Profession\" value=\"General\" /></object>"
      "<object name=\"Mask\"><string name=\"Profession\" value=\"Spy\" /></object>"
      "</object><object name=\"StrategicPerson\">"
      "<object name=\"Foch\"><integer name=\"Key\" value=\"1\" />"
      "<string name=\"Professions\" value=\"Leader;2\" />"
      "<string name=\"Skills\" value=\"Rally;Unknown\" /></object>"
      "</object></object></root>";

// Every hook a test can trigger appends a line to seen. Hooks for other skills, like Drill, are
// not defined, so they leave no line.
const char* kRecorder = "seen = {}\n"
                        "local function note(text) seen[table.getn(seen) + 1] = text end\n"
                        "function sl_skills_on_add_skill(p, s) note('add ' .. s) end\n"
                        "function sl_skills_on_before_change_prof_level(p, s) note('before ' .. s) end\n"
                        "function sl_skills_on_after_change_prof_level(p, s) note('after ' .. s) end\n"
                        "function sl_on_select_person_skill_Rally(p) note('select Rally') end\n"
                        "function sl_on_cancel_person_skill_Rally(p) note('cancel Rally') end\n"
                        "function on_rally(p, t) note('rally ' .. p:get_id() .. ' ' .. t:get_id()) end\n";

// Extends the nations fixture with the ability table, the Lua recorder and a person manager built
// on the table. France is the human nation.
class SLPersonAbilitiesTest : public NationsTest {
protected:
    // The base SetUp runs first because it supplies scripts and players. The table is set and the
    // recorder loaded before the manager is built, so that any hook it calls is already defined.
    void SetUp() override
    {
        NationsTest::SetUp();
        cv_ai_slPersonMaxProfessions->setFromString("3");
        cv_ai_slPersonMaxLevel->setFromString("10");
        cv_ai_slPersonSkillMax->setFromString("3");
        tables = Attr::parseAttributeXml(kTables);
        ASSERT_TRUE(tables);
        SLPersonAbilities::setGameParams(tables);
        ASSERT_EQ(scripts->doString(kRecorder), 0);
        persons = std::make_unique<SLPersonManager>(tables);
        players->setMyPlayerId(kFrance);
    }

    // Persons go before the ability table is cleared, while their abilities can still reach it;
    // the base fixture goes last.
    void TearDown() override
    {
        persons.reset();
        SLPersonAbilities::setGameParams(Attr::nullAttribute());
        NationsTest::TearDown();
    }

    // A person of no row serving France, with the professions given.
    SLPerson* person(std::initializer_list<const char*> professions, int32_t nation = kFrance)
    {
        SLPerson* added = persons->addPerson(nation);
        for (const char* name : professions) {
            added->getAbilities()->addProfession(name);
        }
        return added;
    }

    // Reads seen[1], seen[2] and so on, stopping at the first entry that is not a string.
    std::vector<std::string> seen()
    {
        std::vector<std::string> out;
        const LuaPlus::LuaObject table = scripts->getGlobal("seen");
        for (int i = 1; table.getByIndex(i).isString(); ++i) {
            out.push_back(table.getByIndex(i).getString());
        }
        return out;
    }

    // A new empty table, so that later asserts see only the hooks from this point on.
    void forget() { ASSERT_EQ(scripts->doString("seen = {}"), 0); }

    // A drawn figure for the person, in a scene of the null back end.
    void giveFigure(SLPerson* someone)
    {
        if (!scene) {
            device = std::make_unique<testing_support::SceneDevice>();
            scene = std::make_unique<CSceneManager>(device->device());
        }
        auto figure = std::make_unique<SLPersonFish>(scene.get());
        figure->attach(someone, std::string(), Attr::nullAttribute());
        // As a figure the person makes itself: its first look is its plain one.
        someone->normalRenderGroup = figure->getRenderGroup();
        someone->setFish(std::move(figure));
    }

    // The effect the person's figure was given (the null back end draws
    // every one of them with its default effect; the GL tests look at them).
    static std::string figureEffect(SLPerson* someone)
    {
        const SLMovableFish* figure = someone->SLMovableGameObject::getFish();
        return figure != nullptr && figure->getFigure() != nullptr ? figure->getRenderGroup() : std::string();
    }

    Attr::AttributeHandle tables;
    std::unique_ptr<SLPersonManager> persons;
    testing_support::SavedCVar maxProfessions { cv_ai_slPersonMaxProfessions };
    testing_support::SavedCVar maxLevel { cv_ai_slPersonMaxLevel };
    testing_support::SavedCVar skillMax { cv_ai_slPersonSkillMax };
    testing_support::SavedCVar zeroRad { cv_ai_slPersonProfessionZeroRad };
    testing_support::SavedCVar kRad { cv_ai_slPersonProfessionKRad };
    // The figures' scene; TearDown lets the persons and their figures go first.
    std::unique_ptr<testing_support::SceneDevice> device;
    std::unique_ptr<CSceneManager> scene;
};

// Building from the Foch row sets Leader to level 2 without firing any level hook. The experience
// is the sum of both level costs, 100 + 200 = 300, with nothing left over. The known skill Rally
// is added with its hook, and Unknown is left out.
TEST_F(SLPersonAbilitiesTest, ARowGivesItsLevelsSilentlyAndItsKnownSkillsWithTheirHook)
{
    // The manager read the row before the recorder was reset: read it again.
    forget();
    SLPerson foch(1, Attr::findPath(tables, "StrategicPerson.Foch"));
    const SLPersonAbilities* abilities = foch.getAbilities();
    ASSERT_TRUE(abilities->hasProfession("Leader"));
    EXPECT_EQ(abilities->getProfession("Leader")->Level, 2);
    EXPECT_FLOAT_EQ(abilities->getProfession("Leader")->DExp, 0.0f);
    EXPECT_EQ(abilities->getProfession("Leader")->SkillsCount, 1);
    EXPECT_EQ(abilities->getExperience(), 300);
    EXPECT_TRUE(abilities->hasSkill("Rally"));
    EXPECT_FALSE(abilities->hasSkill("Unknown"));
    EXPECT_EQ(seen(), (std::vector<std::string> { "add Rally" }));
}

// With a cap of 0 no profession is taken, so there is no army and no spy ability. With a cap of 2
// the repeated General is ignored, Spy becomes second and Leader is refused. General brings an
// army and Spy brings the spy ability.
TEST_F(SLPersonAbilitiesTest, ProfessionsStayWithinTheLimitAndBringArmyCircleAndSpy)
{
    cv_ai_slPersonMaxProfessions->setFromString("0");
    SLPerson* none = person({ "General", "Spy" });
    EXPECT_TRUE(none->getAbilities()->getProfessions().empty());
    EXPECT_EQ(none->getArmy(), nullptr);
    EXPECT_FALSE(none->getAbilities()->hasSpyAbility());

    cv_ai_slPersonMaxProfessions->setFromString("2");
    SLPerson* general = person({ "General", "General", "Spy", "Leader" });
    ASSERT_EQ(general->getAbilities()->getProfessions().size(), 2u);
    EXPECT_EQ(general->getAbilities()->getProfessionName(1), "Spy");
    EXPECT_EQ(general->getAbilities()->getProfessionName(2), "");
    EXPECT_NE(general->getArmy(), nullptr);
    EXPECT_TRUE(general->getAbilities()->hasSpyAbility());
    EXPECT_FALSE(general->getAbilities()->canAddProfession("Leader"));
}

// A Leader radius starts at 50 and grows by 10 a level: 80 at level 3. A General's radius also
// takes the person's factor and the nation's ftGeneralRadius, each added to one: 80 × 1.5 × 1.2 =
// 144. A profession the person lacks gives -1, and no point is inside it.
TEST_F(SLPersonAbilitiesTest, RadiusGrowsTenALevelAndAGeneralsWithBothFactors)
{
    SLPerson* both = person({ "Leader", "General" });
    SLPersonAbilities* abilities = both->getAbilities();
    EXPECT_FLOAT_EQ(abilities->getProfessionRadius("Leader"), 50.0f);
    abilities->setProfessionLevel("Leader", 3);
    EXPECT_FLOAT_EQ(abilities->getProfessionRadius("Leader"), 80.0f);
    both->getFactors()->addValue(0, 0.5f);
    players->getPlayerAt(kFrance)->getFactors()->addValue(ftGeneralRadius, 0.2f);
    abilities->setProfessionLevel("General", 3);
    EXPECT_FLOAT_EQ(abilities->getProfessionRadius("General"), 144.0f);
    EXPECT_FLOAT_EQ(abilities->getProfessionRadius("Spy"), -1.0f);
    EXPECT_FALSE(abilities->isPointInProfessionRadius("Spy", both->getPos()));

    // The largest radius stays when the levels go.
    abilities->removeExperience(abilities->getExperience(), "");
    EXPECT_FLOAT_EQ(abilities->getProfessionRadius("General"), 50.0f * 1.5f * 1.2f);
    EXPECT_FLOAT_EQ(abilities->getLargestRadius(), 144.0f);
}

// 350 experience goes all to the named target, or is split evenly when the target is empty. One
// Leader gains level 1 for 100 and level 2 for 200, leaving 50. Two professions get 175 each, so
// each gains level 1 and keeps 75. Every level gained fires a before/after hook pair, so both
// cases fire four hooks.
TEST_F(SLPersonAbilitiesTest, ExperienceTurnsIntoLevelsWithAHookPairPerLevel)
{
    struct Case {
        const char* target;
        std::initializer_list<const char*> professions;
        std::vector<int32_t> levels;
        std::vector<float> rests;
        size_t hooks;
    };
    const Case cases[] = {
        { "Leader", { "Leader" }, { 2 }, { 50.0f }, 4 },
        { "", { "Leader", "General" }, { 1, 1 }, { 75.0f, 75.0f }, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        SLPerson* someone = person(c.professions);
        forget();
        someone->getAbilities()->addExperience(350, c.target);
        EXPECT_EQ(someone->getAbilities()->getExperience(), 350);
        for (size_t i = 0; i < c.levels.size(); ++i) {
            const SLProfession& p = someone->getAbilities()->getProfessions()[i];
            EXPECT_EQ(p.Level, c.levels[i]) << p.name;
            EXPECT_FLOAT_EQ(p.DExp, c.rests[i]) << p.name;
        }
        const std::vector<std::string> hooks = seen();
        ASSERT_EQ(hooks.size(), c.hooks);
        EXPECT_EQ(hooks[0], "before " + someone->getAbilities()->getProfessionName(0));
        EXPECT_EQ(hooks[1], "after " + someone->getAbilities()->getProfessionName(0));
    }
}

// Leader at level 2 with 50 left loses 100: it falls to level 1 with 150 toward the next level,
// and the total drops to 250. With no target, the profession with the least experience pays first.
// General's 100 goes, and the remaining 200 comes from Leader's 500, which leaves 300: still level
// 2.
TEST_F(SLPersonAbilitiesTest, RemovingExperienceServesTheLeastExperiencedFirst)
{
    SLPerson* one = person({ "Leader" });
    one->getAbilities()->addExperience(350, "Leader");
    one->getAbilities()->removeExperience(100, "Leader");
    EXPECT_EQ(one->getAbilities()->getProfession("Leader")->Level, 1);
    EXPECT_FLOAT_EQ(one->getAbilities()->getProfession("Leader")->DExp, 150.0f);
    EXPECT_EQ(one->getAbilities()->getExperience(), 250);

    SLPerson* two = person({ "Leader", "General" });
    two->getAbilities()->addExperience(500, "Leader");
    two->getAbilities()->addExperience(100, "General");
    two->getAbilities()->removeExperience(300, "");
    EXPECT_FLOAT_EQ(
        two->getAbilities()->getProfessionExperience(*two->getAbilities()->getProfession("General")), 0.0f);
    EXPECT_FLOAT_EQ(
        two->getAbilities()->getProfessionExperience(*two->getAbilities()->getProfession("Leader")), 300.0f);
    EXPECT_EQ(two->getAbilities()->getProfession("Leader")->Level, 2);
}

// The cap counts levels over all professions. At a cap of 0 no experience is counted and
// setProfessionLevel changes nothing.
TEST_F(SLPersonAbilitiesTest, TheLevelCapHoldsForAdditionsSettingsAndRaises)
{
    SLPerson* capped = person({ "Leader", "General" });
    SLPersonAbilities* abilities = capped->getAbilities();
    cv_ai_slPersonMaxLevel->setFromString("0");
    abilities->addExperience(1000, "");
    EXPECT_EQ(abilities->getExperience(), 0);
    EXPECT_FLOAT_EQ(abilities->getProfession("Leader")->DExp, 0.0f);
    abilities->setProfessionLevel("Leader", 1);
    EXPECT_EQ(abilities->getProfession("Leader")->Level, 0);

    // Cap 1: the first target's level-up fills it; the second still gathers.
    cv_ai_slPersonMaxLevel->setFromString("1");
    abilities->addExperience(400, "");
    EXPECT_EQ(abilities->getLevelsSum(), 1);
    EXPECT_FLOAT_EQ(abilities->getProfession("General")->DExp, 200.0f);

    cv_ai_slPersonMaxLevel->setFromString("3");
    forget();
    // The raise of 5 is cut to the 2 that fit under the cap of 3, and a single hook pair covers
    // the whole raise.
    abilities->addProfessionLevel("General", 5);
    EXPECT_EQ(abilities->getLevelsSum(), 3);
    EXPECT_EQ(abilities->getProfession("General")->Level, 2);
    EXPECT_EQ(seen(), (std::vector<std::string> { "before General", "after General" }));

    // A delta of 0 keeps the experience towards the next level.
    abilities->getProfession("Leader")->DExp = 40.0f;
    cv_ai_slPersonMaxLevel->setFromString("10");
    abilities->addProfessionLevel("Leader", 0);
    EXPECT_FLOAT_EQ(abilities->getProfession("Leader")->DExp, 40.0f);
    EXPECT_EQ(abilities->getProfession("Leader")->Level, 1);

    // A profession the person lacks still hears both hooks.
    forget();
    abilities->addProfessionLevel("Spy", 1);
    EXPECT_EQ(seen(), (std::vector<std::string> { "before Spy", "after Spy" }));
}

// An addition every seventh day over 1000 days is 143 additions of 60, 8580 in all. The sum of
// levels reaches the cap of 3 and never goes over it on any day.
TEST_F(SLPersonAbilitiesTest, AThousandDaysOfWeeklyExperienceNeverPassTheCap)
{
    cv_ai_slPersonMaxLevel->setFromString("3");
    SLPerson* veteran = person({ "Leader", "General" });
    for (int32_t day = 0; day < 1000; ++day) {
        if (day % 7 == 0) {
            veteran->getAbilities()->addExperience(60, "");
        }
        ASSERT_LE(veteran->getAbilities()->getLevelsSum(), 3) << "day " << day;
    }
    EXPECT_EQ(veteran->getAbilities()->getLevelsSum(), 3);
}

// At a skill cap of 0 nothing is added. At 3: Mask is refused because the person is no Spy, the
// second Rally is a duplicate, and Extra comes after the three slots are full. SkillsAdded counts
// only the skills taken under that profession.
TEST_F(SLPersonAbilitiesTest, SkillsStayWithinTheLimitAndTheirProfessions)
{
    SLPerson* leader = person({ "Leader", "General" });
    SLPersonAbilities* abilities = leader->getAbilities();
    cv_ai_slPersonSkillMax->setFromString("0");
    abilities->addSkill("Leader", "Rally");
    EXPECT_EQ(abilities->getSkillsCount(), 0);

    cv_ai_slPersonSkillMax->setFromString("3");
    abilities->addSkill("Spy", "Mask"); // not a spy
    abilities->addSkill("General", "Scout");
    abilities->addSkill("Leader", "Rally");
    abilities->addSkill("Leader", "Rally");
    abilities->addSkill("Leader", "Drill");
    abilities->addSkill("Leader", "Extra"); // beyond the three
    ASSERT_EQ(abilities->getSkillsCount(), 3);
    EXPECT_EQ(abilities->getProfession("Leader")->SkillsAdded, 2);
    EXPECT_EQ(abilities->getProfessionSkillsCount("Leader"), 2);
    EXPECT_EQ(abilities->getSkillByIndex(3), nullptr);

    // The empty name takes the head of the list, whatever its profession.
    abilities->removeSkill("Leader", "");
    EXPECT_FALSE(abilities->hasSkill("Scout"));
    EXPECT_EQ(abilities->getProfession("Leader")->SkillsAdded, 2);
}

// Resetting Leader removes Rally and Drill and clears its level and SkillsAdded, so its radius is
// back to 50. Scout survives, and the total experience of 400 is kept.
TEST_F(SLPersonAbilitiesTest, AResetTakesExactlyTheSkillsOfTheResetProfession)
{
    SLPerson* both = person({ "General", "Leader" });
    SLPersonAbilities* abilities = both->getAbilities();
    abilities->addSkill("General", "Scout");
    abilities->addSkill("Leader", "Rally");
    abilities->addSkill("Leader", "Drill");
    abilities->addExperience(400, "Leader");
    abilities->resetAbilities("Leader");
    EXPECT_TRUE(abilities->hasSkill("Scout"));
    EXPECT_EQ(abilities->getSkillsCount(), 1);
    EXPECT_EQ(abilities->getProfession("Leader")->Level, 0);
    EXPECT_EQ(abilities->getProfession("Leader")->SkillsAdded, 0);
    EXPECT_FLOAT_EQ(abilities->getProfessionRadius("Leader"), 50.0f);
    EXPECT_EQ(abilities->getExperience(), 400);

    // A profession the person lacks: nothing at all, even a skill learnt
    // under that name (a save of an older person).
    abilities->addSkill("Leader", "Rally");
    abilities->getSkill("Rally")->ProfId = "Spy";
    abilities->addExperience(100, "General");
    const int32_t generalLevel = abilities->getProfession("General")->Level;
    // Spy is not held, so even the Rally skill relabelled as Spy stays and General's level is
    // unchanged.
    abilities->resetAbilities("Spy");
    EXPECT_TRUE(abilities->hasSkill("Rally"));
    EXPECT_EQ(abilities->getProfession("General")->Level, generalLevel);

    // An empty name resets every profession and removes every skill.
    abilities->resetAbilities("");
    EXPECT_EQ(abilities->getSkillsCount(), 0);
}

// With 2 days to go, the first daily update leaves 1 and the skill disabled. The second reaches 0
// and enables it, and later updates stay at 0.
TEST_F(SLPersonAbilitiesTest, AReloadingSkillIsReadyAgainOnItsLastDayAndUnusableMeanwhile)
{
    SLPerson* leader = person({ "Leader" });
    SLPersonAbilities* abilities = leader->getAbilities();
    abilities->addSkill("Leader", "Rally");
    SLSkill* rally = abilities->getSkill("Rally");
    EXPECT_TRUE(abilities->isSkillEnabled("Rally"));
    rally->ReloadingTime = 2;
    const std::pair<int32_t, bool> days[] = { { 1, false }, { 0, true }, { 0, true } };
    for (const auto& [left, ready] : days) {
        abilities->dailyUpdate();
        EXPECT_EQ(rally->ReloadingTime, left);
        EXPECT_EQ(rally->IsEnabled, ready);
        EXPECT_EQ(abilities->isSkillEnabled("Rally"), ready);
    }
    EXPECT_FALSE(abilities->isSkillEnabled("Drill")); // not learnt

    // A person that can't move can use the skill only in battle.
    leader->setFlag(SLPERSON_NOT_MOVABLE, true);
    EXPECT_FALSE(abilities->isSkillEnabled("Rally"));
    EXPECT_TRUE(abilities->isSkillEnabledInBattle("Rally"));
    leader->setFlag(SLPERSON_NOT_MOVABLE, false);
    // The Lua hook sl_is_person_skill_enabled_<skill> can veto a skill that would otherwise be
    // ready.
    ASSERT_EQ(scripts->doString("function sl_is_person_skill_enabled_Rally(p) return false end"), 0);
    EXPECT_FALSE(abilities->isSkillEnabled("Rally"));
}

// Turning Rally on calls its select hook. Index 5 is past the two skills and does nothing.
// resetSkillStates turns Rally off with its cancel hook. Drill has no hooks defined, so it adds no
// line.
TEST_F(SLPersonAbilitiesTest, SkillStatesCallTheirHooks)
{
    SLPerson* leader = person({ "Leader" });
    SLPersonAbilities* abilities = leader->getAbilities();
    abilities->addSkill("Leader", "Drill");
    abilities->addSkill("Leader", "Rally");
    forget();
    abilities->setSkillState("Rally", true);
    abilities->setSkillStateByIndex(5, true);
    abilities->resetSkillStates();
    EXPECT_FALSE(abilities->getSkill("Rally")->State);
    EXPECT_EQ(seen(), (std::vector<std::string> { "select Rally", "cancel Rally" }));
}

// Leaving the game turns every active skill off through its cancel hook.
TEST_F(SLPersonAbilitiesTest, LeavingTheGameEndsTheSkillsUnderWay)
{
    SLPerson* leader = person({ "Leader" });
    ASSERT_TRUE(leader->isInGame());
    leader->getAbilities()->addSkill("Leader", "Rally");
    leader->getAbilities()->setSkillState("Rally", true);
    forget();
    leader->removeFromGame();
    EXPECT_FALSE(leader->getAbilities()->getSkill("Rally")->State);
    EXPECT_EQ(seen(), (std::vector<std::string> { "cancel Rally" }));
}

// One update calls the named Lua function with the actor and the target, then ends the skill state
// through the cancel hook.
TEST_F(SLPersonAbilitiesTest, ASkillOrderOnAPersonCallsItsFunctionAndEndsTheSkillState)
{
    SLPerson* leader = person({ "Leader" });
    SLPerson* target = person({}, kGermany);
    leader->getAbilities()->addSkill("Leader", "Rally");
    leader->getAbilities()->setSkillState("Rally", true);
    forget();
    {
        SLApplySkillBonusToPersonActionCmd order(leader, "Rally", "on_rally", target->getId());
        EXPECT_EQ(order.update(), CMD_UPDATE_FINISHED);
    }
    EXPECT_FALSE(leader->getAbilities()->getSkill("Rally")->State);
    EXPECT_EQ(seen(),
        (std::vector<std::string> {
            "rally " + std::to_string(leader->getId()) + " " + std::to_string(target->getId()),
            "cancel Rally" }));

    // Gone target, a function that is no plain global: no call, the state still ends.
    forget();
    // Target 999 does not exist, and "os.exit" names no plain global, so neither order makes a
    // call; each still cancels Rally.
    for (const char* function : { "on_rally", "os.exit" }) {
        SLApplySkillBonusToPersonActionCmd order(leader, "Rally", function, function[0] == 'o' ? 999 : 0);
        order.update();
    }
    EXPECT_EQ(seen(), (std::vector<std::string> { "cancel Rally", "cancel Rally" }));
}

// Leader level 0 has a radius of 50. The queue is not cleared between calls: it holds one order
// after the call at 49 and two after the call at 50. A skill not learnt and a null target both
// return false and queue nothing.
TEST_F(SLPersonAbilitiesTest, APersonTargetInsideTheRadiusGetsOneOrderAtTheRadiusTwo)
{
    SLPerson* leader = person({ "Leader" });
    leader->getAbilities()->addSkill("Leader", "Rally");
    SLPerson* target = person({}, kGermany);
    leader->SLMovableGameObject::setPos(Vector3(0.0f, 0.0f, 0.0f));
    const std::pair<float, size_t> cases[] = { { 49.0f, 1u }, { 50.0f, 2u } };
    for (const auto& [distance, orders] : cases) {
        target->SLMovableGameObject::setPos(Vector3(distance, 0.0f, 0.0f));
        EXPECT_TRUE(
            leader->getAbilities()->createApplySkillBonusActionForPerson(target, "Rally", "on_rally"));
        EXPECT_EQ(leader->getActionQueue()->getCommandCount(), orders) << distance;
    }
    EXPECT_FALSE(leader->getAbilities()->createApplySkillBonusActionForPerson(target, "Drill", "on_rally"));
    EXPECT_FALSE(leader->getAbilities()->createApplySkillBonusActionForPerson(nullptr, "Rally", "on_rally"));
    EXPECT_EQ(leader->getActionQueue()->getCommandCount(), 2u);
}

// The rings start at 0.9 of the radius and shrink by 50: 60 gives 54, and 200 gives 180, 130, 80
// and 30. A radius of 5 gives no ring. Point 0 on the ring of 54 around (100, 100) is (100, 46).
// Each further index turns 30°, so index 3 is a quarter turn, 54 away along x, and y is kept.
TEST_F(SLPersonAbilitiesTest, SubstitutePointsTurnThirtyDegreesOnRingsShrinkingByFifty)
{
    EXPECT_EQ(SLPersonAbilities::substituteRings(60), (std::vector<float> { 54.0f }));
    EXPECT_EQ(SLPersonAbilities::substituteRings(200), (std::vector<float> { 180.0f, 130.0f, 80.0f, 30.0f }));
    EXPECT_TRUE(SLPersonAbilities::substituteRings(5).empty());
    const Vector3 city(100.0f, 3.0f, 100.0f);
    const Vector3 first = SLPersonAbilities::substitutePoint(city, 54.0f, 0);
    EXPECT_NEAR(first.x, 100.0f, 1e-4f);
    EXPECT_NEAR(first.z, 46.0f, 1e-4f);
    const Vector3 third = SLPersonAbilities::substitutePoint(city, 54.0f, 3); // a quarter turn
    EXPECT_NEAR((third - city).length(), 54.0f, 1e-3f);
    EXPECT_NEAR(std::abs(third.x - 100.0f), 54.0f, 1e-3f);
    EXPECT_NEAR(third.y, 3.0f, 1e-4f);
}

// A timer of 3 days fires its function on day 3 with params.n = 7. A timer of 0 fires on day 1. A
// timer whose author nation dies on day 2 is dropped without firing. In every case the timer is
// gone from the queue afterwards.
TEST_F(SLPersonAbilitiesTest, APersonTimerFiresOnItsDayOrLapsesWithItsNation)
{
    ASSERT_EQ(scripts->doString("fired = 0 function on_timer(p, t) fired = t.n end"), 0);
    struct Case {
        int32_t duration;
        int32_t deathDay;
        int32_t fireDay;
    };
    const Case cases[] = { { 3, 0, 3 }, { 0, 0, 1 }, { 3, 2, 0 } };
    for (const Case& c : cases) {
        SLPerson* spied = person({});
        // A previous case may have left Germany dead, so it is revived before each timer.
        players->getPlayerAt(kGermany)->IsAlive = true;
        ASSERT_EQ(scripts->doString("fired = 0"), 0);
        LuaPlus::LuaObject params = scripts->newTable();
        params.setNumber("n", 7);
        auto* timer = new SLPersonTimerCmd("Rally_1_2", kGermany, c.duration, "on_timer", params);
        ASSERT_EQ(addDailyProcessCommand(spied->getDailyQueue(), timer), timer);
        int32_t fired = 0;
        for (int32_t day = 1; day <= 5 && fired == 0; ++day) {
            if (day == c.deathDay) {
                players->getPlayerAt(kGermany)->IsAlive = false;
            }
            spied->getDailyQueue()->update();
            if (scripts->getGlobal("fired").getNumber() == 7) {
                fired = day;
            }
            if (spied->findTimer("Rally_1_2", kGermany) == nullptr && c.fireDay == 0) {
                EXPECT_EQ(day, c.deathDay);
                break;
            }
        }
        EXPECT_EQ(fired, c.fireDay) << c.duration << " " << c.deathDay;
        EXPECT_EQ(spied->findTimer("Rally_1_2", kGermany), nullptr);
    }
    players->getPlayerAt(kGermany)->IsAlive = true;

    // A queue without its daily block takes nothing, and the order is freed.
    ObjectCmdQueue<SLPerson> bare(nullptr);
    EXPECT_EQ(addDailyProcessCommand(&bare, new SLPersonTimerCmd("X", kGermany, 1, "", LuaPlus::LuaObject())),
        nullptr);
}

// An author of -1 matches any author; any other author must match exactly. The name match is
// case-sensitive.
TEST_F(SLPersonAbilitiesTest, APersonTimerIsFoundByItsAuthorOrByAnyAuthor)
{
    SLPerson* spied = person({});
    auto* timer = new SLPersonTimerCmd("WatchMode", kGermany, 5, "", LuaPlus::LuaObject());
    ASSERT_EQ(addDailyProcessCommand(spied->getDailyQueue(), timer), timer);
    const std::pair<int32_t, bool> authors[]
        = { { kGermany, true }, { -1, true }, { kFrance, false }, { kRussia, false } };
    for (const auto& [author, found] : authors) {
        EXPECT_EQ(spied->findTimer("WatchMode", author) == timer, found) << author;
    }
    EXPECT_EQ(spied->findTimer("Watchmode", kGermany), nullptr);
}

// Stopping the person cancels the queued skill order before it runs. If the person's war task is
// an apply-skill task, the order's end also removes it from the war AI and clears it from the
// person; an attack-city task stays. The final count of zero shows that the attack-city task is
// gone too once the person's task is cleared.
TEST_F(SLPersonAbilitiesTest, ASkillOrderEndsTheActorsApplySkillTaskAndNoOther)
{
    SLWarAI* war = players->getPlayer(kFrance)->getAI()->getWarAI();
    const std::pair<int32_t, bool> cases[] = { { ttApplySkill, true }, { ttAttackCity, false } };
    for (const auto& [type, ends] : cases) {
        SLPerson* leader = person({ "Leader" });
        leader->getAbilities()->addSkill("Leader", "Rally");
        SLWarAITask* task = war->createTask(type, "task of " + std::to_string(leader->getId()));
        leader->setTaskAI(task);
        {
            // Cancelled before it ran: the queue lets it go.
            leader->getActionQueue()->addCommand(
                new SLApplySkillBonusToPersonActionCmd(leader, "Rally", "on_rally", -1));
            leader->stop();
        }
        EXPECT_EQ(leader->getActionQueue()->getCommandCount(), 0u);
        EXPECT_EQ(war->hasTask(task), !ends) << type;
        EXPECT_EQ(leader->getTaskAI(), ends ? nullptr : task) << type;
        leader->setTaskAI(nullptr);
    }
    EXPECT_EQ(war->getTaskCount(), 0u);
}

// 300 experience gives a General two levels. France, the human nation, asks for the "Level-up"
// sound once per level; Germany asks for none. The empty host is put back after the media centre
// is gone.
TEST_F(SLPersonAbilitiesTest, ALevelUpSoundsForTheHumanNationOnly)
{
    std::vector<std::string> asked;
    MediaHost host;
    host.soundFXPath = [&asked](const std::string& key) {
        asked.push_back(key);
        return std::string();
    };
    setMediaHost(host);
    {
        MediaCenter centre;
        centre.setSoundFXEnabled(true);
        const std::pair<int32_t, long> cases[] = { { kFrance, 2 }, { kGermany, 0 } };
        for (const auto& [nation, sounds] : cases) {
            asked.clear();
            SLPerson* general = person({ "General" }, nation);
            general->getAbilities()->addExperience(300, "General");
            ASSERT_EQ(general->getAbilities()->getProfession("General")->Level, 2);
            EXPECT_EQ(std::count(asked.begin(), asked.end(), "Level-up"), sounds) << nation;
        }
    }
    setMediaHost(MediaHost());
}

// With no figure, a cast sets no flag and starts no timer. With a figure, a cast switches to
// "PersonCast" and sets SLPERSON_NO_HILITE_2, and a second cast meanwhile starts no second timer.
// After 89 steps of 1/30 s, about 2.97 s, the cast look is still on. Two more steps pass 3 s: the
// timer ends and the figure returns to its highlight look if selected, or its plain look if not.
TEST_F(SLPersonAbilitiesTest, ACastLightsTheFigureForThreeSecondsThenItsOwnLookComesBack)
{
    GameTimerManager timers;
    SLPerson* leader = person({ "Leader" });
    SLPerson* target = person({}, kGermany);
    leader->getAbilities()->addSkill("Leader", "Rally");
    // No figure drawn: nothing to light, nothing pending.
    SLApplySkillBonusToPersonActionCmd(leader, "Rally", "on_rally", target->getId()).update();
    EXPECT_FALSE(leader->hasFlag(SLPERSON_NO_HILITE_2));
    EXPECT_EQ(timers.size(), 0u);

    giveFigure(leader);
    const std::string plain = leader->getFish()->getRenderGroup();
    EXPECT_EQ(plain, SLPersonFish::kFigureEffect);
    EXPECT_EQ(figureEffect(leader), SLPersonFish::kFigureEffect);
    for (const bool selected : { false, true }) {
        if (selected) {
            leader->select();
            EXPECT_EQ(figureEffect(leader), leader->hiliteRenderGroup);
        }
        SLApplySkillBonusToPersonActionCmd(leader, "Rally", "on_rally", target->getId()).update();
        EXPECT_EQ(figureEffect(leader), "PersonCast");
        EXPECT_TRUE(leader->hasFlag(SLPERSON_NO_HILITE_2));
        // A second cast meanwhile adds no timer.
        leader->startCastEffect();
        ASSERT_EQ(timers.size(), 1u);
        for (int step = 0; step < 89; ++step) { // 30 steps a second
            timers.update(1.0f / 30.0f);
        }
        EXPECT_EQ(figureEffect(leader), "PersonCast") << selected;
        timers.update(2.0f / 30.0f);
        EXPECT_EQ(timers.size(), 0u);
        EXPECT_FALSE(leader->hasFlag(SLPERSON_NO_HILITE_2));
        EXPECT_EQ(figureEffect(leader), selected ? leader->hiliteRenderGroup : plain) << selected;
    }

    // A person gone before the end of its look: the timer ends quietly.
    leader->startCastEffect();
    ASSERT_EQ(timers.size(), 1u);
    persons->deletePersonById(leader->getId());
    timers.update(5.0f);
    EXPECT_EQ(timers.size(), 0u);
}

// 100 experience gives level 1, which opens no skill slot. Another 200 gives level 2, which does.
// For France's person only, this starts an endless flash of its panel button and shows the
// "PersonLevelUp" look with SLPERSON_NO_HILITE. After 3 s the figure's look and flag are back to
// normal, but the button keeps flashing.
TEST_F(SLPersonAbilitiesTest, ALevelGivingASkillFlashesOurCommandersPortraitAndFigureOnly)
{
    GameTimerManager timers;
    SLPersonFastSelectionGUI panel;
    SLPerson* ours = person({ "Leader" });
    SLPerson* theirs = person({ "Leader" }, kGermany);
    giveFigure(ours);
    giveFigure(theirs);
    // The panel lists only France's personIds, so the foreign person has no button to flash.
    players->getPlayer(kFrance)->personIds = { ours->getId() };
    panel.refresh();
    ASSERT_EQ(panel.findButton(ours), panel.getButton(0));
    EXPECT_FALSE(panel.getButton(0)->isFlashing());

    // Level 1 gives no skill; level 2 does.
    ours->getAbilities()->addExperience(100, "Leader");
    theirs->getAbilities()->addExperience(100, "Leader");
    EXPECT_FALSE(panel.getButton(0)->isFlashing());
    EXPECT_FALSE(ours->hasFlag(SLPERSON_NO_HILITE));
    ours->getAbilities()->addExperience(200, "Leader");
    theirs->getAbilities()->addExperience(200, "Leader");
    EXPECT_TRUE(panel.getButton(0)->isFlashing());
    EXPECT_TRUE(panel.getButton(0)->isEndless());
    EXPECT_TRUE(ours->hasFlag(SLPERSON_NO_HILITE));
    EXPECT_EQ(figureEffect(ours), "PersonLevelUp");
    EXPECT_FALSE(theirs->hasFlag(SLPERSON_NO_HILITE));
    EXPECT_EQ(figureEffect(theirs), SLPersonFish::kFigureEffect);

    timers.update(3.0f);
    EXPECT_FALSE(ours->hasFlag(SLPERSON_NO_HILITE));
    EXPECT_EQ(figureEffect(ours), SLPersonFish::kFigureEffect);
    // The portrait flashes on until the player looks at the skills.
    EXPECT_TRUE(panel.getButton(0)->isFlashing());
}

TEST_F(SLPersonAbilitiesTest, TheConsoleReadsAProfessionLevel)
{
    SLPerson* general = person({ "General" });
    general->getAbilities()->setProfessionLevel("General", 2);
    const std::string id = std::to_string(general->getId());
    EXPECT_EQ(
        run("result = SLPersMan:get_person(" + id + "):get_profession_level(\"General\")").getNumber(), 2);
    // A profession the person lacks reads as -1.
    EXPECT_EQ(run("result = SLPersMan:get_person(" + id + "):get_profession_level(\"Spy\")").getNumber(), -1);
}

TEST_F(SLPersonAbilitiesTest, ScriptMethodsReachTheAbilities)
{
    SLPerson* spy = person({ "Leader", "Spy" });
    const std::string me = "p = SLPersMan:get_person(" + std::to_string(spy->getId()) + ") ";
    // The cases run in order on the same person, so each one sees what the previous one left.
    // Nowhere is not a known skill and is ignored. 150 experience gives Leader level 1, and one
    // more level makes 2. Leader is held already, so it can't be added again. Secretiveness of -5
    // stops at 0. The final case adds Rally again and resets Leader, which removes it once more.
    const std::pair<std::string, double> cases[] = {
        { "p:add_skill('Rally') p:add_skill('Nowhere') result = p:has_skill('Rally') and 1 or 0", 1 },
        { "p:set_skill_state('Rally', true) result = p:get_skill_state('Rally') and 1 or 0", 1 },
        { "p:init_skill_reloading('Rally') result = p:has_skill('Rally') and 2 or 0", 2 },
        { "p:set_skill_tmp_params('Rally', { n = 4 }) result = p:get_skill_tmp_params('Rally').n", 4 },
        { "p:add_experience(150, 'Leader') result = p:get_profession_level('Leader')", 1 },
        { "p:add_profession_level('Leader', 1) result = p:get_profession_level('Leader')", 2 },
        { "result = p:is_profession_enabled('Spy') and 1 or 0", 1 },
        { "result = p:can_add_profession('Leader') and 1 or 0", 0 },
        { "p:add_spy_secretiveness(-5) result = 7", 7 },
        { "p:remove_skill('Rally') result = p:has_skill('Rally') and 1 or 0", 0 },
        { "p:add_skill('Rally') p:reset_abilities('Leader') result = p:get_profession_level('Leader')", 0 },
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(run(me + text).getNumber(), expected) << text;
    }
    EXPECT_FALSE(spy->getAbilities()->hasSkill("Rally"));
    EXPECT_FLOAT_EQ(spy->getAbilities()->getSpyAbility()->secretiveness, 0.0f);
    EXPECT_EQ(spy->getAbilities()->getSkillsCount(), 0);
    // init_skill_reloading sets the skill's reload to its Time of 2 from the table and disables
    // it.
    run(me + "p:add_skill('Rally') p:init_skill_reloading('Rally')");
    EXPECT_EQ(spy->getAbilities()->getSkill("Rally")->ReloadingTime, 2);
    EXPECT_FALSE(spy->getAbilities()->getSkill("Rally")->IsEnabled);
}

// --- Save ---

std::vector<uint8_t> blob(const Attr::AttributeHandle& node)
{
    // Empty when the node is missing or does not hold binary data.
    std::vector<uint8_t> out;
    if (!node || node->getType() != Attr::TYPE_BINARY) {
        return out;
    }
    const SharedPtr<QCC::DataChunk> bytes = node->getValue<Attr::TYPE_BINARY>();
    out.assign(bytes->data, bytes->data + bytes->size);
    return out;
}

std::vector<uint8_t> bytesOf(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The text's bytes without its terminating zero.
std::vector<uint8_t> textBytes(const char* text)
{
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

// Each record is compared byte for byte with the expected sequence, and the names appear inside it
// as plain text.
TEST_F(SLPersonAbilitiesTest, RecordsSaveAsTheirExactBytes)
{
    SLProfession leader;
    leader.name = "Leader";
    leader.Level = 3;
    leader.SkillsCount = 2;
    leader.IsExpEnabled = true;
    leader.DExp = 12.5f;
    leader.SkillsAdded = 1;
    const Attr::AttributeHandle node = Attr::createAttribute("0", Attr::TYPE_OBJECT);
    leader.bindAttributes(false, node);
    EXPECT_EQ(blob(Attr::findChild(node, "SLProfession")),
        bytesOf({ { 0x00, 0x19, 0x00, 0x03, 0x00, 0x00, 0x00, 0x06, 0x00 }, textBytes("Leader"),
            { 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x48, 0x41, 0x01, 0x00, 0x00, 0x00 } }));

    SLSkill rally("Rally", "Leader");
    rally.State = true;
    rally.ReloadingTime = 4;
    rally.IsEnabled = false;
    const Attr::AttributeHandle skillNode = Attr::createAttribute("0", Attr::TYPE_OBJECT);
    rally.bindAttributes(false, skillNode);
    EXPECT_EQ(blob(Attr::findChild(skillNode, "SLSkill")),
        bytesOf({ { 0x00, 21, 0x00, 0x01, 0x05, 0x00 }, textBytes("Rally"), { 0x06, 0x00 },
            textBytes("Leader"), { 0x04, 0x00, 0x00, 0x00, 0x00 } }));
}

// Leader with 350 experience is at level 2 with 50 left, which gives a radius of 50 + 2 × 10 = 70.
// The watchers are saved as one string in their own order. Skill order, reload time, script
// params, the main profession and secretiveness all come back.
TEST_F(SLPersonAbilitiesTest, AbilitiesRoundTripThroughASave)
{
    SLPerson* spy = person({ "Leader", "Spy" });
    SLPersonAbilities* abilities = spy->getAbilities();
    abilities->addExperience(350, "Leader");
    abilities->addSkill("Leader", "Rally");
    abilities->addSkill("Spy", "Mask");
    abilities->getSkill("Mask")->ReloadingTime = 4;
    abilities->getSkill("Rally")->params = scripts->newTable();
    abilities->getSkill("Rally")->params.setNumber("bonus", 3);
    abilities->setMainProfession("Leader");
    abilities->getSpyAbility()->watchers = { 12, 7, 30 };
    abilities->getSpyAbility()->secretiveness = 0.25f;

    const Attr::AttributeHandle saved = Attr::createAttribute("Person_0", Attr::TYPE_OBJECT);
    abilities->store(saved);
    EXPECT_EQ(Attr::getStringValue(Attr::findPath(saved, "SLPersonAbilities.SpyAbility.AntiSpyWatchers"), ""),
        "12 7 30");

    SLPerson* copy = person({});
    ASSERT_TRUE(copy->getAbilities()->restore(saved));
    const SLPersonAbilities* loaded = copy->getAbilities();
    ASSERT_EQ(loaded->getProfessions().size(), 2u);
    EXPECT_EQ(loaded->getProfession("Leader")->Level, 2);
    EXPECT_FLOAT_EQ(loaded->getProfession("Leader")->DExp, 50.0f);
    EXPECT_FLOAT_EQ(loaded->getProfessionRadius("Leader"), 70.0f);
    EXPECT_EQ(loaded->getExperience(), 350);
    EXPECT_EQ(loaded->getMainProfession(true), "Leader");
    ASSERT_EQ(loaded->getSkillsCount(), 2);
    EXPECT_EQ(loaded->getSkillByIndex(1)->name, "Mask");
    EXPECT_EQ(loaded->getSkill("Mask")->ReloadingTime, 4);
    EXPECT_EQ(loaded->getSkill("Rally")->params.getByName("bonus").getNumber(), 3);
    ASSERT_TRUE(loaded->hasSpyAbility());
    EXPECT_EQ(loaded->getSpyAbility()->watchers, (std::vector<int32_t> { 12, 7, 30 }));
    EXPECT_FLOAT_EQ(loaded->getSpyAbility()->secretiveness, 0.25f);

    // A bare person saves only its two values, and loading it takes the spy away.
    const Attr::AttributeHandle bare = Attr::createAttribute("Person_1", Attr::TYPE_OBJECT);
    person({})->getAbilities()->store(bare);
    EXPECT_EQ(Attr::childCount(Attr::findChild(bare, "SLPersonAbilities")), 2u);
    ASSERT_TRUE(copy->getAbilities()->restore(bare));
    EXPECT_FALSE(copy->getAbilities()->hasSpyAbility());
    EXPECT_FALSE(copy->getAbilities()->restore(Attr::createAttribute("Person_2", Attr::TYPE_OBJECT)));
}

// Of the profession entries keyed 0, 7 and x, only the one keyed 0 is loaded. In SpecSkills the
// keyed entry 1 is loaded, and entry 0, which holds a cut binary record, is left out. So Rally
// ends up at index 0.
TEST_F(SLPersonAbilitiesTest, TheKeyedFormLoadsTheSameAndBadEntriesAreLeftOut)
{
    const Attr::AttributeHandle saved = Attr::parseAttributeXml(
        "<root><object name=\"Person_0\"><object name=\"SLPersonAbilities\">"
        "<integer name=\"Experience\" value=\"350\" /><string name=\"SpecId\" value=\"\" />"
        "<object name=\"Professions\">"
        "<object name=\"0\"><string name=\"Id\" value=\"Leader\" /><integer name=\"Level\" value=\"3\" />"
        "<integer name=\"SkillsCount\" value=\"2\" /><boolean name=\"IsExpEnabled\" value=\"true\" />"
        "<float name=\"DExp\" value=\"12.5\" /><integer name=\"SkillsAdded\" value=\"1\" /></object>"
        "<object name=\"7\"><string name=\"Id\" value=\"General\" /></object>"
        "<object name=\"x\"><string name=\"Id\" value=\"Spy\" /></object>"
        "</object><object name=\"SpecSkills\">"
        "<object name=\"1\"><string name=\"Id\" value=\"Rally\" /><string name=\"ProfId\" value=\"Leader\" />"
        "<boolean name=\"State\" value=\"true\" /><integer name=\"ReloadingTime\" value=\"4\" />"
        "<boolean name=\"IsEnabled\" value=\"false\" /></object>"
        "<object name=\"0\" />"
        "</object></object></object></root>");
    ASSERT_TRUE(saved);
    // A skill record cut inside its name.
    NetDataChunk cut;
    const uint8_t bytes[] = { 1, 5, 0, 'R', 'a', 'l' };
    cut.write(bytes, sizeof(bytes));
    SLConstructionSave::storeChunk(Attr::findPath(saved, "SLPersonAbilities.SpecSkills.0"), "SLSkill", cut);
    SLPerson* loaded = person({});
    ASSERT_TRUE(loaded->getAbilities()->restore(saved));
    const SLPersonAbilities* abilities = loaded->getAbilities();
    ASSERT_EQ(abilities->getProfessions().size(), 1u);
    const SLProfession& leader = abilities->getProfessions()[0];
    EXPECT_EQ(leader.name, "Leader");
    EXPECT_EQ(leader.Level, 3);
    EXPECT_EQ(leader.SkillsCount, 2);
    EXPECT_TRUE(leader.IsExpEnabled);
    EXPECT_FLOAT_EQ(leader.DExp, 12.5f);
    EXPECT_EQ(leader.SkillsAdded, 1);
    ASSERT_EQ(abilities->getSkillsCount(), 1); // the cut blob at 0 is left out
    const SLSkill* rally = abilities->getSkillByIndex(0);
    EXPECT_EQ(rally->name, "Rally");
    EXPECT_TRUE(rally->State);
    EXPECT_EQ(rally->ReloadingTime, 4);
    EXPECT_FALSE(rally->IsEnabled);
}

} // namespace abilities_test
