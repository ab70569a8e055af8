// The shipped campaign's cities: the start rows of GameParams.xml and the
// figures of StrategicCities.xml, run for 1000 days without a display.
#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/diplomacy/SLDiplomacy.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/log/Log.h"
#include "foundation/math/CRandom.h"
#include "foundation/script/ScriptManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// Loads the shipped data into a fresh temporary directory for each test, with a fixed random seed,
// and measures the cities' build log.
class CampaignCitiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Links the data folder into the temporary working directory so that the relative
        // "Data\\..." paths below resolve.
        std::filesystem::create_directory_symlink(KELMO_DATA_DIR, temp.path() / "Data");
        // A fixed seed makes the thousand-day run repeat the same way each time.
        crtSrand(7);
        gameParams = Attr::loadFromXmlFile("Data\\XmlFiles\\GameParams.xml");
        ASSERT_TRUE(gameParams);
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        relations = std::make_unique<CRelationsManager>();
        players = std::make_unique<SLPlayersManager>("CampaignDefault", gameParams);
        ASSERT_GT(players->getPlayersCount(), 2);
        players->setMyPlayerId(players->getPlayerIdByNation("France"));
        // Every nation gets the same budget split for resources 0 and 1.
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            for (int32_t resource : { 0, 1 }) {
                players->getPlayer(id)->getBudget()->setPercentages(
                    resource, "Science 10, Buildings 30, Squads 30, Persons 10, Skills 10, Fort 10");
            }
        }
        // The capture covers only building the cities and applying the start rows, so buildLog
        // counts the records those two steps write.
        QCC::LogCapture log;
        cities = std::make_unique<SLCityManager>(gameParams, SLCityManager::kCitiesFile);
        cities->applyStartParams();
        buildLog = log.records().size();
    }
    void TearDown() override
    {
        // Managers are destroyed in the reverse order of their creation.
        cities.reset();
        players.reset();
        relations.reset();
        scripts.reset();
    }

    // Sums each nation's resource 0, slot 0, in double to keep rounding small across a thousand
    // days.
    float totalIndustry() const
    {
        double sum = 0.0;
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            sum += players->getPlayer(id)->getBudget()->getResource(0, 0);
        }
        return static_cast<float>(sum);
    }

    // What the day's city pass must pay in all: a seventh of each owned
    // city's week (no trade agreements at the start, no rebel cities).
    double expectedDay() const
    {
        double sum = 0.0;
        for (const auto& city : cities->getCities()) {
            const SLPlayer* owner = city->getPlayer();
            if (owner != nullptr && !owner->isRebel()) {
                // Only cities whose owner exists and is not a rebel are counted.
                sum += static_cast<double>(city->getRealWeekIndustry() * (1.0f / 7.0f));
            }
        }
        return sum;
    }

    testing_support::TempDir temp;
    testing_support::ScopedCurrentDirectory here { temp.path() };
    Attr::AttributeHandle gameParams;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CRelationsManager> relations;
    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<SLCityManager> cities;
    size_t buildLog = 0;
};

} // namespace

TEST_F(CampaignCitiesTest, EveryStartRowIsACityWithItsFigureAndOwner)
{
    ASSERT_GE(cities->getCitiesCount(), 150);
    EXPECT_EQ(buildLog, 0u); // no row without its object, no duplicate
    for (const auto& city : cities->getCities()) {
        EXPECT_NE(city->getFish(), nullptr) << city->getName();
        EXPECT_NE(city->getPlayer(), nullptr) << city->getName();
        EXPECT_FALSE(city->getZoneId().empty()) << city->getName();
    }
    scripts->doString("result = sl_get_city_count()");
    EXPECT_EQ(scripts->getGlobal("result").getInteger(), cities->getCitiesCount());
}

TEST_F(CampaignCitiesTest, AThousandDaysKeepPopulationsInRangeAndPayWhatTheCitiesMake)
{
    for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
        for (int32_t other = 0; other < players->getPlayersCount(); ++other) {
            ASSERT_EQ(players->getPlayer(id)->getDiplomacy()->getTradeAgreementValue(other), 0.0f);
        }
    }
    double expected = 0.0;
    double paid = 0.0;
    // Each day adds the predicted payment before the update and the measured rise in industry
    // after it. Every 100th day, all populations must lie between 0 and 10000.
    for (int32_t day = 1; day <= 1000; ++day) {
        expected += expectedDay();
        const float before = totalIndustry();
        cities->dailyUpdate(day);
        paid += static_cast<double>(totalIndustry() - before);
        if (day % 100 == 0) {
            for (const auto& city : cities->getCities()) {
                const float population = city->getFactors()->population;
                ASSERT_TRUE(population >= 0.0f && population <= 10000.0f)
                    << city->getName() << " " << population;
            }
        }
    }
    EXPECT_GT(expected, 0.0);
    // The paid total must match the prediction within one part in ten thousand.
    EXPECT_NEAR(paid, expected, expected * 1e-4);
}
