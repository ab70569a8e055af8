// Skill orders on cities of the small map (Arland with Alba and Bria,
// Borsk with Cora and Dova): a city inside the radius gets the skill order
// alone, one outside the walk first and the skill order behind a test of
// how the walk ended, and a city immune to influences none at all.
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLSkillActionCmds.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/map/StrategicMapFixture.h"
#include "commands/blocks/CommandIF.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/script/ScriptManager.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <memory>

namespace skill_orders_test {

// The tables define one profession, Leader, and one skill belonging to it, Rally. No other skill
// exists, so Drill is unknown.
const char* kSkillTables = "<root><object name=\"GameParams\"><object name=\"PersonProfessions\">"
                           "<object name=\"Leader\" /></object><object name=\"PersonSkills\">"
                           "<object name=\"Rally\"><string name=\"Profession\" value=\"Leader\" /></object>"
                           "</object></object></root>";

class SLSkillOrdersTest : public testing_support::StrategicMapFixture {
protected:
    void SetUp() override
    {
        cv_ai_slPersonMaxProfessions->setFromString("3");
        cv_ai_slPersonSkillMax->setFromString("3");
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        useSmallMap();
        makeMap();
        makeRoutes();
        players->setMyPlayerId(0);
        tables = Attr::parseAttributeXml(kSkillTables);
        // The abilities read skill definitions from these static tables. TearDown resets them so
        // later tests do not see them.
        SLPersonAbilities::setGameParams(tables);
        persons = std::make_unique<SLPersonManager>(Attr::nullAttribute());
        leader = persons->addPerson(0);
        leader->getAbilities()->addProfession("Leader");
        leader->getAbilities()->addSkill("Leader", "Rally");
        // The leader stands at Alba's position, so distances to Bria are measured from there.
        leader->SLMovableGameObject::setPos(city("Alba")->getFishPos());
    }

    void TearDown() override
    {
        persons.reset();
        SLPersonAbilities::setGameParams(Attr::nullAttribute());
        testing_support::StrategicMapFixture::TearDown();
        map.reset();
        scripts.reset();
    }

    // The radius reaches just past the city, or stops short of it.
    void setRadiusAround(const SLCity* target, float factor)
    {
        // The zero-radius cvar is set to the distance times the factor, truncated to an integer. A
        // distance of 40 gives 60 at 1.5, which covers the city, and 12 at 0.3, which falls short.
        const float distance = (target->getFishPos() - leader->getPos()).length();
        cv_ai_slPersonProfessionZeroRad->setFromString(
            std::to_string(static_cast<int>(distance * factor)).c_str());
        // Both the profession radius and the cities inside it must be recomputed before
        // isCityInRadius sees the new value.
        leader->getAbilities()->updateProfessionRadius("Leader");
        leader->updateCitiesInRadiuses();
    }

    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    Attr::AttributeHandle tables;
    std::unique_ptr<SLPersonManager> persons;
    SLPerson* leader = nullptr;
    // As members, these record the three cvars when the fixture is built, before SetUp changes
    // them, and they are destroyed only after TearDown.
    testing_support::SavedCVar maxProfessions { cv_ai_slPersonMaxProfessions };
    testing_support::SavedCVar skillMax { cv_ai_slPersonSkillMax };
    testing_support::SavedCVar zeroRad { cv_ai_slPersonProfessionZeroRad };
};

TEST_F(SLSkillOrdersTest, InsideTheRadiusOneOrderOutsideTheWalkAndTheTest)
{
    SLCity* bria = city("Bria");
    ASSERT_NE(bria, nullptr);
    setRadiusAround(bria, 1.5f);
    ASSERT_TRUE(leader->isCityInRadius(bria, "Leader"));
    // Inside the radius the order is a single command that applies the skill directly.
    ASSERT_TRUE(leader->getAbilities()->createApplySkillBonusActionForCity(bria, "Rally", "on_rally"));
    const std::vector<AbstractCommand*> near(
        leader->getActionQueue()->getCommands().begin(), leader->getActionQueue()->getCommands().end());
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->getTypeName(), "SLApplySkillBonusToCityActionCmd");

    setRadiusAround(bria, 0.3f);
    ASSERT_FALSE(leader->isCityInRadius(bria, "Leader"));
    // Outside the radius the queue holds exactly a walk, labelled with the method that made it,
    // and a conditional command behind it. The order from the near case is not among them.
    ASSERT_TRUE(leader->getAbilities()->createApplySkillBonusActionForCity(bria, "Rally", "on_rally"));
    const std::vector<AbstractCommand*> far(
        leader->getActionQueue()->getCommands().begin(), leader->getActionQueue()->getCommands().end());
    ASSERT_EQ(far.size(), 2u);
    const auto* walk = dynamic_cast<SLGoToPointActionCmd*>(far[0]);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getLabel(), "SLPersonAbilities::createApplySkillBonusActionForCity");
    EXPECT_NE(dynamic_cast<CommandIF*>(far[1]), nullptr);
}

TEST_F(SLSkillOrdersTest, ACityImmuneToInfluencesIsNeverATarget)
{
    SLCity* bria = city("Bria");
    // An immune city is refused whether it is inside or outside the radius, and nothing is queued.
    bria->setFlag(SLCITY_INFLUENCE_IMMUNE, true);
    for (const float factor : { 1.5f, 0.3f }) {
        setRadiusAround(bria, factor);
        EXPECT_FALSE(leader->getAbilities()->createApplySkillBonusActionForCity(bria, "Rally", "on_rally"));
        EXPECT_EQ(leader->getActionQueue()->getCommandCount(), 0u) << factor;
    }
    bria->setFlag(SLCITY_INFLUENCE_IMMUNE, false);
    // An unknown skill and a null city are refused as well.
    EXPECT_FALSE(leader->getAbilities()->createApplySkillBonusActionForCity(bria, "Drill", "on_rally"));
    EXPECT_FALSE(leader->getAbilities()->createApplySkillBonusActionForCity(nullptr, "Rally", "on_rally"));
}

TEST_F(SLSkillOrdersTest, ASkillOrderCallsItsFunctionWithThePersonAndTheCity)
{
    ASSERT_EQ(scripts->doString("seen = nil function on_rally(p, c) seen = c ~= nil and p:get_id() end"), 0);
    // Built directly, the order finishes in one update and calls on_rally with the person and the
    // city, so seen holds the leader's id.
    SLApplySkillBonusToCityActionCmd order(leader, "Rally", "on_rally", city("Bria"));
    EXPECT_EQ(order.update(), CMD_UPDATE_FINISHED);
    EXPECT_EQ(scripts->getGlobal("seen").getNumber(), leader->getId());
}

} // namespace skill_orders_test
