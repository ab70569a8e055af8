// The city's day: output for the budgets, trade, rebel output, growth and
// the weekly work.
#include "CitiesTestSupport.h"

#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/diplomacy/SLDiplomacy.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

using namespace cities_test;

namespace {

// Every nation's diplomacy table is sized for 5 nations, and Berlin's population is set to 1000.
class CityDayTest : public CitiesTest {
protected:
    void SetUp() override
    {
        CitiesTest::SetUp();
        makeCities();
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            nation(id)->getDiplomacy()->resizeNationTable(5);
        }
        // Plain numbers: the rows gave Berlin 10000 people.
        city(kBerlin)->getFactors()->population = 1000.0f;
    }

    // Sets a nation's politics by restoring a node that holds only CurrentPolitics.
    void setPolitics(int32_t id, int32_t type)
    {
        const Attr::AttributeHandle node = Attr::createAttribute("Player", Attr::TYPE_OBJECT);
        Attr::createChild(Attr::createChild(node, Attr::TYPE_OBJECT, "CPoliticSystem"), Attr::TYPE_INTEGER,
            "CurrentPolitics")
            ->setValueString(std::to_string(type));
        ASSERT_TRUE(nation(id)->getPoliticSystem()->restore(node));
    }
};

} // namespace

TEST_F(CityDayTest, WeeklyOutputOfHumanAndComputerCities)
{
    // 25 x 1000 x 100 x 0.000002.
    EXPECT_FLOAT_EQ(city(kParis)->getRealWeekIndustry(), 5.0f);
    // Education at these numbers is 1.25, a quarter of the industry.
    EXPECT_FLOAT_EQ(city(kParis)->getRealWeekEducation(), 1.25f);
    // At the same 1000 people, Berlin yields 6.25 against Paris's 5, because a computer-run owner
    // gets the higher rate.
    EXPECT_FLOAT_EQ(city(kBerlin)->getRealWeekIndustry(), 6.25f);
    CCityFactors* paris = city(kParis)->getFactors();
    paris->bonus_industry = 500.0f;
    EXPECT_FLOAT_EQ(city(kParis)->getRealWeekIndustry(), 15.0f); // the bonus cut at 300
    paris->bonus_industry = -50.0f;
    // A negative bonus yields zero output, never a negative amount.
    EXPECT_EQ(city(kParis)->getRealWeekIndustry(), 0.0f);
    paris->bonus_industry = 50.0f;
    // A city bonus of 50 plus a nation factor of 50 makes 100, which brings the output back to 5.
    nation(kFrance)->getFactors()->addValue(ftIndustry, 50.0f);
    EXPECT_FLOAT_EQ(city(kParis)->getRealWeekIndustry(), 5.0f); // the nation's factor joins the bonus
    // A NuclearBombConsequences timer stops both industry and education.
    ASSERT_TRUE(city(kParis)->addTimer("NuclearBombConsequences", kGermany, 30, "", LuaPlus::LuaObject()));
    EXPECT_EQ(city(kParis)->getRealWeekIndustry(), 0.0f);
    EXPECT_EQ(city(kParis)->getRealWeekEducation(), 0.0f);
}

TEST_F(CityDayTest, TheDayPaysASeventhIntoTheOwnersBudgetAndWeeklyLists)
{
    const float before = industry(kFrance);
    // One day pays a seventh of the week, 5/7 industry, into France's budget and appends it to the
    // weekly list.
    city(kParis)->updateResources();
    EXPECT_FLOAT_EQ(industry(kFrance) - before, 5.0f / 7.0f);
    EXPECT_FLOAT_EQ(science(kFrance), 1.25f / 7.0f);
    const SLBudget* budget = nation(kFrance)->getBudget();
    ASSERT_EQ(budget->getWeeklyIncreases(0).size(), 1u);
    EXPECT_FLOAT_EQ(budget->getWeeklyIncreases(0).back(), 5.0f / 7.0f);
    // Eight more days make nine in all, yet each weekly list keeps only 7 entries.
    for (int i = 0; i < 8; ++i) {
        city(kParis)->updateResources();
    }
    EXPECT_EQ(budget->getWeeklyIncreases(0).size(), 7u);
    EXPECT_EQ(budget->getWeeklyIncreases(1).size(), 7u);
}

