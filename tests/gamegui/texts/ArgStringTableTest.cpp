/*
 * Checks the hypertext argument-string pipeline from parsing to widgets. HyperTextStyleTable
 * parses "section%key=[value]" attribute strings. ArgStringText cuts a text into plain runs,
 * "{slot}" names and "nl" line breaks, with a map from each name to its token index.
 * ArgStringTable reads records of key, text and attributes from a wide-character file, with lookup
 * in any letter case. The FormatHyperTextTest fixture feeds a text and its style through
 * ArgStringTable::formatHyperText into a real HyperTextPanel, reads back the widget sequence, and
 * then fills named slots with setMsgBoxArgs or setMsgBoxArgsW.
 */
#include "gamegui/texts/ArgStringTable.h"

#include "app/MsgBoxBridge.h"
#include "foundation/log/Log.h"
#include "gui_elements/hypertext/HTBaseWidget.h"
#include "gui_elements/hypertext/HyperTextGuiElement.h"
#include "platform/CodePage.h"

#include "support/FontTestSupport.h"
#include "support/GuiTestSupport.h"
#include "support/TempDir.h"
#include "support/WideTextFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

using gui_elements::ElementMap;
using gui_elements::HyperTextGuiElement;
using namespace gui_elements::ht_elem;
using testing_support::GuiToolkitScope;
using testing_support::writeWideFile;

