// The person manager over a small person table: order and lookups, who may
// be hired when, deaths of persons out of the game, bad rows, and deletions
// asked for while the persons update.
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace person_manager_test {

// Values are pasted into the XML unescaped, so names and values must not contain quotes or angle
// brackets.
std::string row(const std::string& name, const std::string& values)
{
    return "<object name=\"" + name + "\">" + values + "</object>";
}

std::string key(int id)
{
    return "<integer name=\"Key\" value=\"" + std::to_string(id) + "\" />";
}

std::string text(const std::string& name, const std::string& value)
{
    return "<string name=\"" + name + "\" value=\"" + value + "\" />";
}

// Children named against their key order: Zed 3, Adam 12, Mira 7, ...
Attr::AttributeHandle personTable(const std::string& extraRows = std::string())
{
    // Rows go under GameParams/StrategicPerson, and extraRows is appended after Nodates inside
    // that object. Skills under PersonSkills name one profession each, and Orphan's profession is
    // empty. Dates are written day.month.year.
    const std::string xml = "<root><object name=\"GameParams\"><object name=\"StrategicPerson\">"
        + row("Zed", key(3) + text("tmBirth", "1.3.1880") + text("tmDead", "1.1.1950"))
        + row("Adam",
            key(12) + "<integer name=\"AppearanceInGame\" value=\"1915\" />" + text("tmBirth", "1.1.1850"))
        + row("Mira", key(7) + text("tmBirth", "1.1.1850") + text("tmDead", "10.8.1914"))
        + row("Quest", key(9) + "<boolean name=\"ForQuest\" value=\"true\" />" + text("tmDead", "1.1.1900"))
        + row("Nodates", key(5)) + extraRows
        + "</object><object name=\"PersonSkills\"><object name=\"Entrenchment\">"
        + text("Profession", "General") + "</object><object name=\"Propaganda\">"
        + text("Profession", "Leader") + "</object><object name=\"Orphan\">" + text("Profession", "")
        + "</object></object></object></root>";
    // The handle is null if parsing fails, which start() asserts against.
    return Attr::parseAttributeXml(xml.c_str());
}

// Creating the level is split from start() so a test can change cvars, such as the adult age,
// before the managers read the table.
class SLPersonManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        level = std::make_unique<CStrategicLevel>();
    }
    void start(const Attr::AttributeHandle& table)
    {
        params = table;
        ASSERT_TRUE(params);
        // The manager singletons exist only after createManagers, so they are looked up here
        // rather than in SetUp.
        level->createManagers(params);
        persons = SLPersonManager::getInstance();
        ASSERT_NE(persons, nullptr);
        messages = SLMessageManager::getInstance(); // the level's own store
        ASSERT_NE(messages, nullptr);
    }
    void TearDown() override
    {
        // The level is destroyed before the script manager, the reverse of their creation order.
        level.reset();
        scripts.reset();
    }

    Attr::AttributeHandle params;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CStrategicLevel> level;
    SLPersonManager* persons = nullptr;
    SLMessageManager* messages = nullptr;
};

// Rows come back sorted by Key whatever their order in the table. Lookups miss below the range
// (-1), in a gap (4) and beyond the range (13). Name lookup is case-sensitive. getPersons returns
// 5 for -1 and 0 for 0, and the vector is empty afterwards.
TEST_F(SLPersonManagerTest, PersonsAreSortedByKeyAndFoundByIdAndName)
{
    start(personTable());
    std::vector<int32_t> ids;
    for (const auto& person : persons->getAll()) {
        ids.push_back(person->getId());
    }
    EXPECT_EQ(ids, (std::vector<int32_t> { 3, 5, 7, 9, 12 }));
    for (int32_t id : ids) {
        ASSERT_NE(persons->getPerson(id), nullptr) << id;
        EXPECT_EQ(persons->getPerson(id)->getId(), id);
    }
    EXPECT_EQ(persons->getPerson(-1), nullptr);
    EXPECT_EQ(persons->getPerson(4), nullptr);
    EXPECT_EQ(persons->getPerson(13), nullptr);
    EXPECT_EQ(persons->getPersonByName("Mira"), persons->getPerson(7));
    EXPECT_EQ(persons->getPersonByName("mira"), nullptr);

    std::vector<SLPerson*> all;
    EXPECT_EQ(persons->getPersons(all, -1), 5);
    EXPECT_EQ(persons->getPersons(all, 0), 0);
    EXPECT_TRUE(all.empty());
}

