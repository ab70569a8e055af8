/*
 * Checks how the city manager builds its cities from the start parameters and the map's object
 * file. Object names are split into underscore segments to tie a figure to a city or a
 * fortification. Broken or missing files leave no objects and log one line, and cities come out in
 * name order with their figures. Further tests cover start ownership, lookups by owner, distance
 * and point, figure visibility and flashing, the script bindings, a save holding fewer cities than
 * the game, and a city without an owner running through daily updates.
 */
#include "CitiesTestSupport.h"

#include "StrategicLevel/cities/SLCityMapObjects.h"
#include "StrategicLevel/construction/SLCityBuildings.h"
#include "StrategicLevel/visuals/SLCityFish.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

using namespace cities_test;

namespace {

// One name check: the object name, the segment index where the key must start, the key, and the
// expected answer.
struct NameCase {
    const char* name;
    int position;
    const char* key;
    bool matches;
};

class ObjectNameTest : public ::testing::TestWithParam<NameCase> { };

TEST_P(ObjectNameTest, SegmentsTieObjectsToCities)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(objectNameMatches(c.name, c.position, c.key), c.matches) << c.name << " at " << c.position;
}

// The key must start at the given segment and run exactly to the end of the name, case included.
// "City_Paris_2" and "City_Paris_" fail at the end and "City_paris" fails on case. A run of
// underscores in "X__Paris" splits like a single one, and the key "Paris_x" may itself contain an
// underscore.
INSTANTIATE_TEST_SUITE_P(Names, ObjectNameTest,
    ::testing::Values(NameCase { "City_Paris", 1, "Paris", true }, NameCase { "X__Paris", 1, "Paris", true },
        NameCase { "City_Paris_2", 1, "Paris", false }, NameCase { "_Paris", 1, "Paris", false },
        NameCase { "Paris", 1, "Paris", false }, NameCase { "City_Paris_", 1, "Paris", false },
        NameCase { "City_paris", 1, "Paris", false }, NameCase { "Fort_a_b_Paris", 3, "Paris", true },
        NameCase { "Fort_a_Paris", 3, "Paris", false }, NameCase { "Fort_a_b_Paris_x", 3, "Paris_x", true },
        NameCase { "__a_b_Paris", 3, "Paris", false }));

// Four objects that exercise the kind parsing. A gives its kind by Number and B has no ObjectType.
// C has both attributes empty. The fort gives "2x" and spells its attribute names in other letter
// cases, with a z that is no number and a scale given for x only.
const char* kOddObjects = "<All>"
                          "<Object><ObjectType Number=\"0\"/><Name value=\"City_A\"/></Object>"
                          "<Object><Name value=\"City_B\"/></Object>"
                          "<Object><ObjectType value=\"\" number=\"\"/><Name value=\"City_C\"/></Object>"
                          "<Object><ObjectType value=\"2x\"/><Name VALUE=\"Fort_a_b_C\"/>"
                          "<Translate x=\"1\" z=\"abc\"/><Scale x=\"3\"/></Object>"
                          "</All>";

} // namespace

// The kind comes from value or number, and is -1 when neither gives one; the leading number of
// "2x" counts. findCity sees A but not B, whose kind is -1. A Translate or Scale element that is
// present fills missing or unreadable parts with 0, while an object with no Scale keeps (1,1,1).
TEST(SLCityMapObjects, KindsComeFromValueOrNumberAndAttributeNamesIgnoreCase)
{
    SLCityMapObjects objects;
    ASSERT_TRUE(objects.parse(kOddObjects, std::strlen(kOddObjects), "odd.xml"));
    ASSERT_EQ(objects.objects().size(), 4u);
    EXPECT_EQ(objects.objects()[0].kind, 0);
    EXPECT_EQ(objects.objects()[1].kind, -1);
    EXPECT_EQ(objects.objects()[2].kind, -1);
    EXPECT_EQ(objects.objects()[3].kind, 2); // the leading number
    EXPECT_NE(objects.findCity("A"), nullptr);
    EXPECT_EQ(objects.findCity("B"), nullptr);
    const SLCityMapObject* fort = objects.findFortification("C");
    ASSERT_NE(fort, nullptr);
    EXPECT_EQ(fort->translate, Vector3(1, 0, 0));
    EXPECT_EQ(fort->scale, Vector3(3, 0, 0)); // present element: missing parts are 0
    EXPECT_EQ(objects.objects()[0].scale, Vector3(1, 1, 1));
}