namespace {

// Converts to UTF-8 for comparisons and gtest messages, so a failing case prints readable text
// instead of char16_t code units.
std::string narrow(const WString& text)
{
    return platform::wideToUtf8(text);
}

TEST(HyperTextStyleTable, ParsesSectionsKeysAndValues)
{
    // One style string and one lookup in it; present says whether hasStyleValue must find the key,
    // and an absent key must give the empty value.
    struct Case {
        const char16_t* style;
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
        bool present;
    };
    const Case cases[] = {
        { u"def%font=[Verdana8], def%color=[0.5 0.5 0.5 1]", u"def", u"font", u"Verdana8", true },
        { u"def%font=[Verdana8], def%color=[0.5 0.5 0.5 1]", u"def", u"color", u"0.5 0.5 0.5 1", true },
        // A blank in a section name or key is dropped; one in a value stays.
        { u"d ef%f ont=[ a b ]", u"def", u"font", u" a b ", true },
        // The later definition wins.
        { u"def%ind=[1]def%ind=[17]", u"def", u"ind", u"17", true },
        { u"pic%picture=[sl_plus], pic%picwidth=[14]", u"pic", u"picwidth", u"14", true },
        { u"def%tab=[-17], ", u"def", u"tab", u"-17", true },
        { u"def%font=[Verdana8]", u"def", u"color", u"", false },
        { u"def%font=[Verdana8]", u"slot", u"font", u"", false },
    };
    for (const Case& c : cases) {
        // Each case parses its own table from its own style string, so definitions from one case
        // never carry into the next.
        const HyperTextStyleTable table { WString(c.style) };
        // The style string is streamed as context because several cases look up the same section
        // and key.
        EXPECT_EQ(hasStyleValue(c.section, table, c.key), c.present) << narrow(c.style);
        EXPECT_EQ(narrow(getStyleValue(c.section, table, c.key)), narrow(c.value)) << narrow(c.style);
    }
}

TEST(ArgStringText, CutsRunsSlotsAndLineBreaks)
{
    // tokens lists every token in order, and their concatenation must equal getPlainText; tags
    // maps each slot or break name to its token index.
    struct Case {
        const char16_t* text;
        std::vector<const char16_t*> tokens;
        std::vector<std::pair<const char16_t*, int32_t>> tags;
    };
    // In the first case "Hello {name}, well met\nBye" gives five tokens; the slot name sits at
    // index 1 and the break becomes the token "nl" at index 3, so tags holds name→1 and nl→3.
    const Case cases[] = {
        { u"Hello {name}, well met\nBye", { u"Hello ", u"name", u", well met", u"nl", u"Bye" },
            { { u"name", 1 }, { u"nl", 3 } } },
        { u"", {}, {} },
        { u"end\n", { u"end", u"nl" }, { { u"nl", 1 } } },
        // A "}" without "{" ends a run as a tag all the same.
        { u"a}b", { u"a", u"b" }, { { u"a", 0 } } },
        // A "{" without "}" leaves the rest as plain runs.
        { u"a{b", { u"a", u"b" }, {} },
        // The last token of a name is its index.
        { u"{x}{x}", { u"x", u"x" }, { { u"x", 1 } } },
    };
    for (const Case& c : cases) {
        const ArgStringText text { WString(c.text) };
        std::vector<std::string> tokens;
        for (const WString& token : text.getTokens()) {
            tokens.push_back(narrow(token));
        }
        std::vector<std::string> expected;
        WString plain;
        for (const char16_t* token : c.tokens) {
            expected.push_back(narrow(token));
            // The expected plain text is the tokens glued together, which is why "nl" appears
            // literally in plain text wherever a line break was.
            plain += token;
        }
        EXPECT_EQ(tokens, expected) << narrow(c.text);
        EXPECT_EQ(text.getPlainText(), plain) << narrow(c.text);
        // Built as a std::map so the comparison with getTags does not depend on the order in which
        // a case lists its tags.
        std::map<WString, int32_t> tags;
        for (const auto& [name, index] : c.tags) {
            tags[name] = index;
        }
        EXPECT_EQ(text.getTags(), tags) << narrow(c.text);
    }
}

TEST(ArgStringTable, LoadsRecordsAsTheFileGivesThem)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("argstrings.ast");
    writeWideFile(path,
        {
            u"header line, skipped",
            u"##NEW_REC##",
            u"Greeting",
            u"##TEXT_BEGIN##",
            u"Hello {who}",
            u"second line",
            u"##TEXT_END##",
            u"##ATTRIBUTES_BEGIN##",
            u"def%font=[Verdana8], ",
            u"who%color=[1 0 0]",
            u"##ATTRIBUTES_END##",
            u"",
            // No attributes section: never enters the table.
            u"##NEW_REC##",
            u"NoAttributes",
            u"##TEXT_BEGIN##",
            u"lost",
            u"##TEXT_END##",
            u"",
            // An empty line after the text empties it.
            u"##NEW_REC##",
            u"Emptied",
            u"##TEXT_BEGIN##",
            u"gone",
            u"##TEXT_END##",
            u"",
            u"##ATTRIBUTES_BEGIN##",
            u"##ATTRIBUTES_END##",
            // A stray line where a control line belongs is passed over.
            u"stray",
            u"##NEW_REC##",
            u"greeting",
            u"##TEXT_BEGIN##",
            u"Later {who}",
            u"##TEXT_END##",
            u"##ATTRIBUTES_BEGIN##",
            u"##ATTRIBUTES_END##",
        });
    // Only the greeting key and Emptied enter: NoAttributes lacks an attributes section, and the
    // two greeting records share one key once letter case is ignored, so the size is 2.
    const ArgStringTable table(path);
    EXPECT_EQ(table.size(), 2u);

    // The later record of a key wins, found in any letter case.
    const auto [text, style] = table.getRecord("GREETING");
    EXPECT_EQ(narrow(text.getPlainText()), "Later who");
    // The later greeting record brought an empty attributes section, and that replaced the first
    // record's sections along with its text.
    EXPECT_TRUE(style.getSections().empty());

    const auto [emptied, emptiedStyle] = table.getRecord("emptied");
    EXPECT_TRUE(emptied.getTokens().empty());
    // A record that never entered the table and a key never written both answer with empty tokens
    // instead of failing.
    EXPECT_TRUE(table.getRecord("noattributes").first.getTokens().empty());
    EXPECT_TRUE(table.getRecord("missing").first.getTokens().empty());
}

