// Spies and who sees a person on the small map (Arland the human nation with
// Alba, Bria and Fira; Borsk with Cora and Dova; the neutral Esta; Cordia a
// nation without land): the daily search and its chances, capture and
// watching, assassination, and the visibility rule.
#include "StrategicLevel/actors/SLEspionage.h"
#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/CCityFactors.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "StrategicLevel/map/StrategicMapFixture.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "app/AppHooks.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/math/RandomTables.h"
#include "foundation/script/ScriptManager.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <memory>

namespace espionage_test {

// Indices into the player list that makeMap builds; Cordia is added to the nation names in SetUp
// after the small map's three, so it takes index 3 and has no city of its own.
constexpr int32_t kArland = 0;
constexpr int32_t kBorsk = 1;
constexpr int32_t kNeutral = 2;
constexpr int32_t kCordia = 3;

// The smallest table the espionage cases need. General is the only army profession, and a single
// level costs 100 experience; SetUp hands it to SLPersonAbilities before any profession is added.
const char* kProfessions = "<root><object name=\"GameParams\">"
                           "<object name=\"PersonProfessions\">"
                           "<object name=\"General\"><boolean name=\"IsArmy\" value=\"true\" /></object>"
                           "<object name=\"Leader\"><boolean name=\"IsArmy\" value=\"false\" /></object>"
                           "<object name=\"Spy\"><boolean name=\"IsArmy\" value=\"false\" /></object>"
                           "</object><object name=\"ProfessionLevels\">"
                           "<object name=\"1\"><integer name=\"DExp\" value=\"100\" /></object>"
                           "</object></object></root>";

// Runs each case on the small strategic map with a person manager, squad types and a script
// manager. It also forces frand() draws and records message boxes, so the chance checks come out
// the same on every run.
class SLEspionageTest : public testing_support::StrategicMapFixture {
protected:
    void SetUp() override
    {
        // The limits leave room for the levels the cases use (up to Spy 4 plus Leader 2). A zero
        // radius of 0 and 10 per level give a Spy 3 a radius of 30.
        cv_ai_slPersonMaxProfessions->setFromString("3");
        cv_ai_slPersonMaxLevel->setFromString("10"); // the levels the cases give
        cv_ai_slPersonProfessionZeroRad->setFromString("0");
        cv_ai_slPersonProfessionKRad->setFromString("10");
        useSmallMap();
        // Must come before makeMap, which creates one player per listed nation.
        nations.push_back("Cordia");
        makeMap();
        players->setMyPlayerId(kArland);
        // Every player is registered with the relations table before setRelation writes pairs
        // between them.
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            relations->addPlayer(id);
        }
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        abilityParams = Attr::parseAttributeXml(kProfessions);
        // Set before any person is made, so that addProfession can find General, Leader and Spy.
        SLPersonAbilities::setGameParams(abilityParams);
        squadParams = Attr::loadFromXmlFile(std::string(KELMO_FIXTURES_DIR) + "/squads/GameParams.xml");
        squads = std::make_unique<SLSquadManager>(squadParams, "OptionsDifficulty_Easy");
        squads->loadSquadTypes();
        persons = std::make_unique<SLPersonManager>(Attr::nullAttribute());
        // The cursor at set-up is the point that nextDraw rewinds to, so every forced draw lands
        // in the same table slot.
        savedCursor = g_randomFloatCursor;
        // Message boxes are recorded, not shown; returning true lets the caller go on as if the
        // box had been accepted.
        appHooks().showMsgBoxHT = [this](int32_t, const WString& title, const std::string& actions,
                                      const std::string& key, const std::string&) {
            boxes.push_back({ title, actions, key });
            return true;
        };
        appHooks().setMsgBoxHTWidgetText
            = [this](const std::string& name, const WString& text) { widgets.emplace_back(name, text); };
    }

    // Undoes SetUp in reverse: hooks first, then the random table, then the persons before the
    // squads and the ability table they depend on, and finally the map.
    void TearDown() override
    {
        appHooks().showMsgBoxHT = nullptr;
        appHooks().setMsgBoxHTWidgetText = nullptr;
        g_randomFloatCursor = savedCursor;
        // Puts back the table entry that nextDraw replaced.
        g_randomFloatTable[static_cast<uint16_t>(savedCursor + 1)] = savedDraw;
        persons.reset();
        squads.reset();
        SLPersonAbilities::setGameParams(Attr::nullAttribute());
        scripts.reset();
        testing_support::StrategicMapFixture::TearDown();
    }

