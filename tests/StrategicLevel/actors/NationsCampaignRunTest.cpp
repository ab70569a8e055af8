// Nations over long headless runs: the 1914 campaign for 1000 days with a
// save and load halfway, and the fixture campaign for exact figures.
#include "NationsTestSupport.h"

#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/GameDate.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/cvars/ConfigFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

using namespace nations_test;

namespace {

// Every console variable put back when the test ends: the shipped
// configuration must not leak into the other cases of the program.
class SavedCatalogue {
public:
    SavedCatalogue()
    {
        for (const CVarDefinition& row : cvarCatalogue()) {
            m_texts.emplace_back(*row.record, (*row.record)->toString());
        }
    }
    ~SavedCatalogue()
    {
        for (const auto& [variable, text] : m_texts) {
            variable->setFromString(text.c_str());
        }
    }

private:
    std::vector<std::pair<CVar*, std::string>> m_texts;
};

// Each nation's weekly timer pays it and sets up the next week's. Timer
// tables come back from a save with strings for numbers, hence tonumber.
constexpr const char* kIncomeScript = R"(
function sl_test_income(p)
    local id = tonumber(p.id)
    local week = tonumber(p.week) + 1
    local nation = sl_get_player(id)
    nation:add_industry_ex(10 + id, 'Squads')
    nation:add_resources({ Industry = -3, Science = 2 + id % 3 })
    nation:add_timer('Income' .. week, 7, 'sl_test_income', { id = id, week = week })
end
function sl_test_start()
    for id, nation in pairs(sl_get_players()) do
        nation:add_timer('Income0', 7, 'sl_test_income', { id = id, week = 0 })
    end
end
)";

// Half an hour of game time a step: 48 steps a day, room for 14 nations.
constexpr float kStep = 1.0f / 300.0f;

class CampaignRun {
public:
    explicit CampaignRun(const Attr::AttributeHandle& gameParams)
    {
        level = std::make_unique<CStrategicLevel>();
        level->createManagers(gameParams);
        level->createWindows();
        level->setDate(makeDate(1914, 8, 4));
        players = level->getPlayersManager();
    }

    // Steps until the day counter reaches the day and every nation had it;
    // checks that no nation ran twice or missed a day.
    void runUntil(int32_t day)
    {
        while (level->getDayCounter() < day || !allAt(day)) {
            const int32_t before = level->getDayCounter();
            const bool dayDone = allAt(before);
            level->update(kStep);
            if (level->getDayCounter() != before) {
                everyNationEveryDay = everyNationEveryDay && dayDone;
            }
        }
    }

    bool allAt(int32_t day) const
    {
        for (int32_t last : players->getLastDailyUpdates()) {
            if (last != day) {
                return false;
            }
        }
        // Before the first daily step the list is not filled yet.
        return !players->getLastDailyUpdates().empty() || day == 0;
    }

    bool budgetsAreNumbers() const
    {
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            for (int32_t item = 0; item < SLBudget::kItems; ++item) {
                for (int32_t resource = 0; resource < SLBudget::kResources; ++resource) {
                    if (!std::isfinite(players->getPlayerAt(id)->getBudget()->getResource(item, resource))) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

    Attr::AttributeHandle save() const
    {
        Attr::AttributeHandle module = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
        players->store(module);
        return module;
    }

    std::unique_ptr<CStrategicLevel> level;
    SLPlayersManager* players = nullptr;
    bool everyNationEveryDay = true;
};

class NationsCampaignRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(std::filesystem::path(KELMO_DATA_DIR) / ".." / "defaults" / "config.ai",
            folder.path() / "config.ai");
        testing_support::ScopedCurrentDirectory inFolder(folder.path());
        ASSERT_TRUE(loadConfigFile("config.ai"));
        ASSERT_EQ(cv_ai_slPeaceBudgetPercentageIndustry->text,
            "Science 10, Buildings 30, Squads 30, Persons 10, Skills 10, Fort 10");
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        ASSERT_EQ(scripts->doString(kIncomeScript), 0);
    }

    Attr::AttributeHandle loadCampaign()
    {
        // The campaign's includes name their files from the game folder.
        testing_support::ScopedCurrentDirectory inGame(std::filesystem::path(KELMO_DATA_DIR) / "..");
        return Attr::loadFromXmlFile("Data/XmlFiles/GameParams.xml");
    }

    std::unique_ptr<CampaignRun> startRun(const Attr::AttributeHandle& gameParams, uint32_t seed)
    {
        crtSrand(seed);
        auto run = std::make_unique<CampaignRun>(gameParams);
        EXPECT_TRUE(run->players->setMyPlayerId(run->players->getPlayerIdByNation("France")));
        EXPECT_EQ(scripts->doString("sl_test_start()"), 0);
        return run;
    }

    SavedCatalogue savedCatalogue;
    testing_support::TempDir folder;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
};

} // namespace

