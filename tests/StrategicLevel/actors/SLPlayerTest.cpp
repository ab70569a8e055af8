/*
 * Checks one nation at a time: its random day offsets, campaign colour and name, rating, daily
 * person update, shipyard exchange factor and balance alert, budget percentages, city queries,
 * person chip, resource routing and battle data. Most tests run in the NationsTest fixture. Its
 * players manager holds the five campaign nations, reached through the k-prefixed ids, and
 * setMyPlayerId makes one of them human. Cities made by a local SLCityManager join their owner's
 * nation, so adding cities within a test changes the shipyard, capital and nearest-city results.
 */
#include "NationsTestSupport.h"

#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/construction/SLCityBuildings.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "support/SavedCVar.h"
#include "world/CNationsManager.h"

#include <gtest/gtest.h>

using namespace nations_test;

TEST(SLPlayer, DayOffsetsComeFromTheRuntimesGenerator)
{
    // Seeding 77 and drawing a month offset and then a year offset for each of two nations
    // predicts the constructors. Reseeding before them only matches if each constructor draws
    // exactly twice, month before year, and the week offset takes no draw.
    crtSrand(77);
    // The week offset follows the id here: 0 for nation 0 and 1 for nation 1.
    const int week0 = 0;
    const int month0 = crtRand() % 30;
    const int year0 = crtRand() % 365;
    const int month1 = crtRand() % 30;
    const int year1 = crtRand() % 365;
    crtSrand(77);
    SLPlayer first(0, "A");
    SLPlayer second(1, "B");
    EXPECT_EQ(first.WeekRndShift, week0);
    EXPECT_EQ(first.MonthRndShift, month0);
    EXPECT_EQ(first.YearRndShift, year0);
    EXPECT_EQ(second.WeekRndShift, 1);
    EXPECT_EQ(second.MonthRndShift, month1);
    EXPECT_EQ(second.YearRndShift, year1);
}

TEST_F(NationsTest, ColourAndDisplayNameFromTheCampaign)
{
    struct Case {
        int32_t id;
        Color colour;
    };
    const Case cases[] = {
        { kFrance, Color(1, 1, 1, 1) }, // no "Color": white
        { kGermany, Color(0.353f, 0.353f, 0.392f, 1) }, { kNeutral, Color(0.8f, 0.8f, 0.8f, 0.5f) },
        { kRussia, Color(0, 0, 0, 1) }, // two numbers: the reader's default
    };
    for (const Case& c : cases) {
        const Color& colour = players->getPlayerAt(c.id)->getColor();
        // Each channel is compared with a float tolerance, and the nation id marks the failing
        // case.
        EXPECT_FLOAT_EQ(colour.r, c.colour.r) << c.id;
        EXPECT_FLOAT_EQ(colour.g, c.colour.g) << c.id;
        EXPECT_FLOAT_EQ(colour.b, c.colour.b) << c.id;
        EXPECT_FLOAT_EQ(colour.a, c.colour.a) << c.id;
    }
    EXPECT_EQ(players->getPlayerAt(kGermany)->getNationW(), u"IDS_NATION_Germany");
    // The capture must exist before the manager is rebuilt, because the two-number warning for
    // Russia is only logged while the campaign is read.
    QCC::LogCapture log;
    // Destroying the old manager first means only one manager is alive while the new one reads the
    // campaign.
    players.reset();
    players = std::make_unique<SLPlayersManager>("CampaignDefault", gameParams);
    EXPECT_TRUE(log.contains("\"Color\" of \"Russia\" (\"0.5 0.5\") holds 2 numbers"));
}

TEST_F(NationsTest, AnEmptyNationRatesOne)
{
    // With no cities, persons or income, each of the five nations rates 1.
    for (int32_t id = 0; id < 5; ++id) {
        EXPECT_EQ(players->getPlayerAt(id)->updateRating(), 1);
    }
    // Its enemies' ratings count against it.
    EXPECT_EQ(players->getPlayerAt(kGermany)->getRatingAgainstEnemies(), 1 - 1 - 1);
    SLPlayer* france = players->getPlayerAt(kFrance);
    // Two weekly increases to item 0 give W = 10 + 20 = 30, so the rating below is 1 × 200 × 30 +
    // 0 + 1 = 6001.
    for (float income : { 10.0f, 20.0f }) {
        france->getBudget()->addWeeklyIncrease(0, income);
    }
    // (1 + 0) x F1 x W + C + 1 with F1 200.
    EXPECT_EQ(france->updateRating(), 6001);
}

