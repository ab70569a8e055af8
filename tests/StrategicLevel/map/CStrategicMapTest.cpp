/*
 * Exercises the strategic map's loaders and queries without a display. Byte images built in memory
 * feed the height map and passability grid loaders directly, checking both the lookups and the
 * refusals. The fixture tests build a small map first and query it through CStrategicMap, which
 * hands path searches to its CStrategicPassabilityMap together with the height map. Per-player
 * rules live in a table inside the passability map. That table stays in force across searches
 * until resetPlayersPassability clears it, so each test sets the rules before it searches.
 */
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/SLHeightMap.h"
#include "StrategicLevel/map/SLSeaPathTable.h"
#include "foundation/files/ByteOrder.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "support/TempDir.h"

#include "StrategicLevel/map/StrategicMapFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using testing_support::StrategicMapFixture;

namespace {

// Lays out a height file: two little-endian 32-bit sides, six floats for the low and high corners,
// then one float per cell, row by row. The buffer is sized from the heights given, not from the
// sides, so a caller can make files whose sides claim more cells than follow.
std::string heightFile(
    int32_t width, int32_t height, Vector3 low, Vector3 high, const std::vector<float>& heights)
{
    std::string bytes(8 + 24 + heights.size() * 4, '\0');
    auto* p = reinterpret_cast<uint8_t*>(bytes.data());
    writeU32LE(p, static_cast<uint32_t>(width));
    writeU32LE(p + 4, static_cast<uint32_t>(height));
    const float corners[6] = { low.x, low.y, low.z, high.x, high.y, high.z };
    std::memcpy(p + 8, corners, sizeof(corners));
    std::memcpy(p + 32, heights.data(), heights.size() * 4);
    return bytes;
}

// 4 x 2 cells of 10 x 5 over x 0..40, z -10..0; row 0 at z = 0.
SLHeightMap smallHeights(float scale = 1.0f)
{
    // 4 columns 10 wide and 2 rows 5 deep; row 1 holds 5, 6, the no-ground marker and -20001, and
    // the lookups treat both of the last two as no ground.
    const std::string bytes = heightFile(4, 2, Vector3(0, -5, -10), Vector3(40, 30, 0),
        { 1, 2, 3, 4, 5, 6, SLHeightMap::kNoGround, -20001.0f });
    SLHeightMap map;
    // A failed load still returns the map, so the test sees both this failure and the lookups that
    // follow.
    EXPECT_TRUE(
        map.loadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), scale, "t.hmap"));
    return map;
}

} // namespace

// Offsets are taken from the minimum x and the z = 0 edge, divided by the scaled cell size and
// truncated toward zero. With cells 20 by 10, dx -15 gives -0.75 and so column 0, dx -25 gives
// -1.25 and so column -1, which is outside, and dz 15 is row 1.
TEST(SLHeightMap, LooksUpScaledHeightsByTruncatedCell)
{
    const SLHeightMap map = smallHeights(2.0f);
    EXPECT_FLOAT_EQ(map.cellWidth, 20.0f); // corners scaled too: 80 / 4
    EXPECT_FLOAT_EQ(map.cellDepth, 10.0f);
    struct Case {
        float dx, dz;
        bool found;
        float height;
    } cases[] = {
        { 0.0f, 0.0f, true, 2.0f }, // the minimum x edge is column 0
        { -15.0f, 0.0f, true, 2.0f }, // within a cell left of it, still column 0
        { 79.9f, 0.0f, true, 8.0f },
        { 25.0f, 15.0f, true, 12.0f },
        { 45.0f, 15.0f, false, SLHeightMap::kNoGround }, // no ground: the stored value, unscaled
        { 65.0f, 15.0f, false, -20001.0f },
        { -25.0f, 0.0f, false, 0.0f }, // outside: 0
        { 80.0f, 0.0f, false, 0.0f },
        { 0.0f, 20.0f, false, 0.0f },
    };
    // out starts at 123, so each case shows that the lookup writes it even on failure: 0 outside
    // the map, or the stored value on no ground.
    for (const Case& c : cases) {
        float out = 123.0f;
        EXPECT_EQ(map.getHeight(c.dx, c.dz, out), c.found) << c.dx << "," << c.dz;
        EXPECT_FLOAT_EQ(out, c.height) << c.dx << "," << c.dz;
    }
    float out = 0.0f;
    // x 30 falls in column 1 (30 / 20), and z -1 lies 1 below the z = 0 edge, so row 0; the stored
    // 2 times the scale 2 is 4.
    EXPECT_TRUE(map.getHeightAt(Vector3(30.0f, 0.0f, -1.0f), out));
    EXPECT_FLOAT_EQ(out, 4.0f);
}

