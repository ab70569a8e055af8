// The shipped campaign's buildings, squads and technologies ordered in every
// city and nation for 1000 days; a save at day 300 loaded again runs on
// exactly as the unbroken game.
#include "ConstructionTestSupport.h"

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/cities/CCityFactors.h"
#include "foundation/text/StringUtils.h"
#include "support/TempDir.h"
#include "support/MessageStoreSupport.h"

#include <filesystem>
#include <sstream>

namespace construction_test {

namespace {

class CampaignConstructionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Links the shipped data into the temp dir as "Data". The here member has already made the
        // temp dir current, so the relative paths find the shipped files.
        std::filesystem::create_directory_symlink(KELMO_DATA_DIR, temp.path() / "Data");
        // The tech amount is kept and set back in TearDown after the game is dropped.
        savedSlots = cv_ai_slScienceAgeTechAmount->intValue();
        cv_ai_slScienceAgeTechAmount->setInt(6); // as the shipped config.ai has it
        gameParams = Attr::loadFromXmlFile("Data\\XmlFiles\\GameParams.xml");
        ASSERT_TRUE(gameParams);
        // The message store is emptied so the later count sees only this test's messages.
        testing_support::messageStore().clear();
    }
    void TearDown() override
    {
        dropGame();
        cv_ai_slScienceAgeTechAmount->setInt(savedSlots);
        testing_support::messageStore().clear();
    }

    void newGame()
    {
        dropGame();
        // Seed 7 lets every newGame start from the same random state.
        crtSrand(7);
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        relations = std::make_unique<CRelationsManager>();
        // Built in order: scripts, relations, squads with their types, players with France as the
        // own nation, then cities with their start params.
        squads = std::make_unique<SLSquadManager>(gameParams, "OptionsDifficulty_Easy");
        squads->loadSquadTypes();
        players = std::make_unique<SLPlayersManager>("CampaignDefault", gameParams);
        players->setMyPlayerId(players->getPlayerIdByNation("France"));
        cities = std::make_unique<SLCityManager>(gameParams, SLCityManager::kCitiesFile);
        cities->applyStartParams();
    }
    void dropGame()
    {
        // Released in the reverse order of creation.
        cities.reset();
        players.reset();
        squads.reset();
        relations.reset();
        scripts.reset();
    }

