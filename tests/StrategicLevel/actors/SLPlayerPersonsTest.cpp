// A nation's persons and captives: the main person, blocking, discharge,
// capture chances and escapes, the captives' fates, and a nation's death.
#include "NationsTestSupport.h"

#include "../cities/OwnershipTestSupport.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/cities/SLPersonHooks.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <map>

using namespace nations_test;

namespace {

// Facts the hooks report for one person: its profession levels by name and its political type, -1
// for none.
struct PersonFacts {
    std::map<std::string, int32_t> levels;
    int32_t politics = -1;
};

// A function-local static table keyed by person id, shared by the three hook functions and cleared
// by SetUp.
std::map<int32_t, PersonFacts>& facts()
{
    static std::map<int32_t, PersonFacts> table;
    return table;
}

// Level of one profession, -1 when the person lacks it; operator[] gives an unknown id an empty
// entry, so such a person has no professions.
int32_t factLevel(const SLPerson* person, const std::string& profession)
{
    const auto& levels = facts()[person->getId()].levels;
    const auto found = levels.find(profession);
    return found != levels.end() ? found->second : -1;
}

// Appends the person's profession names in the map's key order without clearing out first.
void factProfessions(const SLPerson* person, std::vector<std::string>& out)
{
    for (const auto& [name, level] : facts()[person->getId()].levels) {
        out.push_back(name);
    }
}

int32_t factPolitics(const SLPerson* person)
{
    return facts()[person->getId()].politics;
}

// Installs the hooks so the nation code reads levels, profession lists and politics from the facts
// table; France is the human nation.
class PlayerPersonsTest : public NationsTest {
protected:
    void SetUp() override
    {
        NationsTest::SetUp();
        players->setMyPlayerId(kFrance);
        messages = std::make_unique<SLMessageManager>();
        facts().clear();
        // Hooks are reset before being set and again in TearDown, so none points into this test's
        // table afterwards.
        SLPersonHooks::reset();
        SLPersonHooks::get().professionLevel = &factLevel;
        SLPersonHooks::get().professions = &factProfessions;
        SLPersonHooks::get().politicalType = &factPolitics;
        persons = std::make_unique<SLPersonManager>();
    }
    void TearDown() override
    {
        persons.reset();
        SLPersonHooks::reset();
        NationsTest::TearDown();
    }

    // Adds a person, records its facts, and appends its id straight to the nation's personIds.
    SLPerson* person(int32_t nationId, std::map<std::string, int32_t> levels, int32_t politics = -1)
    {
        SLPerson* made = persons->addPerson(nationId);
        facts()[made->getId()] = PersonFacts { std::move(levels), politics };
        players->getPlayer(nationId)->personIds.push_back(made->getId());
        return made;
    }
    SLPlayer* nation(int32_t id) const { return players->getPlayer(id); }

    std::unique_ptr<SLMessageManager> messages;
    std::unique_ptr<SLPersonManager> persons;
};

} // namespace

TEST_F(PlayerPersonsTest, TheNewMainPersonGoesFirstAndBringsItsPolitics)
{
    SLPerson* a = person(kFrance, { { "Leader", 1 } });
    SLPerson* b = person(kFrance, { { "General", 2 } });
    SLPerson* c = person(kFrance, { { "Leader", 3 } }, ptDemocracy);
    // b has no Leader level, so it cannot become main person and MainPersonId stays -1.
    nation(kFrance)->setMainPerson(b); // no leader
    EXPECT_EQ(nation(kFrance)->MainPersonId, -1);
    // Making c main moves it to the front with the others kept in order, adopts its democracy and
    // posts a message.
    nation(kFrance)->setMainPerson(c);
    EXPECT_EQ(nation(kFrance)->personIds, (std::vector<int32_t> { c->getId(), b->getId(), a->getId() }));
    EXPECT_EQ(nation(kFrance)->MainPersonId, c->getId());
    EXPECT_EQ(nation(kFrance)->getPoliticSystem()->getCurrentPolitics(), ptDemocracy);
    EXPECT_NE(messages->findLast("IDS_MSG_SetMainPerson"), nullptr);
    // Someone else's leader is not listed here.
    SLPerson* foreign = person(kGermany, { { "Leader", 1 } });
    nation(kFrance)->setMainPerson(foreign);
    EXPECT_EQ(nation(kFrance)->MainPersonId, c->getId());
}

TEST_F(PlayerPersonsTest, LosingTheLeaderBringsAnarchy)
{
    SLPerson* leader = person(kFrance, { { "Leader", 1 } }, ptDemocracy);
    nation(kFrance)->setMainPerson(leader);
    // Removing the main person clears MainPersonId and the list, and the nation falls into
    // anarchism.
    nation(kFrance)->removePerson(leader->getId());
    EXPECT_EQ(nation(kFrance)->MainPersonId, -1);
    EXPECT_TRUE(nation(kFrance)->personIds.empty());
    EXPECT_EQ(nation(kFrance)->getPoliticSystem()->getCurrentPolitics(), ptAnarchism);
}