TEST(SLHeightMap, RefusesFilesThatClaimMoreThanTheyHold)
{
    // The eight heights a 4 x 2 map needs, so that only the named field is wrong in each case.
    const std::vector<float> eight(8, 1.0f);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "short header", std::string(20, '\0') },
        { "heights past the end", heightFile(4, 2, Vector3(0, 0, -10), Vector3(40, 0, 0), { 1, 2, 3 }) },
        { "zero side", heightFile(0, 2, Vector3(0, 0, -10), Vector3(40, 0, 0), eight) },
        { "negative side", heightFile(-4, -2, Vector3(0, 0, -10), Vector3(40, 0, 0), eight) },
        { "huge sides", heightFile(100000, 100000, Vector3(0, 0, -10), Vector3(40, 0, 0), eight) },
        { "no extent", heightFile(4, 2, Vector3(0, 0, 0), Vector3(0, 0, 0), eight) },
        { "inverted extent", heightFile(4, 2, Vector3(40, 0, 0), Vector3(0, 0, -10), eight) },
    };
    // Every refusal must name the file in the log, leave the map empty and make a later lookup
    // fail.
    for (const Case& c : cases) {
        QCC::LogCapture log;
        SLHeightMap map;
        EXPECT_FALSE(map.loadFromBytes(
            reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), 1.0f, "broken.hmap"))
            << c.what;
        EXPECT_TRUE(log.contains("broken.hmap")) << c.what;
        EXPECT_TRUE(map.isEmpty()) << c.what;
        float out = 5.0f;
        EXPECT_FALSE(map.getHeight(0.0f, 0.0f, out));
    }
}

// The squared length of each segment is summed and the root is taken once: 3 squared plus 4
// squared is 25, root 5, not the 7 the segments add up to. Fewer than two points give 0.
TEST(CStrategicMap, RouteLengthIsTheRootOfSummedSquares)
{
    EXPECT_FLOAT_EQ(routeLength({ Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(3, 4, 0) }), 5.0f);
    EXPECT_FLOAT_EQ(routeLength({}), 0.0f);
    EXPECT_FLOAT_EQ(routeLength({ Vector3(1, 2, 3) }), 0.0f);
}

// Each test starts from the small fixture map, set up and made before it runs.
class SmallMapTest : public StrategicMapFixture {
protected:
    void SetUp() override
    {
        useSmallMap();
        makeMap();
    }
};

// Tests that set their small map up themselves.
class SmallMapSetupTest : public StrategicMapFixture { };

// Sea has ground too, with a height below zero, so getGroundHeight succeeds there; only no-ground
// cells fail.
TEST_F(SmallMapTest, AnswersExtentHeightsAndTerritoryOwners)
{
    EXPECT_FLOAT_EQ(map->getWidth(), 512.0f);
    EXPECT_FLOAT_EQ(map->getHeight(), 512.0f);
    float height = 0.0f;
    EXPECT_TRUE(map->getGroundHeight(Vector3(132.0f, 0.0f, -132.0f), height)); // column 16
    EXPECT_FLOAT_EQ(height, 20.0f);
    EXPECT_TRUE(map->getGroundHeight(Vector3(20.0f, 0.0f, -20.0f), height)); // sea, column 2
    EXPECT_FLOAT_EQ(height, -8.0f);
    EXPECT_FALSE(map->getGroundHeight(Vector3(510.0f, 0.0f, -510.0f), height)); // no ground

    // A city's fish position lies in its own territory, so the owner's nation comes back; sea and
    // points off the map return null.
    ASSERT_NE(map->getPlayerOfTerritory(city("Alba")->getFishPos()), nullptr);
    EXPECT_EQ(map->getPlayerOfTerritory(city("Alba")->getFishPos())->getNation(), "Arland");
    EXPECT_EQ(map->getPlayerOfTerritory(city("Dova")->getFishPos())->getNation(), "Borsk");
    EXPECT_EQ(map->getPlayerOfTerritory(Vector3(20.0f, 0.0f, -20.0f)), nullptr); // sea
    EXPECT_EQ(map->getPlayerOfTerritory(Vector3(-100.0f, 0.0f, -20.0f)), nullptr); // off the map
}

