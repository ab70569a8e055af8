/*
 * Checks the software text path: mulDiv's rounding, MemoryBitmap's allocation and clipped fills,
 * face-to-file resolution, and RasterFont's measuring and drawing. The helpers open a font through
 * a FontRequest and count the pixels of a rectangle by colour. Each drawing test paints with two
 * known colours on a blank bitmap, then reads back how many pixels are ink, paper, untouched
 * (zero) or anything else. The blank count shows what draw left alone, and the other count reveals
 * blended colours.
 */
#include "platform/RasterFont.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

using platform::FontRequest;
using platform::MemoryBitmap;
using platform::RasterFont;

namespace {

// Ink and paper differ from each other and from zero, so countPixels can tell drawn ink, drawn
// background and untouched pixels apart.
constexpr uint32_t kInk = 0x00FFFFFF;
constexpr uint32_t kPaper = 0x00010000;

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
// returning void. Callers still ASSERT on the result before using it, and the creation error text
// is printed on failure.
std::unique_ptr<RasterFont> openFont(const std::string& face, int32_t height, bool antialiased = false)
{
    FontRequest request;
    request.faceName = face;
    request.height = height;
    request.antialiased = antialiased;
    std::string error;
    std::unique_ptr<RasterFont> font = RasterFont::create(request, error);
    EXPECT_NE(font, nullptr) << error;
    return font;
}

// The handle is closed at once, and only whether the open succeeded is reported afterwards.
bool readable(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) {
        std::fclose(file);
    }
    return file != nullptr;
}

struct PixelCounts {
    int ink = 0;
    int paper = 0;
    int blank = 0;
    int other = 0;
};

// Counts the half-open rectangle [x0, x1) by [y0, y1) with no bounds check, so callers must keep
// it inside the bitmap. Each pixel falls in exactly one bucket, and zero counts as blank because a
// fresh bitmap starts all zero.
PixelCounts countPixels(const MemoryBitmap& bitmap, int x0, int y0, int x1, int y1)
{
    PixelCounts counts;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint32_t p = bitmap.row(y)[x];
            if (p == kInk) {
                ++counts.ink;
            } else if (p == kPaper) {
                ++counts.paper;
            } else if (p == 0) {
                ++counts.blank;
            } else {
                ++counts.other;
            }
        }
    }
    return counts;
}

} // namespace

// Each row is a * b / c rounded to the nearest integer, with halves going away from zero. For
// example 1 * 1 / 2 = 0.5 gives 1, -1 * 1 / 2 gives -1, and 3 * 1 / -2 = -1.5 gives -2. A zero
// divisor must yield -1.
TEST(MulDiv, RoundsHalvesAwayFromZeroAsWin32)
{
    struct Case {
        int32_t a, b, c, expected;
    };
    const Case cases[] = {
        { 10, 96, 72, 13 }, // 13.33: a 10-point font is 13 pixels high at 96 dpi
        { 7, 96, 72, 9 },
        { 9, 96, 72, 12 },
        { -10, 96, 72, -13 },
        { 1, 1, 2, 1 },
        { -1, 1, 2, -1 },
        { 3, 1, -2, -2 },
        { 2000000000, 2, 4, 1000000000 }, // the product needs 64 bits
        { 5, 5, 0, -1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::mulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
    }
}

TEST(MemoryBitmap, RefusesEmptyAndHugeSidesAndStartsBlank)
{
    MemoryBitmap bitmap;
    EXPECT_FALSE(bitmap.create(0, 10));
    EXPECT_FALSE(bitmap.create(10, -1));
    EXPECT_FALSE(bitmap.create(MemoryBitmap::kMaxSide + 1, 1));
    // A refused create leaves the bitmap without width; sides of zero, below zero or above
    // kMaxSide are all refused.
    EXPECT_EQ(bitmap.width(), 0);
    ASSERT_TRUE(bitmap.create(4, 3));
    // All 12 pixels of a fresh 4 by 3 bitmap are zero.
    EXPECT_EQ(countPixels(bitmap, 0, 0, 4, 3).blank, 12);
    // Filling clips at the edges.
    bitmap.fill(-2, 2, 4, 5, kInk);
    // The count of 2 fits fill taking x, y, width and height. Columns -2 to 1 and rows 2 to 6 clip
    // to columns 0 and 1 of row 2 in the 4 by 3 bitmap.
    EXPECT_EQ(countPixels(bitmap, 0, 0, 4, 3).ink, 2);
}

TEST(ResolveFontFile, WindowsFacesFindInstalledFonts)
{
    // Every face must map to a readable file and a non-empty family name, including one that
    // cannot exist. So an unknown face falls back to some installed font instead of failing.
    for (const char* face :
        { "Verdana", "Arial", "Arial Unicode MS", "Times New Roman", "NoSuchFaceAtAll" }) {
        platform::FontFile file = platform::resolveFontFile(face, 400, false);
        EXPECT_TRUE(readable(file.path)) << face << " -> " << file.path;
        EXPECT_FALSE(file.family.empty()) << face;
    }
    EXPECT_TRUE(readable(platform::fallbackFontPath()));
}

TEST(RasterFont, ExtentIsTheSumOfAdvancesAndTheCellHeight)
{
    // A negative height asks for that character height: -13 yields pixelHeight 13, while the cell
    // (ascent plus descent) may be taller.
    std::unique_ptr<RasterFont> font = openFont("Verdana", -13);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->pixelHeight(), 13);
    const platform::TextExtent a = font->measure(u"A");
    const platform::TextExtent w = font->measure(u"W");
    EXPECT_GT(a.cx, 0);
    EXPECT_EQ(a.cy, font->ascent() + font->descent());
    EXPECT_GE(a.cy, 13);
    // Equality with two A advances plus one W advance means measure simply adds advances, with
    // nothing taken off between letters.
    EXPECT_EQ(font->measure(u"AWA").cx, 2 * a.cx + w.cx);
    // A control character takes no room; a blank does.
    EXPECT_EQ(font->measure(u"\n").cx, 0);
    EXPECT_GT(font->measure(u" ").cx, 0);
    EXPECT_EQ(font->measure(u"").cx, 0);
}

