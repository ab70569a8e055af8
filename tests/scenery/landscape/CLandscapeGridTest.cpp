/*
 * Checks the height grid on its own: how create sizes it, how a height is read from one of the two
 * triangles of a cell, how disc, raise and smooth edits change heights and redo nearby normals,
 * and how heights come from a grey TGA or a saved block. Vertices are addressed column first, and
 * getVertex puts column c, row r at x = 2c, z = -2r, so a cell spans 2 world units each way. Each
 * test builds its own grid, so no test depends on another's state.
 */
#include "scenery/landscape/CLandscapeGrid.h"

#include "foundation/files/MapDataReader.h"
#include "foundation/files/MemoryBuffer.h"
#include "foundation/log/Log.h"

#include "support/TempDir.h"
#include "support/TgaFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace {

// 3 x 3 vertices (tile 2), heights chosen so that the two triangles of the
// first cell are different planes.
CLandscapeGrid makeGrid()
{
    CLandscapeGrid grid;
    // Rows of three in row order: row 0 rises 0, 10, 20, row 1 is flat at 0 and row 2 at 4. Cell
    // (0, 0) therefore has corners 0 and 10 above and 0 and 0 below, which puts its two triangles
    // on different planes.
    EXPECT_TRUE(grid.setHeights(3, 3, { 0, 10, 20, 0, 0, 0, 4, 4, 4 }));
    return grid;
}

TEST(CLandscapeGrid, CreateRoundsToAPowerOfTwoPlusOneWithAMarginOf60)
{
    // Each requested size is used for both sides and paired with the vertex count create gives.
    // Sizes past 513 stop at 513, and a request of 1 stays 1. The width is unsigned and the height
    // signed, hence the cast below.
    const struct {
        int32_t requested;
        uint32_t made;
    } cases[] = { { 150, 257 }, { 17, 65 }, { 197, 257 }, { 198, 513 }, { 600, 513 }, { 1, 1 } };
    for (const auto& c : cases) {
        CLandscapeGrid grid;
        EXPECT_TRUE(grid.create(c.requested, c.requested, false));
        EXPECT_EQ(grid.width, c.made) << c.requested;
        EXPECT_EQ(grid.height, static_cast<int32_t>(c.made)) << c.requested;
    }
    // With the third argument true the sizes are kept as given, and the two sides may differ.
    CLandscapeGrid exact;
    exact.create(17, 5, true);
    EXPECT_EQ(exact.width, 17u);
    EXPECT_EQ(exact.height, 5);
}

TEST(CLandscapeGrid, ANewGridIsFlatAt100WithUpNormals)
{
    CLandscapeGrid grid;
    grid.create(10, 10, true);
    grid.computeNormals();
    // Column 3, row 4 lies at x = 3 * 2 = 6 and z = -4 * 2 = -8, at the height 100 a new grid
    // gets.
    EXPECT_EQ(grid.getVertex(3, 4), Vector3(6.0f, 100.0f, -8.0f));
    EXPECT_FLOAT_EQ(grid.vertexAt(3, 4).groundHeight, 100.0f);
    for (const Vector3& n : grid.normals) {
        EXPECT_NEAR(n.y, 1.0f, 1e-6f);
    }
    EXPECT_FLOAT_EQ(grid.getHeight(7.3f, 5.1f, false, true), 100.0f);
}

TEST(CLandscapeGrid, HeightsLieOnTheTriangleOfTheCellThatHoldsThePoint)
{
    const CLandscapeGrid grid = makeGrid();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // x is the distance along the columns and d the distance down the rows, in world units; with 2
    // units per cell, fx is x / 2 less the column. Worked: (1.6, 0.4) gives fx 0.8 above fz 0.2,
    // the triangle with corners 0, 10 and 0, so h = 10 * 0.8 - 10 * 0.2 = 6. (3.0, 1.0) is the
    // centre of the second cell, halfway from corner 10 down to corner 0, giving 5. Unchecked,
    // -0.5 truncates toward zero into cell 0 and reads 0; checked, or on the last vertex column,
    // below the grid or NaN, the default 100 comes back.
    const struct {
        const char* what;
        float x, d;
        bool checkBounds;
        float height;
    } cases[] = {
        { "the first vertex", 0.0f, 0.0f, true, 0.0f },
        { "upper-right triangle (fx above fz)", 1.6f, 0.4f, true, 6.0f },
        { "lower-left triangle", 0.4f, 1.6f, true, 0.0f },
        { "on the diagonal: the lower-left triangle, equal to the other", 1.0f, 1.0f, true, 0.0f },
        { "second row of cells", 1.0f, 3.0f, true, 2.0f },
        { "second column", 3.0f, 1.0f, true, 5.0f },
        { "left of the grid, truncated into cell 0", -0.5f, 1.0f, false, 0.0f },
        { "left of the grid with the bounds checked", -0.5f, 1.0f, true, 100.0f },
        { "the last column of vertices", 4.0f, 1.0f, false, 100.0f },
        { "below the grid", 1.0f, 5.0f, false, 100.0f },
        { "not a number", kNaN, 0.0f, false, 100.0f },
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(grid.getHeight(c.x, c.d, false, c.checkBounds), c.height, 1e-4f) << c.what;
    }
    // heightAt takes world coordinates, so z = -0.4 reaches the point read above with d = 0.4 and
    // must give the same 6.
    EXPECT_NEAR(grid.heightAt(1.6f, -0.4f), 6.0f, 1e-4f) << "world z is minus the row distance";
}

