/*
 * Builds the strategic path graph over the small fixture map and checks it: one node per city,
 * land links between neighbour zones and sea links between ports, each with polyline points and a
 * weight. Searches pick link kinds by a key (0 land, 1 sea, 2 both), never enter zones whose owner
 * is impassable, and append city ids to the caller's list. Fixture tests run SetUp, then
 * makeRoutes, before any query. The last test checks how SLZoneBorders sorts segment file stems,
 * which decides which zones count as neighbours.
 */
#include "StrategicLevel/map/SLFastPathFinder.h"

#include "StrategicLevel/map/StrategicMapFixture.h"

#include <gtest/gtest.h>

using testing_support::StrategicMapFixture;

namespace {

class FastPathFinderTest : public StrategicMapFixture {
protected:
    void SetUp() override
    {
        useSmallMap();
        makeMap();
    }

    // Maps names to city ids in the given order, for comparing against a found route.
    std::vector<int32_t> ids(std::initializer_list<const char*> names) const
    {
        std::vector<int32_t> out;
        for (const char* name : names) {
            out.push_back(cityId(name));
        }
        return out;
    }

    // Passes the destination as findPath's first argument and the start as its second; the lists
    // expected below still run from start to goal. A failed search leaves out untouched, so a
    // failure reads as exactly {-99}.
    std::vector<int32_t> route(const char* from, const char* to, int32_t key)
    {
        std::vector<int32_t> out;
        if (!finder->findPath(city(to), city(from), &out, key)) {
            out.push_back(-99);
        }
        return out;
    }

    // Makes zones held by that nation's player impassable until resetPlayersPassability undoes it.
    void block(const char* nation)
    {
        map->getPassabilityMap()->setPlayerPassability(players->getPlayerIdByNation(nation), 0, false);
    }
};

} // namespace

TEST_F(FastPathFinderTest, LinksJoinNeighbourZonesByLandAndPortsBySea)
{
    makeRoutes();
    SLFPFNode* alba = finder->getNode(cityId("Alba"));
    ASSERT_NE(alba, nullptr);
    SLFPFLink* toBria = finder->findLink(alba, finder->getNode(cityId("Bria")));
    ASSERT_NE(toBria, nullptr);
    EXPECT_EQ(toBria->type, SLFPFLink::Land);
    EXPECT_EQ(toBria->points.front(), city("Alba")->getFishPos());
    EXPECT_EQ(toBria->points.back(), city("Bria")->getFishPos());
    // A land link's weight is the length of its polyline, which runs from one city's fish position
    // to the other's.
    EXPECT_FLOAT_EQ(toBria->weight, routeLength(toBria->points));
    SLFPFLink* toFira = finder->findLink(alba, finder->getNode(cityId("Fira")));
    ASSERT_NE(toFira, nullptr);
    EXPECT_EQ(toFira->type, SLFPFLink::Sea);
    EXPECT_EQ(finder->findLink(alba, finder->getNode(cityId("Esta"))), nullptr);
    // The small map has six cities, ids 0 to 5, so both -1 and 6 fall outside the node table.
    EXPECT_EQ(finder->getNode(-1), nullptr);
    EXPECT_EQ(finder->getNode(6), nullptr);
}

