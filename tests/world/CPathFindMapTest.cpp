/*
 * Tests the grid path search: each test builds a byte grid (often from rows of text), hands it to
 * init with a cell size of 2 by 3 units, a node limit, the width, the height and a byte stride,
 * then calls find between cell centres. A result of 0 means a path was found and 1 means none was.
 * Each returned point is mapped back with nodeAt and checked against the grid. Subscribers added
 * to the map can close cells or add cost on top of the grid, and the map deletes those it is given
 * to own.
 */
#include "world/CPathFindMap.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using AI::Path::CPathFindMap;
using AI::Path::PFNodeSubscriber;

namespace {

// A grid from rows of text: '#' closed (160), '.' open; cells of 2 x 3 units.
std::vector<uint8_t> gridOf(const std::vector<std::string>& rows)
{
    // Cells are stored row by row, so cell (column, row) sits at column + row * width. All rows
    // must be the same length, because callers take the width from the first row.
    std::vector<uint8_t> cells;
    for (const std::string& row : rows) {
        for (char c : row) {
            cells.push_back(c == '#' ? CPathFindMap::kClosedByte : 0);
        }
    }
    return cells;
}

Vector3 cellCentre(int column, int row)
{
    // Columns run along +x and rows along -z. For example, cellCentre(2, 2) = ((2.5) * 2, 0,
    // -(2.5) * 3) = (5, 0, -7.5).
    return Vector3((column + 0.5f) * 2.0f, 0.0f, -(row + 0.5f) * 3.0f);
}

// Closes every cell of one column whatever its grid byte is, and adds no cost.
struct CloseColumn : PFNodeSubscriber {
    explicit CloseColumn(int32_t column)
        : column(column)
    {
    }
    bool isPassable(const CPathFindMap&, int32_t c, int32_t) override { return c != column; }
    int32_t getCost(const CPathFindMap&, int32_t, int32_t) override { return 0; }
    int32_t column;
};

// Leaves every cell open but adds 1000 to each cell of row 0.
struct PriceRow : PFNodeSubscriber {
    bool isPassable(const CPathFindMap&, int32_t, int32_t) override { return true; }
    int32_t getCost(const CPathFindMap&, int32_t, int32_t row) override { return row == 0 ? 1000 : 0; }
};

// Counts its own destruction through the shared counter, so a test can see which owned subscribers
// the map deleted.
struct CountDeletes : PFNodeSubscriber {
    explicit CountDeletes(int* deletes)
        : deletes(deletes)
    {
    }
    ~CountDeletes() override { ++*deletes; }
    bool isPassable(const CPathFindMap&, int32_t, int32_t) override { return true; }
    int32_t getCost(const CPathFindMap&, int32_t, int32_t) override { return 0; }
    int* deletes;
};

} // namespace

TEST(CPathFindMap, FindsAWayAroundClosedCellsEndingAtTheGoalCell)
{
    const std::vector<uint8_t> cells = gridOf({ ".....", ".###.", ".#...", ".#.#.", "...#." });
    CPathFindMap map;
    map.init(cells.data(), 2.0f, 3.0f, CPathFindMap::kDefaultNodeLimit, 5, 5, 1);
    std::vector<Vector3> path;
    // Column 1 is closed in rows 1 to 3, so from (2, 2) the way to (0, 4) goes down through (2, 3)
    // and (2, 4) and then left along row 4.
    ASSERT_EQ(map.find(cellCentre(2, 2), cellCentre(0, 4), path, true), 0);
    ASSERT_FALSE(path.empty());
    // Only x and z are compared; y is not checked.
    EXPECT_EQ(path.back().x, cellCentre(0, 4).x);
    EXPECT_EQ(path.back().z, cellCentre(0, 4).z);
    for (const Vector3& point : path) {
        int32_t column = 0;
        int32_t row = 0;
        ASSERT_TRUE(map.nodeAt(point, column, row));
        EXPECT_EQ(cells[static_cast<size_t>(column + row * 5)], 0) << column << "," << row;
    }
}

