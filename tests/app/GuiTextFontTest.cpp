// The text drawers over the GUI's fonts: fonts found by name in the font
// manager, glyph quads made of the font's own cells and pages, undrawn
// glyphs left out, and a font made again under a name seen afresh.
#include "app/messages/GuiTextFont.h"
#include "app/messages/TextDrawing.h"

#include "support/FontTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using testing_support::addFont;
using testing_support::GlyphPagesScope;

namespace {

// Each test gets the glyph pages and a font manager of its own, with the GUI's fonts installed as
// the lookup the text drawers search.
class GuiTextFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here returns from SetUp, so gtest skips the test and the fonts are
        // never installed over pages that are not ready.
        ASSERT_TRUE(pages.ready());
        installGuiTextFonts();
    }
    void TearDown() override
    {
        // The lookup is put back to a default one before the manager is destroyed, so no later
        // test finds this test's fonts.
        setTextFontLookup(TextFontLookup());
        fonts.reset();
    }

    // The quads' left edges, one a character, in order.
    static std::vector<float> leftEdges(const std::vector<TextBatch>& batches)
    {
        std::vector<float> edges;
        for (const TextBatch& batch : batches) {
            // Six vertices make one glyph's quad, so the first of each six gives one left edge;
            // empty batches give no edges.
            for (size_t i = 0; i < batch.vertices.size(); i += 6) {
                edges.push_back(batch.vertices[i].x);
            }
        }
        return edges;
    }

    GlyphPagesScope pages;
    // Held by pointer so a test can destroy the manager, or put a new one in its place, in the
    // middle of its run.
    std::unique_ptr<gui_elements::FontManager> fonts = std::make_unique<gui_elements::FontManager>();
};

} // namespace

TEST_F(GuiTextFonts, FontsAreFoundByNameInAnyCaseAndOnlyWhileTheManagerLives)
{
    gui_elements::Font* arial = addFont("ArialUnicodeMS10", "Arial Unicode MS", 10);
    ASSERT_NE(arial, nullptr);
    // The lookup ignores case: the lower-case name finds the font added as "ArialUnicodeMS10".
    TextFont* found = findTextFont("arialunicodems10");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, findTextFont("ArialUnicodeMS10")) << "one view a name";
    // Without a texturesize line in its definition the font's pages are 256 pixels.
    EXPECT_EQ(found->getTextureSize(), 256.0f);
    EXPECT_FALSE(found->isItalic());
    EXPECT_FALSE(found->isFiltered());
    EXPECT_EQ(findTextFont("Verdana10"), nullptr);

    fonts.reset();
    EXPECT_EQ(findTextFont("ArialUnicodeMS10"), nullptr);
    // Drawing under a name with no font only has to return.
    show_text("ArialUnicodeMS10", 0, 0, u"gone", 0xFFFFFFFF);
}

TEST_F(GuiTextFonts, QuadsAreTheFontsCellsOnItsPages)
{
    for (const bool italic : { false, true }) {
        const std::string name = italic ? "Italic" : "Upright";
        // Each pass defines its own font under its own name; a texture size of 32 keeps the pages
        // small enough that the line below fills more than one.
        fonts->parseScript(
            name + "\n{\nname Verdana\nsize 10\nitalic " + (italic ? "1" : "0") + "\ntexturesize 32\n}\n",
            "test.font");
        gui_elements::Font* font = fonts->getFont(name);
        ASSERT_NE(font, nullptr);
        TextFont* view = findTextFont(name);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->isItalic(), italic);
        EXPECT_EQ(view->getTextureSize(), 32.0f);

        // Enough glyphs of a 32-pixel page to need a second one.
        const WString text = u"Pack my box with \x0416\x0451\x043B\x0442\x044B\x0435 jugs";
        std::vector<TextBatch> batches;
        layoutText2D(*view, 10.0f, 20.0f, 0xFFFFFFFF, text, batches);
        ASSERT_GE(font->getPages().size(), 2u) << name;
        // The batches follow the font's pages in order, each one drawn with its page as texture.
        ASSERT_EQ(batches.size(), font->getPages().size()) << "one batch a page";
        for (size_t page = 0; page < batches.size(); ++page) {
            EXPECT_EQ(batches[page].texture, font->getPages()[page].get());
        }

        // The text measures what its quads cover, each cell as the font has it.
        float penX = 9.5f;
        // The layout was asked for x = 10 and the first left edge is expected at 9.5, half a pixel
        // to the left.
        for (const WChar c : text) {
            const gui_elements::FontGlyph* glyph = font->getGlyph(c);
            ASSERT_NE(glyph, nullptr);
            const ScreenTextVertex* quad = nullptr;
            for (const TextBatch& batch : batches) {
                // The glyph's page picks the batch; only that batch is searched, for the quad
                // whose left edge is exactly the pen.
                if (batch.texture == font->getPages()[static_cast<size_t>(glyph->page)].get()) {
                    for (size_t i = 0; i < batch.vertices.size() && quad == nullptr; i += 6) {
                        if (batch.vertices[i].x == penX) {
                            quad = &batch.vertices[i];
                        }
                    }
                }
            }
            ASSERT_NE(quad, nullptr) << name << ": the quad of " << static_cast<int>(c) << " at " << penX;
            // Vertex 0 carries the cell's smallest u and v and vertex 4 its largest, and the two
            // corners are a cell's width and height apart.
            EXPECT_EQ(quad[0].u, glyph->uMin);
            EXPECT_EQ(quad[0].v, glyph->vMin);
            EXPECT_EQ(quad[4].u, glyph->uMax);
            EXPECT_EQ(quad[4].v, glyph->vMax);
            EXPECT_EQ(quad[4].x - quad[0].x, static_cast<float>(font->cellWidth(*glyph)));
            EXPECT_EQ(quad[4].y - quad[0].y, static_cast<float>(font->cellHeight(*glyph)));
            // Italic text advances by half a cell: a cell 12 pixels wide moves the pen 12 upright
            // and 6 italic.
            penX += italic ? font->cellWidth(*glyph) * 0.5f : static_cast<float>(font->cellWidth(*glyph));
        }
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_TRUE(font->measureText(text, width, height));
        // The advances add up to the width the font measures for the same text.
        EXPECT_FLOAT_EQ(penX - 9.5f, static_cast<float>(width)) << name;
        // One quad a character, spaces included.
        EXPECT_EQ(leftEdges(batches).size(), text.size());
    }
}