// The rules fill a table indexed by player id: neutrals are closed, the opponent is open at
// kEnemyExtraCost and the player's own territory stays open.
TEST_F(SmallMapTest, PerPlayerRulesCloseNeutralsAndPriceEnemies)
{
    const int32_t arland = players->getPlayerIdByNation("Arland");
    const int32_t borsk = players->getPlayerIdByNation("Borsk");
    const int32_t neutral = players->getPlayerIdByNation("Neutral");
    relations->setRelationType(arland, borsk, SLRelation::Opponents);
    CStrategicPassabilityMap* pass = map->getPassabilityMap();
    pass->resetPlayersPassability();
    map->blockNeutralTerritories(arland);
    map->allowEnemyTerritories(arland);
    // A reference into the passability map, so it shows each later change without being fetched
    // again.
    const auto& table = pass->getPlayersPassability();
    EXPECT_FALSE(table[static_cast<size_t>(neutral)].passable);
    EXPECT_TRUE(table[static_cast<size_t>(borsk)].passable);
    EXPECT_EQ(table[static_cast<size_t>(borsk)].extraCost, CStrategicMap::kEnemyExtraCost);
    EXPECT_TRUE(table[static_cast<size_t>(arland)].passable);

    // Into the neutral zone no land route leads; the rules stay until reset.
    std::vector<Vector3> points;
    // Mode 2 searches over land under the table's rules: Esta can't be reached while neutrals are
    // closed, but Dova, held by the opponent, can, at a cost.
    EXPECT_FALSE(pass->findGridPath(
        2, map->getHeightMap(), city("Bria")->getFishPos(), city("Esta")->getFishPos(), points));
    EXPECT_TRUE(pass->findGridPath(
        2, map->getHeightMap(), city("Bria")->getFishPos(), city("Dova")->getFishPos(), points));
    // After the reset the same search succeeds, so the block lasted only as long as the table's
    // entries.
    pass->resetPlayersPassability();
    EXPECT_TRUE(pass->findGridPath(
        2, map->getHeightMap(), city("Bria")->getFishPos(), city("Esta")->getFishPos(), points));

    // Blocking by relation closes the opponent and also clears the extra cost set before.
    map->blockTerritoriesByRelation(SLRelation::Opponents, arland);
    EXPECT_FALSE(table[static_cast<size_t>(borsk)].passable);
    EXPECT_EQ(table[static_cast<size_t>(borsk)].extraCost, 0);
}

// Mode 1 is the ship grid, and a found path is a list of points that ends on the target.
TEST_F(SmallMapTest, GridPathsFollowTheGridsAndEndAtTheTarget)
{
    CStrategicPassabilityMap* pass = map->getPassabilityMap();
    std::vector<Vector3> points;
    const Vector3 alba = city("Alba")->getFishPos();
    const Vector3 cora = city("Cora")->getFishPos();
    // The last point is the target's own x and z, not the middle of its cell.
    ASSERT_TRUE(pass->findGridPath(1, map->getHeightMap(), alba, cora, points));
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points.back().x, cora.x);
    EXPECT_EQ(points.back().z, cora.z);
    // Every point before the target lies in columns 0 to 16 of 8-unit cells (x below 136) and
    // carries the ground height as its y.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        EXPECT_LT(points[i].x, 16 * 8.0f + 8.0f) << i; // at sea or in a harbour
        float height = 0.0f;
        map->getGroundHeight(points[i], height);
        EXPECT_EQ(points[i].y, height);
    }

    points.clear();
    // A start and target in the same cell succeed with an empty path.
    EXPECT_TRUE(pass->findGridPath(1, map->getHeightMap(), alba, alba + Vector3(1.0f, 0.0f, -1.0f), points));
    EXPECT_TRUE(points.empty()); // one cell: no points
    // Bria is inland, out of a ship's reach; mode 3 fails for the same two cities; a target at x
    // 600 lies off the 512-wide map.
    EXPECT_FALSE(
        pass->findGridPath(1, map->getHeightMap(), alba, city("Bria")->getFishPos(), points)); // inland
    EXPECT_FALSE(pass->findGridPath(3, map->getHeightMap(), alba, cora, points));
    EXPECT_FALSE(pass->findGridPath(1, map->getHeightMap(), alba, Vector3(600.0f, 0.0f, -10.0f), points));
    // None of the failed searches leaves points behind.
    EXPECT_TRUE(points.empty());
    // Land routes never cross the sea to the island.
    EXPECT_FALSE(pass->findGridPath(2, map->getHeightMap(), alba, city("Fira")->getFishPos(), points));
}