TEST_F(FastPathFinderTest, RouteKeysChooseLandSeaOrBoth)
{
    makeRoutes();
    // Land links only; which way depends on the links' weights.
    const std::vector<int32_t> overLand = route("Alba", "Esta", 0);
    ASSERT_GE(overLand.size(), 3u);
    EXPECT_EQ(overLand.front(), cityId("Alba"));
    EXPECT_EQ(overLand.back(), cityId("Esta"));
    // Each consecutive pair on the route must be joined by a land link, whichever way the search
    // went.
    for (size_t i = 1; i < overLand.size(); ++i) {
        EXPECT_EQ(finder->findLink(finder->getNode(overLand[i - 1]), finder->getNode(overLand[i]))->type,
            SLFPFLink::Land);
    }
    EXPECT_EQ(route("Alba", "Fira", 0), std::vector<int32_t> { -99 }); // only the sea joins them
    EXPECT_EQ(route("Alba", "Fira", 1), ids({ "Alba", "Fira" }));
    EXPECT_EQ(route("Bria", "Fira", 1), std::vector<int32_t> { -99 }); // inland
    // Key 2 mixes kinds: Bria reaches the coast at Alba by land, then crosses to Fira by sea.
    EXPECT_EQ(route("Bria", "Fira", 2), ids({ "Bria", "Alba", "Fira" }));

    // The length sums the stored weights: the sea leg counts once.
    const float land
        = finder->findLink(finder->getNode(cityId("Bria")), finder->getNode(cityId("Alba")))->weight;
    const float sea
        = finder->findLink(finder->getNode(cityId("Alba")), finder->getNode(cityId("Fira")))->weight;
    // Worked through: Bria to Fira is the land weight Bria→Alba plus the sea weight Alba→Fira.
    EXPECT_FLOAT_EQ(
        finder->getPathLength(city("Bria")->getFishPos(), city("Fira")->getFishPos()), land + sea);
    EXPECT_FLOAT_EQ(finder->getPathLength(city("Bria")->getFishPos(), city("Bria")->getFishPos()), 0.0f);
    // A position that matches no city's fish position gives -1 rather than a length.
    EXPECT_FLOAT_EQ(finder->getPathLength(Vector3(20.0f, 0.0f, -20.0f), city("Bria")->getFishPos()), -1.0f);
}

TEST_F(FastPathFinderTest, ImpassableOwnersAreNeverEntered)
{
    makeRoutes();
    block("Neutral");
    EXPECT_EQ(route("Bria", "Esta", 2), std::vector<int32_t> { -99 }); // the goal itself
    map->getPassabilityMap()->resetPlayersPassability();
    // With Borsk blocked the land route still passes Bria, which is not Borsk's yet.
    block("Borsk");
    EXPECT_EQ(route("Alba", "Esta", 0), ids({ "Alba", "Bria", "Esta" }));
    // Handing Bria to Borsk closes the only land way, because passability follows whoever holds a
    // city now.
    city("Bria")->setPlayer(players->getPlayerIdByNation("Borsk"));
    EXPECT_EQ(route("Alba", "Esta", 0), std::vector<int32_t> { -99 }); // no way round Borsk
    map->getPassabilityMap()->resetPlayersPassability();
    EXPECT_NE(route("Alba", "Esta", 0), std::vector<int32_t> { -99 });
}

TEST_F(FastPathFinderTest, SameCityAndReachabilityLeaveTheOutputAlone)
{
    makeRoutes();
    // The 42 shows whether a call touched the list.
    std::vector<int32_t> out = { 42 };
    EXPECT_TRUE(finder->findPath(city("Dova"), city("Dova"), &out, 2));
    EXPECT_EQ(out, std::vector<int32_t> { 42 });
    // A null list is allowed: the call then only reports whether the goal can be reached.
    EXPECT_TRUE(finder->findPathByPos(city("Dova")->getFishPos(), city("Alba")->getFishPos(), nullptr, 2));
    EXPECT_FALSE(finder->findPathByPos(Vector3(20.0f, 0.0f, -20.0f), city("Alba")->getFishPos(), &out, 2));
    EXPECT_FALSE(finder->findPath(nullptr, city("Alba"), &out, 2));
    EXPECT_EQ(out, std::vector<int32_t> { 42 });
    ASSERT_TRUE(finder->findPathByPos(city("Dova")->getFishPos(), city("Alba")->getFishPos(), &out, 0));
    EXPECT_EQ(out.front(), 42); // appended after what was there
    EXPECT_EQ(out[1], cityId("Dova"));
    EXPECT_EQ(out.back(), cityId("Alba"));
}