TEST(ArgStringTable, JoinsTextLinesAndAttributeLines)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("argstrings.ast");
    // The leading empty line takes the header's place, which the reader skips.
    writeWideFile(path,
        { u"", u"##NEW_REC##", u"k", u"##TEXT_BEGIN##", u"one {a}", u"two", u"##TEXT_END##",
            u"##ATTRIBUTES_BEGIN##", u"def%font=[Verdana8], ", u"a%color=[1 0 0]", u"##ATTRIBUTES_END##" });
    const ArgStringTable table(path);
    const auto [text, style] = table.getRecord("K");
    // The two text lines are joined by a break, which plain text shows as "nl": "one " + "a" +
    // "nl" + "two".
    EXPECT_EQ(narrow(text.getPlainText()), "one anltwo");
    EXPECT_EQ(narrow(getStyleValue(u"def", style, u"font")), "Verdana8");
    // Both attribute lines land in one style table, even though the first ends with a comma and a
    // blank.
    EXPECT_EQ(narrow(getStyleValue(u"a", style, u"color")), "1 0 0");
}

TEST(ArgStringTable, MissingOrTruncatedFilesLeaveTheTableSane)
{
    testing_support::TempDir dir;
    // The constructor on a missing file must leave an empty table, and load must report the same
    // failure with false.
    ArgStringTable table(dir.file("none.ast"));
    EXPECT_FALSE(table.load(dir.file("none.ast")));
    EXPECT_EQ(table.size(), 0u);

    // Cut inside the text and inside the attributes: nothing half read enters.
    const std::string cut = dir.file("cut.ast");
    writeWideFile(cut, { u"", u"##NEW_REC##", u"a", u"##TEXT_BEGIN##", u"text" });
    // A file that opens loads as true even when its only record is cut off; the half-read record
    // is dropped.
    EXPECT_TRUE(table.load(cut));
    EXPECT_EQ(table.size(), 0u);
    // Same path rewritten: this time the cut falls inside the attributes, after the text has
    // ended.
    writeWideFile(cut,
        { u"", u"##NEW_REC##", u"a", u"##TEXT_BEGIN##", u"##TEXT_END##", u"##ATTRIBUTES_BEGIN##",
            u"x%y=[z]" });
    EXPECT_TRUE(table.load(cut));
    EXPECT_EQ(table.size(), 0u);
}

TEST(ArgStringTable, StrayLinesAreSkippedWithALogLine)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("stray.ast");
    writeWideFile(path,
        { u"", u"stray at the start", u"##NEW_REC##", u"a", u"stray after the key", u"##TEXT_BEGIN##", u"t",
            u"##TEXT_END##", u"stray after the text", u"##ATTRIBUTES_BEGIN##", u"##ATTRIBUTES_END##",
            u"stray after the record", u"##NEW_REC##", u"b", u"##TEXT_BEGIN##", u"u", u"##TEXT_END##",
            u"##ATTRIBUTES_BEGIN##", u"##ATTRIBUTES_END##" });
    // The capture must exist before the constructor runs, because the log lines are written while
    // the file is read.
    QCC::LogCapture log;
    const ArgStringTable table(path);
    EXPECT_EQ(narrow(table.getRecord("a").first.getPlainText()), "t");
    EXPECT_EQ(narrow(table.getRecord("b").first.getPlainText()), "u");
    // Each stray line is skipped, and records around the strays are still read whole; the log
    // names the file.
    EXPECT_TRUE(log.contains("stray.ast"));
}