// Orphan's empty profession adds no "" entry, and an unknown profession gives nullptr rather than
// an empty list.
TEST_F(SLPersonManagerTest, ProfessionSkillsKeepTheTableOrderAndSkipEmptyProfessions)
{
    start(personTable());
    ASSERT_NE(persons->getProfessionSkills("General"), nullptr);
    EXPECT_EQ(*persons->getProfessionSkills("General"), std::vector<std::string> { "Entrenchment" });
    EXPECT_EQ(*persons->getProfessionSkills("Leader"), std::vector<std::string> { "Propaganda" });
    EXPECT_EQ(persons->getProfessionSkills(""), nullptr);
    EXPECT_EQ(persons->getProfessionSkills("Spy"), nullptr);
}

// The age is 30 × 365 = 10950 days from Zed's birth on 1.3.1880. Those 30 years contain 6 leap
// days (1884 to 1908, with 1900 not leap), so 30 calendar years would be 10956 days. The limit
// therefore falls six days earlier, on 23.2.1910, and 22.2.1910 is still too young.
TEST_F(SLPersonManagerTest, APersonBecomesHireableAtThirtyTimesThreeHundredSixtyFiveDays)
{
    testing_support::SavedCVar age(cv_sl_personAdultAge);
    cv_sl_personAdultAge->setFromString("30");
    start(personTable());
    level->setDate(makeDate(1910, 2, 22));
    EXPECT_FALSE(persons->isPersonAvailableForHire(3));
    level->setDate(makeDate(1910, 2, 23));
    EXPECT_TRUE(persons->isPersonAvailableForHire(3));
    // Without a date of birth there is no age limit.
    level->setDate(makeDate(1800, 1, 1));
    EXPECT_TRUE(persons->isPersonAvailableForHire(5));
}

// An AppearanceInGame of 1915 allows hiring from 1.1.1915 and not on the last day of 1914. Quest
// persons, unknown ids and persons already given a player are never hireable.
TEST_F(SLPersonManagerTest, AppearanceYearLimitsHiringUntilTheFirstOfJanuary)
{
    start(personTable());
    level->setDate(makeDate(1914, 12, 31));
    EXPECT_FALSE(persons->isPersonAvailableForHire(12));
    level->setDate(makeDate(1915, 1, 1));
    EXPECT_TRUE(persons->isPersonAvailableForHire(12));
    EXPECT_FALSE(persons->isPersonAvailableForHire(9)); // a quest person
    EXPECT_FALSE(persons->isPersonAvailableForHire(99));
    persons->getPerson(7)->setPlayerId(0);
    EXPECT_FALSE(persons->isPersonAvailableForHire(7)); // in the game
}

// Mira's death date is 10.8.1914, so she dies only once the date is past it. Zed is put in the
// game first, and checkDeaths runs twice to show the death message is written once. The message
// carries one "person" argument with Mira's full-name key and the current day.
TEST_F(SLPersonManagerTest, DeathsComeOnceToPersonsOutOfTheGameOnly)
{
    start(personTable());
    SLPerson* mira = persons->getPerson(7);
    level->setDate(makeDate(1914, 8, 10));
    persons->checkDeaths();
    EXPECT_FALSE(mira->isDead()); // not strictly before the day

    level->setDate(makeDate(1914, 8, 11));
    persons->getPerson(3)->setPlayerId(0);
    persons->checkDeaths();
    persons->checkDeaths();
    EXPECT_TRUE(mira->isDead());
    EXPECT_FALSE(persons->getPerson(9)->isDead()); // quest persons stay
    EXPECT_FALSE(persons->getPerson(5)->isDead()); // no death date: no death
    ASSERT_EQ(messages->getMessages().size(), 1u);
    const SLMessage& news = *messages->getMessages().front();
    EXPECT_EQ(news.getType(), 8);
    EXPECT_EQ(news.getKey(), "IDS_MSG_OnPersonDeath");
    ASSERT_EQ(news.getArguments().size(), 1u);
    EXPECT_EQ(news.getArguments()[0]->name, "person");
    EXPECT_EQ(news.getArguments()[0]->value, u"IDS_Fullname_Mira");
    EXPECT_EQ(news.getDate().wDay, 11);

    // In the game past its death date: it stays.
    level->setDate(makeDate(1960, 1, 1));
    persons->checkDeaths();
    EXPECT_FALSE(persons->getPerson(3)->isDead());
}

