// Fortifications: building by a general, abandoning, artillery, the
// defenders of a battle there, messages, and the save form.
#include "CitiesTestSupport.h"
#include "OwnershipTestSupport.h"

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/cities/SLPersonHooks.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "app/AppHooks.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/data/DataChunk.h"
#include "foundation/log/Log.h"
#include "gamegui/texts/CStringTable.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace cities_test;

namespace {

// Professions of the test persons by id.
std::map<int32_t, std::map<std::string, int32_t>>& professionTable()
{
    // Static storage lets tableLevel, installed as a plain hook, reach the table. SetUp clears it
    // for each test.
    static std::map<int32_t, std::map<std::string, int32_t>> table;
    return table;
}

int32_t tableLevel(const SLPerson* person, const std::string& profession)
{
    // operator[] adds an empty entry for an unknown id. Any person or profession missing from the
    // table gives -1, which the tests use for a person who is no general.
    const auto& levels = professionTable()[person->getId()];
    const auto found = levels.find(profession);
    return found != levels.end() ? found->second : -1;
}

class FortificationTest : public CitiesTest {
protected:
    void SetUp() override
    {
        // makeCities() runs last, once the message manager, the profession hook, the squads and
        // the persons are in place.
        CitiesTest::SetUp();
        messages = std::make_unique<SLMessageManager>();
        professionTable().clear();
        SLPersonHooks::reset();
        SLPersonHooks::get().professionLevel = &tableLevel;
        squads = makeInfantry(gameParams, { "France", "Germany" });
        persons = std::make_unique<SLPersonManager>();
        makeCities();
        fort = city(kParis)->getFortification();
        ASSERT_NE(fort, nullptr);
    }
    void TearDown() override
    {
        // The persons go before the base teardown drops the cities. The squads and hooks go after
        // it.
        persons.reset();
        CitiesTest::TearDown();
        squads.reset();
        SLPersonHooks::reset();
    }

    SLPerson* general(int32_t playerId, int32_t level)
    {
        // Adds a person for the player, records the level under "General", and lists the id with
        // the nation's persons.
        SLPerson* person = persons->addPerson(playerId);
        professionTable()[person->getId()]["General"] = level;
        nation(playerId)->personIds.push_back(person->getId());
        return person;
    }

    std::unique_ptr<SLMessageManager> messages;
    std::unique_ptr<SLSquadManager> squads;
    std::unique_ptr<SLPersonManager> persons;
    SLFortification* fort = nullptr;
    // The two artillery cvars are held by SavedCVar members, because the tests change them through
    // setFromString.
    testing_support::SavedCVar strikeMax { cv_ai_slFortStrikeMax };
    testing_support::SavedCVar reload { cv_ai_slFortArtStrikeReloadDays };
};

} // namespace

TEST_F(FortificationTest, TheMapPlacesItHiddenAndUnbuiltUnlessTheRowSaysBuilt)
{
    EXPECT_EQ(fort->getCity(), city(kParis));
    // The fort sits at a position taken from the city data. It starts hidden with BuildingTimer
    // -1, meaning unbuilt, and a picture number from 1 to 10.
    EXPECT_EQ(fort->getFishPos(), Vector3(110.0f, 0.0f, -210.0f));
    EXPECT_EQ(fort->BuildingTimer, -1);
    EXPECT_FALSE(fort->isVisible());
    EXPECT_GE(fort->PictNum, 1);
    EXPECT_LE(fort->PictNum, 10);
    EXPECT_EQ(fort->getArmy()->getOwnerKind(), SLArmy::kOwnerFortification);
    // Only Paris has a fortification. The city's army also links back to it.
    EXPECT_EQ(city(kBerlin)->getFortification(), nullptr);
    EXPECT_EQ(city(kParis)->getArmy()->getFortification(), fort);
}

