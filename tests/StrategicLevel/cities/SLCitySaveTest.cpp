// A city's save: the block "SLCity" field by field, its parts (politics and
// skill influences included), the older named attributes, and a load that
// sets the owner as saved.
#include "StrategicLevel/construction/ConstructionTestSupport.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/cities/CCityFactors.h"
#include "StrategicLevel/diplomacy/SLCityPolitics.h"
#include "foundation/data/DataChunk.h"
#include "foundation/log/Log.h"

namespace construction_test {

namespace {

// Makes a node named "0", the same index-style name the manager gives each city's save child.
Attr::AttributeHandle cityNode()
{
    return Attr::createAttribute("0", Attr::TYPE_OBJECT);
}

} // namespace

// With mBuildingForAIBuilding empty and a six-letter nation the block is 35 bytes. The two bytes
// from index 1, low byte first, hold 32, which is the size less three. Byte 3 holds the owner,
// byte 19 the nation's length, and the name starts at byte 21. The nation is renamed while the
// owner stays Germany, so the two fields show up separately.
TEST_F(ConstructionTest, CityBlockOfASixLetterNationIs35Bytes)
{
    SLCity* berlin = city(kBerlin);
    ASSERT_EQ(berlin->Nation, "Germany");
    berlin->Nation = "Russia";
    berlin->mBuildingForAIBuilding.clear();
    const Attr::AttributeHandle node = cityNode();
    berlin->store(node);
    const SharedPtr<QCC::DataChunk> bytes = Attr::findChild(node, "SLCity")->getValue<Attr::TYPE_BINARY>();
    ASSERT_EQ(bytes->size, 35u);
    EXPECT_EQ(bytes->data[1] | (bytes->data[2] << 8), 32);
    EXPECT_EQ(bytes->data[3], kGermany);
    EXPECT_EQ(bytes->data[19], 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data + 21), 6), "Russia");
}

// Fills every part of the save and stores it, then restores into a city from a new manager that
// has no owner yet. The owner is set as saved but France's city list is left as it was, and every
// part comes back.
TEST_F(ConstructionTest, CityLoadSetsTheSavedOwnerWithoutAChangeOfOwner)
{
    give(kFrance, 1000.0f, 100.0f);
    SLCity* amiens = city(kAmiens);
    ASSERT_TRUE(amiens->getConstructionStack()->orderBuilding("Depot"));
    ASSERT_TRUE(
        amiens->getConstructionStack()->orderSquad(amiens->getConstructionStack(), "Infantry", false));
    amiens->getBuildings()->completeBuilding("Hospital", false);
    amiens->IsEpidemic = true;
    amiens->EpidemicStartTime = 40;
    amiens->getFactors()->population = 555.0f;
    amiens->setFlag(SLCITY_INSTANT_BUILDING, true);
    amiens->getPolitics()->setDissentLevel(37.5f);
    amiens->getPolitics()->addFactionPercent(6, 12.0f);
    const float socialists = amiens->getPolitics()->getFactionPercent(6);
    amiens->getSkillInfluences()->setSkillInfluence("Propaganda", kGermany, 3, true);
    const Attr::AttributeHandle node = cityNode();
    amiens->store(node);
    for (const char* child : { "SLCity", "SkillsInfluences", "CityFactors", "Army",
             "SLLocalConstructionStack", "SLCityPolitics", "Buildings", "Flags", "SLDailyProcessesQueue" }) {
        EXPECT_TRUE(Attr::findChild(node, child)) << child;
    }

    // Into a fresh city: no owner's list changes, the parts come back.
    cities = std::make_unique<SLCityManager>(gameParams, fixturePath("cities/StrategicCities.xml"));
    SLCity* fresh = city(kAmiens);
    ASSERT_EQ(fresh->getPlayerId(), -1);
    const std::vector<std::string> frenchCities = nation(kFrance)->getCityIds();
    ASSERT_TRUE(fresh->restore(node));
    EXPECT_EQ(fresh->getPlayerId(), kFrance);
    EXPECT_EQ(nation(kFrance)->getCityIds(), frenchCities);
    EXPECT_TRUE(fresh->isStarted());
    EXPECT_TRUE(fresh->IsEpidemic);
    EXPECT_EQ(fresh->EpidemicStartTime, 40);
    EXPECT_FLOAT_EQ(fresh->getFactors()->population, 555.0f);
    EXPECT_TRUE(fresh->testFlag(SLCITY_INSTANT_BUILDING));
    EXPECT_EQ(fresh->getBuildings()->getBuilt(), std::vector<std::string>({ "Hospital" }));
    EXPECT_EQ(fresh->getConstructionStack()->buildingQueries.size(), 1u);
    EXPECT_EQ(fresh->getConstructionStack()->squadQueries.size(), 1u);
    EXPECT_FLOAT_EQ(fresh->getPolitics()->getDissentLevel(), 37.5f);
    EXPECT_FLOAT_EQ(fresh->getPolitics()->getFactionPercent(6), socialists);
    EXPECT_TRUE(fresh->getSkillInfluences()->hasSkillInfluence("Propaganda", kGermany, 3));
    // A null node restores nothing and reports failure.
    EXPECT_FALSE(fresh->restore(Attr::AttributeHandle()));
}