TEST_F(NationsTest, DailyUpdateDropsUnknownPersonsAndUpdatesTheOthersInOrder)
{
    SLPersonManager persons;
    persons.addPerson(kFrance); // 0
    persons.addPerson(kFrance); // 1
    SLPlayer* france = players->getPlayerAt(kFrance);
    // Only persons 0 and 1 exist, so 7 must be dropped while 1 and 0 keep their order.
    france->personIds = { 1, 7, 0 };
    SLStandInCalls::clear();
    france->dailyUpdate(1);
    EXPECT_EQ(france->personIds, std::vector<int32_t>({ 1, 0 }));
    EXPECT_EQ(SLStandInCalls::count("SLPerson::dailyUpdate"), 2u);
    // A dead nation does nothing; the manager still notes its day.
    france->IsAlive = false;
    // Person 9 is unknown too, yet it stays, because a dead nation skips the pruning as well as
    // the updates.
    france->personIds = { 9 };
    france->dailyUpdate(2);
    EXPECT_EQ(france->personIds, std::vector<int32_t>({ 9 }));
}

TEST_F(NationsTest, ExchangeFactorByShipyardsOfTheHumanNation)
{
    SLCityManager cities;
    players->setMyPlayerId(kFrance);
    SLPlayer* france = players->getPlayerAt(kFrance);
    float larger = -1.0f;
    float smaller = -1.0f;
    bool industryIsLarger = false;
    // Without a shipyard the factor is 0, and the three outputs keep their sentinel values.
    EXPECT_EQ(france->getExchangeFactor(larger, smaller, industryIsLarger), 0.0f);
    EXPECT_EQ(larger, -1.0f); // untouched without a shipyard
    // Industry 7200 against science 500: the industry factors, by count.
    const float expected[] = { 9.0f, 7.5f, 6.0f, 5.0f, 5.0f };
    for (int i = 0; i < 5; ++i) {
        // Each port adds one completed shipyard, so pass i measures i + 1 shipyards; four and five
        // shipyards both give 5.
        SLCity* port = cities.addCity("Port" + std::to_string(i), kFrance, Vector3());
        port->getBuildings()->completeBuilding("Shipyard", false);
        EXPECT_FLOAT_EQ(france->getExchangeFactor(larger, smaller, industryIsLarger), expected[i]) << i + 1;
    }
    EXPECT_TRUE(industryIsLarger);
    EXPECT_FLOAT_EQ(larger, 7200.0f);
    // Science (resource 1) rises to 10500, past the industry of 7200. The larger side flips, and
    // the factor drops to 0.2.
    france->getBudget()->addResource(1, 10000.0f, 0);
    EXPECT_FLOAT_EQ(france->getExchangeFactor(larger, smaller, industryIsLarger), 0.2f);
    EXPECT_FALSE(industryIsLarger);
    // Any nation asks of the human nation's budget.
    EXPECT_FLOAT_EQ(players->getPlayerAt(kRebel)->getExchangeFactor(larger, smaller, industryIsLarger), 0.2f);
}

TEST_F(NationsTest, BrokenExchangeFactorsFallBackToTheBuiltInOnes)
{
    SLCityManager cities;
    players->setMyPlayerId(kFrance);
    cities.addCity("Brest", kFrance, Vector3())->getBuildings()->completeBuilding("Shipyard", false);
    cities.addCity("Calais", kFrance, Vector3())->getBuildings()->completeBuilding("Shipyard", false);
    testing_support::SavedCVar factors(cv_sl_industryExchangeFactorPerShipyardCount);
    // With two shipyards the second element is read, and its 0 is rejected. The built-in 7.5 comes
    // back, the same value two shipyards gave in the test above, and the bad element is logged.
    cv_sl_industryExchangeFactorPerShipyardCount->setFromString("9 0");
    float larger = 0.0f;
    float smaller = 0.0f;
    bool industryIsLarger = false;
    QCC::LogCapture log;
    EXPECT_FLOAT_EQ(
        players->getPlayerAt(kFrance)->getExchangeFactor(larger, smaller, industryIsLarger), 7.5f);
    EXPECT_TRUE(log.contains("element 2 of \"sl_industryExchangeFactorPerShipyardCount\""));
}

