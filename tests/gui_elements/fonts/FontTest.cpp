/*
 * Checks Font's glyph cache. Characters are rasterised once onto texture pages named after the
 * font and the page index. Each glyph records its page and UV rectangle, and measureText adds up
 * glyph widths and reports the cell height. Further tests cover point-to-pixel conversion,
 * glyph-table growth for high code units, page overflow, hard-edged texels, clamped settings, and
 * behaviour without a render device. GlyphPagesScope supplies the device and texture list on which
 * the pages are made.
 */
#include "gui_elements/fonts/Font.h"

#include "foundation/log/Log.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"

#include "support/FontTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using gui_elements::Font;
using gui_elements::FontGlyph;

namespace {

class FontTest : public ::testing::Test {
protected:
    // Every test needs the glyph pages ready before any font rasterises.
    void SetUp() override { ASSERT_TRUE(pages.ready()); }
    static std::unique_ptr<Font> makeFont(const std::string& name, int32_t size, bool italic = false)
    {
        auto font = std::make_unique<Font>(name);
        font->setFaceName("Verdana");
        // EXPECT is used here, not ASSERT, because gtest's ASSERT macros can only appear in
        // functions returning void.
        EXPECT_TRUE(font->setSize(size));
        font->setItalic(italic);
        return font;
    }
    // The texel (0xAARRGGBB) at pixel (x, y) of a page.
    uint32_t texel(const Font& font, int32_t page, int32_t x, int32_t y)
    {
        // Locks level 0 of the page texture. Row y starts at pBits plus y times Pitch, because a
        // row may be padded beyond four bytes per pixel.
        IDirect3DTexture9* texture = font.getPageTexture(page)->getTexture2D();
        D3DLOCKED_RECT locked {};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        uint32_t value = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
        texture->UnlockRect(0);
        return value;
    }
    // Every texel of the glyph's cell is opaque ink or transparent ground,
    // and the page beside the cell is untouched.
    void expectHardEdgedCell(Font& font, char16_t c)
    {
        ASSERT_TRUE(font.prepareGlyphs(std::u16string(1, c)));
        const FontGlyph& glyph = *font.getGlyph(c);
        const int32_t size = font.getTextureSize();
        // uMin and vMin are fractions of the page, so multiplying by the texture size gives the
        // cell's top-left pixel; for example, uMin 0.25 on a 512-pixel page is x 128.
        const int32_t x0 = static_cast<int32_t>(glyph.uMin * size);
        const int32_t y0 = static_cast<int32_t>(glyph.vMin * size);
        int ink = 0;
        int ground = 0;
        for (int32_t y = y0; y < y0 + font.cellHeight(glyph); ++y) {
            for (int32_t x = x0; x < x0 + font.cellWidth(glyph); ++x) {
                uint32_t t = texel(font, 0, x, y);
                if (t == 0xFFFFFFFFu) {
                    ++ink;
                } else if (t == 0x00010000u) {
                    ++ground;
                } else {
                    // Any texel other than the two accepted values, such as a partly transparent
                    // edge, fails the test.
                    ADD_FAILURE() << std::hex << t << " at " << std::dec << x << "," << y;
                }
            }
        }
        EXPECT_GT(ink, 10);
        EXPECT_GT(ground, ink);
        // The texel just right of the cell must still be zero, which shows the drawing stayed
        // inside its cell.
        EXPECT_EQ(texel(font, 0, x0 + font.cellWidth(glyph), y0), 0u);
    }
    testing_support::GlyphPagesScope pages;
};

} // namespace

TEST_F(FontTest, PointSizesBecomeCharacterHeightsAt96Dpi)
{
    struct Case {
        int32_t points;
        int32_t pixels;
    };
    // Pixel heights come out negative and are rounded to the nearest pixel at 96 DPI: 8 points
    // times 96/72 is 10.67, giving -11, while 12 points gives exactly -16. Zero points stays 0.
    for (Case c : { Case { 7, -9 }, Case { 8, -11 }, Case { 10, -13 }, Case { 12, -16 }, Case { 0, 0 } }) {
        Font font("f");
        ASSERT_TRUE(font.setSize(c.points));
        EXPECT_EQ(font.pixelHeight(), c.pixels) << c.points << " points";
    }
}

