/*
 * Tests single construction queries. Building queries count their remaining days down to a
 * completion share from 0 to 100, even for odd restored pairs, while person and science queries
 * never finish by time. The common fields are saved as one "BaseConstrQuery" binary block with a
 * little-endian length and a UTF-16LE name; older saves with separate attributes still load, and
 * cut blocks are refused with a log line. Cancelling a science query resets only a technology in
 * status 3 of an existing player.
 */
#include "ConstructionTestSupport.h"

#include "foundation/data/DataChunk.h"
#include "foundation/log/Log.h"

using namespace construction_test;

namespace {

Attr::AttributeHandle newNode()
{
    return Attr::createAttribute("0", Attr::TYPE_OBJECT);
}

SharedPtr<QCC::DataChunk> chunkOf(const Attr::AttributeHandle& node, const char* name)
{
    // The child is assumed to exist; the tests call this only after bindAttributes has written it.
    return Attr::findChild(node, name)->getValue<Attr::TYPE_BINARY>();
}

void setBinary(const Attr::AttributeHandle& node, const char* name, const std::vector<uint8_t>& bytes)
{
    // Copies the given bytes into a fresh chunk and stores it as a binary child, so hand-made
    // blocks can be fed to bindAttributes.
    SharedPtr<QCC::DataChunk> chunk(new QCC::DataChunk());
    ASSERT_TRUE(chunk->allocate(static_cast<uint32_t>(bytes.size())));
    std::copy(bytes.begin(), bytes.end(), chunk->data);
    Attr::AttributeHandle child = Attr::getOrCreateChild(node, name, Attr::TYPE_BINARY);
    static_cast<Attr::TypedAttribute<Attr::TYPE_BINARY>*>(child.get())->value->set(chunk);
}

} // namespace

TEST(CSLBuildingQuery, ThreeDayBuildingReads33Then66ThenFinishes)
{
    CSLBuildingQuery query;
    query.BuildTime = 3;
    query.Remained = 3;
    // Each call takes a day: 2 of 3 days left gives 33, 1 left gives 66, and the last day returns
    // true with 100.
    EXPECT_FALSE(query.dailyUpdate());
    EXPECT_EQ(query.Complete, 33);
    EXPECT_FALSE(query.dailyUpdate());
    EXPECT_EQ(query.Complete, 66);
    EXPECT_TRUE(query.dailyUpdate());
    EXPECT_EQ(query.Complete, 100);
}