// Each test gets a fresh GUI toolkit and one registered HyperTextPanel named "HT"; SetUp registers
// the font names and the sl_plus material that the style strings below refer to.
class FormatHyperTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pages.ready());
        // Both fonts are registered under the style names Verdana8 and Verdana10, at sizes 8 and
        // 10, so those names in styles resolve.
        ASSERT_NE(testing_support::addFont("Verdana8", "Courier New", 8), nullptr);
        ASSERT_NE(testing_support::addFont("Verdana10", "Courier New", 10), nullptr);
        // The style bonus%picture=[sl_plus] in the tests needs this material to exist.
        GuiToolkitScope::materials()->create("sl_plus");
        ht = static_cast<HyperTextGuiElement*>(GuiToolkitScope::elements()->createAndRegisterElement(
            "HT", "HyperTextPanel", ElementMap::Instances));
        ht->setParameter("metrics_mode", "pixels");
        ht->setDimensions(300, 200);
    }

    // One letter a widget (T text, P picture, B tab, N new line) with its name.
    std::vector<std::string> shape() const
    {
        std::vector<std::string> out;
        // Walks the widgets in order; anything that is not text, picture or tab is taken as a line
        // break.
        for (const auto& widget : ht->getWidgets()) {
            if (dynamic_cast<HTTextWidget*>(widget.get()) != nullptr) {
                out.push_back("T" + widget->name);
            } else if (dynamic_cast<HTPicWidget*>(widget.get()) != nullptr) {
                out.push_back("P" + widget->name);
            } else if (dynamic_cast<HTTabWidget*>(widget.get()) != nullptr) {
                out.push_back("B");
            } else {
                out.push_back("N");
            }
        }
        return out;
    }

    const HTTextWidget* text(const std::string& name) const
    {
        // Gives null when no widget has that name or the widget is not text, which tests use to
        // see a slot's name vanish after filling.
        return dynamic_cast<const HTTextWidget*>(ht->findWidget(name));
    }

    // pages is declared before gui, so the glyph pages are built before the toolkit and destroyed
    // after it.
    testing_support::GlyphPagesScope pages;
    GuiToolkitScope gui { 1000, 500 };
    // Set only in SetUp from createAndRegisterElement; the fixture itself never deletes it.
    HyperTextGuiElement* ht = nullptr;
};