// Toggling acts only while a grid is shown: in mode 0 the cell stays 0. Showing the ship grid
// writes PassShip.bin under Local/Data/StrategicMap in the temp folder, and from then on each
// toggle flips the cell between 0 and the closed value 160.
TEST_F(SmallMapTest, DebugDisplayWritesTheGridToTheWritableLayerAndTogglesCells)
{
    CStrategicPassabilityMap* pass = map->getPassabilityMap();
    EXPECT_FALSE(map->isPassabilityShown(1));
    const Vector3 sea(20.0f, 0.0f, -20.0f);
    pass->toggleCellAt(sea); // mode 0: nothing
    EXPECT_EQ(pass->getShipGrid().cellAt(2, 2), 0);
    map->showPassability(1, true);
    EXPECT_TRUE(map->isPassabilityShown(1));
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "Local" / "Data" / "StrategicMap" / "PassShip.bin"));
    pass->toggleCellAt(sea);
    EXPECT_EQ(pass->getShipGrid().cellAt(2, 2), 160);
    pass->toggleCellAt(sea);
    EXPECT_EQ(pass->getShipGrid().cellAt(2, 2), 0);
    map->showPassability(1, false);
    EXPECT_FALSE(map->isPassabilityShown(1));
    EXPECT_EQ(pass->getDebugLineCount(), 128u);
}

// Each point is a script table with x, y and z: (1, 2, 3) to (4, 6, 3) is 3 and 4 apart, root 5.
TEST_F(SmallMapSetupTest, ScriptDistanceReadsPointsFromTables)
{
    auto scripts = std::make_unique<ScriptMgr::ScriptManager>();
    useSmallMap();
    makeMap(false);
    struct Case {
        const char* call;
        double distance;
    } cases[] = {
        { "sl_get_distance({x = 1, y = 2, z = 3}, {x = 4, y = 6, z = 3})", 5.0 },
        { "sl_get_distance({x = 3, z = 4}, {})", 5.0 }, // missing fields count as 0
        { "sl_get_distance(7, {x = 0, y = 3, z = 4})", 5.0 }, // a number is the origin
        { "sl_get_distance(nil, nil)", 0.0 },
    };
    for (const Case& c : cases) {
        ASSERT_EQ(scripts->doString(std::string("value = ") + c.call), 0) << c.call;
        EXPECT_DOUBLE_EQ(scripts->getGlobal("value").getNumber(), c.distance) << c.call;
    }
    // Destroys the map while the local script manager still exists; otherwise the fixture's map
    // would outlive it.
    map.reset();
}

// The small map is set up with Heights.hmap named in the list. Loading then fails and logs that
// name, and leaves width 0 and no passability map.
TEST_F(SmallMapSetupTest, MissingHeightMapRefusesTheMap)
{
    useSmallMap({ "Heights.hmap" });
    makeMap(false);
    QCC::LogCapture log;
    EXPECT_FALSE(map->load());
    EXPECT_TRUE(log.contains("Heights.hmap"));
    EXPECT_EQ(map->getWidth(), 0.0f);
    EXPECT_EQ(map->getPassabilityMap(), nullptr);
    // No extent: the zone map answers no zone instead of dividing by zero.
    EXPECT_EQ(map->getZoneMap()->getCityId(Vector3(132.0f, 0.0f, -132.0f)), -1);
    EXPECT_EQ(map->getPlayerOfTerritory(Vector3(132.0f, 0.0f, -132.0f)), nullptr);
}