TEST_F(NationsCampaignRun, AThousandDaysWithASaveHalfwayMatchAnUnbrokenRun)
{
    const Attr::AttributeHandle campaign = loadCampaign();
    ASSERT_TRUE(campaign);
    const uint32_t seed = 1914;

    auto unbroken = startRun(campaign, seed);
    ASSERT_EQ(unbroken->players->getPlayersCount(), 14);
    unbroken->runUntil(500);
    const std::string atHalf = treeText(unbroken->save());
    unbroken->runUntil(1000);
    const std::string atEnd = treeText(unbroken->save());
    EXPECT_TRUE(unbroken->everyNationEveryDay);
    EXPECT_TRUE(unbroken->budgetsAreNumbers());
    const SYSTEMTIME endDate = unbroken->level->getDate();
    unbroken.reset();

    // The same game saved at day 500 through a file, loaded into a new level.
    auto first = startRun(campaign, seed);
    first->runUntil(500);
    EXPECT_EQ(treeText(first->save()), atHalf);
    const std::string file = (folder.path() / "nations.xml").string();
    ASSERT_TRUE(Attr::saveToXmlFile(file, first->save(), true, false));
    const SYSTEMTIME date = first->level->getDate();
    const int32_t dayCounter = first->level->getDayCounter();
    const int32_t weekCounter = first->level->getWeekCounter();
    const int32_t lastDay = first->level->getLastDay();
    first.reset();

    crtSrand(seed + 1); // the save, not the generator, gives the nations back
    auto second = std::make_unique<CampaignRun>(campaign);
    const Attr::AttributeHandle loaded = Attr::loadFromXmlFile(file);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(second->players->restore(loaded));
    second->players->initPlayers(true);
    second->level->setDate(date);
    second->level->setCounters(dayCounter, weekCounter, lastDay);
    EXPECT_EQ(treeText(second->save()), atHalf);
    second->runUntil(1000);
    EXPECT_TRUE(second->everyNationEveryDay);
    EXPECT_EQ(treeText(second->save()), atEnd);
    EXPECT_EQ(formatDate(second->level->getDate(), "%d.%d.%d"), formatDate(endDate, "%d.%d.%d"));
    // The console's question of the human nation.
    ASSERT_EQ(scripts->doString("result = sl_get_player(sl_get_my_player_id()):get_resources().Industry"), 0);
    EXPECT_GT(scripts->getGlobal("result").getNumber(), 0.0);
}

TEST_F(NationsCampaignRun, FixtureCampaignGivesExactFigures)
{
    auto run = startRun(loadFixtureCampaign(), 7);
    ASSERT_EQ(run->players->getPlayersCount(), 5);
    run->runUntil(30); // the timers pay on days 7, 14, 21 and 28
    EXPECT_TRUE(run->everyNationEveryDay);
    struct Figures {
        int32_t id;
        float industry; // total
        float squads; // item 3
        float science; // total
    };
    // Each week a nation is paid 10 + id into "Squads", and Industry -3 and
    // Science 2 + id % 3 through the total. France is the human nation: its
    // "Squads" income goes to the total and is spread (30 percent to
    // "Squads"). Spending 3 from the total takes 0.5 from each item that
    // has it, all of it from "Squads" when it is the only one.
    const Figures figures[] = {
        { kFrance, 1200 + 4 * 7, 360 + 4 * 2.5f, 500 + 4 * 2 },
        { kGermany, 1600 + 4 * 8, 480 + 4 * 10.5f, 700 + 4 * 3 },
        { kNeutral, 4 * 9, 4 * 9, 4 * 4 },
        { kRebel, 4 * 10, 4 * 10, 4 * 2 },
        { kRussia, 300 + 4 * 11, 90 + 4 * 13.5f, 100 + 4 * 3 },
    };
    for (const Figures& f : figures) {
        const SLBudget* budget = run->players->getPlayerAt(f.id)->getBudget();
        EXPECT_NEAR(budget->getResource(0, 0), f.industry, 1e-3) << f.id;
        EXPECT_NEAR(budget->getResource(3, 0), f.squads, 1e-3) << f.id;
        EXPECT_NEAR(budget->getResource(0, 1), f.science, 1e-3) << f.id;
        EXPECT_EQ(run->players->getPlayerAt(f.id)->updateRating(), 1) << f.id;
    }
    EXPECT_TRUE(run->budgetsAreNumbers());
}