TEST_F(FontTest, EachCharacterIsDrawnOnce)
{
    std::unique_ptr<Font> font = makeFont("Verdana10", 10);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(font->measureText(u"abba ab", width, height));
    // Only distinct characters are rasterised: "abba ab" holds a, b and the blank.
    EXPECT_EQ(font->getRasterizedCount(), 3u) << "a, b and the blank";
    int32_t again = 0;
    ASSERT_TRUE(font->measureText(u"ba ab", again, height));
    ASSERT_TRUE(font->prepareGlyphs(u"aaa"));
    EXPECT_EQ(font->getRasterizedCount(), 3u);
    ASSERT_TRUE(font->measureText(u"Привет, мир", again, height));
    EXPECT_EQ(font->getRasterizedCount(), 3u + 8u)
        << "eight new characters: the blank is known, two letters repeat";
    ASSERT_EQ(font->getPages().size(), 1u);
    // The page name joins a fixed prefix, the font name, "Num" and the page index.
    EXPECT_EQ(font->getPages()[0]->getName(), "MultyFontIdVerdana10Num0");
}

TEST_F(FontTest, WidthsAddUpAndHeightIsTheCell)
{
    std::unique_ptr<Font> font = makeFont("f", 10);
    int32_t a = 0;
    int32_t b = 0;
    int32_t ab = 0;
    int32_t height = 0;
    ASSERT_TRUE(font->measureText(u"A", a, height));
    ASSERT_TRUE(font->measureText(u"W", b, height));
    ASSERT_TRUE(font->measureText(u"AWA", ab, height));
    // Widths add up per character, AWA being 2·A + W, so nothing between letter pairs changes the
    // sum.
    EXPECT_EQ(ab, 2 * a + b);
    // The height is at least the 13-pixel character height of a 10-point font.
    EXPECT_GE(height, 13);

    const FontGlyph* glyph = font->getGlyph(u'A');
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->page, 0);
    EXPECT_EQ(font->cellWidth(*glyph), a);
    EXPECT_EQ(font->cellHeight(*glyph), height);

    // empty starts at -1 so the test can see measureText set it to 0.
    int32_t empty = -1;
    ASSERT_TRUE(font->measureText(u"", empty, height));
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(FontTest, TabMeasuresAsFourBlanks)
{
    std::unique_ptr<Font> font = makeFont("f", 10);
    int32_t tab = 0;
    int32_t blanks = 0;
    int32_t height = 0;
    ASSERT_TRUE(font->measureText(u"\t", tab, height));
    ASSERT_TRUE(font->measureText(u"    ", blanks, height));
    EXPECT_GT(tab, 0);
    EXPECT_EQ(tab, blanks);
}

TEST_F(FontTest, ItalicCellsAreTwiceWhatTheyMeasure)
{
    std::unique_ptr<Font> upright = makeFont("up", 10);
    std::unique_ptr<Font> italic = makeFont("it", 10, true);
    int32_t uprightWidth = 0;
    int32_t italicWidth = 0;
    int32_t height = 0;
    ASSERT_TRUE(upright->measureText(u"H", uprightWidth, height));
    ASSERT_TRUE(italic->measureText(u"H", italicWidth, height));
    // An italic H advances exactly as an upright one does, but its cell is reserved twice as wide
    // to hold the slant.
    EXPECT_EQ(italicWidth, uprightWidth);
    EXPECT_EQ(italic->cellWidth(*italic->getGlyph(u'H')), 2 * uprightWidth);
}

TEST_F(FontTest, GlyphTableGrowsForHighCodeUnits)
{
    std::unique_ptr<Font> font = makeFont("f", 8);
    // The table starts at 1000 entries. Code unit 1500 grows it to 2500, and 65000 grows it to the
    // 65536 ceiling.
    EXPECT_EQ(font->getGlyphTableSize(), 1000u);
    EXPECT_EQ(font->getGlyph(1500), nullptr);
    ASSERT_TRUE(font->prepareGlyphs(WString(1, char16_t(1500))));
    EXPECT_EQ(font->getGlyphTableSize(), 2500u);
    ASSERT_TRUE(font->prepareGlyphs(WString(1, char16_t(65000))));
    EXPECT_EQ(font->getGlyphTableSize(), 65536u);
    // Drawn even without a glyph in the face (the face's empty box).
    EXPECT_NE(font->getGlyph(65000)->page, -1);
    // Past the end of the table through a direct rasterisation as well.
    std::unique_ptr<Font> other = makeFont("g", 8);
    // Calling rasterizeGlyphs directly, without prepareGlyphs, still grows the table enough to
    // hold U+FFFF.
    ASSERT_TRUE(other->rasterizeGlyphs(u"\xFFFF"));
    EXPECT_EQ(other->getGlyphTableSize(), 65536u);
}