TEST_F(PlayerPersonsTest, ABlockingTimerKeepsTheMainPersonInOffice)
{
    SLPerson* leader = person(kFrance, { { "Leader", 1 } }, ptMonarchism);
    SLPerson* clerk = person(kFrance, {});
    nation(kFrance)->setMainPerson(leader);
    // While the blocking timer of 30 runs the main person cannot be discharged; anyone else can,
    // and the message's second argument links to the clerk's id, 1, as the second person made.
    ASSERT_TRUE(nation(kFrance)->addTimer("MainPersonChangeBlocking", 30, "", LuaPlus::LuaObject()));
    nation(kFrance)->dischargePerson(leader);
    EXPECT_EQ(nation(kFrance)->MainPersonId, leader->getId());
    nation(kFrance)->dischargePerson(clerk);
    EXPECT_EQ(nation(kFrance)->personIds, std::vector<int32_t> { leader->getId() });
    const SLMessage* gone = messages->findLast("IDS_MSG_DischargePerson");
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->getArguments()[1]->script, "sl_game_msg_log_on_person_name_click(1)");
    // Without a main person the timer blocks nothing and goes.
    nation(kFrance)->MainPersonId = -1;
    EXPECT_FALSE(nation(kFrance)->isMainPersonChangeBlocked());
    EXPECT_EQ(nation(kFrance)->findTimer("MainPersonChangeBlocking"), nullptr);
}

TEST_F(PlayerPersonsTest, CaptureChanceGrowsWithLevelsAndIgnoresABadMaximum)
{
    testing_support::SavedCVar most(cv_ai_slPersonMaxLevel);
    SLPerson* officer = person(kFrance, { { "General", 3 }, { "Leader", 2 } });
    SLPerson* nobody = person(kFrance, {});
    const struct {
        const char* maximum;
        const SLPerson* who;
        float chance;
    } cases[] = { { "5", officer, 2.5f }, { "10", officer, 1.5f }, { "5", nobody, 0.5f },
        { "0", officer, 0.5f }, { "-3", officer, 0.5f } };
    // The cases fit 0.5 + 2 x total levels / maximum: the officer's levels add up to 5, giving 2.5
    // at 5 and 1.5 at 10; no levels, or a maximum of 0 or below, gives the base 0.5.
    for (const auto& c : cases) {
        cv_ai_slPersonMaxLevel->setFromString(c.maximum);
        EXPECT_FLOAT_EQ(personCaptureChance(c.who), c.chance) << c.maximum;
    }
}

TEST_F(PlayerPersonsTest, ACaptiveWithoutLevelsNeverEscapes)
{
    SLPerson* captive = person(kFrance, {});
    ASSERT_TRUE(nation(kGermany)->addCaptive(captive));
    // A second addCaptive of the same person is refused, and without levels no escape happens even
    // with the draw of 0 queued.
    EXPECT_FALSE(nation(kGermany)->addCaptive(captive));
    cities_test::RandomDraws draws({ 0.0f });
    EXPECT_FALSE(nation(kGermany)->tryRunAwayFromFate(captive));
    // Levels enough, but no refuge anywhere: it stays.
    facts()[captive->getId()].levels["Spy"] = 10;
    EXPECT_FALSE(nation(kGermany)->tryRunAwayFromFate(captive));
    EXPECT_EQ(nation(kGermany)->captiveIds, std::vector<int32_t> { captive->getId() });
}

TEST_F(PlayerPersonsTest, AComputerNationThatCannotHireExecutesOrPardons)
{
    testing_support::SavedCVar hired(cv_ai_slMaxHiredPersons);
    cv_ai_slMaxHiredPersons->setFromString("0");
    // With cv_ai_slMaxHiredPersons at 0 Germany cannot hire, so each captive meets one of the
    // other fates.
    ASSERT_FALSE(nation(kGermany)->canHirePerson());
    SLPerson* first = person(kFrance, {});
    SLPerson* second = person(kFrance, {});
    nation(kGermany)->addCaptive(first);
    nation(kGermany)->addCaptive(second);
    // c = int(1 + 3 r): 0.0 executes, 0.7 pardons (each fate draws once more
    // for an escape that levels of 0 never make).
    cities_test::RandomDraws draws({ 0.0f, 0.0f, 0.7f, 0.0f });
    nation(kGermany)->processCaptives();
    // Both fates empty the captive list.
    EXPECT_TRUE(nation(kGermany)->captiveIds.empty());
    // The executed one left its nation, the pardoned one still serves it.
    EXPECT_EQ(nation(kFrance)->personIds, std::vector<int32_t> { second->getId() });
}

TEST_F(PlayerPersonsTest, ANationLeftWithoutCitiesLetsItsPersonsGoUnlessNeutral)
{
    // Russia and the neutral nation each lose their last city while holding a general with an
    // army; only Russia lets its persons go.
    for (int32_t id : { kRussia, kNeutral }) {
        nation(id)->started = true;
        SLPerson* general = person(id, { { "General", 1 } });
        general->createArmy();
        nation(id)->onCityCaptured(kGermany, nullptr, nullptr);
        EXPECT_EQ(nation(id)->personIds.empty(), id == kRussia) << id;
    }
}

TEST_F(PlayerPersonsTest, DeathSkipsUnknownIdsAndSparesRebelsAndNeutrals)
{
    person(kGermany, {});
    // Id 99 belongs to no person; makeDead skips it, still empties the list and posts a death
    // message of type 6.
    nation(kGermany)->personIds.push_back(99);
    nation(kGermany)->IsAlive = false;
    nation(kGermany)->makeDead();
    EXPECT_TRUE(nation(kGermany)->personIds.empty());
    const SLMessage* death = messages->findLast("IDS_MSG_OnPlayerDeath");
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(death->getType(), 6);
    person(kRebel, {});
    // The rebel nation is not found dead and keeps its person.
    EXPECT_FALSE(nation(kRebel)->checkDeath());
    EXPECT_EQ(nation(kRebel)->personIds.size(), 1u);
}