TEST_F(CityDayTest, TradeAgreementsPayThePartnerOrCutTheOwnerButNeverAnEnemy)
{
    SLDiplomacy* france = nation(kFrance)->getDiplomacy();
    // An agreement of +10 pays Russia 1.1 times Paris's daily share while France still gets its
    // full 5/7. Germany is at war, so it gets nothing.
    france->setTradeAgreementValue(kRussia, 10.0f);
    france->setTradeAgreementValue(kGermany, 10.0f); // at war: no trade
    city(kParis)->updateResources();
    EXPECT_FLOAT_EQ(industry(kRussia), 1.1f * 5.0f / 7.0f);
    EXPECT_FLOAT_EQ(science(kRussia), 1.1f * 1.25f / 7.0f);
    EXPECT_EQ(industry(kGermany), 0.0f);
    EXPECT_FLOAT_EQ(industry(kFrance), 5.0f / 7.0f);

    // An agreement of -10 leaves France 0.9 of its share and pays Russia nothing further.
    france->setTradeAgreementValue(kRussia, -10.0f);
    const float before = industry(kFrance);
    city(kParis)->updateResources();
    EXPECT_FLOAT_EQ(industry(kFrance) - before, 0.9f * 5.0f / 7.0f);
    EXPECT_FLOAT_EQ(industry(kRussia), 1.1f * 5.0f / 7.0f); // nothing more
}

TEST_F(CityDayTest, ARebelCitysOutputIsSplitAmongTheAnarchists)
{
    // Every nation starts under anarchy; two leave it.
    setPolitics(kFrance, ptDemocracy);
    setPolitics(kRussia, ptMonarchism);
    SLCity* amiens = city(kAmiens);
    // Under the rebel owner, output uses the computer-run rate of 6.25.
    amiens->setPlayer(kRebel, 1);
    amiens->getFactors()->population = 1000.0f;
    const float week = amiens->getRealWeekIndustry();
    EXPECT_FLOAT_EQ(week, 6.25f); // a computer-run owner
    amiens->updateResources();
    // Germany, Neutral and Rebel are still under anarchy, so each receives a third of 6.25/7.
    for (int32_t id : { kGermany, kNeutral, kRebel }) {
        EXPECT_FLOAT_EQ(industry(id), week / 7.0f / 3.0f) << id;
    }
    EXPECT_EQ(industry(kFrance), 0.0f);
    EXPECT_EQ(industry(kRussia), 0.0f);
    // Without anarchists the day's output is lost, yet nothing breaks.
    for (int32_t id : { kGermany, kNeutral, kRebel }) {
        setPolitics(id, ptDemocracy);
    }
    amiens->updateResources();
    // Germany's total does not change, because the second day's output goes to no one.
    EXPECT_FLOAT_EQ(industry(kGermany), week / 7.0f / 3.0f);
}

TEST_F(CityDayTest, GrowthPerWeekAndThePopulationFloor)
{
    CCityFactors* paris = city(kParis)->getFactors();
    // Growth is 0.2 at 1000 people and 0.025 at 100, while Berlin's computer-run owner gets 0.25
    // at 1000.
    EXPECT_FLOAT_EQ(city(kParis)->getPopulationGrowth(), 0.2f);
    EXPECT_FLOAT_EQ(paris->dpopulation, 0.2f);
    paris->population = 100.0f;
    EXPECT_FLOAT_EQ(city(kParis)->getPopulationGrowth(), 0.025f);
    EXPECT_FLOAT_EQ(city(kBerlin)->getPopulationGrowth(), 0.25f); // a computer-run nation's

    testing_support::SavedCVar factor(cv_ai_slCityEpidemicFactor);
    cv_ai_slCityEpidemicFactor->setFromString("1");
    city(kParis)->IsEpidemic = true;
    paris->population = 1000.0f;
    // -(1000 x 0.0004 x 100/101 x 100/51).
    EXPECT_FLOAT_EQ(city(kParis)->getPopulationGrowth(), -(0.4f * (100.0f / 101.0f) * (100.0f / 51.0f)));
    city(kParis)->IsEpidemic = false;

    paris->population = 1000.0f;
    city(kParis)->updatePopulation();
    // One day adds a seventh of the week's 0.2.
    EXPECT_FLOAT_EQ(paris->population, 1000.0f + 0.2f / 7.0f);
    paris->population = 5.0f;
    paris->bonus_life_quality = 0.0f;
    // Starting from 5 people with no life-quality bonus, every one of the 20 updates keeps the
    // population between 5 and 14.
    for (int i = 0; i < 20; ++i) {
        paris->population = 5.0f;
        city(kParis)->updatePopulation();
        EXPECT_GE(paris->population, 5.0f);
        EXPECT_LE(paris->population, 14.0f);
    }
    paris->population = 9999.99f;
    paris->bonus_life_quality = 300.0f;
    city(kParis)->updatePopulation();
    // At 9999.99 people with a bonus of 300, the population stops at 10000.
    EXPECT_EQ(paris->population, 10000.0f);
}

