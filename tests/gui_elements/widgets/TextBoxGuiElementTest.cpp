/*
 * Tests the text box widget. SetUp parses a script with a TextArea template and a TextBox template
 * "Tb" that names it, then makes the instance "Name" on overlay "O" with a RecordingListener that
 * writes to a Journal. The key helpers build held, released or typed events with a code, character
 * and modifiers. They pass each event straight to the box's processEvent and return whether it was
 * consumed. type sends every character as a held kA event. The tests cover caret movement and
 * editing keys, typed and held reports of one keystroke, length and digit limits, the Enter
 * action, clipboard paste, and the caret flag on focus.
 */
#include "gui_elements/widgets/TextBoxGuiElement.h"

#include "gui_elements/text/TextAreaGuiElement.h"
#include "platform/Clipboard.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using gui_elements::ElementMap;
using gui_elements::TextBoxGuiElement;
using testing_support::GuiToolkitScope;
using testing_support::Journal;
using testing_support::RecordingListener;

namespace {

const char* const kTextBoxTemplates = R"(
template container TextArea(TbText)
{
    metrics_mode pixels
    width 100
    height 20
}
template container TextBox(Tb)
{
    metrics_mode pixels
    width 120
    height 20
    text_area TbText
}
)";

// type() sends every character with kA, so the character it carries, not the code, decides what is
// inserted.
enum : int32_t {
    kBackspace = 14,
    kEnter = 28,
    kV = 47,
    kHome = 199,
    kLeft = 203,
    kRight = 205,
    kEnd = 207,
    kInsert = 210,
    kDelete = 211,
    kA = 30
};

class TextBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiToolkitScope::overlays()->parseScript(
            kTextBoxTemplates, std::char_traits<char>::length(kTextBoxTemplates), "tb.overlay");
        box = static_cast<TextBoxGuiElement*>(
            GuiToolkitScope::elements()->createElementFromTemplate("Tb", "", "Name", false));
        ASSERT_NE(box, nullptr);
        overlay->add2D(box);
        box->addActionListener(&listener);
    }
    // A held key as the dispatcher delivers it (first report).
    bool held(int32_t code, char16_t c = 0xFFFF, uint32_t modifiers = 0)
    {
        gui_elements::KeyEvent e = testing_support::keyEvent(gui_elements::KE_HELD, code);
        e.keyChar = c;
        e.modifiers = modifiers;
        box->processEvent(&e);
        return e.consumed;
    }
    bool released(int32_t code, char16_t c = 0xFFFF)
    {
        gui_elements::KeyEvent e = testing_support::keyEvent(gui_elements::KE_RELEASED, code);
        e.keyChar = c;
        box->processEvent(&e);
        return e.consumed;
    }
    bool typed(int32_t code, char16_t c, uint32_t modifiers = 0)
    {
        gui_elements::KeyEvent e = testing_support::keyEvent(gui_elements::KE_TYPED, code);
        e.keyChar = c;
        e.modifiers = modifiers;
        box->processEvent(&e);
        return e.consumed;
    }
    void type(const std::u16string& text)
    {
        for (char16_t c : text) {
            held(kA, c);
        }
    }

    GuiToolkitScope gui { 1000, 500 };
    gui_elements::Overlay* overlay = GuiToolkitScope::overlay("O");
    TextBoxGuiElement* box = nullptr;
    Journal journal;
    // journal is declared before listener, so it exists when the listener is given it.
    RecordingListener listener { "L", journal };
};

// Editing happens at the caret. Backspace at the start and Delete at the end do nothing. Left and
// Right stop at the ends. Ctrl+Delete on "b" leaves the text empty. Afterwards "xz", Left, "y"
// inserts in the middle and gives "xyz" with the caret at 2.
TEST_F(TextBoxTest, EditingKeysMoveTheCaretAndEditTheText)
{
    ASSERT_NE(box->getTextArea(), nullptr);
    EXPECT_EQ(box->getTextArea()->getName(), "Name/textArea");
    type(u"abcd");
    EXPECT_EQ(box->getCaption(), u"abcd");
    EXPECT_EQ(box->getCaretPosition(), 4);
    struct Step {
        int32_t code;
        uint32_t modifiers;
        std::u16string text;
        int32_t caret;
    };
    const Step steps[] = {
        { kLeft, 0, u"abcd", 3 },
        { kBackspace, 0, u"abd", 2 },
        { kHome, 0, u"abd", 0 },
        // Backspace at the start removes nothing.
        { kBackspace, 0, u"abd", 0 },
        { kLeft, 0, u"abd", 0 },
        { kDelete, 0, u"bd", 0 },
        { kRight, 0, u"bd", 1 },
        { kEnd, 0, u"bd", 2 },
        { kRight, 0, u"bd", 2 },
        // Delete at the end removes nothing.
        { kDelete, 0, u"bd", 2 },
        { kBackspace, 0, u"b", 1 },
        { kDelete, gui_elements::ME_BTN_CTRL, u"", 0 },
    };
    for (const Step& s : steps) {
        // Every editing key reports the event as consumed, even when it changes nothing.
        EXPECT_TRUE(held(s.code, 0xFFFF, s.modifiers)) << s.code;
        EXPECT_EQ(box->getCaption(), s.text) << s.code;
        EXPECT_EQ(box->getCaretPosition(), s.caret) << s.code;
    }
    type(u"xz");
    held(kLeft);
    type(u"y");
    EXPECT_EQ(box->getCaption(), u"xyz");
    EXPECT_EQ(box->getCaretPosition(), 2);
}