    // A person of the nation at the point with professions at levels
    // (radius 10 a level).
    SLPerson* addPerson(
        int32_t playerId, const Vector3& at, std::initializer_list<std::pair<const char*, int>> levels)
    {
        // The base-class setPos places the person without the SLPerson move handling that the last
        // test exercises through SLPerson::setPos.
        SLPerson* person = persons->addPerson(playerId);
        person->SLMovableGameObject::setPos(at);
        // The nation's personIds list is filled by hand; retire takes the id out again through
        // removePerson.
        players->getPlayer(playerId)->personIds.push_back(person->getId());
        for (const auto& [name, level] : levels) {
            person->getAbilities()->addProfession(name);
            person->getAbilities()->setProfessionLevel(name, level);
        }
        return person;
    }
    // Out of its nation and the game, so that no search meets it again.
    void retire(SLPerson* person)
    {
        // A person whose player lookup gives null is only taken out of the game.
        if (SLPlayer* owner = person->getPlayer()) {
            owner->removePerson(person->getId());
        }
        person->removeFromGame();
    }
    SLSpyAbility* spyOf(SLPerson* person) const { return person->getAbilities()->getSpyAbility(); }

    void giveSquads(SLPerson* person)
    {
        // Reuses the person's army if there is one; the squad type comes from the fixture's squads
        // GameParams. An ASSERT failure here returns only from this helper.
        SLArmy* army = person->getArmy() != nullptr ? person->getArmy() : person->createArmy();
        ASSERT_NE(army->addNewSquad("Infantry_France"), nullptr);
    }
    // Relations are stored per ordered pair, so both directions are written; the visibility test
    // later sets only one direction on purpose.
    void setRelation(int32_t a, int32_t b, int32_t type)
    {
        relations->setRelationType(a, b, type);
        relations->setRelationType(b, a, type);
    }
    // The next frand() gives the value.
    void nextDraw(float value)
    {
        // Rewinds the cursor and overwrites the slot after it, so the next frand() returns value.
        // The uint16_t cast makes the slot index wrap around the table.
        savedDraw = g_randomFloatTable[static_cast<uint16_t>(savedCursor + 1)];
        g_randomFloatCursor = savedCursor;
        g_randomFloatTable[static_cast<uint16_t>(savedCursor + 1)] = value;
    }
    // Cases place persons at a city's figure position or at a small offset from it.
    Vector3 pos(const std::string& name) const { return city(name)->getFishPos(); }
    bool isCaptiveOf(int32_t playerId, const SLPerson* person) const
    {
        const std::vector<int32_t>& ids = players->getPlayer(playerId)->captiveIds;
        return std::find(ids.begin(), ids.end(), person->getId()) != ids.end();
    }

    struct Box {
        WString title;
        std::string actions;
        std::string key;
    };

    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    Attr::AttributeHandle abilityParams;
    Attr::AttributeHandle squadParams;
    std::unique_ptr<SLSquadManager> squads;
    std::unique_ptr<SLPersonManager> persons;
    std::vector<Box> boxes;
    std::vector<std::pair<std::string, WString>> widgets;
    uint16_t savedCursor = 0;
    // Each SavedCVar is a member built before SetUp runs, so it holds the cvar as it was before
    // the test changed it.
    testing_support::SavedCVar savedMaxLevel { cv_ai_slPersonMaxLevel };
    float savedDraw = 0.0f;
    testing_support::SavedCVar maxProfessions { cv_ai_slPersonMaxProfessions };
    testing_support::SavedCVar zeroRadius { cv_ai_slPersonProfessionZeroRad };
    testing_support::SavedCVar levelRadius { cv_ai_slPersonProfessionKRad };
};