TEST_F(FortificationTest, BuildingTimeShrinksWithTheGeneralsLevel)
{
    const struct {
        int32_t level;
        int32_t days;
    } cases[] = { { 0, 35 }, { 3, 29 }, { 17, 1 }, { 18, 1 }, { 30, 1 } };
    for (const auto& c : cases) {
        // Each case starts a new general on the same fort, and startBuilding replaces the timer,
        // the maximum and the builder each time.
        SLPerson* builder = general(kFrance, c.level);
        fort->startBuilding(builder);
        EXPECT_EQ(fort->BuildingTimer, c.days) << c.level;
        EXPECT_EQ(fort->BuildingTimeMax, c.days);
        EXPECT_EQ(fort->BuilderId, builder->getId());
    }
    // A person who is no general changes nothing.
    SLPerson* clerk = persons->addPerson(kFrance);
    // The timer is set to 12 by hand to show that a non-general, level -1 from the table, leaves
    // it untouched.
    fort->BuildingTimer = 12;
    fort->startBuilding(clerk);
    EXPECT_EQ(fort->BuildingTimer, 12);
    EXPECT_NE(fort->BuilderId, clerk->getId());
}

TEST_F(FortificationTest, ALevelThreeGeneralFinishesOnTheTwentyNinthDay)
{
    SLPerson* builder = general(kFrance, 3);
    builder->setFlag(SLPERSON_FORT_MODE, true);
    fort->startBuilding(builder);
    // 28 updates take the timer from 29 down to 1 while the fort stays hidden. The 29th completes
    // it.
    for (int32_t day = 1; day < 29; ++day) {
        fort->dailyUpdate();
    }
    EXPECT_EQ(fort->BuildingTimer, 1);
    EXPECT_FALSE(fort->isVisible());
    fort->dailyUpdate();
    EXPECT_TRUE(fort->isBuilt());
    EXPECT_TRUE(fort->isVisible());
    // Completion clears the builder's fort mode but keeps his id as BuilderId.
    EXPECT_FALSE(builder->hasFlag(SLPERSON_FORT_MODE));
    EXPECT_EQ(fort->BuilderId, builder->getId());
    const SLMessage* done = messages->findLast("IDS_MSG_OnFortificationDone");
    ASSERT_NE(done, nullptr);
    // A type 5 message whose two arguments carry scripts that open the builder by id and Paris by
    // name.
    EXPECT_EQ(done->getType(), 5);
    EXPECT_EQ(done->getArguments()[0]->script,
        "sl_game_msg_log_on_person_name_click(" + std::to_string(builder->getId()) + ")");
    EXPECT_EQ(done->getArguments()[1]->script, "sl_game_msg_log_on_city_name_click(\"Paris\")");
}

TEST_F(FortificationTest, ThePlayersCompletedFortAsksToProceedOrClose)
{
    std::vector<std::string> asked;
    // Records the kind, key, captions and actions of the box the completion asks for, then answers
    // true.
    appHooks().showMsgBoxHT = [&asked](int32_t kind, const WString&, const std::string& actions,
                                  const std::string& key, const std::string& captions) {
        asked = { std::to_string(kind), key, captions, actions };
        return true;
    };
    SLPerson* builder = general(kFrance, 3);
    builder->setFlag(SLPERSON_FORT_MODE, true);
    fort->startBuilding(builder);
    // Stops as soon as the fort is built, with a bound of 40 days; a level-3 build takes 29.
    for (int32_t day = 0; day < 40 && !fort->isBuilt(); ++day) {
        fort->dailyUpdate();
    }
    // The hook is cleared because its lambda holds a reference to the local vector.
    appHooks().showMsgBoxHT = nullptr;
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0], "1");
    EXPECT_EQ(asked[1], "IDS_MSG_OnFortificationDoneMsgBox");
    EXPECT_EQ(asked[2], "IDS_PROCEED,IDS_CLOSE");
    EXPECT_EQ(
        asked[3].rfind("Yes|local city = sl_get_city(\"Paris\") city:select_fortification(false) ", 0), 0u);
}

