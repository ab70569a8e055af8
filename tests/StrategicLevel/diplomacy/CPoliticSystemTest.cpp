// A political system's blocs: the table read from the relations file, the
// three sets of the current system rebuilt on every change and restore, and
// a missing or odd file.
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "foundation/attr/AttributeTree.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

// The relations file shipped with the game data, found through the data folder given at build
// time.
const std::string kShippedFile = std::string(KELMO_DATA_DIR) + "/XmlFiles/PoliticalRelations.xml";

class CPoliticSystemTest : public ::testing::Test {
protected:
    // The bloc table is static and shared by all systems. It is cleared before and after each test
    // so no table carries over.
    void SetUp() override { CPoliticSystem::clearBlocTable(); }
    void TearDown() override { CPoliticSystem::clearBlocTable(); }

    std::string writeFile(const std::string& text) const
    {
        const std::string name = temp.file("PoliticalRelations.xml");
        std::ofstream(name) << text;
        return name;
    }

    // Tests each type from ptCommunism to ptDemocracy against one bloc. Any bloc value other than
    // conformists or opportunists is treated as dissidents.
    static std::set<int32_t> blocOf(const CPoliticSystem& system, int32_t bloc)
    {
        std::set<int32_t> members;
        for (int32_t type = ptCommunism; type <= ptDemocracy; ++type) {
            const bool in = bloc == pbConformists ? system.isConformistType(type)
                : bloc == pbOpportunists          ? system.isOpportunistType(type)
                                                  : system.isDissidentType(type);
            if (in) {
                members.insert(type);
            }
        }
        return members;
    }

    testing_support::TempDir temp;
};

TEST_F(CPoliticSystemTest, TheCurrentSystemsThreeBlocsFollowEveryChange)
{
    ASSERT_TRUE(CPoliticSystem::loadBlocTable(kShippedFile));
    CPoliticSystem system(nullptr, ptMonarchism);
    struct Case {
        int32_t current;
        std::set<int32_t> conformists, opportunists, dissidents;
    };
    // In each case the three sets name six distinct types, none of them the current system.
    const Case cases[] = {
        { ptMonarchism, { ptFascism, ptOligarchism }, { ptDemocracy },
            { ptCommunism, ptAnarchism, ptSocialism } },
        { ptCommunism, { ptAnarchism, ptSocialism }, { ptDemocracy },
            { ptFascism, ptMonarchism, ptOligarchism } },
        { ptDemocracy, { ptOligarchism, ptSocialism }, { ptMonarchism },
            { ptCommunism, ptFascism, ptAnarchism } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(CPoliticSystem::getFactionName(test.current));
        system.setCurrentPolitics(test.current, false);
        EXPECT_EQ(blocOf(system, pbConformists), test.conformists);
        EXPECT_EQ(blocOf(system, pbOpportunists), test.opportunists);
        EXPECT_EQ(blocOf(system, pbDissidents), test.dissidents);
        // A system is in none of its own sets.
        EXPECT_FALSE(system.isConformistType(test.current) || system.isOpportunistType(test.current)
            || system.isDissidentType(test.current));
    }
    // A refused change keeps the sets of the system that stays.
    system.setCurrentPolitics(9, true);
    EXPECT_EQ(system.getCurrentPolitics(), ptDemocracy);
    EXPECT_TRUE(system.isDissidentType(ptCommunism));
    EXPECT_TRUE(system.isConformistType(ptSocialism));

    // A restored system comes back with its sets.
    const Attr::AttributeHandle nation = Attr::createAttribute("Player_0", Attr::TYPE_OBJECT);
    // Stored as Fascism and restored into a system built as Anarchism, the restored one must show
    // Fascism's dissidents, not Anarchism's.
    system.setCurrentPolitics(ptFascism, false);
    system.store(nation);
    CPoliticSystem restored(nullptr, ptAnarchism);
    ASSERT_TRUE(restored.restore(nation));
    EXPECT_EQ(blocOf(restored, pbDissidents),
        (std::set<int32_t> { ptCommunism, ptAnarchism, ptSocialism, ptDemocracy }));
}

TEST_F(CPoliticSystemTest, LaterListsWinAndUnknownNamesAreSkipped)
{
    // Monarchism names Democracy as conformist and then as dissident, and the later list wins. The
    // empty entry and Kingdom are skipped, and the block for Kingdom is ignored, so Fascism stays
    // conformist.
    const std::string file = writeFile(R"(<?xml version="1.0" ?>
<All><PoliticalRelations>
  <PoliticalSystem>
    <PoliticalSystem value="Monarchism" />
    <Conformists value="Democracy;;Kingdom;Fascism" />
    <Dissidents value="Democracy" />
  </PoliticalSystem>
  <PoliticalSystem><PoliticalSystem value="Kingdom" /><Dissidents value="Fascism" /></PoliticalSystem>
</PoliticalRelations></All>)");
    ASSERT_TRUE(CPoliticSystem::loadBlocTable(file));
    const CPoliticSystem system(nullptr, ptMonarchism);
    EXPECT_TRUE(system.isDissidentType(ptDemocracy));
    EXPECT_TRUE(system.isConformistType(ptFascism));
    // Not named anywhere: conformist.
    EXPECT_TRUE(system.isConformistType(ptCommunism));
    EXPECT_TRUE(blocOf(system, pbOpportunists).empty());
}

TEST_F(CPoliticSystemTest, WithoutARelationsTableNoSystemHasBlocsAndTheNextOneTriesAgain)
{
    struct Case {
        const char* what;
        std::string file;
    };
    // No relations file beside the game either.
    const testing_support::ScopedCurrentDirectory here(temp.path());
    const Case cases[] = {
        { "no file", temp.file("missing.xml") },
        { "no relations element", writeFile("<?xml version=\"1.0\" ?><All><Other /></All>") },
        { "not XML", writeFile("<All><PoliticalRelations>") },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Every failed load leaves the table unloaded. A system built afterwards has all three
        // blocs empty.
        EXPECT_FALSE(CPoliticSystem::loadBlocTable(test.file));
        EXPECT_FALSE(CPoliticSystem::isBlocTableLoaded());
        const CPoliticSystem system(nullptr, ptMonarchism);
        for (int32_t bloc : { pbConformists, pbOpportunists, pbDissidents }) {
            EXPECT_TRUE(blocOf(system, bloc).empty());
        }
    }
    // Name lookups work without a table. An unknown faction name gives 0, and an unknown bloc name
    // gives pbDissidents.
    EXPECT_EQ(CPoliticSystem::getPoliticsId("Democracy"), ptDemocracy);
    EXPECT_EQ(CPoliticSystem::getPoliticsId("NeutralFaction"), 0);
    EXPECT_EQ(CPoliticSystem::getBlocByName("Opportunists"), pbOpportunists);
    EXPECT_EQ(CPoliticSystem::getBlocByName("anything"), pbDissidents);
}

} // namespace