// Each case is tried with the draw just below and just above its chance. Below, the spy is found:
// it is captured on Arland's ground (Alba) and only watched on neutral ground (Esta). The Esta
// rows show each point of secretiveness taking 0.06 from the chance: 0 gives 0.38, 1 gives 0.32, 2
// gives 0.26.
TEST_F(SLEspionageTest, TheDailySearchFindsASpyWithTheChanceOfBothSidesLevels)
{
    // Searcher: levels 5 in all, "Spy" 3; spy: levels 4 in all, "Spy" 2.
    struct Case {
        const char* where;
        float secretiveness;
        float efficiency;
        float chance;
    };
    const Case cases[] = {
        { "Esta", 1.0f, 0.0f, 0.32f },
        { "Esta", 2.0f, 0.0f, 0.26f },
        { "Esta", 0.0f, 0.0f, 0.38f },
        { "Alba", 1.0f, 0.5f, 0.29f },
    };
    for (const Case& c : cases) {
        for (const float offset : { -0.005f, 0.005f }) {
            SCOPED_TRACE(std::string(c.where) + " secretiveness " + std::to_string(c.secretiveness)
                + " draw offset " + std::to_string(offset));
            // Reset first so that the previous case's efficiency does not carry over into this
            // one.
            players->getPlayer(kArland)->getFactors()->reset();
            players->getPlayer(kArland)->getFactors()->addValue(ftEnemySpyEfficiency, c.efficiency);
            // Searcher and spy stand one unit apart, well inside a Spy 3 searcher's radius of 30.
            SLPerson* searcher = addPerson(kArland, pos(c.where), { { "Spy", 3 }, { "Leader", 2 } });
            SLPerson* spy = addPerson(
                kBorsk, pos(c.where) + Vector3(1.0f, 0.0f, 0.0f), { { "Spy", 2 }, { "Leader", 2 } });
            // Each case sets secretiveness directly on the spy's ability.
            spyOf(spy)->secretiveness = c.secretiveness;
            nextDraw(c.chance + offset);
            spyOf(searcher)->searchForSpies();
            // A draw below the chance means the spy is found.
            const bool found = offset < 0.0f;
            const bool home = std::string(c.where) == "Alba";
            EXPECT_EQ(isCaptiveOf(kArland, spy), found && home);
            EXPECT_EQ(spyOf(spy)->watchers.size(), found && !home ? 1u : 0u);
            // Retired persons stay in the manager but not in any nation, so the next case's search
            // meets only the new pair.
            retire(searcher);
            retire(spy);
        }
    }
}

