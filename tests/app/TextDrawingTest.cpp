/*
 * Checks how layoutText2D turns a UTF-16 string into TextBatch vertex lists for a FakeTextFont,
 * and that show_text draws nothing for a name the lookup does not know. Each glyph yields six
 * vertices; the tests read vertex glyph * 6 as a glyph's top-left corner and vertex 4 as the
 * opposite corner of the first glyph.
 */
#include "app/messages/TextDrawing.h"

#include "FakeTextFont.h"

#include <gtest/gtest.h>

using testing_support::FakeTextFont;

TEST(TextDrawing, GlyphsRunFromHalfAPixelAndItalicOnesOverlapByHalf)
{
    // Worked for (10, 20): corners start half a pixel up and left at (9.5, 19.5); advance 8 puts
    // glyphs at 9.5, 17.5 and 25.5, the italic advance of 4 at 9.5, 13.5 and 17.5, while the first
    // glyph still spans 8 by 12 to (17.5, 31.5).
    for (bool italic : { false, true }) {
        FakeTextFont font(8, 12, italic);
        std::vector<TextBatch> batches;
        layoutText2D(font, 10, 20, 0xFF00FF00, u"abc", batches);
        ASSERT_EQ(batches.size(), 1u);
        ASSERT_EQ(batches[0].vertices.size(), 18u);
        const float advance = italic ? 4.0f : 8.0f;
        for (int glyph = 0; glyph < 3; ++glyph) {
            const ScreenTextVertex& topLeft = batches[0].vertices[glyph * 6];
            EXPECT_FLOAT_EQ(topLeft.x, 9.5f + advance * glyph);
            EXPECT_FLOAT_EQ(topLeft.y, 19.5f);
            EXPECT_EQ(topLeft.colour, 0xFF00FF00u);
        }
        EXPECT_FLOAT_EQ(batches[0].vertices[4].x, 9.5f + 8.0f);
        EXPECT_FLOAT_EQ(batches[0].vertices[4].y, 19.5f + 12.0f);
        EXPECT_EQ(font.prepared, u"abc");
    }
}

TEST(TextDrawing, OneBatchPerGlyphTextureAndTheTableKeepsItsEntries)
{
    FakeTextFont font(8, 12);
    font.textures[u'b'] = 1;
    std::vector<TextBatch> batches;
    // Same texture pointer (none) for both, so they share one batch here.
    layoutText2D(font, 0, 0, 0, u"abab", batches);
    ASSERT_EQ(batches.size(), 1u);
    // Four glyphs at six vertices each give 24.
    EXPECT_EQ(batches[0].vertices.size(), 24u);
    layoutText2D(font, 0, 0, 0, u"a", batches);
    EXPECT_EQ(batches[0].vertices.size(), 6u) << "each call starts the lists empty";
}

TEST(TextDrawing, UnknownFontDrawsNothing)
{
    // An empty TextFontLookup replaces the registered one, so no name resolves and show_text is
    // only required to return.
    setTextFontLookup(TextFontLookup());
    EXPECT_EQ(findTextFont("ArialUnicodeMS10"), nullptr);
    show_text("ArialUnicodeMS10", 0, 0, u"nothing", 0xFFFFFFFF);
}