// With both grid files named, the grids come from the heights: land closes the ship grid with 160,
// sea closes the land grid, and no ground leaves the land grid open.
TEST_F(SmallMapSetupTest, DerivedGridsAreClosedWhereTheHeightsSayAndSearchedSo)
{
    useSmallMap({ "PassShip.bin", "PassLand.bin" });
    makeMap();
    CStrategicPassabilityMap* pass = map->getPassabilityMap();
    CPassabilityMap& ship = pass->getShipGrid();
    // 256 cells across the 512-wide map, 2 units each, so x 16 is column 8.
    EXPECT_EQ(ship.getWidth(), 256);
    // Land closes the ship grid with the value the search treats as closed.
    EXPECT_EQ(ship.cellAt(255, 10), 160); // x 508: land
    EXPECT_EQ(ship.cellAt(8, 10), 0); // x 16: sea
    EXPECT_EQ(pass->getLandGrid().cellAt(8, 10), 160);
    EXPECT_EQ(pass->getLandGrid().cellAt(255, 255), 0); // no ground: open
    // The closed value also closes that node in the search map the path finder walks.
    EXPECT_FALSE(ship.getSearchMap().isNodePassable(255, 10));
    // A ship from the sea cannot sail inland.
    std::vector<Vector3> points;
    EXPECT_FALSE(pass->findGridPath(1, map->getHeightMap(), Vector3(20.0f, 0.0f, -20.0f),
        Vector3(300.0f, 0.0f, -20.0f) - Vector3(0.5f, 0.0f, 0.0f), points));
}

// The header holds the sides as two little-endian ints, 3 and 9, followed by one byte per cell at
// x + y * 3, so cell (2, 8) is byte 8 + 26. The texture sides are the powers of two at or above 9
// and 3, with the grid transposed into them.
TEST(CPassabilityMap, DebugTextureOfANonSquareGridIsTheGridTransposed)
{
    // 3 x 9: the texture is 16 wide (rows) and 4 high (columns).
    std::string bytes(8 + 27, '\0');
    bytes[0] = 3;
    bytes[4] = 9;
    bytes[8 + 2 + 8 * 3] = 7; // cell (2, 8) closed
    CPassabilityMap grid;
    // Any nonzero cell is stored as the closed value 160 (the 7 reads back as 160); 0xAA and 0xBB
    // are the texels for open and closed cells.
    ASSERT_TRUE(grid.loadFromBytes(
        160, nullptr, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "g", 0xAA, 0xBB));
    EXPECT_EQ(grid.getTextureWidth(), 16);
    EXPECT_EQ(grid.getTextureHeight(), 4);
    EXPECT_EQ(grid.getTexels()[8 + 2 * 16], 0xBBu); // texel (row 8, column 2)
    EXPECT_EQ(grid.getTexels()[0], 0xAAu);
    EXPECT_EQ(grid.cellAt(2, 8), 160);
    // Each scale is the share of the texture the grid fills: 9 of 16 across and 3 of 4 down.
    EXPECT_FLOAT_EQ(grid.getUScale(), 9.0f / 16.0f);
    EXPECT_FLOAT_EQ(grid.getVScale(), 3.0f / 4.0f);
}

// A 4 x 4 grid needs 16 cells but only 3 follow; 0xFFFFFFFF is -1 as a signed side; 65535 x 65535
// comes with a single cell.
TEST(CPassabilityMap, RefusesGridsThatClaimMoreThanTheyHold)
{
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "short header", std::string("\x04\0\0\0", 4) },
        { "cells past the end", std::string("\x04\0\0\0\x04\0\0\0\0\0\0", 11) },
        { "negative side", std::string("\xFF\xFF\xFF\xFF\x01\0\0\0\0", 9) },
        { "huge sides", std::string("\xFF\xFF\0\0\xFF\xFF\0\0\0", 9) },
    };
    for (const Case& c : cases) {
        QCC::LogCapture log;
        CPassabilityMap grid;
        EXPECT_FALSE(grid.loadFromBytes(
            160, nullptr, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), "bad.bin", 0, 0))
            << c.what;
        EXPECT_TRUE(log.contains("bad.bin")) << c.what;
    }
}

// The table has one entry for each player known when it was made, 3 here. An owner whose id lies
// past its end is treated as passable, and a change of a city's owner sets SLMAP_POLITIC_CHANGED.
TEST_F(SmallMapTest, AnOwnerOutsideThePerPlayerTableCountsAsPassable)
{
    // A nation that joins after the table was made owns Alba now.
    const int32_t late = players->addPlayer("Latecomer")->getId();
    ASSERT_EQ(map->getPassabilityMap()->getPlayersPassability().size(), 3u);
    city("Alba")->setPlayer(late);
    std::vector<Vector3> points;
    EXPECT_TRUE(map->getPassabilityMap()->findGridPath(
        2, map->getHeightMap(), city("Bria")->getFishPos(), city("Alba")->getFishPos(), points));
    EXPECT_TRUE(map->testFlag(SLMAP_POLITIC_CHANGED));
}