TEST(RasterFont, BiggerHeightsGiveBiggerGlyphs)
{
    std::unique_ptr<RasterFont> small = openFont("Verdana", -9);
    std::unique_ptr<RasterFont> large = openFont("Verdana", -26);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_GT(large->measure(u"M").cx, small->measure(u"M").cx);
    EXPECT_GT(large->measure(u"M").cy, small->measure(u"M").cy);
    // A positive height is the cell, not the character.
    std::unique_ptr<RasterFont> cell = openFont("Verdana", 20);
    ASSERT_NE(cell, nullptr);
    // The cell of a positive height of 20 should measure 20 rows, allowing one pixel for rounding.
    EXPECT_NEAR(cell->measure(u"M").cy, 20, 1);
}

TEST(RasterFont, DrawsInkOnAnOpaqueCellWithoutAntialiasing)
{
    std::unique_ptr<RasterFont> font = openFont("Verdana", -13);
    ASSERT_NE(font, nullptr);
    MemoryBitmap bitmap;
    ASSERT_TRUE(bitmap.create(64, 32));
    // A Cyrillic letter makes sure glyphs beyond ASCII are measured and drawn.
    const platform::TextExtent extent = font->measure(u"Ж");
    font->draw(bitmap, 5, 4, u"Ж", kInk, kPaper);

    // Inside the measured cell every pixel must be ink or paper, which means draw paints the
    // background of the whole cell and not only the glyph.
    PixelCounts cell = countPixels(bitmap, 5, 4, 5 + extent.cx, 4 + extent.cy);
    EXPECT_GT(cell.ink, 10);
    EXPECT_GT(cell.paper, 0);
    EXPECT_EQ(cell.other, 0) << "a glyph without antialiasing has two colours only";
    EXPECT_EQ(cell.blank, 0);
    // Outside the cell nothing was touched (an upright glyph stays inside).
    PixelCounts all = countPixels(bitmap, 0, 0, 64, 32);
    // The 64 by 32 bitmap has 2048 pixels, so leaving 2048 minus the cell area blank means draw
    // wrote exactly the cell.
    EXPECT_EQ(all.blank, 64 * 32 - extent.cx * extent.cy);
}

TEST(RasterFont, AntialiasingBlendsEdges)
{
    std::unique_ptr<RasterFont> font = openFont("Verdana", -13, true);
    ASSERT_NE(font, nullptr);
    MemoryBitmap bitmap;
    ASSERT_TRUE(bitmap.create(32, 32));
    font->draw(bitmap, 0, 0, u"O", kInk, kPaper);
    // With antialiasing on, the curved O must leave at least one pixel blended between ink and
    // paper, and countPixels files such pixels as other.
    EXPECT_GT(countPixels(bitmap, 0, 0, 32, 32).other, 0);
}

