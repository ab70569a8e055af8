/*
 * Tests a strategic city as the cities fixture builds it. They cover how start-row values are
 * clamped and read, the garrison-slot count, how selection, hilite and flashing share the
 * SLCITY_HILITE flag and the figure's render group, flags set by script, life quality with its
 * bonus, and how a nation's bonuses spread to its cities. Most tests call makeCities() first and
 * then reach cities and nations by index through city() and nation(). The script tests use run()
 * against the same manager, so the script globals last from one run() call to the next.
 */
#include "CitiesTestSupport.h"

#include "StrategicLevel/cities/SLCityMapObjects.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/visuals/SLCityFish.h"
#include "foundation/log/Log.h"
#include "gamegui/texts/CStringTable.h"

#include <gtest/gtest.h>

using namespace cities_test;

TEST_F(CitiesTest, StartRowValuesAreClamped)
{
    makeCities();
    const CCityFactors* berlin = city(kBerlin)->getFactors();
    // The expected values show two different caps: population at 10000 and separatism at 100. The
    // row's own numbers are in the trailing comments.
    EXPECT_EQ(berlin->population, 10000.0f); // 25000
    EXPECT_EQ(berlin->separatism, 100.0f); // 150
    EXPECT_EQ(berlin->production_speed, 250.0f); // not clamped
    // Negative row values, -3 here, are expected to floor at 0 for population and separatism
    // alike.
    EXPECT_EQ(city(kDanzig)->getFactors()->population, 0.0f); // -3
    EXPECT_EQ(city(kWarsaw)->getFactors()->separatism, 0.0f); // -3
    EXPECT_EQ(city(kParis)->CityType, "capital");
    EXPECT_EQ(city(kParis)->getZoneId(), "zoneParis");
    EXPECT_EQ(city(kParis)->getTacticMap(), "Maps\\Paris");
    // Berlin's row names no tactic map, so the map is the empty string.
    EXPECT_EQ(city(kBerlin)->getTacticMap(), "");
    // Both display names come from the string table: the city through its "IDS_" key and the zone
    // through the zone id with "_zone" added.
    EXPECT_EQ(city(kParis)->getNameW(), CStringTable::instance().getText("IDS_Paris"));
    EXPECT_EQ(city(kParis)->getZoneNameW(), CStringTable::instance().getText("zoneParis_zone"));
}

TEST_F(CitiesTest, NonNumericOrMissingRowValuesCountAsZeroWithALogLine)
{
    // Lyon is added to the start table before makeCities() so that it is read with the other rows.
    // Its only field is a Population that holds text.
    const Attr::AttributeHandle table = Attr::getChild(gameParams, "StrategicCitiesStartParams");
    const Attr::AttributeHandle row = Attr::createChild(table, Attr::TYPE_OBJECT, "Lyon");
    Attr::createChild(row, Attr::TYPE_STRING, "Population")->setValueString("many");
    // The capture must exist before makeCities() to catch the line logged while the rows are read.
    QCC::LogCapture log;
    makeCities();
    SLCity* lyon = cities->getCity("Lyon");
    ASSERT_NE(lyon, nullptr);
    // The text "many" reads as 0. The absent fields fall to 0 and to an empty zone id.
    EXPECT_EQ(lyon->getFactors()->population, 0.0f);
    EXPECT_EQ(lyon->getFactors()->production_speed, 0.0f);
    EXPECT_EQ(lyon->getZoneId(), "");
    EXPECT_TRUE(log.contains("\"Population\" of \"Lyon\" is a string"));
}

TEST(SLCity, FreeGarrisonSlotsCountTheLimitOfFiftySquadsAndProduction)
{
    // The cases fit min(first, 50) - second - third: 50 - 48 - 3 = -1, 20 - 5 - 1 = 14 and 50 - 0
    // - 0 = 50. The result may go negative.
    EXPECT_EQ(SLCity::freeGarrisonSlots(60, 48, 3), -1);
    EXPECT_EQ(SLCity::freeGarrisonSlots(20, 5, 1), 14);
    EXPECT_EQ(SLCity::freeGarrisonSlots(50, 0, 0), 50);
}

TEST_F(CitiesTest, ASelectedCityStaysLit)
{
    makeCities();
    SLCity* paris = city(kParis);
    // An unlit city draws in the normal objects group. Lighting it moves the figure to the hilite
    // group.
    EXPECT_EQ(paris->getFish()->getRenderGroup(), "SLObjectsRender");
    paris->select();
    EXPECT_TRUE(paris->isSelected());
    EXPECT_TRUE(paris->testFlag(SLCITY_HILITE));
    EXPECT_EQ(paris->getFish()->getRenderGroup(), "SLCityHilite");
    // While the city is selected, clearing hilite leaves both the flag and the render group as
    // they are. Only unselect() drops them.
    paris->setHilite(false);
    EXPECT_TRUE(paris->testFlag(SLCITY_HILITE));
    EXPECT_EQ(paris->getFish()->getRenderGroup(), "SLCityHilite");
    paris->unselect();
    EXPECT_FALSE(paris->testFlag(SLCITY_HILITE));
    EXPECT_EQ(paris->getFish()->getRenderGroup(), "SLObjectsRender");
    // A city without figure lights its flag alone.
    city(kWarsaw)->setHilite(true);
    EXPECT_TRUE(city(kWarsaw)->testFlag(SLCITY_HILITE));
}