TEST(CPathFindMap, KeepsOnlyTheCornersWithOpenStraightLegsBetweenThem)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int fromColumn, fromRow, toColumn, toRow;
        // fewest and most bound the number of path points, because the number of corners kept may
        // vary among equally good routes.
        size_t fewest, most;
    };
    const Case cases[] = {
        { "an open field is one leg", { ".......", ".......", "......." }, 0, 2, 6, 0, 1, 1 },
        { "round the end of a wall", { ".......", "...#...", "...#...", "...#..." }, 0, 3, 6, 3, 2, 3 },
        { "through a winding corridor", { "..#....", "..#.##.", "....#..", "###.#.#", "......." }, 0, 0, 5, 2,
            3, 6 },
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> cells = gridOf(c.rows);
        // The width is the length of the first row, matching gridOf's layout.
        const int32_t width = static_cast<int32_t>(c.rows[0].size());
        CPathFindMap map;
        map.init(cells.data(), 2.0f, 3.0f, CPathFindMap::kDefaultNodeLimit, width,
            static_cast<int32_t>(c.rows.size()), 1);
        std::vector<Vector3> path;
        ASSERT_EQ(
            map.find(cellCentre(c.fromColumn, c.fromRow), cellCentre(c.toColumn, c.toRow), path, true), 0)
            << c.what;
        EXPECT_GE(path.size(), c.fewest) << c.what;
        EXPECT_LE(path.size(), c.most) << c.what;
        EXPECT_EQ(path.back(), cellCentre(c.toColumn, c.toRow)) << c.what;
        // Every leg, walked finely, stays on open cells.
        Vector3 from = cellCentre(c.fromColumn, c.fromRow);
        for (const Vector3& to : path) {
            // Samples 96 points strictly between the ends of each leg, at steps of 1/97. This
            // catches a leg that clips a closed cell even when both of its ends lie on open cells.
            for (int i = 1; i < 97; ++i) {
                const Vector3 at = from + (to - from) * (static_cast<float>(i) / 97.0f);
                int32_t column = 0;
                int32_t row = 0;
                ASSERT_TRUE(map.nodeAt(at, column, row)) << c.what;
                EXPECT_EQ(cells[static_cast<size_t>(column + row * width)], 0)
                    << c.what << ": " << column << "," << row;
            }
            from = to;
        }
    }
}

TEST(CPathFindMap, AStraightLegNeverCutsAcrossCellsTheSearchWentRound)
{
    // Column 3 is dear except in the last row: the way goes round below it.
    struct DearColumn : PFNodeSubscriber {
        bool isPassable(const CPathFindMap&, int32_t, int32_t) override { return true; }
        int32_t getCost(const CPathFindMap&, int32_t c, int32_t r) override
        {
            // Cells of column 3 cost 1000 in rows 0 to 3, so only row 4 crosses that column
            // cheaply.
            return c == 3 && r < 4 ? 1000 : 0;
        }
    };
    const std::vector<uint8_t> open(7 * 5, 0);
    CPathFindMap map;
    map.init(open.data(), 2.0f, 3.0f, CPathFindMap::kDefaultNodeLimit, 7, 5, 1);
    // Passing true hands ownership to the map, so the subscriber is not freed here.
    map.addSubscriber(new DearColumn(), true);
    testing_support::SavedCVar usePathCost(cv_d_usePathCost);
    std::vector<Vector3> path;
    ASSERT_EQ(map.find(cellCentre(0, 0), cellCentre(6, 0), path, true), 0);
    EXPECT_GE(path.size(), 2u);
    // Every leg passes the dear column's middle (x = 7) in the last row.
    Vector3 from = cellCentre(0, 0);
    for (const Vector3& to : path) {
        // Only legs that span x = 7 are checked; 7 is the centre of column 3, since (3 + 0.5) * 2
        // = 7.
        if (std::min(from.x, to.x) <= 7.0f && std::max(from.x, to.x) >= 7.0f) {
            // t is where the leg meets x = 7. For a leg from x = 1 to x = 13, t = 6 / 12 = 0.5. A
            // leg with no change in x uses its start point.
            const float t = from.x == to.x ? 0.0f : (7.0f - from.x) / (to.x - from.x);
            int32_t column = 0;
            int32_t row = 0;
            ASSERT_TRUE(map.nodeAt(from + (to - from) * t, column, row));
            EXPECT_EQ(row, 4) << from.x << "," << from.z << " -> " << to.x << "," << to.z;
        }
        from = to;
    }
    // Without path costs only blocked lines make corners: one straight leg.
    cv_d_usePathCost->setBool(false);
    path.clear();
    ASSERT_EQ(map.find(cellCentre(0, 0), cellCentre(6, 0), path, true), 0);
    // With path costs off, the grid is entirely open, so the start and goal are joined by a single
    // leg.
    EXPECT_EQ(path.size(), 1u);
}