TEST_F(FortificationTest, ABuilderWhoChangesSidesOrVanishesAbandonsIt)
{
    SLPerson* builder = general(kFrance, 3);
    builder->setFlag(SLPERSON_FORT_MODE, true);
    fort->startBuilding(builder);
    // The city changes hands under the builder.
    city(kParis)->setPlayer(kGermany, SLCity::kCapture);
    fort->dailyUpdate();
    EXPECT_EQ(fort->BuildingTimer, -1);
    EXPECT_EQ(fort->BuildingTimeMax, -1);
    EXPECT_EQ(fort->BuilderId, -1);
    EXPECT_FALSE(builder->hasFlag(SLPERSON_FORT_MODE));
    // A builder the person manager does not know.
    fort->BuildingTimer = 5;
    // Id 77 belongs to no person the manager knows, and the update abandons the build just the
    // same.
    fort->BuilderId = 77;
    fort->dailyUpdate();
    EXPECT_EQ(fort->BuildingTimer, -1);
}

TEST_F(FortificationTest, StrikesGrowByTheReloadUpToTheMaximum)
{
    // With a maximum of 3 and a reload of 2 days, ten daily updates after completion end at
    // exactly 3.
    cv_ai_slFortStrikeMax->setFromString("3");
    cv_ai_slFortArtStrikeReloadDays->setFromString("2");
    // Hidden and unbuilt: nothing.
    fort->dailyUpdate();
    EXPECT_EQ(fort->ArtStrikesCount, 0.0f);
    // completeBuilding() marks the fort as built.
    fort->completeBuilding();
    for (int32_t day = 0; day < 10; ++day) {
        fort->dailyUpdate();
    }
    EXPECT_FLOAT_EQ(fort->ArtStrikesCount, 3.0f);
    // A reload of 0 days is no growth, not a division by zero.
    cv_ai_slFortArtStrikeReloadDays->setFromString("0");
    fort->ArtStrikesCount = 1.0f;
    fort->dailyUpdate();
    EXPECT_FLOAT_EQ(fort->ArtStrikesCount, 1.0f);
    // The default maximum of 0 gathers nothing.
    cv_ai_slFortStrikeMax->setFromString("0");
    cv_ai_slFortArtStrikeReloadDays->setFromString("1");
    fort->dailyUpdate();
    EXPECT_FLOAT_EQ(fort->ArtStrikesCount, 1.0f);
}

TEST_F(FortificationTest, DefendersAreTheGarrisonAndPersonsWithinReach)
{
    addSquads(city(kParis)->getArmy(), "Infantry_France", 2);
    const float radius = fort->getBattleRadius();
    // This fort's battle radius is 500.
    EXPECT_FLOAT_EQ(radius, 500.0f);
    SLPerson* atEdge = general(kFrance, 1);
    addSquads(atEdge->createArmy(), "Infantry_France", 3);
    // A person exactly at the radius counts and one a unit beyond does not: 2 garrison + 3 = 5
    // squads, without the far person's 5.
    atEdge->setPos(fort->getFishPos() + Vector3(radius, 0.0f, 0.0f));
    SLPerson* far = general(kFrance, 1);
    addSquads(far->createArmy(), "Infantry_France", 5);
    far->setPos(fort->getFishPos() + Vector3(radius + 1.0f, 0.0f, 0.0f));
    std::vector<SLSquad*> defenders;
    EXPECT_TRUE(fort->addBattleArmies(defenders));
    EXPECT_EQ(defenders.size(), 5u);
}