TEST_F(CityDayTest, WeeklyWorkOnDayOneAndOnTheOwnersWeekday)
{
    // France's weekday offset is 0, Germany's 1.
    const auto weeklyRan = [this](int32_t index, int32_t day) {
        // The weekly work rewrites state_separatism, so if the -1 marker has changed, the work
        // ran.
        city(index)->getFactors()->state_separatism = -1.0f;
        city(index)->dailyUpdate(day);
        return city(index)->getFactors()->state_separatism != -1.0f;
    };
    // Both cities run on day 1. After that Paris runs on days 7 and 14, and Berlin one day
    // earlier, on 6 and 13.
    EXPECT_TRUE(weeklyRan(kParis, 1));
    EXPECT_TRUE(weeklyRan(kBerlin, 1));
    EXPECT_FALSE(weeklyRan(kParis, 6));
    EXPECT_TRUE(weeklyRan(kBerlin, 6));
    EXPECT_TRUE(weeklyRan(kParis, 7));
    EXPECT_FALSE(weeklyRan(kBerlin, 7));
    EXPECT_TRUE(weeklyRan(kParis, 14));
    EXPECT_TRUE(weeklyRan(kBerlin, 13));
    EXPECT_FALSE(weeklyRan(kDanzig, 1)); // no owner, no weekday
    EXPECT_EQ(city(kParis)->getFactors()->state_separatism, 2.0f); // France holds two cities
}

TEST_F(CityDayTest, StateSeparatismStopsAt92)
{
    // With 120 extra towns Germany holds 121 cities, and state separatism stops at 92.
    for (int i = 0; i < 120; ++i) {
        cities->addCity("Town" + std::to_string(i), kGermany, Vector3());
    }
    city(kBerlin)->updateFactors();
    EXPECT_EQ(city(kBerlin)->getFactors()->state_separatism, 92.0f);
}

TEST_F(CityDayTest, ACommunistLeaderAboveLevelFiveRaisesTheBonus)
{
    SLPersonManager persons;
    nation(kFrance)->MainPersonId = persons.addPerson(kFrance)->getId();
    // The leader's level comes from an injected function. Level 8 under communism gives a bonus of
    // 3; level 5, or a main person who does not exist, gives none.
    SLCity::setLeaderLevelFunction([](int32_t) { return 8; });
    EXPECT_EQ(city(kParis)->getLeaderBonus(), 0); // not a communist nation
    setPolitics(kFrance, ptCommunism);
    EXPECT_EQ(city(kParis)->getLeaderBonus(), 3);
    // The bonus of 3 raises the formula's 100 to 103.
    EXPECT_FLOAT_EQ(city(kParis)->getRealWeekIndustry(), 25.0f * 1000.0f * 103.0f * 0.000002f);
    SLCity::setLeaderLevelFunction([](int32_t) { return 5; });
    EXPECT_EQ(city(kParis)->getLeaderBonus(), 0);
    nation(kFrance)->MainPersonId = 99; // no such person
    SLCity::setLeaderLevelFunction([](int32_t) { return 9; });
    EXPECT_EQ(city(kParis)->getLeaderBonus(), 0);
    // Clearing the function here keeps the injected level from reaching later tests.
    SLCity::setLeaderLevelFunction(nullptr);
}