// In this form the fields are named attributes under the city node. PlayerId 3 reads as the rebel
// nation, and with no Flags child the flags stay at 0.
TEST_F(ConstructionTest, CityLoadReadsTheOlderNamedAttributes)
{
    const Attr::AttributeHandle node = Attr::parseAttributeXml(R"(<root><object name="0">
        <integer name="PlayerId" value="3" /><boolean name="IsEpidemic" value="true" />
        <string name="Nation" value="Rebel" /></object></root>)");
    ASSERT_TRUE(node);
    SLCity* amiens = city(kAmiens);
    ASSERT_TRUE(amiens->restore(node));
    EXPECT_EQ(amiens->getPlayerId(), kRebel);
    EXPECT_TRUE(amiens->IsEpidemic);
    EXPECT_EQ(amiens->Nation, "Rebel");
    EXPECT_EQ(amiens->getFlags(), 0u); // no "Flags": as constructed
}

// The block is cut to 13 bytes, with 10 in the size bytes and Germany in byte 3. restore reads the
// fields that fit and sets the owner, leaves GameState at 9 because its bytes are cut away, and
// logs that the block ends inside a field.
TEST_F(ConstructionTest, CutCityBlockKeepsTheFieldsAfterTheCut)
{
    SLCity* amiens = city(kAmiens);
    const Attr::AttributeHandle node = cityNode();
    amiens->store(node);
    SharedPtr<QCC::DataChunk> bytes = Attr::findChild(node, "SLCity")->getValue<Attr::TYPE_BINARY>();
    // Keep PlayerId and OldPlayerId and half of PlayerChangingDay.
    SharedPtr<QCC::DataChunk> cut(new QCC::DataChunk());
    ASSERT_TRUE(cut->allocate(13));
    std::copy(bytes->data, bytes->data + 13, cut->data);
    cut->data[1] = 10;
    cut->data[2] = 0;
    cut->data[3] = kGermany;
    static_cast<Attr::TypedAttribute<Attr::TYPE_BINARY>*>(Attr::findChild(node, "SLCity").get())
        ->value->set(cut);
    amiens->GameState = 9;
    QCC::LogCapture log;
    ASSERT_TRUE(amiens->restore(node));
    EXPECT_EQ(amiens->getPlayerId(), kGermany);
    EXPECT_EQ(amiens->GameState, 9);
    EXPECT_TRUE(log.contains("ends inside a field"));
}

// FactionPercent is a space-separated list that fills the factions from index 0. Eight values fill
// them all, three leave the rest at 0, and ten fill the first eight and drop the rest, so 5 lands
// in the last faction.
TEST_F(ConstructionTest, SavedFactionSharesFillTheFactionsInOrder)
{
    struct Case {
        const char* name;
        const char* shares;
        float first;
        float last;
    };
    const Case cases[] = {
        { "all eight", "1 2 3 4 5 6 7 8", 1.0f, 8.0f },
        { "too few: the rest read 0", "9 8 7", 9.0f, 0.0f },
        { "too many: the rest ignored", "1 1 1 1 1 1 1 5 6 7", 1.0f, 5.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Attr::AttributeHandle node = cityNode();
        const Attr::AttributeHandle politics = Attr::createChild(node, Attr::TYPE_OBJECT, "SLCityPolitics");
        Attr::createChild(politics, Attr::TYPE_STRING, "FactionPercent")->setValueString(c.shares);
        SLCityPolitics* target = city(kAmiens)->getPolitics();
        ASSERT_TRUE(target->load(node));
        EXPECT_FLOAT_EQ(target->getFactionPercent(0), c.first);
        EXPECT_FLOAT_EQ(target->getFactionPercent(SLCityPolitics::kFactions - 1), c.last);
    }
    // An empty list keeps the shares; no node changes nothing.
    SLCityPolitics* target = city(kAmiens)->getPolitics();
    const float kept = target->getFactionPercent(0);
    const Attr::AttributeHandle empty = cityNode();
    Attr::createChild(empty, Attr::TYPE_OBJECT, "SLCityPolitics");
    EXPECT_TRUE(target->load(empty));
    EXPECT_FLOAT_EQ(target->getFactionPercent(0), kept);
    EXPECT_FALSE(target->load(cityNode()));
}

} // namespace construction_test