TEST_F(NationsTest, BuiltInPercentagesAreKeptAndLogged)
{
    QCC::LogCapture log;
    SLPlayer nation(0, "Test");
    // Built without percentage cvars set by this test, the budget fails the sum-to-100 check. The
    // failure is logged, but the percentages are kept.
    EXPECT_FALSE(nation.getBudget()->isPercentageValid());
    EXPECT_TRUE(log.contains("the budget percentages of \"Test\" do not sum to 100"));
    testing_support::SavedCVar industry(cv_ai_slPeaceBudgetPercentageIndustry);
    testing_support::SavedCVar education(cv_ai_slPeaceBudgetPercentageEducation);
    // Each list sums to 100 (10+30+30+10+10+10 and 60+10+10+10+10+0), so a nation built now passes
    // the check without any log line.
    cv_ai_slPeaceBudgetPercentageIndustry->setFromString(
        "Science 10, Buildings 30, Squads 30, Persons 10, Skills 10, Fort 10");
    cv_ai_slPeaceBudgetPercentageEducation->setFromString(
        "Science 60, Buildings 10, Squads 10, Persons 10, Skills 10, Fort 0");
    log.clear();
    SLPlayer shipped(0, "Shipped");
    EXPECT_TRUE(shipped.getBudget()->isPercentageValid());
    EXPECT_EQ(log.count(), 0u);
}

TEST_F(NationsTest, BalanceAlertStaysOnWhenOneTotalIsZero)
{
    SLCityManager cities;
    players->setMyPlayerId(kFrance);
    SLPlayer* france = players->getPlayerAt(kFrance);
    // Without a shipyard the alert is not raised.
    EXPECT_FALSE(france->checkResourcesDisbalance()); // no shipyard
    cities.addCity("Brest", kFrance, Vector3())->getBuildings()->completeBuilding("Shipyard", false);
    // A zero science total still raises the alert.
    france->getBudget()->clearResource(1);
    EXPECT_TRUE(france->checkResourcesDisbalance());
    france->getBudget()->addResource(1, 1200.0f, 0); // 7200 / 1200 = 6, below 10
    EXPECT_FALSE(france->checkResourcesDisbalance());
    testing_support::SavedCVar minimum(cv_ai_slDisbalanceTotalMin);
    // A minimum total of 100000, above the 7200 industry, keeps the alert off even with science at
    // zero.
    cv_ai_slDisbalanceTotalMin->setFromString("100000");
    france->getBudget()->clearResource(1);
    EXPECT_FALSE(france->checkResourcesDisbalance());
}

namespace {

// City graph of the test: only cities east of x = 0 are reached.
bool eastOnlyPath(const Vector3& from, const Vector3& to, float& length)
{
    // Refusing every start west of x = 0 makes cities there unreachable in path mode.
    if (from.x < 0.0f) {
        return false;
    }
    // The length is twice the x distance: from Kiev at x = 5 to the origin it is 10, and from
    // Moscow it is 18.
    length = std::abs(from.x - to.x) * 2.0f;
    return true;
}

} // namespace

TEST_F(NationsTest, NearestCitySkipsCitiesThePathDoesNotReach)
{
    SLCityManager cities;
    SLPlayer* russia = players->getPlayerAt(kRussia);
    // With no cities there is nothing to return.
    EXPECT_EQ(russia->getNearestCity(Vector3(), false), nullptr);
    cities.addCity("Warsaw", kRussia, Vector3(-1, 0, 0));
    cities.addCity("Kiev", kRussia, Vector3(5, 0, 0));
    cities.addCity("Moscow", kRussia, Vector3(9, 0, 0));
    // Without path mode the straight-line nearest wins, which is Warsaw at distance 1.
    EXPECT_EQ(russia->getNearestCity(Vector3(), false)->getName(), "Warsaw");
    SLPlayer::setPathLengthFunction(&eastOnlyPath);
    // In path mode the path is asked from each city to the point. Warsaw at x = -1 is refused, and
    // Kiev's 10 beats Moscow's 18.
    EXPECT_EQ(russia->getNearestCity(Vector3(), true)->getName(), "Kiev");
    SLPlayer::setPathLengthFunction(nullptr);
    // With no path function, path mode finds no city at all.
    EXPECT_EQ(russia->getNearestCity(Vector3(), true), nullptr);
}