TEST_F(TextBoxTest, TypedKeysInsertOnceAndHoldingRepeatsThem)
{
    // A key typed and released before it was ever reported held.
    EXPECT_TRUE(typed(kA, u'a'));
    EXPECT_TRUE(released(kA, u'a'));
    // A key typed and then held: its first held report is the same keystroke,
    // the later ones (the dispatcher's repeat) type again.
    EXPECT_TRUE(typed(kA + 1, u's'));
    EXPECT_TRUE(held(kA + 1, u's'));
    EXPECT_EQ(box->getCaption(), u"as");
    EXPECT_TRUE(held(kA + 1, u's'));
    EXPECT_TRUE(held(kA + 1, u's'));
    released(kA + 1, u's');
    EXPECT_EQ(box->getCaption(), u"asss");
    // Keys without a character, and Ctrl+V, are the held report's.
    EXPECT_FALSE(typed(kLeft, 0xFFFF));
    EXPECT_FALSE(typed(kV, u'v', gui_elements::ME_BTN_CTRL));
    EXPECT_EQ(box->getCaption(), u"asss");
}

// Length 8 drops the ninth character. setCaption can exceed the limit, and typing then still
// appends, because only a length of exactly 8 stops it. -1 lifts the limit. With only_digits,
// "a1b2" keeps "12". type "multi" is refused and reads back "single".
TEST_F(TextBoxTest, LimitsDropCharacters)
{
    box->setParameter("max_symbols", "8");
    type(u"123456789");
    EXPECT_EQ(box->getCaption(), u"12345678");
    // Only an exact length stops typing.
    box->setCaption(u"1234567890");
    type(u"x");
    EXPECT_EQ(box->getCaption(), u"1234567890x");
    box->setParameter("max_symbols", "-1");
    box->setParameter("only_digits", "true");
    box->setCaption(u"");
    type(u"a1b2");
    EXPECT_EQ(box->getCaption(), u"12");
    box->setParameter("type", "multi");
    EXPECT_EQ(box->getParameter("type"), "single");
}

// Holding Enter is consumed but fires nothing. Its release fires one action whose command is the
// box's name. A release that carries a character is consumed; one without a character is not.
TEST_F(TextBoxTest, EnterFiresOneActionNamedAfterTheBox)
{
    EXPECT_TRUE(held(kEnter));
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(released(kEnter));
    EXPECT_EQ(journal, (Journal { "L:1001" }));
    EXPECT_EQ(listener.lastCommand, "Name");
    EXPECT_TRUE(released(kA, u'a'));
    EXPECT_FALSE(released(kA));
}

// ASSERT stops the test if the platform clipboard cannot be set. Ctrl+V inserts the clipboard text
// with the blanks between letters dropped, leaving the caret after the 9 characters. Shift+Insert
// puts the same text into the cleared box but reports the event as not consumed. A plain v is
// typed at the end.
TEST_F(TextBoxTest, PasteKeepsLettersOfLatinAndCyrillicAndDropsBlanks)
{
    ASSERT_TRUE(platform::setClipboardText("Ab \xD0\x9F\xD1\x80\xD0\xB8\xC2\xA0\xD0\xB2\xD0\xB5\xD1\x82\t!"));
    EXPECT_TRUE(held(kV, u'v', gui_elements::ME_BTN_CTRL));
    EXPECT_EQ(box->getCaption(), u"AbПривет!");
    EXPECT_EQ(box->getCaretPosition(), 9);
    box->setCaption(u"");
    EXPECT_FALSE(held(kInsert, 0xFFFF, gui_elements::ME_BTN_SHIFT));
    EXPECT_EQ(box->getCaption(), u"AbПривет!");
    // Without a modifier, v is a letter.
    held(kV, u'v');
    EXPECT_EQ(box->getCaption(), u"AbПривет!v");
}

// The assertions show caretShown set when onKeyFocus receives false and cleared when it receives
// true.
TEST_F(TextBoxTest, TheCaretShowsWhileTheBoxHasTheFocus)
{
    box->onKeyFocus(false);
    EXPECT_TRUE(box->getTextArea()->caretShown);
    box->onKeyFocus(true);
    EXPECT_FALSE(box->getTextArea()->caretShown);
}

} // namespace