// With a zero draw only the rules decide. An enemy spy on Arland's ground (Bria) is captured. An
// ally's spy is ignored. A spy with squads is neither captured nor watched. A quest person is
// watched instead of captured.
TEST_F(SLEspionageTest, OnlyFoundSpiesOfOtherSidesOnCatchableGroundAreCaptured)
{
    // Cordia must be an ally of Arland for the "spy of an ally" case.
    setRelation(kArland, kCordia, rtAllies);
    SLPerson* searcher = addPerson(kArland, pos("Bria"), { { "Spy", 3 } });
    struct Case {
        const char* name;
        int32_t nation;
        bool squads;
        bool quest;
        bool captured;
        bool watched;
    };
    const Case cases[] = {
        { "enemy spy", kBorsk, false, false, true, false },
        { "spy of an ally", kCordia, false, false, false, false },
        { "spy with squads", kBorsk, true, false, false, false },
        { "quest person", kBorsk, false, true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so that the count below covers only this search.
        boxes.clear();
        SLPerson* spy = addPerson(c.nation, pos("Bria") + Vector3(1.0f, 0.0f, 0.0f), { { "Spy", 1 } });
        if (c.squads) {
            giveSquads(spy);
        }
        // Written every case, so a case without the quest flag also clears it.
        spy->setFlag(SLPERSON_QUEST_PERSON, c.quest);
        nextDraw(0.0f);
        spyOf(searcher)->searchForSpies();
        EXPECT_EQ(isCaptiveOf(kArland, spy), c.captured);
        EXPECT_EQ(spyOf(spy)->watchers.size(), c.watched ? 1u : 0u);
        // The human nation's own catch is told in the espionage box that
        // lets it decide the captive's fate.
        ASSERT_EQ(boxes.size(), c.captured ? 1u : 0u);
        if (c.captured) {
            EXPECT_EQ(boxes[0].key, "IDS_MSG_OnSpyFindingMyPlayer");
            EXPECT_EQ(boxes[0].actions, "OK|sl_get_player(0):process_captives()");
        }
        retire(spy);
    }
}

// A spy found on neutral ground gains the searcher as a watcher. Through that watcher it becomes
// visible to the watcher's ally Arland but not to the neutral nation. It stays watched only while
// it is within the watcher's radius, which is 30 for Spy 3.
TEST_F(SLEspionageTest, AWatchedSpyIsSeenByTheWatchersSideUntilItLeavesTheRadius)
{
    setRelation(kArland, kCordia, rtAllies);
    SLPerson* watcher = addPerson(kCordia, pos("Esta"), { { "Spy", 3 } });
    SLPerson* spy = addPerson(kBorsk, pos("Esta") + Vector3(1.0f, 0.0f, 0.0f), { { "Spy", 1 } });
    // Before any search, Arland has no way to see the spy: it has no squads and no watcher.
    EXPECT_FALSE(spy->isVisibleForPlayer(kArland, true));
    nextDraw(0.0f);
    spyOf(watcher)->searchForSpies();
    ASSERT_EQ(spyOf(spy)->watchers, (std::vector<int32_t> { watcher->getId() }));
    EXPECT_TRUE(spyOf(spy)->isDetectedBy(kArland));
    EXPECT_TRUE(spy->isVisibleForPlayer(kArland, true));
    EXPECT_FALSE(spyOf(spy)->isDetectedBy(kNeutral));

    // Adding a watcher that is already listed keeps a single entry.
    spyOf(spy)->addAntiSpyWatcher(watcher->getId());
    EXPECT_EQ(spyOf(spy)->watchers.size(), 1u);
    // One unit apart, inside the radius of 30, so the update keeps the watcher.
    spyOf(spy)->updateAntiSpyWatchers();
    EXPECT_EQ(spyOf(spy)->watchers.size(), 1u);
    // 31 units is past the Spy 3 radius of 30, so the next update drops the watcher and with it
    // Arland's sight of the spy.
    spy->SLMovableGameObject::setPos(pos("Esta") + Vector3(31.0f, 0.0f, 0.0f));
    spyOf(spy)->updateAntiSpyWatchers();
    EXPECT_TRUE(spyOf(spy)->watchers.empty());
    EXPECT_FALSE(spy->isVisibleForPlayer(kArland, true));
}

// The chance is the spy level times the bonus times 0.01, divided by the target's
// antiKillerFactor. A draw equal to the chance still succeeds, as in case two with 0.5 against
// 0.5. A killed target is dead, out of the game and out of its nation's personIds.
TEST_F(SLEspionageTest, AssassinationSucceedsWhenLevelBonusAndDefenceBeatTheDraw)
{
    struct Case {
        float antiKiller;
        float draw;
        bool success;
    };
    // 4 x 50 x 0.01 = 2 beats every draw; with the factor 4 it is 0.5.
    const Case cases[] = { { 1.0f, 0.99f, true }, { 4.0f, 0.5f, true }, { 4.0f, 0.51f, false } };
    SLPerson* spy = addPerson(kArland, pos("Alba"), { { "Spy", 4 } });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.antiKiller) + " " + std::to_string(c.draw));
        // A fresh target per case, since a successful case takes the previous one out of the game.
        SLPerson* target = addPerson(kBorsk, pos("Cora"), { { "Leader", 1 } });
        target->antiKillerFactor = c.antiKiller;
        nextDraw(c.draw);
        EXPECT_EQ(spyOf(spy)->tryAssassinate(target, 50.0f), c.success);
        EXPECT_EQ(target->isDead(), c.success);
        EXPECT_EQ(target->isInGame(), !c.success);
        const std::vector<int32_t>& ids = players->getPlayer(kBorsk)->personIds;
        EXPECT_EQ(std::find(ids.begin(), ids.end(), target->getId()) == ids.end(), c.success);
    }
    // A null target fails without a draw being needed.
    EXPECT_FALSE(spyOf(spy)->tryAssassinate(nullptr, 50.0f));
}

