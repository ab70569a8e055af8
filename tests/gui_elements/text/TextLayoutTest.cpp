/*
 * Exercises the text layout helpers: nextWord's splitting into words, snapToPixel's rounding, and
 * layoutTextLines' line breaking, caret drawing, window of visible lines, alignment, shadow copies
 * and wrap width. The fixture loads a monospaced font and measures one character's width and
 * height, so every width, height and expected position is written as a whole number of characters.
 * request() turns those counts into a TextLayoutRequest placed at (10, 20). layout() runs
 * layoutTextLines into the fixture's line, position and colour vectors and returns the lines
 * narrowed for comparison. SetUp must have measured cw and ch before request() is called.
 */
#include "gui_elements/text/TextLayout.h"

#include "gui_elements/fonts/Font.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"

#include "support/FontTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using gui_elements::Font;
using gui_elements::TextLayoutRequest;
using gui_elements::TextLayoutResult;

namespace {

// Copies each UTF-16 code unit into one char, keeping only its low byte; exact for ASCII, while
// other characters become unrelated bytes, the same on both sides of a comparison.
std::string narrow(const WString& text)
{
    return std::string(text.begin(), text.end());
}

// A monospaced font, so that every expectation counts in characters.
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pages.ready());
        font = std::make_unique<Font>("Mono");
        font->setFaceName("Courier New");
        ASSERT_TRUE(font->setSize(10));
        int32_t height = 0;
        // "M" gives the character width; "iW." mixes a narrow letter, a wide letter and a dot, so
        // a proportional face would not measure exactly three times cw and the test stops here
        // instead of failing later on layout expectations.
        ASSERT_TRUE(font->measureText(u"M", cw, height));
        ASSERT_TRUE(font->measureText(u"iW.", triple, height));
        ASSERT_EQ(triple, 3 * cw) << "the test font must be monospaced";
        // The height comes from the last measurement; every expectation about line height is in
        // multiples of ch.
        ch = height;
    }
    void TearDown() override { font.reset(); }
    // Sizes in characters become pixels: with cw = 8, a width of 6 characters gives areaWidth 48.
    // The default of 100 visible lines keeps short texts from being clipped vertically.
    TextLayoutRequest request(int widthInCharacters, int visibleLines = 100)
    {
        TextLayoutRequest r;
        r.font = font.get();
        r.viewportWidth = 1024.0f;
        r.areaWidth = static_cast<float>(widthInCharacters * cw);
        r.areaHeight = static_cast<float>(visibleLines * ch);
        r.left = 10.0f;
        r.top = 20.0f;
        r.visibleLines = visibleLines;
        r.charHeight = static_cast<float>(ch);
        return r;
    }
    std::vector<std::string> layout(
        const WString& text, const TextLayoutRequest& r, TextLayoutResult* result = nullptr)
    {
        // The output vectors are fixture members so tests can read positions and colours
        // afterwards; tests that reuse them across cases expect each call to leave only its own
        // output in them.
        TextLayoutResult out = gui_elements::layoutTextLines(text, r, { lines, positions, colours });
        if (result != nullptr) {
            *result = out;
        }
        std::vector<std::string> narrowLines;
        for (const WString& line : lines) {
            narrowLines.push_back(narrow(line));
        }
        return narrowLines;
    }

    testing_support::GlyphPagesScope pages;
    std::unique_ptr<Font> font;
    int32_t cw = 0;
    int32_t ch = 0;
    int32_t triple = 0;
    std::vector<WString> lines;
    std::vector<std::pair<float, float>> positions;
    std::vector<Color> colours;
};

using Lines = std::vector<std::string>;

} // namespace

// Each word keeps the separator that ends it. A space followed by a lone punctuation mark does not
// end a word ("50 %"), a second space becomes a word of its own, line feeds and no-break spaces
// end words, and empty text yields no words.
TEST(NextWord, WordsEndWithTheirSeparator)
{
    struct Case {
        const char16_t* text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        { u"one two", { "one ", "two" } },
        { u"a  b", { "a ", " ", "b" } },
        { u"50 %", { "50 %" } },
        { u"Fire !", { "Fire !" } },
        { u"Ok , go", { "Ok , ", "go" } },
        { u"a\nb", { "a\n", "b" } },
        { u"\n\n", { "\n", "\n" } },
        { u"x\u00A0y", { "x\u00A0", "y" } },
        { u"Привет мир", { "Привет ", "мир" } },
        { u"", {} },
    };
    for (const Case& c : cases) {
        WString text = c.text;
        size_t position = 0;
        std::vector<std::string> words;
        // Relies on nextWord advancing position by at least one unit per call, or the loop would
        // never end.
        while (position < text.size()) {
            WString word = gui_elements::nextWord(text, position);
            words.emplace_back(word.begin(), word.end());
        }
        // Narrowing keeps only the low byte of each code unit, enough to compare.
        std::vector<std::string> expected;
        for (const std::string& w : c.words) {
            // Expected words go through the same UTF-8 to UTF-16 conversion and narrowing, so the
            // Cyrillic case compares like bytes.
            WString wide = platform::utf8ToWide(w);
            expected.emplace_back(wide.begin(), wide.end());
        }
        EXPECT_EQ(words, expected) << narrow(text);
    }
}