TEST_F(FastPathFinderTest, ANeighbourNoLandRouteReachesKeepsAnUnusedLink)
{
    // A side segment between Fira and Bria makes them neighbours, although no land route joins
    // them.
    map->getZoneBorders()->addSegment("Fira0Bria.obj");
    makeRoutes();
    SLFPFLink* link = finder->findLink(finder->getNode(cityId("Fira")), finder->getNode(cityId("Bria")));
    ASSERT_NE(link, nullptr);
    // Such a link stays in the graph with type None and weight -1, and searches never cross it.
    EXPECT_EQ(link->type, SLFPFLink::None);
    EXPECT_FLOAT_EQ(link->weight, -1.0f);
    EXPECT_EQ(route("Fira", "Bria", 0), std::vector<int32_t> { -99 });
}

TEST_F(FastPathFinderTest, AnUnbuiltGraphFindsNothing)
{
    // A finder made without makeRoutes has no nodes to search.
    finder = std::make_unique<SLFastPathFinder>();
    EXPECT_FALSE(finder->findPath(city("Bria"), city("Alba"), nullptr, 2));
}

TEST_F(FastPathFinderTest, NeighboursComeFromSideSegmentsOnly)
{
    std::vector<SLCity*> neighbours;
    map->getZoneBorders()->getNeighbourCities(city("Bria"), neighbours);
    std::vector<std::string> names;
    for (const SLCity* c : neighbours) {
        names.push_back(c->getName());
    }
    EXPECT_EQ(names, (std::vector<std::string> { "Alba", "Dova", "Esta" }));
    neighbours.clear();
    map->getZoneBorders()->getNeighbourCities(city("Fira"), neighbours); // a lone segment only
    EXPECT_TRUE(neighbours.empty());
    // Cora's side neighbour Alba is Arland's, while Fira has only a lone segment and borders
    // nobody.
    EXPECT_TRUE(map->getZoneBorders()->bordersPlayer(city("Cora"), players->getPlayerIdByNation("Arland")));
    EXPECT_FALSE(map->getZoneBorders()->bordersPlayer(city("Fira"), players->getPlayerIdByNation("Borsk")));
}

TEST(SLZoneBorders, StemsSortSegmentsIntoTheirTables)
{
    // A missing border file gives an empty set, so only the six segments added here exist, at
    // indices 0 to 5 in order of adding.
    SLZoneBorders borders(Vector3(), 1.0f, "no such file.dat");
    EXPECT_TRUE(borders.addSegment("Ab0Cd.obj"));
    EXPECT_TRUE(borders.addSegment("Ab1Cd.obj"));
    EXPECT_TRUE(borders.addSegment("Ab2east.obj"));
    EXPECT_TRUE(borders.addSegment("Ab.obj"));
    EXPECT_TRUE(borders.addSegment("00Ab00Cd0.obj")); // empty tokens are skipped
    EXPECT_FALSE(borders.addSegment("Ab0Cd0Ef.obj")); // loaded, never shown
    EXPECT_EQ(borders.getSegments().size(), 6u);
    // The digit after the first zone picks the table: 0 for a side segment, 1 for a shared one
    // stored under both orders, 2 or no digit for a lone one keyed by its stem, with IDS_ added to
    // zone names. Side Ab→Cd reads 4, not 0, because the later segment for the same pair replaces
    // the earlier entry while both stay in getSegments.
    EXPECT_EQ(borders.getSideSegments().at("IDS_Ab").at("IDS_Cd"), 4u);
    EXPECT_EQ(borders.getSharedSegments().at("IDS_Ab").at("IDS_Cd"), 1u);
    EXPECT_EQ(borders.getSharedSegments().at("IDS_Cd").at("IDS_Ab"), 1u);
    EXPECT_EQ(borders.getLoneSegments().at("IDS_Ab").at("Ab2east"), 2u);
    EXPECT_EQ(borders.getLoneSegments().at("IDS_Ab").at("Ab"), 3u);
}