TEST_F(NationsTest, CapitalIsTheFirstCityWithAResidence)
{
    SLCityManager cities;
    SLPlayer* germany = players->getPlayerAt(kGermany);
    Vector3 position(1, 1, 1);
    // Without a capital the position is reset to the origin, overwriting (1, 1, 1).
    germany->getCapitalPos(position);
    EXPECT_EQ(position, Vector3());
    // Hamburg comes first but has no Residence, so it is passed over.
    cities.addCity("Hamburg", kGermany, Vector3(1, 0, 2))->getFactors()->population = 1.9f;
    SLCity* berlin = cities.addCity("Berlin", kGermany, Vector3(3, 0, 4));
    berlin->getBuildings()->completeBuilding("Residence", false);
    berlin->getFactors()->population = 2.5f;
    EXPECT_EQ(germany->getCapital(), berlin);
    germany->getCapitalPos(position);
    EXPECT_EQ(position, Vector3(3, 0, 4));
    // The summed value is 3 for populations 1.9 and 2.5.
    EXPECT_EQ(germany->sumCityValue(), 3);
    EXPECT_EQ(germany->countCitiesWithBuilding("Residence"), 1);
    germany->removeCity("Berlin");
    // Removing Berlin leaves only Hamburg, which has no Residence, so there is no capital.
    EXPECT_EQ(germany->getCapital(), nullptr);
}

TEST_F(NationsTest, PersonChipFromTheNationTables)
{
    std::string chip;
    players->getPlayerAt(kFrance)->getPersonChip(chip);
    EXPECT_EQ(chip, "no_chip"); // no nation tables yet
    // Building the nation manager from the Nations child of the game params makes the nation
    // tables available. Russia has no chip entry in them and keeps the default.
    CNationsManager nations(Attr::getChild(gameParams, "Nations"));
    players->getPlayerAt(kFrance)->getPersonChip(chip);
    EXPECT_EQ(chip, "Chip_France");
    players->getPlayerAt(kRussia)->getPersonChip(chip);
    EXPECT_EQ(chip, "no_chip");
}

TEST_F(NationsTest, TheHumanNationWithoutAManualBudgetUsesTheTotal)
{
    players->setMyPlayerId(kFrance);
    SLPlayer* france = players->getPlayerAt(kFrance);
    // For the human nation, getResource reads the total, 7200, not the budget's item 3.
    EXPECT_FLOAT_EQ(france->getResource(3, 0), 7200.0f);
    EXPECT_TRUE(france->addResource(3, 0, 60.0f)); // spread from the total
    // Reading the budget's item 3 directly shows the added 60 stored there.
    EXPECT_FLOAT_EQ(france->getBudget()->getResource(3, 0), 1260.0f);
    SLPlayer* germany = players->getPlayerAt(kGermany);
    // Germany is not human, so its reads and adds go to its own items: item 6 holds 1600 before
    // the add and 1700 after.
    EXPECT_FLOAT_EQ(germany->getResource(3, 0), 1600.0f);
    EXPECT_TRUE(germany->addResource(6, 0, 100.0f));
    EXPECT_FLOAT_EQ(germany->getResource(6, 0), 1700.0f);
    EXPECT_TRUE(germany->isResourceAboveThreshold());
    EXPECT_TRUE(france->isResourceAboveThreshold()); // item 0
}

TEST_F(NationsTest, BattleDataNamesTheNation)
{
    players->setMyPlayerId(kGermany);
    Attr::AttributeHandle side = Attr::createAttribute("Player1", Attr::TYPE_OBJECT);
    // writeBattleData fills a Player child under this side node and keeps that child, which
    // getBattleNode later returns.
    players->getPlayerAt(kGermany)->writeBattleData(side);
    const Attr::AttributeHandle node = Attr::getChild(side, "Player");
    ASSERT_TRUE(node);
    EXPECT_EQ(Attr::getStringValue(Attr::findChild(node, "Nation"), ""), "Germany");
    EXPECT_TRUE(Attr::findChild(node, "MyPlayer")->getValue<Attr::TYPE_BOOLEAN>());
    EXPECT_EQ(Attr::getIntegerValue(Attr::findChild(node, "SLId"), -1), kGermany);
    EXPECT_EQ(players->getPlayerAt(kGermany)->getBattleNode(), node);
}
