// The army as scripts see it: each method forwards to the army, stale and
// forged tables are refused.
#include "StrategicLevel/actors/SquadsTestSupport.h"

#include <gtest/gtest.h>

namespace squads_test {
namespace {

class SLArmySCTest : public SquadsTest {
protected:
    void SetUp() override
    {
        SquadsTest::SetUp();
        army = std::make_unique<SLArmy>();
        army->setPlayer(kFrance);
        // Each army reaches Lua as a table made by createArmyScriptObject; "other" is a second
        // army, used for transfers and for the deleted-army case.
        scripts->setGlobal("army", squads->createArmyScriptObject(army.get()));
        other = std::make_unique<SLArmy>();
        scripts->setGlobal("other", squads->createArmyScriptObject(other.get()));
    }
    void TearDown() override
    {
        // The armies are destroyed before SquadsTest::TearDown runs, while the objects of the base
        // fixture still exist.
        army.reset();
        other.reset();
        SquadsTest::TearDown();
    }

    LuaPlus::LuaObject run(const std::string& text)
    {
        // Assigning to the global result lets the expression's value be read back; a nonzero
        // doString code fails the check and names the text.
        EXPECT_EQ(scripts->doString("result = " + text), 0) << text;
        return scripts->getGlobal("result");
    }

    std::unique_ptr<SLArmy> army;
    std::unique_ptr<SLArmy> other;
};

} // namespace

TEST_F(SLArmySCTest, SquadsAreAddedCountedAndRemoved)
{
    // 'Infantry_France|3 Tank_France' adds three infantry squads and one tank, so with the bomber
    // there are 5 squads; the unknown 'Nothing' returns false. The three infantry squads of 12
    // give the 36 units.
    EXPECT_TRUE(run("army:add_squads('Infantry_France|3 Tank_France')").getBoolean());
    EXPECT_TRUE(run("army:add_squad('Bomber_France')").getBoolean());
    EXPECT_FALSE(run("army:add_squad('Nothing')").getBoolean());
    EXPECT_EQ(run("army:get_count_squads()").getNumber(), 5);
    EXPECT_EQ(run("army:get_count_units()").getNumber(), 36 + 2 + 3);
    EXPECT_EQ(run("army:get_squads_count('plane')").getNumber(), 1);
    // With 5 squads, 45 more fit and 46 do not.
    EXPECT_TRUE(run("army:can_add_squads(45)").getBoolean());
    EXPECT_FALSE(run("army:can_add_squads(46)").getBoolean());
    EXPECT_EQ(run("army:how_many_squads_can_add()").getNumber(), 45);
    EXPECT_FALSE(run("army:is_full()").getBoolean());
    EXPECT_TRUE(run("army:remove_rnd_squad()").getBoolean());
    EXPECT_EQ(army->getCount(), 4);
    run("army:remove_all_squads()");
    EXPECT_TRUE(run("army:is_empty()").getBoolean());
    // On an empty army, remove_rnd_squad returns false.
    EXPECT_FALSE(run("army:remove_rnd_squad()").getBoolean());
}

TEST_F(SLArmySCTest, FieldsAndConditionAreSetThroughTheTable)
{
    run("army:add_squads('Infantry_France|2')");
    run("army:set_squads_limit(10)");
    EXPECT_EQ(army->SquadsLimit, 10);
    run("army:set_misinformation_factor(0.25)");
    EXPECT_DOUBLE_EQ(run("army:get_misinformation_factor()").getNumber(), 0.25);
    run("army:add_art_support_bonus(3)");
    // Adding 3 and then -5 leaves 0, not -2.
    run("army:add_art_support_bonus(-5)");
    EXPECT_EQ(army->ArtSupportBonus, 0);
    run("army:set_squad_moral(0.5, false)");
    // A moral of 0.5 raised by 20 gives 0.7, so the amount is in hundredths.
    run("army:add_squads_moral(20)");
    EXPECT_FLOAT_EQ(army->getAverageMoral(), 0.7f);
    run("army:apply_ammo_factor(0.5)");
    EXPECT_FLOAT_EQ(army->getSquads()[0]->getUnits()[0]->Ammo, 0.5f);
    // 2 squads of 12 x 10 for the human nation: 1.2 x 120 each.
    EXPECT_EQ(run("army:get_industry_cost()").getNumber(), 288);
}

TEST_F(SLArmySCTest, SquadsMoveBetweenArmiesWhileThereIsRoom)
{
    run("other:add_squads('Infantry_France|4')");
    army->SquadsLimit = 3;
    run("army:add_squads('Infantry_France')");
    // With a limit of 3 and one squad already present, only 2 of the other army's 4 move, and each
    // moved squad's army pointer is updated. Taking squads from the army itself moves none.
    EXPECT_EQ(run("army:add_squads_from_army(other)").getNumber(), 2);
    EXPECT_EQ(army->getCount(), 3);
    EXPECT_EQ(other->getCount(), 2);
    for (const SLSquad* squad : army->getSquads()) {
        EXPECT_EQ(squad->getArmy(), army.get());
    }
    EXPECT_EQ(run("army:add_squads_from_army(army)").getNumber(), 0);
}

TEST_F(SLArmySCTest, ScriptsDisbandArmies)
{
    SLCity* paris = addCity("Paris", kFrance, 3.0f);
    SLPerson* person = persons->addPerson(kFrance);
    SLArmy* field = person->createArmy();
    field->addSquads("Infantry_France|3");
    scripts->setGlobal("field", squads->createArmyScriptObject(field));
    // Disbanded squads join the army of Paris, the French city.
    run("field:disband_random_squads(2)");
    EXPECT_EQ(paris->getArmy()->getCount(), 2);
    run("field:disband()");
    EXPECT_TRUE(field->isEmpty());
    EXPECT_EQ(paris->getArmy()->getCount(), 3);
}

TEST_F(SLArmySCTest, ADeletedArmysTableGivesAScriptError)
{
    other.reset();
    // Once the army is deleted, its table gives a script error, as does a made-up table holding
    // _ptr = 1; a null army gives nil instead of a table.
    EXPECT_NE(scripts->doString("other:get_count_squads()"), 0);
    EXPECT_NE(scripts->doString("army.get_count_squads({ _ptr = 1 })"), 0);
    EXPECT_TRUE(squads->createArmyScriptObject(nullptr).isNil());
}

} // namespace squads_test