// Each text fails to parse for a different reason, and the log line names both the reason and the
// file. Loading a file that does not exist fails with a line of its own.
TEST(SLCityMapObjects, BrokenFilesGiveNoObjectsAndALogLine)
{
    const struct {
        const char* text;
        const char* reason;
    } cases[] = { { "<All><Object>", "broken.xml" }, { "<Root><Object/></Root>", "has no element \"All\"" },
        { "", "have no figures" } };
    for (const auto& c : cases) {
        QCC::LogCapture log;
        SLCityMapObjects objects;
        EXPECT_FALSE(objects.parse(c.text, std::strlen(c.text), "broken.xml")) << c.text;
        EXPECT_TRUE(objects.objects().empty());
        EXPECT_TRUE(log.contains(c.reason)) << c.text;
        EXPECT_TRUE(log.contains("broken.xml")) << c.text;
    }
    QCC::LogCapture log;
    SLCityMapObjects objects;
    EXPECT_FALSE(objects.load(fixturePath("NoSuchFile.xml")));
    EXPECT_TRUE(log.contains("is missing"));
}

// The five cities get ids 0 to 4 in name order. Lookups by an unknown name or by an index outside
// 0..4 give null. With the map scale at 0.5, figure positions are half those seen in tests that
// keep the default, such as Paris at (50,1,-100) against (100,2,-200).
TEST_F(CitiesTest, RowsAreCitiesInNameOrderWithFiguresScaledAndFlipped)
{
    testing_support::SavedCVar scale(cv_ai_slMapCityScale);
    cv_ai_slMapCityScale->setFromString("0.5");
    makeCities();
    ASSERT_EQ(cities->getCitiesCount(), 5);
    const char* ids[] = { "Amiens", "Berlin", "Danzig", "Paris", "Warsaw" };
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(city(i)->getName(), ids[i]);
        EXPECT_EQ(city(i)->getId(), i);
        EXPECT_EQ(cities->getCity(ids[i]), city(i));
    }
    EXPECT_EQ(cities->getCity("Lyon"), nullptr);
    EXPECT_EQ(cities->getCityByIndex(-1), nullptr);
    EXPECT_EQ(cities->getCityByIndex(5), nullptr);
    const SLCityFish* paris = city(kParis)->getFish();
    ASSERT_NE(paris, nullptr);
    EXPECT_EQ(paris->getPosition(), Vector3(50, 1, -100));
    EXPECT_EQ(paris->getScale(), Vector3(2, 2, 2));
    EXPECT_EQ(paris->getRotation(), Vector3(0, 1.5f, 0));
    EXPECT_EQ(paris->getModelFile(), "Data\\Models\\City.obj");
    // A capital N on "Number" and a run of separators still find Berlin.
    EXPECT_EQ(city(kBerlin)->getFishPos(), Vector3(150, 0, -125));
    // The first of two matching objects stands.
    EXPECT_EQ(city(kAmiens)->getFishPos(), Vector3(60, 0, -90));
    // Warsaw has no matching object, so it has no figure and its figure position is zero.
    EXPECT_EQ(city(kWarsaw)->getFish(), nullptr);
    EXPECT_EQ(city(kWarsaw)->getFishPos(), Vector3());
}

TEST_F(CitiesTest, MissingObjectsAndDuplicatesAreLoggedOncePerCity)
{
    QCC::LogCapture log;
    // makeCities(false) still loads the objects and logs per city, but leaves the cities without
    // owners, as the next test shows.
    makeCities(false);
    EXPECT_TRUE(log.contains("\"Warsaw\" has no city object"));
    EXPECT_TRUE(log.contains("\"Amiens\" has 2 city objects"));
    log.clear();
    // A manager built over a file that does not exist still makes all five cities from the
    // parameters, none of them with a figure.
    SLCityManager without(gameParams, fixturePath("Missing.xml"));
    EXPECT_EQ(without.getCitiesCount(), 5);
    EXPECT_EQ(without.getCityByIndex(kParis)->getFish(), nullptr);
    // One line for the file, none for each of its cities.
    EXPECT_EQ(log.count(), 1u);
}