TEST_F(FontTest, FullPagesContinueOnTheNextTexture)
{
    std::unique_ptr<Font> font = makeFont("Big", 20);
    // A 64-pixel page holds only a few 20-point glyphs, so the alphabet spills onto further pages.
    ASSERT_TRUE(font->setTextureSize(64));
    ASSERT_TRUE(font->prepareGlyphs(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    ASSERT_GE(font->getPages().size(), 2u);
    EXPECT_EQ(font->getPages()[1]->getName(), "MultyFontIdBigNum1");
    EXPECT_EQ(font->getGlyph(u'A')->page, 0);
    EXPECT_EQ(font->getGlyph(u'Z')->page, static_cast<int32_t>(font->getPages().size()) - 1);
    // Every cell lies on its page, glyphs of a page do not overlap.
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        const FontGlyph* g = font->getGlyph(c);
        EXPECT_GE(g->uMin, 0.0f);
        EXPECT_LE(g->uMax, 1.0f);
        EXPECT_LE(g->vMax, 1.0f);
        for (char16_t d = u'A'; d < c; ++d) {
            const FontGlyph* h = font->getGlyph(d);
            // Two glyphs are apart when they sit on different pages or their UV rectangles are
            // separated along either axis.
            bool apart = g->page != h->page || g->uMin >= h->uMax || h->uMin >= g->uMax || g->vMin >= h->vMax
                || h->vMin >= g->vMax;
            EXPECT_TRUE(apart) << char(c) << " overlaps " << char(d);
        }
    }
}

TEST_F(FontTest, CellsHoldOpaqueInkOnTransparentGroundFilteredOrNot)
{
    // Filtering is how the pages are sampled: a round glyph would show grey
    // texels on its curves if it also made the glyphs antialiased.
    for (bool filtered : { false, true }) {
        for (char16_t c : { u'H', u'O' }) {
            SCOPED_TRACE(std::string(filtered ? "filtered " : "") + static_cast<char>(c));
            std::unique_ptr<Font> font = makeFont("f", 12);
            font->setFiltered(filtered);
            expectHardEdgedCell(*font, c);
        }
    }
}

TEST_F(FontTest, ACellIsTheSameWhateverWasDrawnBefore)
{
    // An italic cell is twice what the glyph paints; on a later page it lies
    // where earlier glyphs were drawn, and must not show them.
    std::unique_ptr<Font> busy = makeFont("Busy", 20, true);
    std::unique_ptr<Font> fresh = makeFont("Fresh", 20, true);
    ASSERT_TRUE(busy->setTextureSize(64));
    ASSERT_TRUE(fresh->setTextureSize(64));
    ASSERT_TRUE(busy->prepareGlyphs(u"MWMWMWMWMWMWMWMW"));
    ASSERT_TRUE(busy->prepareGlyphs(u"MWQXYZ.l"));
    ASSERT_TRUE(fresh->prepareGlyphs(u"l"));
    // The same italic 'l' is compared texel by texel with one drawn on a fresh font; leftover ink
    // from earlier glyphs would show up as a difference.
    const FontGlyph& a = *busy->getGlyph(u'l');
    const FontGlyph& b = *fresh->getGlyph(u'l');
    ASSERT_GT(a.page, 0) << "drawn on a later page";
    ASSERT_EQ(busy->cellWidth(a), fresh->cellWidth(b));
    const int32_t ax = static_cast<int32_t>(a.uMin * 64);
    const int32_t ay = static_cast<int32_t>(a.vMin * 64);
    const int32_t bx = static_cast<int32_t>(b.uMin * 64);
    const int32_t by = static_cast<int32_t>(b.vMin * 64);
    for (int32_t y = 0; y < busy->cellHeight(a); ++y) {
        for (int32_t x = 0; x < busy->cellWidth(a); ++x) {
            ASSERT_EQ(texel(*busy, a.page, ax + x, ay + y), texel(*fresh, b.page, bx + x, by + y))
                << x << "," << y;
        }
    }
}

TEST_F(FontTest, OversizedGlyphsAreCutToThePage)
{
    QCC::LogCapture log;
    std::unique_ptr<Font> font = makeFont("Huge", 144);
    // A 144-point glyph cannot fit a 32-pixel page, so it is clipped: the height and the UV maxima
    // stay within the page, and a warning is logged.
    ASSERT_TRUE(font->setTextureSize(32));
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(font->measureText(u"WM", width, height));
    EXPECT_LE(height, 32);
    EXPECT_LE(font->getGlyph(u'W')->vMax, 1.0f);
    EXPECT_LE(font->getGlyph(u'W')->uMax, 1.0f);
    EXPECT_TRUE(log.contains("are cut to its 32-pixel pages", "WARNING"));
}

TEST_F(FontTest, ScriptBoundsAreKept)
{
    Font font("f");
    // Setters return false when they clamp: 5000 points becomes kMaxPointSize, and a huge or zero
    // texture size becomes the maximum or the minimum.
    EXPECT_FALSE(font.setSize(5000));
    EXPECT_EQ(font.getSize(), Font::kMaxPointSize);
    EXPECT_FALSE(font.setTextureSize(1 << 20));
    EXPECT_EQ(font.getTextureSize(), Font::kMaxTextureSize);
    EXPECT_FALSE(font.setTextureSize(0));
    EXPECT_EQ(font.getTextureSize(), Font::kMinTextureSize);
    EXPECT_TRUE(font.setTextureSize(128));
    ASSERT_TRUE(font.prepareGlyphs(u"x"));
    // Once a page exists the texture size is fixed, so the setter fails and the old size remains.
    EXPECT_FALSE(font.setTextureSize(256)) << "pages exist already";
    EXPECT_EQ(font.getTextureSize(), 128);
}

TEST_F(FontTest, LongTextsMeasure)
{
    std::unique_ptr<Font> font = makeFont("f", 8);
    WString text;
    // The 100000 characters cycle through 26 letters, so only 26 glyphs are rasterised, while the
    // width grows past one pixel per character.
    for (int i = 0; i < 100000; ++i) {
        text.push_back(static_cast<char16_t>(u'a' + i % 26));
    }
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(font->measureText(text, width, height));
    EXPECT_GT(width, 100000);
    EXPECT_EQ(font->getRasterizedCount(), 26u);
}

TEST_F(FontTest, WithoutADeviceNothingIsDrawnAndTheFailureIsLoggedOnce)
{
    // Clearing the global device makes page creation fail.
    renderDevice = nullptr;
    QCC::LogCapture log;
    std::unique_ptr<Font> font = makeFont("Lost", 10);
    int32_t width = 7;
    int32_t height = 7;
    EXPECT_FALSE(font->measureText(u"abc", width, height));
    EXPECT_FALSE(font->measureText(u"abc", width, height));
    // A failed measure resets width from 7 to 0 and leaves no glyph behind.
    EXPECT_EQ(width, 0);
    EXPECT_EQ(font->getGlyph(u'a'), nullptr);
    int fontLines = 0;
    for (const QCC::LogRecord& record : log.records()) {
        fontLines += record.text.find("font \"Lost\"") != std::string::npos ? 1 : 0;
    }
    // Two failed measures produce only one log line naming the font.
    EXPECT_EQ(fontLines, 1);
    EXPECT_TRUE(log.contains("font \"Lost\": glyph page \"MultyFontIdLostNum0\" cannot be made"));

    // With a device again, the page is made and the text measures.
    renderDevice = pages.device();
    EXPECT_TRUE(font->measureText(u"abc", width, height));
    EXPECT_GT(width, 0);
}

TEST_F(FontTest, PagesAreReleasedWithTheFont)
{
    {
        std::unique_ptr<Font> font = makeFont("Gone", 10);
        ASSERT_TRUE(font->prepareGlyphs(u"x"));
        EXPECT_TRUE(pages.textures->findByName("MultyFontIdGoneNum0"));
    }
    // Destroying the font removes its page from the texture list.
    EXPECT_FALSE(pages.textures->findByName("MultyFontIdGoneNum0"));
}
