/*
 * Tests the buildings of single cities. Build time is worked out from weeks, nation factors, the
 * difficulty factor and an optional script factor. Political houses are enabled by the nation's
 * political system, bonus scripts are filled with the city and its parameters, affordability is
 * judged by the total or the buildings item, and "everything built" needs only the buildings a
 * city can build.
 */
#include "ConstructionTestSupport.h"

#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "support/MessageStoreSupport.h"

using namespace construction_test;

namespace {

void setPolitics(SLPlayer* player, int32_t type)
{
    // The political system is restored from a made-up node holding only CurrentPolitics; the
    // assertions stop the test if it did not take.
    const Attr::AttributeHandle node = Attr::parseAttributeXml(
        ("<root><object name=\"n\"><object name=\"CPoliticSystem\"><integer name=\"CurrentPolitics\" value=\""
            + std::to_string(type) + "\" /></object></object></root>")
            .c_str());
    ASSERT_TRUE(player->getPoliticSystem()->restore(node));
    ASSERT_EQ(player->getPoliticSystem()->getCurrentPolitics(), type);
}

} // namespace

TEST_F(ConstructionTest, BuildingTimeIsSevenTimesWeeksTimesTheFactor)
{
    SLCityBuildings* berlin = city(kBerlin)->getBuildings();
    EXPECT_EQ(berlin->getBuildTime("Foundry"), 7); // no "buildTime": one week
    // 3 weeks × 7 gives 21 days; with the factor at -0.5, 21 × 0.5 = 10.5.
    EXPECT_EQ(berlin->getBuildTime("Works"), 21);
    nation(kGermany)->getFactors()->addValue(ftBuildingsProdTime, -0.5f);
    EXPECT_EQ(berlin->getBuildTime("Works"), 10); // 10.5 truncated
    // An unknown building id gives 0 days.
    EXPECT_EQ(berlin->getBuildTime("Zeppelin"), 0);

    // The human nation's cities take the difficulty's factor.
    SLCityBuildings* paris = city(kParis)->getBuildings();
    EXPECT_FLOAT_EQ(paris->getBuildTimeCoef(), 1.5f);
    // 21 × 1.5 = 31.5, truncated to 31; once the Lua hook returns 1 the result is 63, that is 21 ×
    // 1.5 × 2.
    EXPECT_EQ(paris->getBuildTime("Works"), 31);
    ASSERT_EQ(
        scripts->doString("function sl_special_political_get_production_time_dfactor(c) return 1 end"), 0);
    EXPECT_EQ(paris->getBuildTime("Works"), 63);
}

TEST_F(ConstructionTest, PoliticalHousesFollowTheNationsSystem)
{
    SLCityBuildings* paris = city(kParis)->getBuildings();
    setPolitics(nation(kFrance), ptMonarchism);
    EXPECT_TRUE(paris->isBuildingDisabled("PoliticalHouse_Democracy"));
    EXPECT_FALSE(paris->isBuildingDisabled("PoliticalHouse_Monarchism"));
    setPolitics(nation(kFrance), ptDemocracy);
    EXPECT_FALSE(paris->isBuildingDisabled("PoliticalHouse_Democracy"));
    EXPECT_TRUE(paris->isBuildingDisabled("Shipyard")); // Paris's "DisabledBuildings"
    EXPECT_FALSE(city(kAmiens)->getBuildings()->isBuildingDisabled("Shipyard"));
}

TEST_F(ConstructionTest, BonusScriptsTakeTheCityAndParams)
{
    SLCityBuildings* amiens = city(kAmiens)->getBuildings();
    EXPECT_EQ(amiens->getBuildingScript("Hospital", "Bonus"),
        "bonus_log = (bonus_log or '') .. 'Amiens:' .. 5 .. ':%other%;'");
    // Each completion adds an entry and runs the bonus, so Hospital is listed twice; one removal
    // takes off one copy and writes "off:Amiens", and removing the unbuilt Depot changes nothing.
    amiens->completeBuilding("Hospital", false);
    amiens->completeBuilding("Hospital", false);
    EXPECT_EQ(amiens->getBuilt(), std::vector<std::string>({ "Hospital", "Hospital" }));
    amiens->removeBuilding("Hospital");
    amiens->removeBuilding("Depot");
    EXPECT_EQ(amiens->getBuilt(), std::vector<std::string>({ "Hospital" }));
    EXPECT_EQ(global("bonus_log").getString(), std::string("Amiens:5:%other%;Amiens:5:%other%;off:Amiens;"));
    // Notices only for the human nation's started cities.
    EXPECT_EQ(testing_support::messageStore().count("IDS_OnBuildingDone"), 0);
    // Amiens belongs to France and Berlin to Germany, so only one notice is added.
    amiens->completeBuilding("Depot", true);
    city(kBerlin)->getBuildings()->completeBuilding("Depot", true);
    EXPECT_EQ(testing_support::messageStore().count("IDS_OnBuildingDone"), 1);
}

TEST_F(ConstructionTest, AffordabilityUsesTheTotalOrTheBuildingsItem)
{
    SLCityBuildings* paris = city(kParis)->getBuildings();
    give(kFrance, 300.0f, 30.0f); // the buildings' item gets 90 and 9
    EXPECT_TRUE(paris->canAfford("Depot"));
    // With the manual budget on, only the buildings item (90 industry, 9 science) is counted, and
    // Depot is refused; an unknown building is never affordable.
    nation(kFrance)->getAI()->setManualBudget(1);
    EXPECT_FALSE(paris->canAfford("Depot"));
    EXPECT_FALSE(paris->canAfford("Zeppelin"));
}

TEST_F(ConstructionTest, EverythingBuiltCountsDisabledBuildings)
{
    SLCityBuildings* paris = city(kParis)->getBuildings();
    setPolitics(nation(kFrance), ptDemocracy);
    // Each step checks that the city is not complete before the next building is added; once these
    // five are built, the city counts as complete.
    for (const char* id : { "Depot", "Foundry", "Works", "Hospital", "PoliticalHouse_Democracy" }) {
        EXPECT_FALSE(paris->isEverythingBuilt()) << id;
        paris->completeBuilding(id, false);
    }
    EXPECT_TRUE(paris->isEverythingBuilt());
    std::vector<std::string> required;
    paris->getRequirements("Works", required);
    // Requirements come back in the order Depot, Foundry.
    EXPECT_EQ(required, std::vector<std::string>({ "Depot", "Foundry" }));
}