// Owners, buildings and the nations' city lists arrive only with applyStartParams. A start nation
// that names no player leaves the city without an owner.
TEST_F(CitiesTest, StartParametersGiveOwnersBuildingsAndTheNationsLists)
{
    makeCities(false);
    EXPECT_EQ(city(kParis)->getPlayerId(), -1);
    EXPECT_FALSE(city(kParis)->isStarted());
    cities->applyStartParams();
    EXPECT_EQ(city(kParis)->getPlayerId(), kFrance);
    EXPECT_EQ(city(kParis)->getNation(), "France");
    EXPECT_EQ(city(kBerlin)->getPlayerId(), kGermany);
    EXPECT_EQ(city(kDanzig)->getPlayerId(), -1); // "Nowhere" names no nation
    EXPECT_EQ(city(kDanzig)->getPlayer(), nullptr);
    EXPECT_TRUE(city(kParis)->isStarted());
    EXPECT_EQ(
        city(kParis)->getBuildings()->getBuilt(), std::vector<std::string>({ "Residence", "Shipyard" }));
    EXPECT_EQ(nation(kFrance)->getCityIds(), std::vector<std::string>({ "Amiens", "Paris" }));
    EXPECT_FALSE(city(kParis)->IsAutoBuilding); // the human player's
    EXPECT_TRUE(city(kBerlin)->IsAutoBuilding);
    EXPECT_EQ(nation(kFrance)->getCapital(), city(kParis));
}

// getCitiesOfPlayer appends to the vector it is given and adds the French cities in id order; an
// owner of -1 returns every city. With a pick radius of 5, a point exactly 5 away from Paris's
// figure at (100,2,-200) picks Paris, and a point 5.1 away does not.
TEST_F(CitiesTest, LookupsByOwnerDistanceAndPoint)
{
    testing_support::SavedCVar radius(cv_ai_slCityFishRad);
    cv_ai_slCityFishRad->setFromString("5");
    makeCities();
    std::vector<SLCity*> found = { city(kWarsaw), city(kDanzig) };
    cities->getCitiesOfPlayer(found, kFrance);
    EXPECT_EQ(found, std::vector<SLCity*>({ city(kWarsaw), city(kDanzig), city(kAmiens), city(kParis) }));
    found.clear();
    cities->getCitiesOfPlayer(found, -1);
    EXPECT_EQ(found.size(), 5u);

    std::multimap<float, SLCity*> byDistance;
    // Only France's two cities are measured. Amiens's figure sits on the query point, so its key
    // is 0 and it comes first in the multimap.
    cities->getCitiesByDistance(kFrance, Vector3(120, 0, -180), byDistance);
    ASSERT_EQ(byDistance.size(), 2u);
    EXPECT_EQ(byDistance.begin()->second, city(kAmiens));
    EXPECT_FLOAT_EQ(byDistance.begin()->first, 0.0f);

    // The radius itself still picks; beyond it nothing.
    EXPECT_EQ(cities->getCityAt(Vector3(100, 2, -195)), city(kParis));
    EXPECT_EQ(cities->getCityAt(Vector3(100, 2, -194.9f)), nullptr);
}

// With the default radius only the exact figure point picks; a point 0.01 away already misses.
TEST_F(CitiesTest, DefaultPickRadiusPicksOnlyTheFigurePosition)
{
    makeCities();
    EXPECT_EQ(cities->getCityAt(Vector3(100, 2, -200)), city(kParis));
    EXPECT_EQ(cities->getCityAt(Vector3(100, 2, -200.01f)), nullptr);
}

