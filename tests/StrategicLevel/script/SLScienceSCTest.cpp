// A nation's science as scripts see it: research lists from 0, the
// technology chosen for a speed-up, rollbacks, queries and fast research.
#include "StrategicLevel/script/SLScienceSC.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/construction/ConstructionTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace construction_test;

class SLScienceSCTest : public ConstructionTest {
protected:
    void SetUp() override
    {
        ConstructionTest::SetUp();
        // sciences is made fresh for each test, and TearDown releases it before
        // ConstructionTest::TearDown.
        sciences = std::make_unique<SLScienceSC>();
        french = science(kFrance);
        // France's science is the global "science" and Germany's is "german", so cross-nation
        // queries have a second nation to compare with.
        scripts->setGlobal("science", sciences->createScriptObject(french));
        scripts->setGlobal("german", sciences->createScriptObject(science(kGermany)));
    }
    void TearDown() override
    {
        sciences.reset();
        ConstructionTest::TearDown();
    }

    // The Lua expression's value as the global "result".
    LuaPlus::LuaObject eval(const std::string& expression)
    {
        EXPECT_EQ(scripts->doString("result = " + expression), 0) << expression;
        return scripts->getGlobal("result");
    }

    void research(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            // Every name must start at once; anything else stops the test there.
            ASSERT_EQ(french->addToResearch(name, 0.0f, false, false), SLScience::kStarted) << name;
        }
    }

    std::unique_ptr<SLScienceSC> sciences;
    SLScience* french = nullptr;
};

TEST_F(SLScienceSCTest, TheResearchListCountsFromZeroAndMaySkipKeyTechnologies)
{
    research({ "Telegraph", "Railways" });
    // With false, every technology is listed, from index 0, along with a count. With true, key
    // technologies are skipped: Railways is one, so only Telegraph is left, at index 0.
    const LuaPlus::LuaObject all = eval("science:get_research_list(false)");
    EXPECT_EQ(all[0].getString(), "Telegraph");
    EXPECT_EQ(all[1].getString(), "Railways");
    EXPECT_EQ(all["count"].getInteger(), 2);
    const LuaPlus::LuaObject plain = eval("science:get_research_list(true)");
    EXPECT_EQ(plain[0].getString(), "Telegraph");
    EXPECT_TRUE(plain[1].isNil());
    EXPECT_EQ(plain["count"].getInteger(), 1);
    // The size counts key technologies too.
    EXPECT_EQ(eval("science:get_research_list_size()").getInteger(), 2);
}

TEST_F(SLScienceSCTest, TheSpeedUpGoesToTheFirstOfTheMostAdvancedOrCostliest)
{
    // Empty: nothing chosen.
    EXPECT_FALSE(eval("science:add_speed_factor_for_most_developed_tech(0.5, false)").getBoolean());
    // Over an empty list, the costliest-technology call returns an empty name.
    EXPECT_TRUE(eval("science:add_speed_factor_for_most_expensive_tech(0.5, false)").getWString().empty());
    EXPECT_EQ(eval("science:get_most_developed_tech()").getString(), std::string());

    research({ "Radio", "Telegraph", "Railways" });
    // Equal progress: the first in the list.
    EXPECT_TRUE(eval("science:add_speed_factor_for_most_developed_tech(0.5, false)").getBoolean());
    EXPECT_FLOAT_EQ(french->getTech("Radio")->SpeedFactor, 1.5f);
    EXPECT_FLOAT_EQ(french->getTech("Telegraph")->SpeedFactor, 1.0f);
    // Telegraph costs 12, the others 5.
    eval("science:add_speed_factor_for_most_expensive_tech(1.0, false)");
    EXPECT_FLOAT_EQ(french->getTech("Telegraph")->SpeedFactor, 2.0f);
    // A CurrentTime of 2 makes Railways the most developed.
    french->getTech("Railways")->CurrentTime = 2.0f;
    EXPECT_EQ(eval("science:get_most_developed_tech()").getString(), "Railways");
    // Skipping the key technology leaves the first of the others.
    eval("science:add_speed_factor_for_most_developed_tech(1.0, true)");
    EXPECT_FLOAT_EQ(french->getTech("Railways")->SpeedFactor, 1.0f);
    EXPECT_FLOAT_EQ(french->getTech("Radio")->SpeedFactor, 3.0f);
    // The nation-wide factor goes from 1 to 1.25.
    eval("science:add_speed_factor(0.25)");
    EXPECT_FLOAT_EQ(french->SpeedFactor, 1.25f);
}

