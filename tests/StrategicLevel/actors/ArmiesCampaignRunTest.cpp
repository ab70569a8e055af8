// Armies over the 1914 campaign: every nation's squad types load, the start
// script's garrisons and commanders' armies are built, 1000 days of upkeep
// with recruiting, losses and lowered limits keep every army sound, and a
// save and load of all armies through a file changes nothing but the
// armies' identifiers.
#include "NationsTestSupport.h"

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

// The campaign's nations, cities, commanders and squads, built the way the
// start script builds them.
class ArmiesWorld {
public:
    // Construction order: players first, then squads at normal difficulty with their types loaded,
    // then cities from the cities file with their start figures, then an empty person manager. The
    // directory change stays in force to the end of the constructor.
    ArmiesWorld(const Attr::AttributeHandle& gameParams, ScriptMgr::ScriptManager& scripts)
        : m_scripts(scripts)
    {
        players = std::make_unique<SLPlayersManager>("CampaignDefault", gameParams);
        squads = std::make_unique<SLSquadManager>(gameParams, "OptionsDifficulty_Normal");
        squads->loadSquadTypes();
        // The city figures' file is named from the game folder.
        testing_support::ScopedCurrentDirectory inGame(std::filesystem::path(KELMO_DATA_DIR) / "..");
        cities = std::make_unique<SLCityManager>(gameParams, SLCityManager::kCitiesFile);
        cities->applyStartParams();
        persons = std::make_unique<SLPersonManager>();
    }
    // The managers are released in the reverse of their construction order.
    ~ArmiesWorld()
    {
        persons.reset();
        cities.reset();
        squads.reset();
        players.reset();
    }

    // Runs add_squads on the army with the Lua expression's text; its result.
    bool addSquads(SLArmy* army, const std::string& textExpression)
    {
        // The army reaches Lua as the global `army`. The text is spliced into Lua source as
        // written, so it may be any Lua expression that gives the squads' text. The answer comes
        // back through the global `result`, which is read even when the script fails.
        m_scripts.setGlobal("army", squads->createArmyScriptObject(army));
        EXPECT_EQ(m_scripts.doString("result = army:add_squads(" + textExpression + ")"), 0);
        return m_scripts.getGlobal("result").getBoolean();
    }

    // The garrisons, then one commander per row of the armies' table, each
    // standing in its city for its city's nation.
    void start()
    {
        for (const auto& city : cities->getCities()) {
            // Garrisons are keyed by city name. `or ''` gives cities without an entry an empty
            // text, and add_squads must return true for that too.
            const std::string key = "sl_campaign_start.garrisons['" + city->getName() + "']";
            EXPECT_TRUE(addSquads(city->getArmy(), key + " or ''")) << city->getName();
        }
        const LuaPlus::LuaObject armies = m_scripts.getGlobal("sl_campaign_start")["armies"];
        // Lua arrays start at 1, and the loop stops at the first nil row.
        for (int row = 1; !armies[row].isNil(); ++row) {
            const SLCity* city = cities->getCity(armies[row]["city"].getString());
            EXPECT_NE(city, nullptr) << armies[row]["person"].getString();
            // A row naming an unknown city has already been recorded as a failure, so it is
            // skipped.
            if (city == nullptr) {
                continue;
            }
            // The person belongs to the city's player, stands at the city, and is listed among
            // that player's person ids before its army is filled.
            SLPerson* person = persons->addPerson(city->getPlayerId());
            person->setPos(city->getFishPos());
            players->getPlayerAt(city->getPlayerId())->personIds.push_back(person->getId());
            EXPECT_TRUE(addSquads(
                person->createArmy(), "sl_campaign_start.armies[" + std::to_string(row) + "].squads"));
        }
    }

    std::vector<SLArmy*> allArmies() const
    {
        std::vector<SLArmy*> armies;
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            players->getPlayerAt(id)->collectArmies(armies);
        }
        return armies;
    }

    // Every army's node, in a fixed order.
    Attr::AttributeHandle save() const
    {
        // Each army is stored under Holder<N>, where N is its place in allArmies. Restoring
        // therefore needs a world whose allArmies gives the same armies in the same order.
        Attr::AttributeHandle module = Attr::createAttribute("Armies", Attr::TYPE_OBJECT);
        int32_t index = 0;
        for (const SLArmy* army : allArmies()) {
            army->store(
                true, Attr::createChild(module, Attr::TYPE_OBJECT, "Holder" + std::to_string(index++)));
        }
        return module;
    }

    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<SLSquadManager> squads;
    std::unique_ptr<SLCityManager> cities;
    std::unique_ptr<SLPersonManager> persons;

private:
    ScriptMgr::ScriptManager& m_scripts;
};

// The text of a tree without its "SLUniq" lines.
std::string withoutIdentifiers(const Attr::AttributeHandle& tree)
{
    // A line is dropped when it contains ".SLUniq=", so two trees compare equal when they differ
    // only in those values.
    std::string kept;
    std::istringstream lines(nations_test::treeText(tree));
    for (std::string line; std::getline(lines, line);) {
        if (line.find(".SLUniq=") == std::string::npos) {
            kept += line + "\n";
        }
    }
    return kept;
}

class ArmiesCampaignRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed makes the random battles, recruits and limits of the long run repeat from
        // one run to the next.
        crtSrand(1914);
        {
            testing_support::ScopedCurrentDirectory inGame(std::filesystem::path(KELMO_DATA_DIR) / "..");
            gameParams = Attr::loadFromXmlFile("Data/XmlFiles/GameParams.xml");
        }
        ASSERT_TRUE(gameParams);
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        // The campaign script defines the `sl_campaign_start` table that ArmiesWorld::start reads.
        ASSERT_EQ(scripts->doFile(std::string(KELMO_DATA_DIR) + "/StrategicMap/sl_campaign_1914.lua"), 0);
        relations = std::make_unique<CRelationsManager>();
    }
    void TearDown() override
    {
        relations.reset();
        scripts.reset();
    }

    testing_support::TempDir folder;
    Attr::AttributeHandle gameParams;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CRelationsManager> relations;
};

} // namespace