TEST_F(FormatHyperTextTest, TurnsRunsSlotsAndBreaksIntoWidgets)
{
    // def gives every widget its defaults, gold overrides the slot's text, colour and font, bonus
    // turns its slot into a picture, and key swaps the slot's text for a text key.
    const HyperTextStyleTable style(u"def%color=[0 0 1 1], def%font=[Verdana8], def%ind=[17], def%tab=[-17], "
                                    u"gold%text=[120], gold%color=[1 0 0], gold%font=[Verdana10], "
                                    u"bonus%picture=[sl_plus], bonus%picwidth=[14], bonus%picheight=[12], "
                                    u"bonus%shift_y=[2.5], key%ids_string=[IDS_GOLD]");
    ArgStringTable::formatHyperText(
        ht, ArgStringText(u"You get {gold} {bonus}\n{who}{key}"), style, false, 1, 1, 1, 1);

    // The def tab leads, and each plain run, including the lone blank between {gold} and {bonus},
    // is an unnamed text widget. Slots take their own names, the \n is one break, and the text
    // ends with one more break.
    EXPECT_EQ(
        shape(), (std::vector<std::string> { "B", "T", "Tgold", "T", "Pbonus", "N", "Twho", "Tkey", "N" }));
    const auto* plain = dynamic_cast<const HTTextWidget*>(ht->getWidgets()[1].get());
    ASSERT_NE(plain, nullptr);
    // def%color=[0 0 1 1] is packed with alpha in the top byte, then red, green and blue, so
    // 0xFF0000FF is opaque blue.
    EXPECT_EQ(plain->colour, 0xFF0000FFu);
    EXPECT_EQ(plain->font, "Verdana8");
    EXPECT_EQ(plain->indent, 17);
    ASSERT_NE(text("gold"), nullptr);
    // gold%text=[120] replaces the slot's shown text.
    EXPECT_EQ(narrow(text("gold")->text), "120");
    // gold%color=[1 0 0] has only three components and still comes out opaque, as 0xFFFF0000.
    EXPECT_EQ(text("gold")->colour, 0xFFFF0000u);
    EXPECT_EQ(text("gold")->font, "Verdana10");
    // A slot without a style shows its own name; one with a text key its text.
    EXPECT_EQ(narrow(text("who")->text), "who");
    // With no who section, the slot takes def's colour.
    EXPECT_EQ(text("who")->colour, 0xFF0000FFu);
    // key%ids_string=[IDS_GOLD] shows the key as is here.
    EXPECT_EQ(narrow(text("key")->text), "IDS_GOLD");
    const auto* picture = dynamic_cast<const HTPicWidget*>(ht->findWidget("bonus"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->offsetX, 0.0f);
    // shift_y sets only offsetY; offsetX stays zero.
    EXPECT_FLOAT_EQ(picture->offsetY, 2.5f);
}

TEST_F(FormatHyperTextTest, EdgeTextsAndColours)
{
    // An empty text adds nothing, not even the tab or the last break.
    ArgStringTable::formatHyperText(
        ht, ArgStringText(u""), HyperTextStyleTable(u"def%tab=[5]"), false, 1, 1, 1, 1);
    EXPECT_TRUE(shape().empty());

    // A text ending in a break gives two breaks; the plain run "nl" is one too.
    ArgStringTable::formatHyperText(ht, ArgStringText(u"a\nnl"), HyperTextStyleTable(), false, 1, 1, 1, 1);
    // The tokens are a, nl from the \n and the plain run nl; each nl becomes a break, and the
    // closing break follows, giving T N N N.
    EXPECT_EQ(shape(), (std::vector<std::string> { "T", "N", "N", "N" }));
    // Without a colour the text is opaque black; a malformed one too.
    EXPECT_EQ(dynamic_cast<const HTTextWidget*>(ht->getWidgets()[0].get())->colour, 0xFF000000u);

    // clear empties the panel so the next shape starts from zero widgets.
    ht->clear();
    ArgStringTable::formatHyperText(
        ht, ArgStringText(u"x"), HyperTextStyleTable(u"def%color=[1 1]"), false, 1, 1, 1, 1);
    // Two components are malformed and fall back to opaque black.
    EXPECT_EQ(dynamic_cast<const HTTextWidget*>(ht->getWidgets()[0].get())->colour, 0xFF000000u);
}

TEST_F(FormatHyperTextTest, ArgumentListsFillTheNamedSlots)
{
    // Rebuilds a two-slot panel on each call, fills it from the list and reports each slot's text,
    // or "-" once no widget carries that name.
    const auto fill = [this](const auto& list) {
        ht->clear();
        ArgStringTable::formatHyperText(
            ht, ArgStringText(u"{a} and {b}"), HyperTextStyleTable(), false, 1, 1, 1, 1);
        setMsgBoxArgsW(list, ht);
        return narrow(text("a") != nullptr ? text("a")->text : u"-") + "/"
            + narrow(text("b") != nullptr ? text("b")->text : u"-");
    };
    // A filled widget loses its name: found no more by it.
    EXPECT_EQ(fill(WString(u"a, 12, b, 7")), "-/-");
    EXPECT_EQ(narrow(dynamic_cast<const HTTextWidget*>(ht->getWidgets()[0].get())->text), "12");
    // Three items leave b without a value, and then neither slot is filled.
    EXPECT_EQ(fill(WString(u"a, 12, b")), "a/b") << "an odd list fills nothing";
    EXPECT_EQ(fill(WString()), "a/b");
    ht->clear();
    ArgStringTable::formatHyperText(ht, ArgStringText(u"{a}"), HyperTextStyleTable(), false, 1, 1, 1, 1);
    // setMsgBoxArgs takes a narrow list and converts the values through the game's code page
    // before filling.
    setMsgBoxArgs(std::string("a, \xE4"), ht);
    EXPECT_EQ(dynamic_cast<const HTTextWidget*>(ht->getWidgets()[0].get())->text, WString(u"\u0434"))
        << "narrow values are widened from the game's code page";
}

} // namespace
