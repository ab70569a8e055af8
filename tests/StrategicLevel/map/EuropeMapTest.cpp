// The map of Europe as the game reads it: Data/StrategicMap with the
// campaign's cities.
#include "StrategicLevel/map/StrategicMapFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using testing_support::StrategicMapFixture;

namespace {

// Each test builds the map from the shipped map data and the campaign's cities before it runs.
class EuropeMapTest : public StrategicMapFixture {
protected:
    void SetUp() override
    {
        useEurope();
        makeMap();
    }
};

} // namespace

// Cities are numbered by their index, and the zone map must answer each city's own index at its
// fish position. Neighbours must be mutual, so each neighbour's list holds the city in turn, and
// only the listed cities may have none.
TEST_F(EuropeMapTest, EveryCityHasItsZoneAndEveryZoneItsBorders)
{
    // Zones of islands touch no other zone, nor does Cyrenaica's at the map's edge.
    const std::set<std::string> islands = { "Ajaccio", "Cagliari", "Candia", "Derna", "Kirkwall", "Nicosia",
        "Palermo", "Rhodes", "Valletta" };
    const SLCityManager* cities = map->getCityManager();
    ASSERT_GT(cities->getCitiesCount(), 100);
    for (int32_t id = 0; id < cities->getCitiesCount(); ++id) {
        const SLCity* c = cities->getCityByIndex(id);
        EXPECT_EQ(map->getZoneMap()->getCityId(c->getFishPos()), id) << c->getName();
        EXPECT_NE(map->getPlayerOfTerritory(c->getFishPos()), nullptr) << c->getName();
        float height = 0.0f;
        EXPECT_TRUE(map->getGroundHeight(c->getFishPos(), height)) << c->getName();
        std::vector<SLCity*> neighbours;
        map->getZoneBorders()->getNeighbourCities(c, neighbours);
        EXPECT_EQ(neighbours.empty(), islands.count(c->getName()) > 0) << c->getName();
        for (const SLCity* neighbour : neighbours) {
            std::vector<SLCity*> back;
            map->getZoneBorders()->getNeighbourCities(neighbour, back);
            EXPECT_NE(std::find(back.begin(), back.end(), c), back.end())
                << c->getName() << neighbour->getName();
        }
    }
    std::vector<SLCity*> aroundVerdun;
    map->getZoneBorders()->getNeighbourCities(city("Verdun"), aroundVerdun);
    EXPECT_NE(std::find(aroundVerdun.begin(), aroundVerdun.end(), city("Metz")), aroundVerdun.end());
    EXPECT_FLOAT_EQ(map->getWidth(), 8192.0f);
    EXPECT_FLOAT_EQ(map->getHeight(), 6144.0f);
}

// Reading the shipped table succeeds, and loading it writes no copy to the writable layer, which a
// rebuild would. Each route found from London runs from London's fish position to the target
// city's.
TEST_F(EuropeMapTest, TheShippedSeaTableLoadsWithoutARebuild)
{
    ASSERT_TRUE(map->readSeaPathTable(SLSeaPathTable::kFileName));
    map->loadSeaPathTable();
    EXPECT_FALSE(std::filesystem::exists(temp.path() / WritableLayer::pathFor(SLSeaPathTable::kFileName)));
    int32_t fromLondon = 0;
    for (int32_t to = 0; to < map->getCityManager()->getCitiesCount(); ++to) {
        const SLRoute* route = map->getSeaRoute(cityId("London"), to);
        if (route != nullptr) {
            ++fromLondon;
            EXPECT_EQ(route->front(), city("London")->getFishPos());
            EXPECT_EQ(route->back(), map->getCityManager()->getCityByIndex(to)->getFishPos());
        }
    }
    EXPECT_GT(fromLondon, 5);
    EXPECT_NE(map->getSeaRoute(cityId("Amsterdam"), cityId("London")), nullptr);
}

// findPath fills ids from the target back to the start, so Berlin to Paris lists Paris first. ids
// may be null when only reachability matters.
TEST_F(EuropeMapTest, LandAndSeaRoutesJoinCapitals)
{
    makeRoutes();
    std::vector<int32_t> ids;
    ASSERT_TRUE(finder->findPath(city("Berlin"), city("Paris"), &ids, SLFastPathFinder::LandOnly));
    EXPECT_EQ(ids.front(), cityId("Paris"));
    EXPECT_EQ(ids.back(), cityId("Berlin"));
    ids.clear();
    ASSERT_TRUE(finder->findPath(city("Vienna"), city("Rome"), &ids, SLFastPathFinder::LandOnly));
    // London can't be reached overland. Once sea is allowed, at least one link between consecutive
    // nodes of the path must be of type Sea.
    EXPECT_FALSE(finder->findPath(city("Paris"), city("London"), nullptr, SLFastPathFinder::LandOnly));
    ids.clear();
    ASSERT_TRUE(finder->findPath(city("Paris"), city("London"), &ids, SLFastPathFinder::LandAndSea));
    bool crossesSea = false;
    for (size_t i = 1; i < ids.size(); ++i) {
        const SLFPFLink* link = finder->findLink(finder->getNode(ids[i - 1]), finder->getNode(ids[i]));
        ASSERT_NE(link, nullptr);
        crossesSea |= link->type == SLFPFLink::Sea;
    }
    EXPECT_TRUE(crossesSea);
    EXPECT_TRUE(
        finder->findPath(city("Petrograd"), city("Constantinople"), nullptr, SLFastPathFinder::LandAndSea));
    // The length of a path between two distinct cities' fish positions must be above zero.
    EXPECT_GT(finder->getPathLength(city("Paris")->getFishPos(), city("Berlin")->getFishPos()), 0.0f);
}