TEST_F(ArmiesCampaignRun, TheStartArmiesLiveAThousandDaysAndSurviveASave)
{
    auto world = std::make_unique<ArmiesWorld>(gameParams, *scripts);
    ASSERT_EQ(world->players->getPlayersCount(), 14);
    for (int32_t id = 0; id < world->players->getPlayersCount(); ++id) {
        std::vector<SLSquadParams*> types;
        EXPECT_GT(world->squads->getTypesOfNation(types, world->players->getPlayerAt(id)->getNation()), 0)
            << world->players->getPlayerAt(id)->getNation();
    }
    ASSERT_GT(world->cities->getCitiesCount(), 100);
    world->start();
    EXPECT_EQ(world->persons->getPerson(0)->getArmy()->getCount(), 13); // Joffre: 6 + 2 + 2 + 3
    for (const auto& city : world->cities->getCities()) {
        EXPECT_FALSE(city->getArmy()->isEmpty()) << city->getName();
    }
    SLPlayer* france = world->players->getPlayerByNation("France");
    const int32_t frenchAtStart = france->getSquadsCount();
    // The player's count covers garrisons as well as armies, as the Paris checks below show.
    EXPECT_GT(frenchAtStart, 13);

    // What the main bar shows follows recruiting and losses.
    SLArmy* paris = world->cities->getCity("Paris")->getArmy();
    // The text gives a squad type and a count, so two squads join the garrison. Killing squad 0
    // and removing the dead then leaves a net gain of one.
    paris->addSquads("Infantry_France|2");
    EXPECT_EQ(france->getSquadsCount(), frenchAtStart + 2);
    paris->getSquads()[0]->kill();
    paris->getSquadLists().removeDeadUnits();
    EXPECT_EQ(france->getSquadsCount(), frenchAtStart + 1);

    for (int32_t day = 1; day <= 1000; ++day) {
        for (int32_t id = 0; id < world->players->getPlayersCount(); ++id) {
            world->players->getPlayerAt(id)->updateArmies();
        }
        // The list is gathered again each day, after that day's army updates.
        const std::vector<SLArmy*> armies = world->allArmies();
        // Battles, recruiting and a lowered limit now and then.
        if (day % 25 == 0) {
            SLArmy* army = armies[static_cast<size_t>(crtRand()) % armies.size()];
            for (SLSquad* squad : army->getSquads()) {
                for (const auto& unit : squad->getUnits()) {
                    // Each unit's health is multiplied by a factor from 0 to 0.99. A draw of 0
                    // kills the unit outright.
                    unit->Health *= static_cast<float>(crtRand() % 100) * 0.01f;
                }
            }
            army->getSquadLists().removeDeadUnits();
            SLArmy* recruits = armies[static_cast<size_t>(crtRand()) % armies.size()];
            // An empty army has no first squad whose type could be copied.
            if (!recruits->isEmpty()) {
                // Sixty squads are asked for at once, so the maximum and each army's own limit are
                // tested.
                recruits->addSquads(recruits->getSquads()[0]->getParams()->name + "|60");
            }
        }
        if (day % 100 == 0) {
            // Over the run, ten armies have their limits lowered to 10, often below the squads
            // they already hold.
            armies[static_cast<size_t>(crtRand()) % armies.size()]->SquadsLimit = 10;
        }
        // The checks run every day: no army may pass kArmyMaxSquads and no unit's health may turn
        // into NaN or infinity.
        for (const SLArmy* army : armies) {
            ASSERT_LE(army->getCount(), kArmyMaxSquads) << "day " << day;
            for (const SLSquad* squad : army->getSquads()) {
                for (const auto& unit : squad->getUnits()) {
                    ASSERT_TRUE(std::isfinite(unit->Health)) << "day " << day;
                }
            }
        }
    }
    // Lowered limits are checked only here, so each one must be met by the end of the run.
    for (const SLArmy* army : world->allArmies()) {
        EXPECT_LE(army->getCount(), army->SquadsLimit);
    }

    // Every army through a file into a new world of the same holders.
    const Attr::AttributeHandle before = world->save();
    const std::string file = (folder.path() / "armies.xml").string();
    ASSERT_TRUE(Attr::saveToXmlFile(file, before, true, false));
    // The first world is destroyed before the file is read, so nothing can carry over except what
    // the file holds.
    world.reset();

    auto loaded = std::make_unique<ArmiesWorld>(gameParams, *scripts);
    loaded->start();
    const Attr::AttributeHandle read = Attr::loadFromXmlFile(file);
    ASSERT_TRUE(read);
    const std::vector<SLArmy*> armies = loaded->allArmies();
    for (size_t i = 0; i < armies.size(); ++i) {
        // Army i restores from Holder i, which matches by position the order that save used.
        ASSERT_TRUE(armies[i]->restore(Attr::findChild(read, "Holder" + std::to_string(i)), true)) << i;
    }
    const Attr::AttributeHandle after = loaded->save();
    // The case requires the trees to be equal once the SLUniq lines are removed, yet different in
    // full. The restored armies must therefore carry identifiers other than the saved ones.
    EXPECT_EQ(withoutIdentifiers(after), withoutIdentifiers(before));
    EXPECT_NE(nations_test::treeText(after), nations_test::treeText(before));
}