TEST(CPathFindMap, FailsWithoutAWayOutsideTheMapOrPastTheNodeLimit)
{
    const std::vector<uint8_t> walled = gridOf({ "..#..", "..#..", "..#.." });
    CPathFindMap map;
    map.init(walled.data(), 2.0f, 3.0f, CPathFindMap::kDefaultNodeLimit, 5, 3, 1);
    std::vector<Vector3> path;
    // Column 2 is closed in every row, so the right half cannot be reached.
    EXPECT_EQ(map.find(cellCentre(0, 0), cellCentre(4, 2), path, true), 1);
    // An x of -1 lies left of column 0, outside the map, so find fails.
    EXPECT_EQ(map.find(cellCentre(0, 0), Vector3(-1.0f, 0.0f, -1.0f), path, true), 1);
    EXPECT_TRUE(path.empty());

    const std::vector<uint8_t> open(40 * 40, 0);
    CPathFindMap limited;
    limited.init(open.data(), 2.0f, 3.0f, 5, 40, 40, 1);
    EXPECT_EQ(limited.find(cellCentre(0, 0), cellCentre(39, 39), path, true), 1);
    // With a limit of 5 nodes the search gives up long before reaching (39, 39), and it reports
    // exactly 5 nodes expanded.
    EXPECT_EQ(limited.getLastExpanded(), 5);
}

TEST(CPathFindMap, DiagonalStepsNeverCutAClosedCorner)
{
    const std::vector<uint8_t> cells = gridOf({ ".#", "#." });
    CPathFindMap map;
    map.init(cells.data(), 2.0f, 3.0f, CPathFindMap::kDefaultNodeLimit, 2, 2, 1);
    std::vector<Vector3> path;
    // The only link between the two open cells is the diagonal between two closed cells, so no
    // path exists.
    EXPECT_EQ(map.find(cellCentre(0, 0), cellCentre(1, 1), path, true), 1);
}

TEST(CPathFindMap, SubscribersCloseAndPriceNodesAndOwnedOnesAreDeleted)
{
    const std::vector<uint8_t> open(5 * 3, 0);
    CPathFindMap map;
    map.init(open.data(), 2.0f, 3.0f, CPathFindMap::kDefaultNodeLimit, 5, 3, 1);
    CloseColumn wall(2);
    map.addSubscriber(&wall, false);
    std::vector<Vector3> path;
    // The grid itself is open; only the subscriber closes column 2, splitting the map.
    EXPECT_EQ(map.find(cellCentre(0, 1), cellCentre(4, 1), path, true), 1);
    // The subscriber was added without ownership and lives on the stack, so removing it must not
    // delete it.
    map.removeSubscriber(&wall);
    ASSERT_EQ(map.find(cellCentre(0, 1), cellCentre(4, 1), path, false), 0);

    // The costly row 0 is left alone though it is as short.
    PriceRow price;
    map.addSubscriber(&price, false);
    path.clear();
    // The straight route along row 0 is as short as any other, but its cost pushes the search down
    // into row 1.
    ASSERT_EQ(map.find(cellCentre(0, 0), cellCentre(4, 0), path, false), 0);
    int32_t inRowZero = 0;
    for (const Vector3& point : path) {
        int32_t column = 0;
        int32_t row = 0;
        // Path points come from the search, so they lie inside the map and the return value is not
        // checked.
        map.nodeAt(point, column, row);
        inRowZero += row == 0 ? 1 : 0;
    }
    EXPECT_EQ(inRowZero, 1); // only the goal
    map.removeSubscriber(&price);

    int deletes = 0;
    {
        CPathFindMap owner;
        owner.init(open.data(), 2.0f, 3.0f, CPathFindMap::kDefaultNodeLimit, 5, 3, 1);
        auto* owned = new CountDeletes(&deletes);
        owner.addSubscriber(owned, true);
        owner.addSubscriber(new CountDeletes(&deletes), true);
        // Removing an owned subscriber deletes it at once.
        owner.removeSubscriber(owned);
        EXPECT_EQ(deletes, 1);
    }
    // When the map is destroyed, it deletes the owned subscriber that is still attached.
    EXPECT_EQ(deletes, 2);
}

TEST(CPathFindMap, StrideSkipsBytesAndOnlyByte160Closes)
{
    // Two bytes a cell: the second of each pair is ignored; 1 and 255 stay open.
    const std::vector<uint8_t> cells = { 0, 160, 1, 0, 255, 0, 160, 0 };
    CPathFindMap map;
    // With a stride of 2, cell c reads byte 2c. The cells therefore see 0, 1, 255 and 160, so only
    // cell 3 is closed.
    map.init(cells.data(), 2.0f, 3.0f, CPathFindMap::kDefaultNodeLimit, 4, 1, 2);
    EXPECT_TRUE(map.isNodePassable(0, 0));
    EXPECT_TRUE(map.isNodePassable(1, 0));
    EXPECT_TRUE(map.isNodePassable(2, 0));
    EXPECT_FALSE(map.isNodePassable(3, 0));
    // The node's value is the raw grid byte, here 1, taken from byte 2.
    EXPECT_EQ(map.getNode(1, 0)->value, 1);
}