TEST_F(CitiesTest, FlashingTogglesEvery500MillisecondsAcrossTheTickWrap)
{
    makeCities();
    SLCity* paris = city(kParis);
    const uint32_t start = 0xFFFFFF00u; // 255 ms before the tick count wraps
    paris->setFlashing(true, start);
    // The light comes on exactly when 500 ms have passed, even when measured across the wrap: 499
    // leaves it off and 500 turns it on.
    paris->updateFlashing(start + 499);
    EXPECT_FALSE(paris->testFlag(SLCITY_HILITE));
    paris->updateFlashing(start + 500); // wrapped to 244
    EXPECT_TRUE(paris->testFlag(SLCITY_HILITE));
    // Times from 500 to 999 stay lit. At 1000 the light goes off again.
    paris->updateFlashing(start + 600);
    EXPECT_TRUE(paris->testFlag(SLCITY_HILITE));
    paris->updateFlashing(start + 1000);
    EXPECT_FALSE(paris->testFlag(SLCITY_HILITE));
    // Selected, it stays lit and does not blink.
    paris->select();
    // By the 500 ms rhythm, start + 2000 falls in an off phase, yet the selected city stays lit.
    paris->updateFlashing(start + 2000);
    EXPECT_TRUE(paris->testFlag(SLCITY_HILITE));
    paris->unselect();
    // Under the cursor it does not blink either.
    SLCity::setCityUnderCursorFunction(
        []() -> const SLCity* { return SLCityManager::getInstance()->getCity("Paris"); });
    // With Paris reported under the cursor, the flag stays off at start + 3000. Once the hook is
    // cleared, the same tick lights it.
    paris->updateFlashing(start + 3000);
    EXPECT_FALSE(paris->testFlag(SLCITY_HILITE));
    // The cursor function is static on SLCity, so it is set back to nullptr before the test ends.
    SLCity::setCityUnderCursorFunction(nullptr);
    paris->updateFlashing(start + 3000);
    EXPECT_TRUE(paris->testFlag(SLCITY_HILITE));
    // Off: unlit at once.
    paris->setFlashing(false, start + 3001);
    EXPECT_FALSE(paris->testFlag(SLCITY_HILITE));
    paris->updateFlashing(start + 9000);
    EXPECT_FALSE(paris->testFlag(SLCITY_HILITE));
}

TEST_F(CitiesTest, SetFlashingFromScriptsStartsTheBlink)
{
    makeCities();
    // Script methods take the city table as their first argument, and the global c stays set for
    // the following run() calls.
    run("c = sl_get_city('Berlin') c.set_flashing(c, true)");
    EXPECT_TRUE(city(kBerlin)->isFlashing());
    run("c.set_flashing(c, false)");
    EXPECT_FALSE(city(kBerlin)->isFlashing());
    run("c.set_influences_immunity_flag(c, true) result = c.get_influences_immunity_flag(c)");
    EXPECT_TRUE(city(kBerlin)->testFlag(SLCITY_INFLUENCE_IMMUNE));
    run("c.set_instant_squad_production_flag(c, true) c.set_instant_building_production_flag(c, true)");
    // The flag word holds exactly the three flags set by script, so the flashing switched off
    // earlier left no hilite bit.
    EXPECT_EQ(
        city(kBerlin)->getFlags(), SLCITY_INFLUENCE_IMMUNE | SLCITY_INSTANT_SQUAD | SLCITY_INSTANT_BUILDING);
}

TEST_F(CitiesTest, RealLifeQualityCutsTheBonusAtTwoHundred)
{
    makeCities();
    CCityFactors* f = city(kParis)->getFactors();
    f->life_quality = 50.0f;
    f->bonus_life_quality = 300.0f;
    // The values fit life_quality × bonus / 100 with the bonus cut at 200: 50 × 200 / 100 = 100. A
    // bonus of -10 gives 0, not a negative value.
    EXPECT_FLOAT_EQ(city(kParis)->getRealLifeQuality(), 100.0f);
    f->bonus_life_quality = -10.0f;
    EXPECT_EQ(city(kParis)->getRealLifeQuality(), 0.0f);
}

TEST_F(CitiesTest, ACitysTablesDieWithIt)
{
    makeCities();
    run("c = sl_get_city('Paris')");
    // Resetting the manager destroys Paris while the script still holds c. A method call on c is
    // then expected to return a script error.
    cities.reset();
    EXPECT_NE(scripts->doString("c.has_agent(c, 0)"), 0);
}

TEST_F(CitiesTest, ANationsBonusesReachEachOfItsCities)
{
    makeCities();
    // Each bonus is added to a base of 100: industry 110, education 80, life quality 105,
    // production speed 150, and epidemic 100 - 100 = 0.
    run("local france = sl_get_player(0)\n"
        "france:add_industry_bonus(10) france:add_education_bonus(-20) france:add_life_quality_bonus(5)\n"
        "france:add_production_speed(50) france:add_epidemic_bonus(-100)");
    for (int32_t index : { kAmiens, kParis }) {
        const CCityFactors* f = city(index)->getFactors();
        EXPECT_EQ(f->bonus_industry, 110.0f);
        EXPECT_EQ(f->bonus_education, 80.0f);
        EXPECT_EQ(f->bonus_life_quality, 105.0f);
        EXPECT_EQ(f->production_speed, 150.0f);
        EXPECT_EQ(f->bonus_epidemic, 0.0f);
    }
    // Berlin is not French, so its industry bonus stays at the base of 100.
    EXPECT_EQ(city(kBerlin)->getFactors()->bonus_industry, 100.0f);
    // Paris's dissent of 5 and Amiens's 0.
    EXPECT_FLOAT_EQ(nation(kFrance)->getPoliticSystem()->getAverageDissent(), 2.5f);
    EXPECT_EQ(nation(kNeutral)->getPoliticSystem()->getAverageDissent(), 0.0f);
}