TEST_F(GuiTextFonts, GlyphsThatCannotBeDrawnAreLeftOut)
{
    gui_elements::Font* font = addFont("Verdana10", "Verdana", 10);
    ASSERT_NE(font, nullptr);
    TextFont* view = findTextFont("Verdana10");
    ASSERT_NE(view, nullptr);
    // Only prepared characters get records: 'a' and 'b' here, never 'z'.
    view->prepareGlyphs(u"ab");
    const TextGlyph* a = view->getGlyph(u'a');
    ASSERT_NE(a, nullptr);
    // A glyph's texture is an index into the font's pages, 0 for the first.
    EXPECT_EQ(a->texture, 0);
    EXPECT_EQ(view->getGlyphTexture(0).get(), font->getPages()[0].get());
    // An index outside the pages, on either side, gives an empty texture.
    EXPECT_FALSE(view->getGlyphTexture(1)) << "past the pages";
    EXPECT_FALSE(view->getGlyphTexture(-1));
    EXPECT_EQ(view->getGlyph(u'z'), nullptr) << "never prepared";
    EXPECT_EQ(view->getGlyph(u'b'), view->getGlyph(u'b')) << "a record stays where it was handed out";
    EXPECT_NE(view->getGlyph(u'b'), a);

    // Without a device no page can be made: the glyphs stay undrawn and no
    // quad is made for them; with the device back they are drawn.
    renderDevice = nullptr;
    // A font added while renderDevice is null; renderDevice is global state, and the scope's
    // device is set again below.
    addFont("Lost", "Verdana", 10);
    TextFont* lost = findTextFont("Lost");
    ASSERT_NE(lost, nullptr);
    std::vector<TextBatch> batches;
    layoutText2D(*lost, 0.0f, 0.0f, 0xFFFFFFFF, u"aXa", batches);
    EXPECT_TRUE(leftEdges(batches).empty());
    // The failed layout leaves no record for 'a' behind, so the next layout with a device makes
    // its pages afresh.
    EXPECT_EQ(lost->getGlyph(u'a'), nullptr);
    show_text("Lost", 0, 0, u"aXa", 0xFFFFFFFF);
    renderDevice = pages.device();
    layoutText2D(*lost, 0.0f, 0.0f, 0xFFFFFFFF, u"aXa", batches);
    // With the device back the same view draws all three characters.
    EXPECT_EQ(leftEdges(batches).size(), 3u);
}

TEST_F(GuiTextFonts, AFontMadeAgainUnderItsNameIsTheOneDrawn)
{
    addFont("Caption", "Verdana", 8);
    TextFont* first = findTextFont("Caption");
    ASSERT_NE(first, nullptr);
    first->prepareGlyphs(u"W");
    const float smallWidth = first->getGlyph(u'W')->uMax - first->getGlyph(u'W')->uMin;

    // The new manager takes the old one's place, which destroys the 8-point font; the same name is
    // then given a 24-point one.
    fonts = std::make_unique<gui_elements::FontManager>();
    gui_elements::Font* again = addFont("Caption", "Verdana", 24);
    TextFont* second = findTextFont("Caption");
    ASSERT_NE(second, nullptr);
    second->prepareGlyphs(u"W");
    const TextGlyph* w = second->getGlyph(u'W');
    ASSERT_NE(w, nullptr);
    // At three times the size the W covers a wider share of the page; twice the small width leaves
    // room for rounding.
    EXPECT_GT(w->uMax - w->uMin, smallWidth * 2.0f) << "the 24-point W";
    // The view now draws from the new font's pages.
    EXPECT_EQ(second->getGlyphTexture(0).get(), again->getPages()[0].get());
}