    // Every tenth day, for each nation whose waiting queue is empty: the
    // nation orders the first technology it has not, and each of its cities
    // the first building it may and a squad of its nation.
    void order()
    {
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            SLScience* science = players->getPlayer(id)->getScience();
            // A nation with a waiting query orders no technology that round.
            if (!players->getPlayer(id)->getConstructionStack()->getWaitingQueue().empty()) {
                continue;
            }
            std::vector<TechDesc*> open;
            // The first state-0 technology with a non-empty name is queued, one per nation.
            science->getTechsInState(0, open);
            for (TechDesc* tech : open) {
                if (!tech->Name.empty()) {
                    science->addToResearch(tech->Name, 0.0f, true, true);
                    break;
                }
            }
        }
        // Buildings by their science cost, then industry: science is scarce.
        std::vector<std::pair<std::pair<int32_t, int32_t>, std::string>> costs;
        const Attr::AttributeHandle& table = Attr::findChild(gameParams, "StrategicCityBuildings");
        for (auto it = Attr::childrenBegin(table); it != Attr::childrenEnd(table); ++it) {
            // Each building is keyed by (science, industry), with a missing value read as 0.
            // Sorting then also compares ids, so the order is fixed from run to run.
            costs.push_back({ { Attr::getIntegerValue(Attr::findChild(it->second, "science"), 0),
                                  Attr::getIntegerValue(Attr::findChild(it->second, "industry"), 0) },
                it->first });
        }
        std::sort(costs.begin(), costs.end());
        std::vector<std::string> cheapestFirst;
        for (const auto& entry : costs) {
            cheapestFirst.push_back(entry.second);
        }
        std::vector<SLSquadParams*> types;
        for (const auto& city : cities->getCities()) {
            SLPlayer* owner = city->getPlayer();
            // Skips cities with no owner, rebel or neutral ones, and those whose owner still has a
            // waiting query.
            if (owner == nullptr || owner->isRebel() || owner->isNeutral()
                || !owner->getConstructionStack()->getWaitingQueue().empty()) {
                continue;
            }
            SLCityBuildings* buildings = city->getBuildings();
            for (const std::string& id : cheapestFirst) {
                // Orders the first building in cheapest order that is not built, in progress,
                // queued by the nation or disabled: at most one per city each round.
                if (!buildings->isBuilt(id) && !buildings->isBuilding(id) && !buildings->isQueuedByNation(id)
                    && !buildings->isBuildingDisabled(id)) {
                    city->getConstructionStack()->orderBuilding(id);
                    break;
                }
            }
            types.clear();
            squads->getTypesOfNation(types, owner->getNation());
            // Picks the squad type with the lowest (science, industry) pair. min_element keeps the
            // first of equal types, so ties go to the earlier type in the list.
            const auto cheapest
                = std::min_element(types.begin(), types.end(), [](const auto* a, const auto* b) {
                      return std::make_pair(a->SquadScienceCost, a->SquadIndustryCost)
                          < std::make_pair(b->SquadScienceCost, b->SquadIndustryCost);
                  });
            if (cheapest != types.end()) {
                city->getConstructionStack()->orderSquad(
                    city->getConstructionStack(), (*cheapest)->name, true);
            }
        }
    }

    void runDays(int32_t first, int32_t last)
    {
        for (int32_t day = first; day <= last; ++day) {
            // Orders are placed on days 1, 11, 21 and so on.
            if (day % 10 == 1) {
                order();
            }
            for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
                // Each day the nations' queues and science run before the cities, in the same
                // order in both runs.
                players->getPlayer(id)->getConstructionStack()->processWaitingQueue();
                players->getPlayer(id)->getScience()->update(day);
            }
            cities->dailyUpdate(day);
            // The invariants are checked after every day.
            checkQueues();
        }
    }

    // Every waiting query can be started by someone; city queues hold room.
    void checkQueues()
    {
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            for (const CSLBaseConstructionQuery* query :
                players->getPlayer(id)->getConstructionStack()->getWaitingQueue()) {
                // Each waiting query must name a stack that can start it.
                ASSERT_NE(query->stack, nullptr);
            }
        }
        for (const auto& city : cities->getCities()) {
            ASSERT_LE(city->getConstructionStack()->squadQueries.size(),
                SLLocalConstructionStack::kMaxSquadQueries);
        }
    }

    int32_t countBuilt() const
    {
        int32_t built = 0;
        for (const auto& city : cities->getCities()) {
            built += static_cast<int32_t>(city->getBuildings()->getBuilt().size());
        }
        return built;
    }

    std::string fingerprint() const
    {
        // The state as text: per nation its budget, age, waiting queue and research times; per
        // city its owner, population, army, buildings and queries.
        std::ostringstream out;
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            const SLPlayer* player = players->getPlayer(id);
            out << player->getNation() << " " << player->getBudget()->getResource(0, 0) << " "
                << player->getBudget()->getResource(0, 1) << " age " << player->getScience()->CurrentAge
                << " [";
            for (const CSLBaseConstructionQuery* query : player->getConstructionStack()->getWaitingQueue()) {
                out << query->QueryType << ":" << wideToString(query->visibleName) << ",";
            }
            out << "] research";
            for (const TechDesc* tech : player->getScience()->getResearchList()) {
                out << " " << tech->Name << "@" << tech->CurrentTime;
            }
            out << "\n";
        }
        for (const auto& city : cities->getCities()) {
            out << city->getName() << " " << city->getPlayerId() << " " << city->getFactors()->population
                << " " << city->getArmy()->getCount() << " built";
            for (const std::string& id : city->getBuildings()->getBuilt()) {
                out << " " << id;
            }
            for (const auto& query : city->getConstructionStack()->buildingQueries) {
                out << " +" << query->BuildingId << "@" << query->Remained;
            }
            for (const auto& query : city->getConstructionStack()->squadQueries) {
                out << " *" << query->Type << "@" << query->Remained;
            }
            out << "\n";
        }
        return out.str();
    }

    static void expectSameLines(const std::string& actual, const std::string& expected)
    {
        const std::vector<std::string> a = split(actual, "\n");
        const std::vector<std::string> b = split(expected, "\n");
        // Line counts are compared first so that the loop never reads past either list.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i], b[i]) << "line " << i;
        }
    }

    testing_support::TempDir temp;
    testing_support::ScopedCurrentDirectory here { temp.path() };
    int32_t savedSlots = 0;
    Attr::AttributeHandle gameParams;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CRelationsManager> relations;
    std::unique_ptr<SLSquadManager> squads;
    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<SLCityManager> cities;
};

} // namespace

TEST_F(CampaignConstructionTest, AThousandDaysOfOrdersAndASaveAtDay300MatchAnUnbrokenRun)
{
    newGame();
    const int32_t startBuilt = countBuilt();
    // The first 300 days, then a save of squads, players and cities.
    runDays(1, 300);
    const Attr::AttributeHandle module = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    squads->store(module);
    players->store(module);
    cities->store(module);
    // The budget's text form keeps six decimals: both runs go on from the
    // amounts as saved.
    for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
        // Both runs go on from the budget amounts as the text holds them, so the running game's
        // budgets are restored from the save as well.
        ASSERT_TRUE(players->getPlayer(id)->getBudget()->restore(
            Attr::findPath(module, "SLPlayersManager.Player_" + std::to_string(id))));
    }
    const std::string atSave = fingerprint();
    // Both runs reseed with 300 before days 301 to 1000.
    crtSrand(300);
    runDays(301, 1000);
    const std::string unbroken = fingerprint();

    // Buildings were raised, squads recruited and technologies researched.
    // Science is scarce in 1914: a few buildings a year across the map.
    EXPECT_GT(countBuilt(), startBuilt + 10);
    EXPECT_GT(testing_support::messageStore().count("IDS_MSG_OnTechDevelopingDone"), 10);
    int32_t squadsRaised = 0;
    for (const auto& city : cities->getCities()) {
        squadsRaised += city->getArmy()->getCount();
    }
    EXPECT_GT(squadsRaised, 10);

    // newGame drops and rebuilds everything with seed 7. The restores then follow the order used
    // by store.
    newGame();
    ASSERT_TRUE(squads->restore(module));
    ASSERT_TRUE(players->restore(module));
    ASSERT_TRUE(cities->restore(module));
    // The loaded game must match the state at the save line for line, and after 700 more days it
    // must match the unbroken run.
    expectSameLines(fingerprint(), atSave);
    crtSrand(300);
    runDays(301, 1000);
    expectSameLines(fingerprint(), unbroken);
}

} // namespace construction_test