TEST_F(FortificationTest, APersonFightsBesideABuiltFortWithinHisReachOrItsBattleRadius)
{
    addSquads(fort->getArmy(), "Infantry_France", 2);
    SLPerson* person = general(kFrance, 1);
    addSquads(person->createArmy(), "Infantry_France", 1);
    // Gives the person army presence. His reach covers 50 units but not 450, as the case labels
    // say.
    person->setArmyPresence(true, 1, true, 100.0f);
    EXPECT_FLOAT_EQ(fort->getBattleRadius(), 500.0f);
    struct Case {
        const char* what;
        float away;
        bool counted;
    };
    const Case cases[] = {
        { "within his army radius", 50.0f, true },
        { "beyond his reach, within the fort's battle radius", 450.0f, true },
        { "beyond both", 600.0f, false },
    };
    for (const Case& c : cases) {
        // The base class's setPos is called by its qualified name instead of SLPerson's own.
        person->SLMovableGameObject::setPos(fort->getFishPos() + Vector3(c.away, 0.0f, 0.0f));
        // Counted with the fort built, against the same place with it unbuilt.
        fort->BuildingTimer = 0;
        SLArmySquads built(nullptr);
        EXPECT_TRUE(person->addBattleArmies(built)) << c.what;
        fort->BuildingTimer = 3;
        SLArmySquads unbuilt(nullptr);
        EXPECT_TRUE(person->addBattleArmies(unbuilt)) << c.what;
        EXPECT_EQ(built.getCount() - unbuilt.getCount(), c.counted ? 2 : 0) << c.what;
    }
}

TEST_F(FortificationTest, SaveRoundTripHoldsATwentyOneBytePayload)
{
    fort->BuilderId = 4;
    fort->BuildingTimer = 6;
    fort->BuildingTimeMax = 29;
    // The army's own save gives the strikes back within the maximum.
    cv_ai_slFortStrikeMax->setFromString("3");
    fort->ArtStrikesCount = 2.0f;
    fort->PictNum = 7;
    fort->IsGuardModeOn = false;
    // Flag bits and visibility are set apart from the binary blob, and the load is checked for
    // both.
    fort->flags = 0x6;
    fort->setVisible(true);
    addSquads(fort->getArmy(), "Infantry_France", 2);
    const Attr::AttributeHandle cityNode = Attr::createAttribute("Paris", Attr::TYPE_OBJECT);
    fort->store(cityNode);
    const Attr::AttributeHandle& blob = Attr::findPath(cityNode, "SLFortification.SLFortification");
    ASSERT_TRUE(blob);
    const SharedPtr<QCC::DataChunk> bytes = blob->getValue<Attr::TYPE_BINARY>();
    // The blob is 24 bytes and starts with 0, 21, 0, where 21 is the payload size the title names:
    // 3 + 21 = 24.
    ASSERT_EQ(bytes->size, 24u);
    EXPECT_EQ(bytes->data[0], 0);
    EXPECT_EQ(bytes->data[1], 21);
    EXPECT_EQ(bytes->data[2], 0);

    // A fresh fort for Paris at the origin. restore fills every field, the visibility and the two
    // squads from the node.
    SLFortification copy(city(kParis), Vector3());
    ASSERT_TRUE(copy.restore(cityNode));
    EXPECT_EQ(copy.BuilderId, 4);
    EXPECT_EQ(copy.BuildingTimer, 6);
    EXPECT_EQ(copy.BuildingTimeMax, 29);
    EXPECT_FLOAT_EQ(copy.ArtStrikesCount, 2.0f);
    EXPECT_EQ(copy.PictNum, 7);
    EXPECT_FALSE(copy.IsGuardModeOn);
    EXPECT_EQ(copy.flags, 0x6u);
    EXPECT_TRUE(copy.isVisible());
    EXPECT_EQ(copy.getArmy()->getCount(), 2);
}