TEST_F(SLScienceSCTest, ARollbackSharesThePercentOrTakesItFromTheNamedOne)
{
    struct Case {
        const char* name;
        const char* tech;
        float telegraph;
        float radio;
        float railways;
    };
    // With no name, 30 percent is split among three, so each loses 10 percent of 10 and ends at 9.
    // With Radio named, Radio alone loses 30 percent and ends at 7.
    const Case cases[] = {
        { "shared by three", "", 9.0f, 9.0f, 9.0f },
        { "the named one only", "Radio", 10.0f, 7.0f, 10.0f },
    };
    research({ "Telegraph", "Radio", "Railways" });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : { "Telegraph", "Radio", "Railways" }) {
            // Every case starts again from 10, so the cases do not depend on each other.
            french->getTech(name)->CurrentTime = 10.0f;
        }
        eval(std::string("science:rollback_research('") + c.tech + "', 30)");
        EXPECT_FLOAT_EQ(french->getTech("Telegraph")->CurrentTime, c.telegraph);
        EXPECT_FLOAT_EQ(french->getTech("Radio")->CurrentTime, c.radio);
        EXPECT_FLOAT_EQ(french->getTech("Railways")->CurrentTime, c.railways);
    }
}

TEST_F(SLScienceSCTest, QueriesCostFactorsAndFastResearchByName)
{
    research({ "Radio" });
    EXPECT_TRUE(eval("science:is_in_developing('Radio')").getBoolean());
    EXPECT_FALSE(eval("science:is_developed('Radio')").getBoolean());
    EXPECT_TRUE(eval("science:is_key_tech('Railways')").getBoolean());
    EXPECT_FALSE(eval("science:is_key_tech('Radio')").getBoolean());
    EXPECT_EQ(eval("science:get_random_developing_tech()").getString(), "Radio");
    // Before anything is developed, the answer is an empty string.
    EXPECT_EQ(eval("science:get_random_developed_tech(-1)").getString(), std::string());

    // fast_develop finishes Radio at once and takes it off the list.
    eval("science:fast_develop('Radio')");
    EXPECT_TRUE(eval("science:is_developed('Radio')").getBoolean());
    EXPECT_EQ(eval("science:get_research_list_size()").getInteger(), 0);
    // France has Radio, Germany not yet; once Germany has it, nothing is left.
    const std::string germany = std::to_string(kGermany);
    // Given Germany's id, the answer is a technology France has and Germany lacks.
    EXPECT_EQ(eval("science:get_random_developed_tech(" + germany + ")").getString(), "Radio");
    eval("german:fast_develop('Radio')");
    EXPECT_EQ(eval("science:get_random_developed_tech(" + germany + ")").getString(), std::string());

    eval("science:set_cost_factor('Telegraph', 0.5)");
    EXPECT_DOUBLE_EQ(eval("science:get_cost_factor('Telegraph')").getNumber(), 0.5);
    // Unknown technologies: no change, no answer.
    eval("science:set_cost_factor('Zeppelins', 3)");
    EXPECT_DOUBLE_EQ(eval("science:get_cost_factor('Zeppelins')").getNumber(), 0.0);
    EXPECT_FALSE(eval("science:is_developed('Zeppelins')").getBoolean());
    eval("science:fast_develop('Zeppelins')");
    eval("science:set_msg_enabled(false)");
    EXPECT_FALSE(french->msgEnabled);
}

TEST_F(SLScienceSCTest, ThePlayersScienceReachesScripts)
{
    // The nation's get_science reaches the same science as the "science" table.
    scripts->setGlobal("nation", players->createScriptObject(nation(kFrance)));
    research({ "Telegraph" });
    EXPECT_EQ(eval("nation:get_science():get_research_list_size()").getInteger(), 1);
}

} // namespace