TEST(CLandscapeGrid, CellVectorsAreTheVertexNormalsAndUpOutside)
{
    CLandscapeGrid grid = makeGrid();
    // x 2.5 falls in column 1 (2.5 / 2 truncated), row 0, and the cell vector is that vertex's
    // normal. -2.5 and 6.5 lie off the three columns and get straight up.
    EXPECT_EQ(grid.getCellVector(2.5f, 0.5f), grid.normalAt(1, 0));
    EXPECT_EQ(grid.getCellVector(-2.5f, 0.5f), Vector3(0, 1, 0));
    EXPECT_EQ(grid.getCellVector(6.5f, 0.5f), Vector3(0, 1, 0));
}

TEST(CLandscapeGrid, DiscEditsChangeBothHeightsInsideTheDiscAndGridOnly)
{
    CLandscapeGrid grid;
    grid.create(20, 20, true);
    grid.computeNormals();
    grid.vertexAt(5, 5).groundHeight = 90.0f;
    // setHeightDisc takes the row before the column, as the edge case below shows, then a radius
    // and a target height. Each vertex within the radius gets the target as y, and its ground
    // height moves by the same difference: 120 - 100 = 20, so 90 becomes 110.
    grid.setHeightDisc(5, 5, 2, 120.0f);
    EXPECT_FLOAT_EQ(grid.vertexAt(5, 5).y, 120.0f);
    EXPECT_FLOAT_EQ(grid.vertexAt(5, 5).groundHeight, 110.0f) << "the ground moves by the same amount";
    EXPECT_FLOAT_EQ(grid.vertexAt(3, 5).y, 120.0f) << "distance 2 is inside";
    EXPECT_FLOAT_EQ(grid.vertexAt(7, 5).y, 100.0f) << "the square stops before cc + R";
    EXPECT_FLOAT_EQ(grid.vertexAt(3, 3).y, 100.0f) << "a corner of the square lies outside the disc";

    // At the right edge only columns below the width change; the next row is untouched.
    grid.setHeightDisc(0, 19, 3, 50.0f);
    // A disc at row 0, column 19 with radius 3 covers columns 16 up to 21. Columns 20 and 21 lie
    // past the width and would land at the start of row 1 if indexed flat; the untouched (0, 1)
    // shows they are skipped instead.
    EXPECT_FLOAT_EQ(grid.vertexAt(19, 0).y, 50.0f);
    EXPECT_FLOAT_EQ(grid.vertexAt(0, 1).y, 100.0f);

    CLandscapeGrid raised;
    raised.create(20, 20, true);
    raised.computeNormals();
    // A raise of 30 over radius 3 from a flat 100. The checks below show that drawn and ground
    // heights stay equal everywhere, that no vertex passes 130 and that the rim ends below the
    // full raise.
    raised.raiseHeightDisc(10, 10, 3, 30.0f);
    float top = 0.0f;
    for (const LandscapeVertex& v : raised.vertices) {
        top = std::max(top, v.y);
        EXPECT_FLOAT_EQ(v.y, v.groundHeight);
    }
    EXPECT_GT(raised.vertexAt(10, 10).y, 100.0f);
    EXPECT_LE(top, 130.0f) << "smoothing never rises above the disc's highest vertex";
    EXPECT_LT(raised.vertexAt(7, 10).y, 130.0f) << "the rim of the raise is smoothed";
    EXPECT_GT(raised.normalAt(10, 10).length(), 0.99f) << "normals are made again";
}

TEST(CLandscapeGrid, EditsRedoNormalsNearTheBrushOnly)
{
    CLandscapeGrid grid;
    grid.create(40, 40, true);
    grid.computeNormals();
    for (Vector3& n : grid.normals) {
        n = Vector3(7, 7, 7); // marks normals nobody recomputed
    }
    grid.setHeightDisc(20, 20, 2, 110.0f);
    // A disc of radius 2 at (20, 20) recomputes normals two vertices beyond its square: column 16
    // is redone, while columns 15 and 26 keep the mark.
    EXPECT_NE(grid.normalAt(20, 20), Vector3(7, 7, 7));
    EXPECT_NE(grid.normalAt(16, 16), Vector3(7, 7, 7)) << "a margin of two";
    EXPECT_EQ(grid.normalAt(15, 20), Vector3(7, 7, 7));
    EXPECT_EQ(grid.normalAt(26, 20), Vector3(7, 7, 7));
    EXPECT_GT(grid.normalAt(22, 20).x, 0.1f) << "the slope east of the disc leans east";

    // The outer border is never recomputed by a local update.
    grid.setHeightDisc(0, 0, 2, 110.0f);
    EXPECT_EQ(grid.normalAt(0, 0), Vector3(7, 7, 7));
}