// A main person's defence comes from the city whose zone it stands in. Cora's main_person_defence
// of 2 halves the chance from 1.0 to 0.5, which loses to the draw of 0.6. The far point lies in no
// zone, so 1.0 beats 0.6.
TEST_F(SLEspionageTest, AMainPersonIsGuardedByItsZoneCitysDefenceAndOutsideEveryZoneByNone)
{
    city("Cora")->getFactors()->main_person_defence = 2.0f;
    SLPerson* spy = addPerson(kArland, pos("Alba"), { { "Spy", 4 } });
    struct Case {
        const char* name;
        Vector3 at;
        bool success;
    };
    // 4 x 25 x 0.01 = 1.0 against the draw 0.6; halved in Cora.
    const Case cases[] = { { "in Cora's zone", pos("Cora"), false },
        { "outside every zone", Vector3(-50000.0f, 0.0f, 50000.0f), true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SLPerson* target = addPerson(kBorsk, c.at, { { "Leader", 1 } });
        // Setting the nation's MainPersonId is what makes isMainPerson true for this target.
        players->getPlayer(kBorsk)->MainPersonId = target->getId();
        ASSERT_TRUE(target->isMainPerson());
        nextDraw(0.6f);
        EXPECT_EQ(spyOf(spy)->tryAssassinate(target, 25.0f), c.success);
    }
}

// The script calls work on the spy. On the general, which has no spy ability, they do nothing but
// still raise no error, since doString returns 0. Secretiveness starts at 1, so adding -0.4 gives
// 0.6, and adding -5 stops at 0. The spy's level 4 times the bonus 100 times 0.01 is 4, which
// beats the zero draw.
TEST_F(SLEspionageTest, ScriptsSwitchTheSearchAndChangeSecretivenessOfSpiesOnly)
{
    SLPerson* spy = addPerson(kArland, pos("Alba"), { { "Spy", 4 } });
    SLPerson* general = addPerson(kArland, pos("Alba"), { { "Leader", 1 } });
    SLPerson* target = addPerson(kBorsk, pos("Cora"), { { "Leader", 1 } });
    scripts->setGlobal("spy", persons->createScriptObject(spy));
    scripts->setGlobal("general", persons->createScriptObject(general));
    scripts->setGlobal("target", persons->createScriptObject(target));
    ASSERT_EQ(scripts->doString("spy:set_spy_search_enabled(false) spy:add_spy_secretiveness(-0.4) "
                                "general:add_spy_secretiveness(1) general:set_spy_search_enabled(false)"),
        0);
    EXPECT_FALSE(spyOf(spy)->searchEnabled);
    EXPECT_FLOAT_EQ(spyOf(spy)->secretiveness, 0.6f);
    ASSERT_EQ(scripts->doString("spy:add_spy_secretiveness(-5)"), 0);
    EXPECT_EQ(spyOf(spy)->secretiveness, 0.0f);
    nextDraw(0.0f);
    ASSERT_EQ(scripts->doString("a = general:try_assassinate_person(target, 100) "
                                "b = spy:try_assassinate_person(target, 100)"),
        0);
    // The general has no spy ability, so his attempt fails; only the spy's attempt kills.
    EXPECT_FALSE(scripts->getGlobal("a").getBoolean());
    EXPECT_TRUE(scripts->getGlobal("b").getBoolean());
    EXPECT_TRUE(target->isDead());
}

// Arland sees a foreign army on its own or allied ground, or when the army is strictly inside the
// view of one of its persons. The general at Esta+20 has Leader 2 and so a radius of 20: 19.5 away
// is inside it, but exactly 20 away is not. The owner nation always sees its own army, and an
// ally's person is always visible.
TEST_F(SLEspionageTest, ForeignPersonsShowOnAlliedGroundOrStrictlyWithinAnObserversView)
{
    setRelation(kArland, kCordia, rtAllies);
    SLPerson* general = addPerson(kArland, pos("Esta") + Vector3(0.0f, 0.0f, 20.0f), { { "Leader", 2 } });
    SLPerson* army = addPerson(kBorsk, pos("Cora"), { { "Leader", 1 } });
    giveSquads(army);
    SLPerson* ally = addPerson(kCordia, pos("Cora"), {});
    struct Case {
        const char* name;
        Vector3 at;
        bool visible;
    };
    const Case cases[] = {
        { "on its own ground, far away", pos("Cora"), false },
        { "on our ground", pos("Alba"), true },
        { "on neutral ground just inside the view", pos("Esta") + Vector3(0.0f, 0.0f, 0.5f), true },
        { "on neutral ground exactly at the view's edge", pos("Esta"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        army->SLMovableGameObject::setPos(c.at);
        EXPECT_EQ(army->isVisibleForPlayer(kArland, true), c.visible);
        // Its own side and the allies of its nation always see it.
        EXPECT_TRUE(army->isVisibleForPlayer(kBorsk, true));
    }
    EXPECT_TRUE(ally->isVisibleForPlayer(kArland, true));
    // Leader level 2 times 10 per level gives 20, the radius the edge cases depend on.
    EXPECT_EQ(general->getAbilities()->getLargestRadius(), 20.0f);

    // Allied ground shows a foreign army too.
    relations->setRelationType(kArland, kNeutral, rtAllies);
    // 50 units from the general, outside his view, so only the allied ground can show the army
    // here.
    army->SLMovableGameObject::setPos(pos("Esta") + Vector3(0.0f, 0.0f, -30.0f));
    EXPECT_TRUE(army->isVisibleForPlayer(kArland, true));

    // A spy without squads stays hidden even on the observer's own ground.
    SLPerson* spy = addPerson(kBorsk, pos("Bria"), { { "Spy", 1 } });
    EXPECT_FALSE(spy->isVisibleForPlayer(kArland, true));
    giveSquads(spy);
    EXPECT_TRUE(spy->isVisibleForPlayer(kArland, true));
}

// A figure that keeps what it was told.
class RecordingFish : public SLMovableFish {
public:
    void setVisible(bool on) override
    {
        told.push_back(on);
        SLMovableFish::setVisible(on);
    }
    std::vector<bool> told;
};

// updateVisibilityForMyPlayer gives each figure the result of its person's visibility for Arland.
// The own general gets true, and the army in Cora, far from any Arland view, gets false. A person
// of nation -1 is skipped entirely.
TEST_F(SLEspionageTest, TheHumanNationsViewIsPassedToEachFiguresSetter)
{
    SLPerson* general = addPerson(kArland, pos("Esta") + Vector3(0.0f, 0.0f, 20.0f), { { "Leader", 2 } });
    SLPerson* army = addPerson(kBorsk, pos("Cora"), { { "Leader", 1 } });
    giveSquads(army);
    // A person of nation -1 belongs to no player.
    SLPerson* stray = persons->addPerson(-1);
    std::vector<RecordingFish*> figures;
    for (SLPerson* person : { general, army, stray }) {
        auto fish = std::make_unique<RecordingFish>();
        figures.push_back(fish.get());
        person->setFish(std::move(fish));
    }
    persons->updateVisibilityForMyPlayer();
    EXPECT_EQ(figures[0]->told, std::vector<bool> { true });
    // The figure's own setter turns its drawing off, not only its flag.
    EXPECT_EQ(figures[1]->told, std::vector<bool> { false });
    EXPECT_FALSE(figures[1]->visible);
    // A person of no nation keeps its figure as it is.
    EXPECT_TRUE(figures[2]->told.empty());

    // 19.5 from the general, inside his radius of 20, so the next update tells the army's figure
    // true.
    army->SLMovableGameObject::setPos(pos("Esta") + Vector3(0.0f, 0.0f, 0.5f));
    persons->updateVisibilityForMyPlayer();
    EXPECT_EQ(figures[1]->told, (std::vector<bool> { false, true }));
    EXPECT_TRUE(figures[1]->visible);
}

// A foreign person's SLPerson::setPos checks its visibility for Arland again. When hidden, its
// figure is told false and Arland's selection of it is dropped; coming back into a view tells the
// figure true. An own person's move does not call its figure's setter.
TEST_F(SLEspionageTest, AForeignPersonsMoveShowsOrHidesItsFigureAndDropsOurSelectionOfIt)
{
    SLPerson* general = addPerson(kArland, pos("Esta") + Vector3(0.0f, 0.0f, 20.0f), { { "Leader", 2 } });
    SLPerson* army = addPerson(kBorsk, pos("Cora"), { { "Leader", 1 } });
    giveSquads(army);
    auto ownFigure = std::make_unique<RecordingFish>();
    auto armyFigure = std::make_unique<RecordingFish>();
    RecordingFish* ours = ownFigure.get();
    RecordingFish* theirs = armyFigure.get();
    general->setFish(std::move(ownFigure));
    army->setFish(std::move(armyFigure));
    // Arland's selection helper, the one that must let go of the army once it is hidden.
    CSLSelectHelper* selection = players->getPlayer(kArland)->getSelectHelper();
    selection->selectPerson(army, true);
    ASSERT_TRUE(army->isSelected());

    // On its own ground far from our people: hidden, and no longer ours to
    // look at.
    army->setPos(pos("Cora") + Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(theirs->told, std::vector<bool> { false });
    EXPECT_FALSE(army->isSelected());
    EXPECT_EQ(selection->getSelectedPerson(), nullptr);

    // Our general's own moves leave his figure alone.
    general->setPos(pos("Alba"));
    EXPECT_EQ(general->getPos(), pos("Alba"));
    EXPECT_TRUE(ours->told.empty());
    // Moved through the base setPos, so that the army's step to Cora, 10 units away, is inside the
    // general's radius of 20.
    general->SLMovableGameObject::setPos(pos("Cora") + Vector3(0.0f, 0.0f, 10.0f));

    // Within his view the army's next step brings its figure back.
    army->setPos(pos("Cora"));
    EXPECT_EQ(theirs->told, (std::vector<bool> { false, true }));
    EXPECT_TRUE(theirs->visible);
}

} // namespace espionage_test
