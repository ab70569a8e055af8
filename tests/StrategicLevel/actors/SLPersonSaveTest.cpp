// A person's node "Person_" + id: its binary block, flags, nation, cities in
// its radii and orders, written and read back.
#include "PersonOrdersFixture.h"

#include "StrategicLevel/actors/SLAIActionCmds.h"
#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace person_orders_test {

namespace {

// The tree is written to a file and read back as text so two saves can be compared as whole
// strings. The file goes to the given relative path.
std::string xmlOf(const Attr::AttributeHandle& tree, const std::string& path)
{
    EXPECT_TRUE(Attr::saveToXmlFile(path, tree, false, true));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

class SLPersonSaveTest : public PersonOrdersFixture {
protected:
    // A person stores itself as a child of the parent it is given, named "Person_" plus its id, so
    // the child is looked up under that name.
    Attr::AttributeHandle store(SLPerson* person)
    {
        const Attr::AttributeHandle parent = Attr::createAttribute("SLPersonManager", Attr::TYPE_OBJECT);
        person->store(parent);
        return Attr::findChild(parent, "Person_" + std::to_string(person->getId()));
    }
};

// The block is a 3-byte header plus a 34-byte body. Header bytes 1 and 2 hold the body length as a
// little-endian 16-bit number: 34 | (0 << 8) = 34.
TEST_F(SLPersonSaveTest, TheBinaryBlockHoldsThreePlusThirtyFourBytesForTwoTenLetterEffects)
{
    SLPerson* person = commander(kArland, pos("Alba"), 1);
    person->effectNameSel = "SelectedFx";
    person->effectNameUnsel = "PlainFxAbc";
    person->antiKillerFactor = 0.25f;
    const Attr::AttributeHandle node = store(person);
    ASSERT_TRUE(node);
    EXPECT_EQ(SLSaveNodes::getInteger(node, "Id", -1), person->getId());
    const SharedPtr<QCC::DataChunk> bytes
        = Attr::findChild(node, "SLPersonBinary")->getValue<Attr::TYPE_BINARY>();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size, 3u + 34u);
    EXPECT_EQ(bytes->data[1] | (bytes->data[2] << 8), 34);

    // The fields are cleared or changed first, so their return proves they came from the block.
    person->effectNameSel.clear();
    person->effectNameUnsel.clear();
    person->antiKillerFactor = 1.0f;
    EXPECT_TRUE(person->restorePerson(node));
    EXPECT_EQ(person->effectNameSel, "SelectedFx");
    EXPECT_EQ(person->effectNameUnsel, "PlainFxAbc");
    EXPECT_FLOAT_EQ(person->antiKillerFactor, 0.25f);
    EXPECT_TRUE(person->isInGame());
    EXPECT_EQ(person->getPlayerId(), kArland);
}

// A node without SLPersonBinary falls back to the named fields. PlayerId still sets the nation,
// here Borsk instead of the commander's Arland.
TEST_F(SLPersonSaveTest, OlderNamedFieldsLoadWithoutTheBlock)
{
    SLPerson* person = commander(kArland, pos("Alba"), 1);
    const Attr::AttributeHandle node = Attr::createAttribute("Person_0", Attr::TYPE_OBJECT);
    SLSaveNodes::setInteger(node, "Id", person->getId());
    SLSaveNodes::setInteger(node, "PoliticType", 3);
    SLSaveNodes::setString(node, "EffectNameSel", "OldSel");
    SLSaveNodes::setFloat(node, "AntiKillerFactor", 2.0f);
    SLSaveNodes::setInteger(node, "PlayerId", kBorsk);
    person->restorePerson(node);
    EXPECT_EQ(person->getPoliticType(), 3);
    EXPECT_EQ(person->effectNameSel, "OldSel");
    EXPECT_FLOAT_EQ(person->antiKillerFactor, 2.0f);
    EXPECT_EQ(person->getPlayerId(), kBorsk);
}

TEST_F(SLPersonSaveTest, FlagsNationAndCitiesComeBackAsTheTextsSay)
{
    SLPerson* person = commander(kArland, pos("Alba"), 1);
    // Cities are added until index 7 exists, so the indices 3 and 7 used below resolve.
    for (int32_t i = map->getCityManager()->getCitiesCount(); i <= 7; ++i) {
        map->getCityManager()->addCity(
            "Extra" + std::to_string(i), kArland, Vector3(100.0f + i, 0.0f, -100.0f));
    }
    const Attr::AttributeHandle node = store(person);
    struct Case {
        const char* what;
        const char* flags;
        int32_t playerId;
        const char* cities;
        uint32_t expectedFlags;
        bool inGame;
        std::vector<int32_t> expectedCities;
    };
    const Case cases[] = {
        { "only the watch bit", "2048", kBorsk, "3 7 ", SLPERSON_WATCH_MODE, true, { 3, 7 } },
        { "a nation the game lacks", "0", 99, "", 0, false, {} },
        { "junk among the cities", "1", kArland, "x 2  5", SLPERSON_FORT_MODE, true, { 2, 5 } },
        { "a city index the map lacks", "0", kArland, "4000 1 ", 0, true, { 1 } },
    };
    for (const Case& c : cases) {
        // Both bits are set before each load to show that the Flags text replaces every flag
        // rather than adding to them.
        person->setFlag(SLPERSON_QUEST_LOCK | SLPERSON_NOT_MOVABLE, true);
        SLSaveNodes::setString(node, "Flags", c.flags);
        SLSaveNodes::setInteger(node, "PlayerId", c.playerId);
        // freshChild gives a new CitiesInRadiuses node per case, so cities from an earlier case do
        // not carry over.
        const Attr::AttributeHandle radii
            = SLSaveNodes::freshChild(node, "CitiesInRadiuses", Attr::TYPE_OBJECT);
        SLSaveNodes::setString(radii, "General", c.cities);
        person->restorePerson(node);
        EXPECT_EQ(person->getFlags(), c.expectedFlags) << c.what;
        EXPECT_EQ(person->isInGame(), c.inGame) << c.what;
        std::vector<int32_t> cities;
        const auto found = person->getCitiesInRadius().find("General");
        if (found != person->getCitiesInRadius().end()) {
            // Cities in a radius are held as void pointers and cast back to SLCity to read their
            // ids. Junk words and indices the map lacks are skipped.
            for (void* city : found->second) {
                cities.push_back(static_cast<SLCity*>(city)->getId());
            }
        }
        EXPECT_EQ(cities, c.expectedCities) << c.what;
    }
    // Written back as indices each followed by a blank.
    const Attr::AttributeHandle again = store(person);
    EXPECT_EQ(SLSaveNodes::getString(Attr::findChild(again, "CitiesInRadiuses"), "General"), "1 ");
}

TEST_F(SLPersonSaveTest, PersonsOrdersSurviveASaveAndALoad)
{
    setRelation(kArland, kBorsk, rtOpponents);
    SLPerson* general = commander(kArland, pos("Alba"), 4);
    ASSERT_TRUE(general->addAttackCityAction(city("Dova")));
    SLPerson* hunter = commander(kBorsk, pos("Dova"), 2);
    // The hunter gets three orders so the save must carry a queue of more than one command across
    // the load.
    hunter->getActionQueue()->insertCommand(new SLGoToPersonForAIActionCmd(general->getId(), hunter, 7));
    hunter->getActionQueue()->insertCommand(new SLEscortActionCmd(hunter, general->getId()));
    hunter->getActionQueue()->insertCommand(
        new SLTransferSquadsForAIActionCmd(city("Dova"), hunter, 1, false, 3));
    runUntilIdle(general, 30, { hunter });

    const Attr::AttributeHandle first = Attr::createAttribute("Save", Attr::TYPE_OBJECT);
    persons->store(first);
    const std::string before = xmlOf(first, "first.xml");
    // The load overwrites what changed since.
    general->stop();
    hunter->stop();
    ASSERT_TRUE(persons->restore(first));
    EXPECT_FALSE(general->getActionQueue()->isEmpty());
    EXPECT_EQ(hunter->getActionQueue()->getCommandCount(), 3u);
    const Attr::AttributeHandle second = Attr::createAttribute("Save", Attr::TYPE_OBJECT);
    persons->store(second);
    // A second save after the restore must match the first save exactly as XML text.
    EXPECT_EQ(xmlOf(second, "second.xml"), before);

    // The loaded orders still work: the march ends in the battle.
    runUntilIdle(general, 40000);
    EXPECT_EQ(battles->lastCity, city("Dova"));
    EXPECT_EQ(battles->lastAttacker, general);
}

} // namespace person_orders_test
