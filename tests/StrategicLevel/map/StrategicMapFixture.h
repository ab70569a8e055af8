// A game folder with a strategic map for tests: the small map of
// tests/fixtures/StrategicSmall (tools/content/make_small_strategic_map.py)
// or the map of Europe, copied or linked under Data/StrategicMap of a
// temporary folder that is the current one, with the virtual file system
// over its Data, the writable layer inside it, and players for the nations.
#pragma once

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "StrategicLevel/map/SLFastPathFinder.h"
#include "StrategicLevel/map/SLZoneBorders.h"
#include "StrategicLevel/map/SLZoneMap.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/files/WritableLayer.h"
#include "foundation/vfs/VFSManager.h"
#include "support/SavedCVar.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

inline const char* kSmallMapFiles[] = { "Heights.hmap", "PassShip.bin", "PassLand.bin", "Zones.bin",
    "Zones.tga", "StrategicCities.xml", "StrategicBorders.dat", "GameParams.xml" };

class StrategicMapFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        finder.reset();
        map.reset();
        relations.reset();
        players.reset();
        vfs.reset();
        WritableLayer::setRoot(m_savedLayer);
        cwd.reset();
    }

    std::filesystem::path mapFolder() const { return temp.path() / "Data" / "StrategicMap"; }

    // The small map's files in the game folder; `skip` names files left out.
    void useSmallMap(const std::vector<std::string>& skip = {})
    {
        std::filesystem::create_directories(mapFolder());
        for (const char* name : kSmallMapFiles) {
            if (std::find(skip.begin(), skip.end(), name) == skip.end()) {
                std::filesystem::copy_file(
                    std::filesystem::path(KELMO_FIXTURES_DIR) / "StrategicSmall" / name, mapFolder() / name);
            }
        }
        enterFolder();
        setMapFiles("Heights.hmap", "PassShip.bin", "PassLand.bin", "Zones.bin", "Zones.tga");
        params = Attr::loadFromXmlFile("Data/StrategicMap/GameParams.xml");
        nations = { "Arland", "Borsk", "Neutral" };
    }

    // The map of Europe and the campaign's game parameters as shipped.
    void useEurope()
    {
        std::filesystem::create_directory_symlink(KELMO_DATA_DIR, temp.path() / "Data");
        enterFolder();
        setMapFiles("EuropeHeights.hmap", "EuropePassShip.bin", "EuropePassLand.bin", "EuropeZones.bin",
            "EuropeZones.tga");
        params = Attr::loadFromXmlFile("Data\\XmlFiles\\GameParams.xml");
        const Attr::AttributeHandle nationTable = Attr::getChild(params, "Nations");
        for (auto it = Attr::childrenBegin(nationTable); it != Attr::childrenEnd(nationTable); ++it) {
            nations.push_back(it->second->name);
        }
    }

    // Players, relations and the map, loaded.
    void makeMap(bool load = true)
    {
        players = std::make_unique<SLPlayersManager>();
        for (const std::string& nation : nations) {
            players->addPlayer(nation);
        }
        relations = std::make_unique<CRelationsManager>();
        map = std::make_unique<CStrategicMap>(nullptr, params);
        // The owners of a new game, as the level's setup gives them.
        map->getCityManager()->applyStartParams();
        if (load) {
            ASSERT_TRUE(map->load());
        }
    }

    // The sea routes and the route graph, as a new game makes them.
    void makeRoutes()
    {
        map->loadSeaPathTable();
        finder = std::make_unique<SLFastPathFinder>();
        finder->setPlayersPassability(&map->getPassabilityMap()->getPlayersPassability());
        finder->buildGraph();
    }

    SLCity* city(const std::string& name) const { return map->getCityManager()->getCity(name); }
    int32_t cityId(const std::string& name) const
    {
        const SLCity* found = city(name);
        return found != nullptr ? found->getId() : -1;
    }

    // A new person of the nation standing at the point, listed by its
    // nation; placed, not walked: no border rules on the way there.
    SLPerson* placePerson(SLPersonManager& persons, int32_t playerId, const Vector3& at) const
    {
        SLPerson* person = persons.addPerson(playerId);
        person->SLMovableGameObject::setPos(at);
        players->getPlayer(playerId)->personIds.push_back(person->getId());
        return person;
    }

    TempDir temp;
    Attr::AttributeHandle params;
    std::vector<std::string> nations;
    std::unique_ptr<VFS::VFSManager> vfs;
    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<CRelationsManager> relations;
    std::unique_ptr<CStrategicMap> map;
    std::unique_ptr<SLFastPathFinder> finder;

private:
    void enterFolder()
    {
        cwd = std::make_unique<ScopedCurrentDirectory>(temp.path());
        m_savedLayer = WritableLayer::root();
        WritableLayer::setRoot("Local");
        vfs = std::make_unique<VFS::VFSManager>();
        // The map's folder alone (an empty skip text leaves out every folder below).
        VFS::mountFolderTree("Data\\StrategicMap", "");
    }

    void setMapFiles(const std::string& heights, const std::string& ship, const std::string& land,
        const std::string& zones, const std::string& zoneImage)
    {
        const std::string folder = "Data\\StrategicMap\\";
        cv_ai_slMapName->setFromString((folder + heights).c_str());
        cv_ai_slPassShipName->setFromString((folder + ship).c_str());
        cv_ai_slPassNonShipName->setFromString((folder + land).c_str());
        cv_ai_slZoneMap->setFromString((folder + zones).c_str());
        cv_ai_slZoneMapTex->setFromString((folder + zoneImage).c_str());
    }

    std::unique_ptr<ScopedCurrentDirectory> cwd;
    std::string m_savedLayer = "Local";
    SavedCVar m_mapName { cv_ai_slMapName };
    SavedCVar m_ship { cv_ai_slPassShipName };
    SavedCVar m_land { cv_ai_slPassNonShipName };
    SavedCVar m_zones { cv_ai_slZoneMap };
    SavedCVar m_zoneImage { cv_ai_slZoneMapTex };
    SavedCVar m_meshName { cv_ai_slMapMesh };
    // Person figures pick and keep apart as the shipped configuration has
    // them (the variable's empty default gives them no radius).
    SavedCVar m_personRadius { cv_ai_slPersonFishBradius };
    bool m_personRadiusSet = (cv_ai_slPersonFishBradius->setFromString("12"), true);
};

} // namespace testing_support