// The value is scaled, rounded and scaled back: 0.0123 × 512 = 6.2976 rounds to 6, giving 6/512;
// 2.5 and -2.5 at scale 1 go to 3 and -3.
TEST(SnapToPixel, RoundsHalvesAwayFromZero)
{
    EXPECT_FLOAT_EQ(gui_elements::snapToPixel(0.0123f, 512.0f), 6.0f / 512.0f);
    EXPECT_FLOAT_EQ(gui_elements::snapToPixel(2.5f, 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(gui_elements::snapToPixel(-2.5f, 1.0f), -3.0f);
}

TEST_F(TextLayoutTest, LinesOfTexts)
{
    struct Case {
        const char16_t* text;
        int width; // in characters
        bool wrap;
        int tab;
        Lines expected;
    };
    // A word fits only together with its trailing separator: at 5 characters "aa bb " is six wide,
    // so "bb" moves down, while "bb cc" has no trailing space and fits exactly. A line feed's
    // empty line comes out as one space, whereas empty text gives an empty line, and the unwrapped
    // single line "one" gets no tab.
    const Case cases[] = {
        { u"", 10, false, 0, { "" } },
        { u"a\nb", 10, false, 0, { "a", "b" } },
        { u"\n", 10, false, 0, { " " } },
        { u"a\n\nb", 10, false, 0, { "a", " ", "b" } },
        { u"aa bb cc", 6, true, 0, { "aa bb ", "cc" } },
        { u"aa bb cc", 5, true, 0, { "aa ", "bb cc" } },
        { u"aa bb cc", 4, true, 0, { "aa ", "bb ", "cc" } },
        // Without wrap only line feeds break; the long line is cut at the edge.
        { u"aa bb cc", 5, false, 0, { "aa bb" } },
        // A word wider than the area stays whole on its line and is cut.
        { u"abcdefghij k", 5, true, 0, { "abcde", "k" } },
        { u"50 % done", 4, true, 0, { "50 %", "done" } },
        // The paragraph tab indents the first line and every line after a line feed.
        { u"aa bb\ncc", 20, false, 3, { "   aa bb", "   cc" } },
        { u"one", 20, false, 3, { "one" } },
        { u"aa bb cc", 6, true, 2, { "  aa ", "bb cc" } },
    };
    for (const Case& c : cases) {
        TextLayoutRequest r = request(c.width);
        r.wordWrap = c.wrap;
        // c.tab spaces; a tab of 0 is an empty string.
        r.paragraphTab = WString(static_cast<size_t>(c.tab), u' ');
        EXPECT_EQ(layout(c.text, r), c.expected) << narrow(c.text) << " in " << c.width << " characters";
    }
}

// Empty text still counts as one line, ch high and zero wide; with the caret shown at 0 the caret
// appears as a '|' inserted into the line text.
TEST_F(TextLayoutTest, EmptyTextIsOneLineOfCharHeight)
{
    TextLayoutResult result;
    EXPECT_EQ(layout(u"", request(10), &result), Lines { "" });
    EXPECT_EQ(result.totalLines, 1);
    EXPECT_FLOAT_EQ(result.height, static_cast<float>(ch));
    EXPECT_FLOAT_EQ(result.width, 0.0f);

    TextLayoutRequest caret = request(10);
    caret.caretShown = true;
    caret.caretPosition = 0;
    EXPECT_EQ(layout(u"", caret), Lines { "|" });
}

// In every case the caret lands in the second line and the first stays "one"; positions past
// either end clamp, so 50 gives "two|" and -7 gives "|two".
TEST_F(TextLayoutTest, TheCaretIsKeptWithinItsLine)
{
    TextLayoutRequest r = request(20);
    r.caretShown = true;
    for (auto [position, expected] : { std::pair { 0, "|two" }, std::pair { 2, "tw|o" },
             std::pair { 3, "two|" }, std::pair { 50, "two|" }, std::pair { -7, "|two" } }) {
        r.caretPosition = position;
        Lines lines = layout(u"one\ntwo", r);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "one");
        EXPECT_EQ(lines[1], expected) << position;
    }
}

TEST_F(TextLayoutTest, OnlyTheVisibleWindowOfLinesIsEmitted)
{
    TextLayoutRequest r = request(10, 3);
    r.firstVisibleLine = 2;
    TextLayoutResult result;
    EXPECT_EQ(layout(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", r, &result), (Lines { "3", "4", "5" }));
    EXPECT_EQ(result.totalLines, 10);
    EXPECT_EQ(result.scrollRange, 7);
    EXPECT_FLOAT_EQ(result.height, 10.0f * ch);
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_FLOAT_EQ(positions[0].second, 20.0f);
    EXPECT_FLOAT_EQ(positions[2].second, 20.0f + 2 * ch);

    r.firstVisibleLine = 0;
    r.visibleLines = 20;
    // Two lines in a 20-line window give a scroll range of 0, not a negative number.
    layout(u"1\n2", r, &result);
    EXPECT_EQ(result.scrollRange, 0);
}

TEST_F(TextLayoutTest, LinesAreAlignedInsideTheArea)
{
    struct Case {
        int32_t horizontal;
        int32_t vertical;
        float x; // of the line "ab", relative to the area
        float y; // of the block of two lines
    };
    // "ab" fills 2 of 10 characters and the block 2 of 5 lines, so 8 cw and 3 ch are spare; right
    // and bottom shift by all of it, center and middle by half, from the area origin (10, 20).
    const int width = 10;
    const int height = 5;
    const float spareX = static_cast<float>((width - 2) * cw);
    const float spareY = static_cast<float>((height - 2) * ch);
    const Case cases[] = {
        { gui_elements::TA_LEFT, gui_elements::TVA_TOP, 0.0f, 0.0f },
        { gui_elements::TA_RIGHT, gui_elements::TVA_BOTTOM, spareX, spareY },
        { gui_elements::TA_CENTER, gui_elements::TVA_MIDDLE, spareX / 2, spareY / 2 },
    };
    for (const Case& c : cases) {
        TextLayoutRequest r = request(width, height);
        r.horizontalAlignment = c.horizontal;
        r.verticalAlignment = c.vertical;
        layout(u"ab\nc", r);
        ASSERT_EQ(positions.size(), 2u);
        EXPECT_FLOAT_EQ(positions[0].first, 10.0f + c.x) << c.horizontal;
        EXPECT_FLOAT_EQ(positions[0].second, 20.0f + c.y) << c.vertical;
        EXPECT_FLOAT_EQ(positions[1].second, 20.0f + c.y + ch) << c.vertical;
    }
}

// Each line is emitted twice, shadow first: shadow "a" at (10 + 3, 20 + 2) = (13, 22) in the
// shadow colour, then "a" at (10, 20); the 13-character second line is cut to the 10-character
// area in both copies.
TEST_F(TextLayoutTest, ShadowCopiesComeFirstAtTheirOffset)
{
    TextLayoutRequest r = request(10);
    r.shadow = true;
    r.shadowOffsetX = 3.0f;
    r.shadowOffsetY = 2.0f;
    r.shadowColour = Color(0.0f, 0.0f, 0.0f, 0.7f);
    r.colour = Color(1.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(layout(u"a\nbcdefghijklm", r), (Lines { "a", "a", "bcdefghijk", "bcdefghijk" }));
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_FLOAT_EQ(positions[0].first, 13.0f);
    EXPECT_FLOAT_EQ(positions[0].second, 22.0f);
    EXPECT_FLOAT_EQ(positions[1].first, 10.0f);
    EXPECT_FLOAT_EQ(positions[1].second, 20.0f);
    EXPECT_FLOAT_EQ(colours[0].a, 0.7f);
    EXPECT_FLOAT_EQ(colours[1].g, 0.5f);
    EXPECT_FLOAT_EQ(positions[3].second, 20.0f + ch);
}

TEST_F(TextLayoutTest, WrapWidthAndIndentionNarrowTheLines)
{
    TextLayoutRequest r = request(40);
    r.wordWrap = true;
    // A nonzero wrapWidth overrides the 40-character area, so lines break as in a 6-character area
    // and the result width is the widest line, "aa bb " with its space.
    r.wrapWidth = static_cast<float>(6 * cw);
    TextLayoutResult result;
    EXPECT_EQ(layout(u"aa bb cc", r, &result), (Lines { "aa bb ", "cc" }));
    EXPECT_FLOAT_EQ(result.width, 6.0f * cw);

    // With wrapWidth 0 the area width applies; an indention of one character then leaves 5,
    // breaking as the 5-character case in LinesOfTexts without adding characters to the text.
    r.wrapWidth = 0.0f;
    r.areaWidth = static_cast<float>(6 * cw);
    EXPECT_EQ(layout(u"aa bb cc", r), (Lines { "aa bb ", "cc" }));
    r.indention = cw;
    EXPECT_EQ(layout(u"aa bb cc", r), (Lines { "aa ", "bb cc" }));
}

TEST_F(TextLayoutTest, HugeTextsLayOutInOnePass)
{
    WString text;
    // 20000 short lines with wrap and a paragraph tab: only the 5 visible lines are emitted, but
    // every line is counted.
    for (int i = 0; i < 20000; ++i) {
        text += u"word\n";
    }
    TextLayoutRequest r = request(10, 5);
    r.paragraphTab = u"  ";
    r.wordWrap = true;
    TextLayoutResult result;
    EXPECT_EQ(layout(text, r, &result).size(), 5u);
    EXPECT_EQ(result.totalLines, 20000);

    // A 100000-character word has no break point, so it stays one line cut at 7 characters.
    WString line(100000, u'x');
    EXPECT_EQ(layout(line, request(7)), Lines { "xxxxxxx" });
}