TEST_F(FortificationTest, BadSavesAreLoggedAndTheRestLoads)
{
    fort->BuildingTimer = 0;
    fort->flags = 0x2;
    fort->setVisible(true);
    const Attr::AttributeHandle cityNode = Attr::createAttribute("Paris", Attr::TYPE_OBJECT);
    fort->store(cityNode);
    const Attr::AttributeHandle& node = Attr::findChild(cityNode, "SLFortification");
    // A payload cut after BuilderId, and a flag word that is no number.
    const SharedPtr<QCC::DataChunk> bytes
        = Attr::findChild(node, "SLFortification")->getValue<Attr::TYPE_BINARY>();
    // The length byte is cut to 4 and the size to 3 + 4 = 7, so only BuilderId is left in the
    // payload, and the log reports 4 of 21 bytes.
    bytes->data[1] = 4;
    bytes->size = 7;
    // Flags is a string child beside the blob. "lots" is logged and copy keeps its own 0x4.
    Attr::findChild(node, "Flags")->setValueString("lots");
    SLFortification copy(city(kParis), Vector3());
    copy.flags = 0x4;
    QCC::LogCapture log;
    ASSERT_TRUE(copy.restore(cityNode));
    EXPECT_TRUE(log.contains("holds 4 of 21 bytes"));
    EXPECT_TRUE(log.contains("\"Flags\" of the fortification of \"Paris\" (\"lots\")"));
    EXPECT_EQ(copy.BuildingTimer, 0); // past the payload: 0
    EXPECT_EQ(copy.flags, 0x4u);
    // The visibility still loads despite both faults.
    EXPECT_TRUE(copy.isVisible());
    // Without the child nothing changes.
    copy.BuildingTimer = 9;
    // A node without the SLFortification child makes restore return false and leaves the fields as
    // set.
    EXPECT_FALSE(copy.restore(Attr::createAttribute("Empty", Attr::TYPE_OBJECT)));
    EXPECT_EQ(copy.BuildingTimer, 9);
}

TEST_F(FortificationTest, OlderSavesGiveTheFieldsByName)
{
    const Attr::AttributeHandle cityNode = Attr::createAttribute("Paris", Attr::TYPE_OBJECT);
    const Attr::AttributeHandle node = Attr::createChild(cityNode, Attr::TYPE_OBJECT, "SLFortification");
    // An older form gives fields as named children instead of a blob. Fields it lacks, such as
    // visibility, leave the fort hidden.
    Attr::createChild(node, Attr::TYPE_INTEGER, "BuildingTimer")->setValueString("3");
    Attr::createChild(node, Attr::TYPE_FLOAT, "ArtStrikesCount")->setValueString("2.5");
    Attr::createChild(node, Attr::TYPE_BOOLEAN, "IsGuardModeOn")->setValueString("false");
    ASSERT_TRUE(fort->restore(cityNode));
    EXPECT_EQ(fort->BuildingTimer, 3);
    EXPECT_FLOAT_EQ(fort->ArtStrikesCount, 2.5f);
    EXPECT_FALSE(fort->IsGuardModeOn);
    EXPECT_FALSE(fort->isVisible());
}

TEST_F(FortificationTest, AFortifiedCityRowStartsBuiltWithFullArtillery)
{
    cv_ai_slFortStrikeMax->setFromString("3");
    // Adds Fortification = true to Paris's start row, then rebuilds the cities, so the fort starts
    // built, visible and with the maximum of 3 strikes.
    Attr::createChild(
        Attr::findPath(gameParams, "StrategicCitiesStartParams.Paris"), Attr::TYPE_BOOLEAN, "Fortification")
        ->setValueString("true");
    cities.reset();
    makeCities();
    SLFortification* built = city(kParis)->getFortification();
    EXPECT_TRUE(built->isBuilt());
    EXPECT_TRUE(built->isVisible());
    EXPECT_FLOAT_EQ(built->ArtStrikesCount, 3.0f);
    // The fort's name is IDS_Battle_FortName formatted with the city's name.
    EXPECT_EQ(built->getNameW(),
        CStringTable::formatSpecString(
            "IDS_Battle_FortName", city(kParis)->getNameW(), WString(), WString()));
}