// A non-numeric Key is logged and gives id 0. A repeated key is logged, yet the row still loads
// under its name and key 7 still resolves. Impossible or incomplete dates are logged and left
// unset, while "0.0.0" is not reported. Bad, with no birth date, is hireable even in 1700.
TEST_F(SLPersonManagerTest, BadRowsAreLoggedAndGiveSanePersons)
{
    QCC::LogCapture log;
    start(personTable(
        row("Bad",
            "<string name=\"Key\" value=\"x\" />" + text("tmBirth", "31.2.1880") + text("tmDead", "1.1"))
        + row("Twin", key(7) + text("tmBirth", "0.0.0"))));
    EXPECT_TRUE(log.contains("\"Bad\" has no numeric \"Key\""));
    EXPECT_TRUE(log.contains("repeats the key 7"));
    EXPECT_TRUE(log.contains("tmBirth \"31.2.1880\" of \"Bad\" is no date"));
    EXPECT_TRUE(log.contains("tmDead \"1.1\" of \"Bad\" is no date"));
    EXPECT_FALSE(log.contains("\"Twin\" is no date"));
    const SLPerson* bad = persons->getPersonByName("Bad");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->getId(), 0);
    EXPECT_FALSE(bad->hasBirthDate());
    EXPECT_FALSE(bad->hasDeathDate());
    EXPECT_NE(persons->getPersonByName("Twin"), nullptr);
    ASSERT_NE(persons->getPerson(7), nullptr);
    level->setDate(makeDate(1700, 1, 1));
    EXPECT_TRUE(persons->isPersonAvailableForHire(0));
}

TEST_F(SLPersonManagerTest, ScriptsFindAndDeletePersonsThroughSLPersMan)
{
    start(personTable());
    // Scripts reach the manager through the global SLPersMan. An unknown id gives nil, and
    // delete_person removes the person from the C++ side too (5 persons become 4).
    ASSERT_EQ(scripts->doString("p = SLPersMan:get_person(7)\n"
                                "id = p:get_id()\n"
                                "none = SLPersMan:get_person(-1)\n"
                                "SLPersMan:delete_person(12)"),
        0);
    EXPECT_EQ(scripts->getGlobal("id").getInteger(), 7);
    EXPECT_TRUE(scripts->getGlobal("none").isNil());
    EXPECT_EQ(persons->getPerson(12), nullptr);
    EXPECT_EQ(persons->getAll().size(), 4u);
    // A deleted person's table no longer reaches it.
    ASSERT_EQ(scripts->doString("q = SLPersMan:get_person(5)"), 0);
    // After the C++ deletion, calling a method on the script's old table for person 5 fails, so
    // doString returns nonzero.
    persons->deletePersonById(5);
    EXPECT_NE(scripts->doString("q:get_id()"), 0);
}

TEST_F(SLPersonManagerTest, ADeletionDuringTheUpdateWaitsForItsEnd)
{
    start(personTable());
    for (int32_t id : { 3, 5, 7 }) {
        persons->getPerson(id)->setPlayerId(0);
    }
    // Persons 3, 5 and 7 are in the game, so each is updated. The stop hook deletes 5 and 7 while
    // the update loop is running over them.
    ASSERT_EQ(scripts->doString("calls = 0\n"
                                "function sl_skills_on_person_stop(p)\n"
                                "  calls = calls + 1\n"
                                "  SLPersMan:delete_person(5)\n"
                                "  SLPersMan:delete_person(7)\n"
                                "end"),
        0);
    // A person that stops during the update: its hook deletes two persons.
    SLPerson* first = persons->getPerson(3);
    // A path holding only the current position needs two updates: one to reach the last point and
    // one to stop. The hook fires on the second.
    first->setPath({ first->getPos() });
    persons->update(); // the last point is reached
    persons->update(); // and the person stops
    // The hook ran once, and the two deletions took effect after the update: 5 persons minus 2
    // leaves 3.
    EXPECT_EQ(scripts->getGlobal("calls").getInteger(), 1);
    EXPECT_EQ(persons->getPerson(5), nullptr);
    EXPECT_EQ(persons->getPerson(7), nullptr);
    EXPECT_EQ(persons->getAll().size(), 3u);
}

// The hook raises an error for each stopping person. Both still stop (stops is 2), and the error
// text reaches the log instead of ending the update.
TEST_F(SLPersonManagerTest, AHookErrorIsLoggedAndTheStepGoesOn)
{
    start(personTable());
    persons->getPerson(3)->setPlayerId(0);
    persons->getPerson(5)->setPlayerId(0);
    ASSERT_EQ(scripts->doString("stops = 0\n"
                                "function sl_skills_on_person_stop(p)\n"
                                "  stops = stops + 1\n"
                                "  error('broken hook')\n"
                                "end"),
        0);
    for (int32_t id : { 3, 5 }) {
        SLPerson* person = persons->getPerson(id);
        person->setPath({ person->getPos() });
    }
    QCC::LogCapture log;
    persons->update();
    persons->update();
    EXPECT_EQ(scripts->getGlobal("stops").getInteger(), 2);
    EXPECT_TRUE(log.contains("broken hook"));
}

} // namespace person_manager_test