// Hiding the figures keeps a flash from setting the highlight. setFiguresVisible acts only on a
// change of value, so repeating false leaves a figure that was shown by hand as it is. Once the
// figures are shown again, the flash sets SLCITY_HILITE at time 2000.
TEST_F(CitiesTest, HiddenFiguresStopTheFlashing)
{
    makeCities();
    SLCity* paris = city(kParis);
    paris->setFlashing(true, 1000);
    cities->setFiguresVisible(false);
    EXPECT_FALSE(paris->getFish()->isShown());
    cities->updateFlashing(2000);
    EXPECT_FALSE(paris->testFlag(SLCITY_HILITE));
    // The same value leaves the figures as they are.
    paris->getFish()->show(true);
    cities->setFiguresVisible(false);
    EXPECT_TRUE(paris->getFish()->isShown());
    cities->setFiguresVisible(true);
    cities->updateFlashing(2000);
    EXPECT_TRUE(paris->testFlag(SLCITY_HILITE));
}

// The name list is indexed from 0, so the five names run from n[0] to n[4] and n[5] is nil. There
// is no selected city until one is selected.
TEST_F(CitiesTest, ScriptFunctionsAnswerFromIndexZero)
{
    makeCities();
    EXPECT_EQ(run("result = sl_get_city_count()").getInteger(), 5);
    EXPECT_EQ(run("local n = sl_get_city_names() result = n[0] .. ',' .. n[4] .. ',' .. tostring(n[5])")
                  .getString(),
        "Amiens,Warsaw,nil");
    EXPECT_TRUE(run("result = sl_get_city('Lyon')").isNil());
    EXPECT_TRUE(run("result = sl_get_selected_city()").isNil());
    city(kBerlin)->select();
    EXPECT_TRUE(run("result = sl_get_selected_city().has_borders_on ~= nil").getBoolean());
    // The hooks' table and the function's are one.
    EXPECT_TRUE(run("result = rawequal(sl_get_city('Paris'), sl_get_city('Paris'))").getBoolean());
}

// restore fails on a module with no SLCityManager child. The save holds one child per city, named
// by its index. An older save with only children 0 to 3 restores those four cities and leaves
// index 4 (Warsaw) with the industry it had.
TEST_F(CitiesTest, ASaveOfFourCitiesReadIntoFiveLeavesTheFifthAsBuilt)
{
    makeCities();
    const Attr::AttributeHandle module = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    EXPECT_FALSE(cities->restore(module));
    for (int32_t i = 0; i < 5; ++i) {
        city(i)->getFactors()->industry = 40.0f + static_cast<float>(i);
    }
    cities->store(module);
    const Attr::AttributeHandle saved = Attr::getChild(module, "SLCityManager");
    ASSERT_EQ(Attr::childCount(saved), 5u);
    // The save of a game with four cities.
    const Attr::AttributeHandle older = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    const Attr::AttributeHandle four = Attr::createChild(older, Attr::TYPE_OBJECT, "SLCityManager");
    for (const char* index : { "0", "1", "2", "3" }) {
        // Each child is cloned under its own index name into the four-city block.
        Attr::addChild(four, Attr::findChild(saved, index)->clone(index, true));
    }
    for (int32_t i = 0; i < 5; ++i) {
        city(i)->getFactors()->industry = 1.0f;
    }
    EXPECT_TRUE(cities->restore(older));
    EXPECT_EQ(city(kAmiens)->getFactors()->industry, 40.0f);
    EXPECT_EQ(city(kParis)->getFactors()->industry, 43.0f);
    EXPECT_EQ(city(kWarsaw)->getFactors()->industry, 1.0f);
}

// Runs fourteen daily updates with Danzig, which has no owner. It still produces, but neither the
// neutral nor the rebel budget receives any industry.
TEST_F(CitiesTest, ACityWithoutOwnerGoesThroughItsDays)
{
    makeCities();
    SLCity* danzig = city(kDanzig);
    ASSERT_EQ(danzig->getPlayer(), nullptr);
    for (int32_t day = 1; day <= 14; ++day) {
        cities->dailyUpdate(day);
    }
    // Its output reaches no budget; only the owned cities paid.
    EXPECT_GT(danzig->getRealWeekIndustry(), 0.0f);
    EXPECT_EQ(industry(kNeutral) + industry(kRebel), 0.0f);
    EXPECT_GE(danzig->getFactors()->population, 0.0f);
    EXPECT_EQ(danzig->getFactors()->state_separatism, 0.0f); // no weekly work
    EXPECT_EQ(danzig->getFreeGarrisonSlots(), 50);
}
