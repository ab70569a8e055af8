/*
 * Tests the skill influences of an SLPerson and the person's timers. Each skill influence is a
 * record found by its name, author id and extra id, and it carries a Lua params table. The fixture
 * creates a ScriptManager before each test and destroys the person before the manager in TearDown.
 * The tests cover how influences are added, matched, removed and given params, how they are stored
 * as "name_author_extra" ids under SkillsInfluences and restored from there, how malformed ids and
 * out-of-range child names are handled, and how a daily timer is found by its name.
 */
#include "StrategicLevel/objects/SLGameObject.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLTimerCmds.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SkillInfluenceTest : public ::testing::Test {
protected:
    void SetUp() override { scripts = std::make_unique<ScriptMgr::ScriptManager>(); }
    void TearDown() override
    {
        person.reset();
        scripts.reset();
    }

    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<SLPerson> person = std::make_unique<SLPerson>(0, Attr::nullAttribute());
};

} // namespace

TEST_F(SkillInfluenceTest, FoundByNameAndBothIdsOnly)
{
    person->setSkillInfluence("Spy", 3, 7, true);
    // A match needs the same name, with the same case, and both ids.
    EXPECT_TRUE(person->hasSkillInfluence("Spy", 3, 7));
    EXPECT_FALSE(person->hasSkillInfluence("spy", 3, 7));
    EXPECT_FALSE(person->hasSkillInfluence("Spy", 4, 7));
    EXPECT_FALSE(person->hasSkillInfluence("Spy", 3, -1));
    // Removing one that is not there changes nothing; removal keeps the order.
    person->setSkillInfluence("Agent", 1, 1, true);
    person->setSkillInfluence("Guard", 2, 2, true);
    // Turning off an influence that is not there changes nothing.
    person->setSkillInfluence("Nobody", 9, 9, false);
    // Removing Agent keeps the remaining influences in their order, Spy then Guard.
    person->setSkillInfluence("Agent", 1, 1, false);
    ASSERT_EQ(person->getSkillInfluences().size(), 2u);
    EXPECT_EQ(person->getSkillInfluences()[0].name, "Spy");
    EXPECT_EQ(person->getSkillInfluences()[1].name, "Guard");
}

TEST_F(SkillInfluenceTest, ParamsAreSharedAndSettingAgainKeepsThem)
{
    person->setSkillInfluence("Spy", 3, 7, true);
    // The params table is shared with the stored influence, so a value written through this copy
    // shows up on the next lookup.
    LuaPlus::LuaObject params = person->getSkillInfluenceParams("Spy", 3, 7);
    params.setNumber("level", 5);
    EXPECT_EQ(person->getSkillInfluenceParams("Spy", 3, 7)["level"].getNumber(), 5.0);
    // Setting the same influence again adds no duplicate and keeps its params.
    person->setSkillInfluence("Spy", 3, 7, true);
    EXPECT_EQ(person->getSkillInfluences().size(), 1u);
    EXPECT_EQ(person->getSkillInfluenceParams("Spy", 3, 7)["level"].getNumber(), 5.0);
    // No match: a new empty table, and setting params does nothing.
    EXPECT_TRUE(person->getSkillInfluenceParams("Other", 3, 7)["level"].isNil());
    LuaPlus::LuaObject other = scripts->newTable();
    other.setNumber("level", 9);
    // With no matching influence, setting params neither creates one nor fails.
    person->setSkillInfluenceParams("Other", 3, 7, other);
    EXPECT_FALSE(person->hasSkillInfluence("Other", 3, 7));
    person->setSkillInfluenceParams("Spy", 3, 7, other);
    EXPECT_EQ(person->getSkillInfluenceParams("Spy", 3, 7)["level"].getNumber(), 9.0);
}

TEST_F(SkillInfluenceTest, SavedUnderSkillsInfluencesAndRestored)
{
    Attr::AttributeHandle node = Attr::createAttribute("Person", Attr::TYPE_OBJECT);
    // The base class store is called directly; with no influences it writes no SkillsInfluences
    // child.
    person->SLGameObject::store(node);
    EXPECT_FALSE(Attr::findChild(node, "SkillsInfluences"));

    person->setSkillInfluence("Spy", 3, 7, true);
    person->setSkillInfluence("Guard", -1, 2, true);
    person->getSkillInfluenceParams("Spy", 3, 7).setString("target", "Paris");
    person->SLGameObject::store(node);
    // The Id is the name, the author id and the extra id joined by underscores; a negative id is
    // written as "-1".
    EXPECT_EQ(Attr::getStringValue(Attr::getChildByPath(node, "SkillsInfluences.0.Id"), ""), "Spy_3_7");
    EXPECT_EQ(Attr::getStringValue(Attr::getChildByPath(node, "SkillsInfluences.1.Id"), ""), "Guard_-1_2");

    SLPerson fresh(1, Attr::nullAttribute());
    fresh.setSkillInfluence("Old", 0, 0, true);
    // Restoring replaces the existing list, so "Old" is gone afterwards.
    fresh.SLGameObject::restore(node);
    ASSERT_EQ(fresh.getSkillInfluences().size(), 2u);
    EXPECT_FALSE(fresh.hasSkillInfluence("Old", 0, 0));
    EXPECT_TRUE(fresh.hasSkillInfluence("Guard", -1, 2));
    EXPECT_EQ(fresh.getSkillInfluenceParams("Spy", 3, 7)["target"].getString(), "Paris");
}