TEST(RasterFont, UnderlineRunsUnderTheWholeText)
{
    FontRequest request;
    request.faceName = "Verdana";
    request.height = -13;
    std::string error;
    std::unique_ptr<RasterFont> plain = RasterFont::create(request, error);
    request.underline = true;
    std::unique_ptr<RasterFont> underlined = RasterFont::create(request, error);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(underlined, nullptr);

    MemoryBitmap a;
    MemoryBitmap b;
    ASSERT_TRUE(a.create(64, 32));
    ASSERT_TRUE(b.create(64, 32));
    plain->draw(a, 0, 0, u"..", kInk, kPaper);
    underlined->draw(b, 0, 0, u"..", kInk, kPaper);
    const platform::TextExtent extent = plain->measure(u"..");
    bool fullInkRow = false;
    // Rows from the ascent down to the bottom of the cell are the descent area where an underline
    // lies. Two dots leave gaps, so plain text never inks a whole row there, while the underlined
    // font must ink at least one row across the full measured width.
    for (int y = plain->ascent(); y < extent.cy; ++y) {
        fullInkRow = fullInkRow || countPixels(b, 0, y, extent.cx, y + 1).ink == extent.cx;
        EXPECT_LT(countPixels(a, 0, y, extent.cx, y + 1).ink, extent.cx);
    }
    EXPECT_TRUE(fullInkRow);
}

TEST(RasterFont, BoldAndItalicChangeTheGlyphs)
{
    FontRequest request;
    request.faceName = "Verdana";
    request.height = -16;
    std::string error;
    // The three fonts differ only in weight or italic, because the same request is edited between
    // creates.
    std::unique_ptr<RasterFont> regular = RasterFont::create(request, error);
    request.weight = 700;
    std::unique_ptr<RasterFont> bold = RasterFont::create(request, error);
    request.weight = 400;
    request.italic = true;
    std::unique_ptr<RasterFont> italic = RasterFont::create(request, error);
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(italic, nullptr);

    // Draws a single l at x 8 and counts the whole bitmap; bold must yield more ink pixels than
    // regular.
    auto inkOf = [](RasterFont& font) {
        MemoryBitmap bitmap;
        bitmap.create(64, 32);
        font.draw(bitmap, 8, 0, u"l", kInk, kPaper);
        return countPixels(bitmap, 0, 0, 64, 32);
    };
    EXPECT_GT(inkOf(*bold).ink, inkOf(*regular).ink);

    // A slanted "l" leans right: its top ink stands right of its bottom ink.
    MemoryBitmap slanted;
    slanted.create(64, 32);
    italic->draw(slanted, 8, 0, u"l", kInk, kPaper);
    // Returns the leftmost ink column in row y, or -1 for a row without ink.
    auto firstInk = [&](int y) {
        for (int x = 0; x < 64; ++x) {
            if (slanted.row(y)[x] == kInk) {
                return x;
            }
        }
        return -1;
    };
    int top = -1;
    int bottom = -1;
    // After the loop, top is the first inked row and bottom the last.
    for (int y = 0; y < 32; ++y) {
        if (firstInk(y) >= 0) {
            bottom = y;
            if (top < 0) {
                top = y;
            }
        }
    }
    ASSERT_GE(top, 0);
    EXPECT_GT(firstInk(top), firstInk(bottom));
}

TEST(RasterFont, DrawingIsClippedToTheBitmap)
{
    // A 40-pixel font drawn at -10,-10 and at 10,10 overruns a 16 by 16 bitmap on every side. Both
    // calls must clip, and some ink must still land inside.
    std::unique_ptr<RasterFont> font = openFont("Verdana", -40);
    ASSERT_NE(font, nullptr);
    MemoryBitmap bitmap;
    ASSERT_TRUE(bitmap.create(16, 16));
    font->draw(bitmap, -10, -10, u"WW", kInk, kPaper);
    font->draw(bitmap, 10, 10, u"WW", kInk, kPaper);
    EXPECT_GT(countPixels(bitmap, 0, 0, 16, 16).ink, 0);
}