// Days as a save may hold them: "Remained" without "BuildTime" (-1), a
// build time of 0, more days to go than the whole, and the extremes.
TEST(CSLBuildingQuery, DaysOfAnyRestoredPairGiveAShareFrom0To100)
{
    struct Case {
        int32_t buildTime;
        int32_t remained;
        bool finished;
        int32_t complete;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const Case cases[] = {
        { -1, 5, false, 0 },
        { 0, 5, false, 0 },
        { 0, 1, true, 100 },
        { 2, 40, false, 0 },
        { kMin, kMax, false, 0 },
        { kMax, 2, false, 99 },
        { kMax, kMax, false, 0 },
        { 5, kMin, true, 100 },
        { -1, -1, true, 100 },
    };
    // Each pair starts from a fresh query and runs one day; the failure message prints the pair.
    for (const Case& c : cases) {
        CSLBuildingQuery query;
        query.BuildTime = c.buildTime;
        query.Remained = c.remained;
        EXPECT_EQ(query.dailyUpdate(), c.finished) << c.buildTime << " " << c.remained;
        EXPECT_EQ(query.Complete, c.complete) << c.buildTime << " " << c.remained;
    }
}

TEST(CSLBuildingQuery, RestoredWithoutBuildTimeCountsDownToTheEnd)
{
    const Attr::AttributeHandle node = newNode();
    // Only Remained is saved, so the share stays 0 until the final day, which jumps to 100.
    Attr::getOrCreateChild(node, "Remained", Attr::TYPE_INTEGER)->setValueString("2");
    CSLBuildingQuery query;
    query.restore(node);
    EXPECT_FALSE(query.dailyUpdate());
    EXPECT_EQ(query.Complete, 0);
    EXPECT_TRUE(query.dailyUpdate());
    EXPECT_EQ(query.Complete, 100);
}

TEST(CSLBaseConstructionQuery, PersonsAndTechnologiesNeverFinishByTime)
{
    CSLPersonQuery person;
    CSLScienceQuery science;
    // Default person and science queries return false from the daily update.
    EXPECT_FALSE(person.dailyUpdate());
    EXPECT_FALSE(science.dailyUpdate());
}

TEST(CSLBaseConstructionQuery, BinaryBlockKeepsTheNameInUtf16le)
{
    CSLBuildingQuery query;
    query.QueryType = "building";
    query.costIndustrial = 1.5f;
    query.costEducation = 2.0f;
    query.notEnoughtRes = true;
    query.visibleIcon = "ic";
    query.visibleName = u"D\u00e9p\u00f4t";
    query.BuildingId = "Depot";
    query.BuildTime = 7;
    query.Remained = 4;
    query.Complete = 42;
    const Attr::AttributeHandle node = newNode();
    ASSERT_TRUE(query.bindAttributes(node, false));

    const SharedPtr<QCC::DataChunk> bytes = chunkOf(node, "BaseConstrQuery");
    // 3 header + 4 + 4 + 1 + (2 + 2) + (2 + 2 * 5).
    ASSERT_EQ(bytes->size, 28u);
    EXPECT_EQ(bytes->data[0], 0);
    // Bytes 1 and 2 hold the payload length in little-endian order: 28 - 3 header bytes = 25.
    EXPECT_EQ(bytes->data[1] | (bytes->data[2] << 8), 25);
    // The flag follows the header and two 4-byte floats, at 3 + 8 = 11.
    EXPECT_EQ(bytes->data[3 + 8], 1);
    // 3 + 4 + 4 + 1 + 4 = 16 is where the name's unit count starts; its units follow from byte 18,
    // and é is stored low byte first as E9 00.
    EXPECT_EQ(bytes->data[16], 5); // unit count of the name
    EXPECT_EQ(bytes->data[18], 'D');
    EXPECT_EQ(bytes->data[20], 0xE9);
    EXPECT_EQ(bytes->data[21], 0x00);

    CSLBuildingQuery loaded;
    // Loading from the same node must give back every field written, including the derived ones.
    ASSERT_TRUE(loaded.bindAttributes(node, true));
    EXPECT_EQ(loaded.QueryType, "building");
    EXPECT_FLOAT_EQ(loaded.costIndustrial, 1.5f);
    EXPECT_FLOAT_EQ(loaded.costEducation, 2.0f);
    EXPECT_TRUE(loaded.notEnoughtRes);
    EXPECT_EQ(loaded.visibleIcon, "ic");
    EXPECT_EQ(loaded.visibleName, query.visibleName);
    EXPECT_EQ(loaded.BuildingId, "Depot");
    EXPECT_EQ(loaded.BuildTime, 7);
    EXPECT_EQ(loaded.Remained, 4);
    EXPECT_EQ(loaded.Complete, 42);
}

TEST(CSLBaseConstructionQuery, EmptyNameStoresZeroLength)
{
    CSLPersonQuery query;
    const Attr::AttributeHandle node = newNode();
    query.bindAttributes(node, false);
    const SharedPtr<QCC::DataChunk> bytes = chunkOf(node, "BaseConstrQuery");
    // With an empty icon and name only the 13 fixed payload bytes follow the header; the preset
    // "x" shows that loading clears the name.
    ASSERT_EQ(bytes->size, 3u + 13u);
    CSLPersonQuery loaded;
    loaded.visibleName = u"x";
    ASSERT_TRUE(loaded.bindAttributes(node, true));
    EXPECT_TRUE(loaded.visibleName.empty());
}

TEST(CSLBaseConstructionQuery, OlderSeparateAttributesLoadLikeTheBlock)
{
    const Attr::AttributeHandle node = Attr::parseAttributeXml(R"(<root><object name="0">
        <string name="QueryType" value="union" />
        <float name="costIndustrial" value="120" /><float name="costEducation" value="12" />
        <boolean name="notEnoughtRes" value="true" /><string name="visibleIcon" value="slbq_bq_icon_war_unit" />
        <string name="Type" value="Infantry" /><integer name="BuildTime" value="3" />
        <integer name="Remained" value="2" /><integer name="Complete" value="33" /></object></root>)");
    ASSERT_TRUE(node);
    // The wide-string name is added as a typed attribute beside the parsed XML fields.
    const Attr::AttributeHandle name = Attr::getOrCreateChild(node, "visibleName", Attr::TYPE_WIDESTRING);
    static_cast<Attr::TypedAttribute<Attr::TYPE_WIDESTRING>*>(name.get())->value->set(WString(u"Infantry"));
    SLSquadManager squads(
        Attr::loadFromXmlFile(fixturePath("construction/GameParams.xml")), "OptionsDifficulty_Easy");
    squads.loadSquadTypes();
    CSLSquadQuery query;
    ASSERT_TRUE(query.bindAttributes(node, true));
    EXPECT_EQ(query.QueryType, "union");
    EXPECT_FLOAT_EQ(query.costIndustrial, 120.0f);
    EXPECT_FLOAT_EQ(query.costEducation, 12.0f);
    EXPECT_TRUE(query.notEnoughtRes);
    EXPECT_EQ(query.visibleIcon, "slbq_bq_icon_war_unit");
    EXPECT_EQ(query.visibleName, u"Infantry");
    EXPECT_EQ(query.Type, "Infantry");
    EXPECT_EQ(query.Remained, 2);
    EXPECT_EQ(query.Complete, 33);
    // The loaded query's params must equal those the squad manager holds for "Infantry".
    EXPECT_EQ(query.params, squads.getSquadParams("Infantry"));
}

TEST(CSLBaseConstructionQuery, CutOrOddNamesAreRefusedWithALogLine)
{
    // Blocks whose name claims more UTF-16 units than the payload holds.
    const std::vector<std::vector<uint8_t>> blocks = {
        // length 14: costs, flag, empty icon, a name of 2 units with 3 bytes.
        { 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0 },
        // a name of 1 unit cut to one byte (odd length).
        { 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 'A' },
        // the payload ends inside the icon's length.
        { 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        // a stated length past the bytes.
        { 0, 40, 0, 1, 2 },
    };
    // Each block gets a fresh node and a fresh log; loading must fail, log a line naming
    // BaseConstrQuery and leave the name empty.
    for (const std::vector<uint8_t>& block : blocks) {
        const Attr::AttributeHandle node = newNode();
        setBinary(node, "BaseConstrQuery", block);
        QCC::LogCapture log;
        CSLBuildingQuery query;
        EXPECT_FALSE(query.bindAttributes(node, true));
        EXPECT_TRUE(log.contains("BaseConstrQuery")) << block.size();
        EXPECT_TRUE(query.visibleName.empty());
    }
}

TEST(CSLScienceQuery, CancelTurnsAWaitingTechnologyBackToNotResearched)
{
    const Attr::AttributeHandle params = Attr::loadFromXmlFile(fixturePath("construction/GameParams.xml"));
    // Set before the players are built and set to 0 at the end of the test.
    cv_ai_slScienceAgeTechAmount->setInt(6);
    CRelationsManager relations;
    SLPlayersManager players("CampaignDefault", params);
    TechDesc* telegraph = players.getPlayer(kFrance)->getScience()->getTech("Telegraph");
    ASSERT_NE(telegraph, nullptr);
    CSLScienceQuery query;
    query.PlayerId = kFrance;
    query.TechId = "Telegraph";
    // Cancelling leaves status 2 as it is and turns status 3 into 0; with player id 17, which is
    // not among the five players, status 3 stays.
    telegraph->Status = 2;
    query.onCancel();
    EXPECT_EQ(telegraph->Status, 2);
    telegraph->Status = 3;
    query.onCancel();
    EXPECT_EQ(telegraph->Status, 0);
    query.PlayerId = 17;
    telegraph->Status = 3;
    query.onCancel();
    EXPECT_EQ(telegraph->Status, 3);
    cv_ai_slScienceAgeTechAmount->setInt(0);
}