TEST_F(SkillInfluenceTest, IdsOfOtherThanThreePartsGiveNoExtraId)
{
    // An Id with two parts gets extra id -1. An Id with more than three parts keeps only the first
    // part as its name, with author 0 and extra id -1.
    const std::tuple<const char*, const char*, int32_t, int32_t> cases[] = {
        { "Spy_4", "Spy", 4, -1 },
        { "Long_Name_4_5", "Long", 0, -1 },
        { "Spy_4_5", "Spy", 4, 5 },
    };
    for (const auto& [id, name, author, extra] : cases) {
        SLSkillInfluence influence;
        Attr::AttributeHandle node = Attr::createAttribute("0", Attr::TYPE_OBJECT);
        Attr::getOrCreateChild(node, "Id", Attr::TYPE_STRING)->setValueString(id);
        ASSERT_TRUE(influence.restore(node)) << id;
        EXPECT_EQ(influence.name, name) << id;
        EXPECT_EQ(influence.authorId, author) << id;
        EXPECT_EQ(influence.extraId, extra) << id;
    }
    SLSkillInfluence empty;
    // A node with no Id child is refused.
    EXPECT_FALSE(empty.restore(Attr::createAttribute("0", Attr::TYPE_OBJECT)));
    // No "_" or no name: refused with a log line, the record as it was.
    for (const char* id : { "Spy", "_4_5" }) {
        SLSkillInfluence kept("Kept", 1, 2);
        Attr::AttributeHandle node = Attr::createAttribute("0", Attr::TYPE_OBJECT);
        Attr::getOrCreateChild(node, "Id", Attr::TYPE_STRING)->setValueString(id);
        QCC::LogCapture log;
        EXPECT_FALSE(kept.restore(node)) << id;
        EXPECT_TRUE(log.contains(id)) << id;
        EXPECT_TRUE(kept.matches("Kept", 1, 2)) << id;
    }
}

TEST_F(SkillInfluenceTest, NestedTablesAndWideTextsSurviveASave)
{
    SLSkillInfluence influence("Rally", 2, 7);
    LuaPlus::LuaObject inner = scripts->newTable();
    inner.setNumber("depth", 2);
    // Nested tables, wide strings and booleans in params must survive a store and restore.
    influence.params.setObject("inner", inner);
    influence.params.setObject("title", scripts->newWString(u"Ma\u00eetre"));
    influence.params.setBoolean("done", true);
    Attr::AttributeHandle node = Attr::createAttribute("0", Attr::TYPE_OBJECT);
    influence.store(node);
    EXPECT_EQ(Attr::getStringValue(Attr::findChild(node, "Id"), ""), "Rally_2_7");
    SLSkillInfluence loaded;
    ASSERT_TRUE(loaded.restore(node));
    EXPECT_TRUE(loaded.matches("Rally", 2, 7));
    EXPECT_EQ(loaded.params["inner"]["depth"].getNumber(), 2.0);
    EXPECT_TRUE(loaded.params["title"].isWString());
    EXPECT_TRUE(loaded.params["done"].getBoolean());
}

TEST_F(SkillInfluenceTest, ChildNamesOutsideTheListAreSkipped)
{
    Attr::AttributeHandle node = Attr::createAttribute("Person", Attr::TYPE_OBJECT);
    const Attr::AttributeHandle list = Attr::createChild(node, Attr::TYPE_OBJECT, "SkillsInfluences");
    // The list is sized by its four children, and only names within 0 to 3 fill a slot. "7" and
    // "-1" are logged, "1" fills slot 1, and slot 0 keeps a default influence.
    for (const char* name : { "1", "7", "-1", "x" }) {
        Attr::AttributeHandle child = Attr::createChild(list, Attr::TYPE_OBJECT, name);
        Attr::getOrCreateChild(child, "Id", Attr::TYPE_STRING)
            ->setValueString(std::string("S") + name + "_1_2");
    }
    QCC::LogCapture log;
    person->SLGameObject::restore(node);
    EXPECT_TRUE(log.contains("\"7\""));
    EXPECT_TRUE(log.contains("\"-1\""));
    ASSERT_EQ(person->getSkillInfluences().size(), 4u);
    EXPECT_EQ(person->getSkillInfluences()[1].name, "S1");
    // The slots no child filled stay default influences.
    EXPECT_EQ(person->getSkillInfluences()[0].name, "");
    EXPECT_EQ(person->getSkillInfluences()[0].authorId, -1);
}

TEST_F(SkillInfluenceTest, PersonFindsItsTimerByName)
{
    person->addDailyProcess(new SLPersonTimerCmd("FullEvaluation", 3, "", LuaPlus::LuaObject()));
    EXPECT_NE(person->findTimer("FullEvaluation", -1), nullptr);
    EXPECT_EQ(person->findTimer("Other", -1), nullptr);
    person->setPlayerId(0); // a person out of the game has no days
    // Three daily updates are enough for the timer to be gone.
    for (int day = 0; day < 3; ++day) {
        person->dailyUpdate(day);
    }
    EXPECT_EQ(person->findTimer("FullEvaluation", -1), nullptr);
}
