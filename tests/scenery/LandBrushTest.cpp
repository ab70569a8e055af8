/*
 * Checks LandBrush masks and the brush list. makeBrushList starts with a built-in 4 by 4 square,
 * and loadTga turns a TGA image into a per-pixel weight from 0 to 1 with a centre near the middle.
 * loadBrushes appends the brushes named in an XML file until the first one it cannot load, and
 * then returns false. findBrush looks a brush up by its exact name.
 */
#include "scenery/landscape/LandBrush.h"

#include "support/TempDir.h"
#include "support/TgaFiles.h"

#include <gtest/gtest.h>

using testing_support::makeGreyTga;
using testing_support::TempDir;
using testing_support::writeFileBytes;

TEST(LandBrush, TheListStartsWithTheDefaultSquare)
{
    const LandBrushList brushes = makeBrushList();
    ASSERT_EQ(brushes.size(), 1u);
    const LandBrush& brush = *brushes[0];
    EXPECT_EQ(brush.name, "Default square 3");
    EXPECT_EQ(brush.width, 4);
    EXPECT_EQ(brush.height, 4);
    EXPECT_EQ(brush.cx, 1);
    EXPECT_EQ(brush.cz, 1);
    // Row-major: the middle 2 by 2 texels weigh 1 and the ring around them weighs 0.
    EXPECT_EQ(brush.mask, std::vector<float>({ 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0 }));
}

TEST(LandBrush, AMaskIsTheMeanOfTheColourScaledToOne)
{
    TempDir dir;
    std::vector<uint8_t> grey(64 * 32, 0);
    grey[0] = 255; // top left
    writeFileBytes(dir.file("wide.tga"), makeGreyTga(64, 32, grey));
    // A pure red pixel weighs a third.
    writeFileBytes(dir.file("red.tga"), testing_support::makeTga(1, 1, 24, { 0xFFFF0000u }));

    LandBrush wide;
    ASSERT_TRUE(wide.loadTga(dir.file("wide.tga")));
    EXPECT_EQ(wide.name, dir.file("wide.tga"));
    EXPECT_EQ(wide.width, 64);
    EXPECT_EQ(wide.height, 32);
    EXPECT_EQ(wide.cx, 31);
    // 64 by 32 gives the centre (31, 15).
    EXPECT_EQ(wide.cz, 15);
    ASSERT_EQ(wide.mask.size(), 64u * 32u);
    EXPECT_EQ(wide.weight(0, 0), 1.0f);
    // Weight (0, 0) reads the first byte of the grey data, the one set to 255.
    EXPECT_EQ(wide.weight(1, 0), 0.0f);

    LandBrush red;
    ASSERT_TRUE(red.loadTga(dir.file("red.tga")));
    // (255 + 0 + 0) / 3 = 85, scaled by 1/255.
    EXPECT_FLOAT_EQ(red.weight(0, 0), 85 * 0.003921569f);

    LandBrush missing;
    EXPECT_FALSE(missing.loadTga(dir.file("none.tga")));
}

TEST(LandBrush, TheXmlListAppendsNamedBrushesAndStopsAtTheFirstBadOne)
{
    TempDir dir;
    writeFileBytes(dir.file("a.tga"), makeGreyTga(2, 2, { 255, 0, 0, 255 }));
    writeFileBytes(dir.file("b.tga"), makeGreyTga(4, 2, std::vector<uint8_t>(8, 128)));
    const std::string a = dir.file("a.tga");
    const std::string b = dir.file("b.tga");
    // The first case spells the attribute VALUE and Value and still reads both, and the repeated
    // name is kept.
    const struct {
        const char* what;
        std::string xml;
        bool result;
        std::vector<std::string> names;
    } cases[] = {
        { "two brushes, the same name twice",
            "<Brushes><Brush><Name value=\"Soft\"/><Tga value=\"" + a
                + "\"/></Brush>"
                  "<Brush><Name VALUE=\"Soft\"/><Tga Value=\""
                + b + "\"/></Brush></Brushes>",
            true, { "Default square 3", "Soft", "Soft" } },
        { "no name", "<Brushes><Brush><Tga value=\"" + a + "\"/></Brush></Brushes>", true,
            { "Default square 3", "" } },
        { "a brush without Tga ends the list",
            "<Brushes><Brush><Name value=\"A\"/><Tga value=\"" + a
                + "\"/></Brush><Brush><Name value=\"B\"/></Brush>"
                  "<Brush><Name value=\"C\"/><Tga value=\""
                + b + "\"/></Brush></Brushes>",
            false, { "Default square 3", "A" } },
        { "a missing mask ends the list",
            "<Brushes><Brush><Name value=\"X\"/><Tga value=\"" + dir.file("none.tga")
                + "\"/></Brush>"
                  "<Brush><Name value=\"A\"/><Tga value=\""
                + a + "\"/></Brush></Brushes>",
            false, { "Default square 3" } },
        { "no Brushes element", "<Other/>", false, { "Default square 3" } },
        { "not XML", "<Brushes><Brush>", false, { "Default square 3" } },
    };
    // Each case loads into a fresh list, so the default square always comes first, and brushes
    // read before a failure stay in the list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFileBytes(dir.file("Brushes.xml"), c.xml);
        LandBrushList brushes = makeBrushList();
        EXPECT_EQ(loadBrushes(brushes, dir.file("Brushes.xml")), c.result);
        std::vector<std::string> names;
        for (const auto& brush : brushes) {
            names.push_back(brush->name);
        }
        EXPECT_EQ(names, c.names);
    }

    LandBrushList brushes = makeBrushList();
    writeFileBytes(dir.file("Brushes.xml"), cases[0].xml);
    ASSERT_TRUE(loadBrushes(brushes, dir.file("Brushes.xml")));
    // With the name present twice, the first match is returned, and matching is case-sensitive.
    EXPECT_EQ(findBrush(brushes, "Soft"), brushes[1].get());
    EXPECT_EQ(findBrush(brushes, "soft"), nullptr);
    EXPECT_EQ(findBrush(brushes, "Default square 3"), brushes[0].get());
    EXPECT_EQ(brushes[2]->width, 4);
    EXPECT_FALSE(loadBrushes(brushes, dir.file("missing.xml")));
    // A missing file returns false and leaves the list as it was.
    EXPECT_EQ(brushes.size(), 3u);
}