TEST(CLandscapeGrid, SmoothAveragesTheNineNeighboursAndCapsAtTheTop)
{
    CLandscapeGrid grid;
    grid.create(9, 9, true);
    grid.vertexAt(4, 4).y = 190.0f;
    grid.vertexAt(4, 4).groundHeight = 190.0f;
    grid.computeNormals();
    // Radius 1 averages each vertex over its 3 x 3 neighbourhood. (3, 4) also has the spike among
    // its nine, so it must come out at 110 too if every average reads the heights from before any
    // write.
    grid.smooth(4, 4, 1, false);
    EXPECT_NEAR(grid.vertexAt(4, 4).y, 110.0f, 1e-4f) << "(8 * 100 + 190) / 9";
    EXPECT_NEAR(grid.vertexAt(3, 4).y, 110.0f, 1e-4f) << "heights written only after all are computed";
}

TEST(CLandscapeGrid, HeightMapsComeFromTheGreyOfATga)
{
    testing_support::TempDir temp;
    const std::string path = temp.file("heights.tga");
    std::ofstream(path, std::ios::binary) << testing_support::makeGreyTga(2, 2, { 0, 255, 51, 102 });
    CLandscapeGrid grid;
    grid.create(3, 3, true);
    // Pixels 0, 255, 51 and 102 fill (0, 0), (1, 0), (0, 1) and (1, 1) as base + grey / 255 *
    // scale: 10, 10 + 100 = 110, 10 + 20 = 30 and 10 + 40 = 50. Vertex (2, 2) lies outside the 2 x
    // 2 image and keeps 100.
    ASSERT_TRUE(grid.loadHeightMap(path, 10.0f, 100.0f));
    EXPECT_NEAR(grid.vertexAt(0, 0).y, 10.0f, 1e-4f);
    EXPECT_NEAR(grid.vertexAt(1, 0).y, 110.0f, 1e-3f);
    EXPECT_NEAR(grid.vertexAt(0, 1).groundHeight, 30.0f, 1e-3f);
    EXPECT_NEAR(grid.vertexAt(1, 1).y, 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(grid.vertexAt(2, 2).y, 100.0f) << "outside the image";

    // The capture collects what the failed load logs.
    QCC::LogCapture log;
    EXPECT_FALSE(grid.loadHeightMap(temp.file("missing.tga"), 0.0f, 1.0f));
    EXPECT_NEAR(grid.vertexAt(1, 0).y, 110.0f, 1e-3f) << "a failed load changes nothing";
}

TEST(CLandscapeGrid, SavedHeightsLoadBackWithGroundEqualToDrawn)
{
    CLandscapeGrid grid = makeGrid();
    grid.vertexAt(1, 1).groundHeight = 55.0f;
    MemoryBuffer buffer;
    ASSERT_TRUE(grid.save(buffer));
    // The block is width and height as two 4-byte values, then one 4-byte height per vertex: 8 + 9
    // * 4 = 44 bytes. Ground heights are not stored, so after loading, the ground of (1, 1) equals
    // its drawn 0, not the 55 set above.
    EXPECT_EQ(buffer.getLength(), 8 + 9 * 4);
    MapDataReader stream(buffer.getData(), static_cast<size_t>(buffer.getLength()));
    CLandscapeGrid loaded;
    ASSERT_TRUE(loaded.load(stream, "test"));
    EXPECT_EQ(loaded.width, 3u);
    EXPECT_EQ(loaded.getVertex(2, 0), Vector3(4, 20, 0));
    EXPECT_FLOAT_EQ(loaded.vertexAt(1, 1).groundHeight, 0.0f);
    EXPECT_EQ(loaded.normals, grid.normals);
}

TEST(CLandscapeGrid, BadGridBlocksAreRefusedAndChangeNothing)
{
    // Writes a width and height in host byte order, followed by the given number of zeroed 4-byte
    // heights.
    auto block = [](uint32_t w, uint32_t h, size_t heights) {
        std::string bytes(8 + heights * 4, '\0');
        std::memcpy(bytes.data(), &w, 4);
        std::memcpy(bytes.data() + 4, &h, 4);
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "no size", std::string(6, '\0') },
        { "width 0", block(0, 3, 0) },
        { "past 513", block(514, 2, 1028) },
        { "a forged huge size", block(0xFFFFFFFFu, 0xFFFFFFFFu, 4) },
        { "heights past the data", block(3, 3, 8) },
    };
    // Each bad block goes into a fresh 3 x 3 grid. load must fail, log the source name and leave
    // the width at 3. The forged case sets both sides to 0xFFFFFFFF with room for only one height,
    // so their product overflows 32 bits. The last case holds 8 heights where 3 x 3 needs 9.
    for (const auto& c : cases) {
        CLandscapeGrid grid = makeGrid();
        QCC::LogCapture log;
        MapDataReader stream(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(grid.load(stream, "bad.mpa")) << c.what;
        EXPECT_TRUE(log.contains("bad.mpa")) << c.what;
        EXPECT_EQ(grid.width, 3u) << c.what;
    }
}

} // namespace
