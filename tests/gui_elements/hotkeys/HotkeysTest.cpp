/*
 * Tests the key name table and the hotkey element. The manager maps scan codes to names and back.
 * The element parses hotkey text into records, builds display text from them, and matches a
 * pressed key and its modifiers against those records or against a dialog key. Each test gets a
 * fresh manager from the fixture, and each element is a local object, so no state carries from one
 * test to the next.
 */
#include "gui_elements/hotkeys/HotkeyBaseElement.h"
#include "gui_elements/hotkeys/HotkeysManager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

using gui_elements::HotkeyBaseElement;
using gui_elements::HotkeysManager;

namespace {

class HotkeysTest : public ::testing::Test {
protected:
    HotkeysManager manager;
};

// Pairs a key name with the code getKeyCode should return for it, where -1 means no key.
struct NameCase {
    const char* name;
    int32_t code;
};

constexpr int32_t kEscape = 1;
constexpr int32_t kEnter = 28;
constexpr int32_t kKeypadEnter = 156;
constexpr int32_t kS = 31;

} // namespace

// Besides the size and the gaps in the codes, this checks that no name appears twice and that
// names map back to their codes.
TEST_F(HotkeysTest, TableHoldsTheScanCodesOfTheKeyboard)
{
    EXPECT_EQ(manager.getKeyNames().size(), 105u);
    EXPECT_EQ(manager.getKeyName(43), "\\");
    EXPECT_EQ(manager.getKeyName(156), "numEnter");
    EXPECT_EQ(manager.getKeyName(211), "delete");
    for (int32_t missing : { 0, 58, 84, 85, 86, 89, 99, 212, -1, 1000 }) {
        EXPECT_EQ(manager.getKeyName(missing), "") << missing;
    }
    std::set<std::string> names;
    for (const auto& [code, name] : manager.getKeyNames()) {
        EXPECT_TRUE(names.insert(name).second) << "name " << name << " twice";
        // Single-digit names are skipped because a name that reads as a number is taken as the
        // code itself, so "1" gives 1 rather than the code of the key named "1".
        if (name.size() > 1 || !std::isdigit(static_cast<unsigned char>(name[0]))) {
            EXPECT_EQ(manager.getKeyCode(name), code) << name;
        }
    }
}

// Lookup ignores case, since "LCTRL" and "lCtrl" both give 29. A name made only of a modifier,
// such as "ctrl", names no key. "1x" gives 1, so only the leading digits are read.
TEST_F(HotkeysTest, KeyCodesOfNames)
{
    const NameCase cases[] = {
        { "", -1 },
        { "esc", 1 },
        { "F1", 59 },
        { "LCTRL", 29 },
        { "lCtrl", 29 },
        { "NumEnter", 156 },
        { "num+", 78 },
        { "-", 12 },
        { "\\", 43 },
        // A name that reads as a number is the code itself: "1" is escape,
        // and the key "1" is reached as "2". "0" reads as no number.
        { "1", 1 },
        { "2", 2 },
        { "0", 11 },
        { "57", 57 },
        { "1x", 1 },
        { "nosuchkey", -1 },
        { "ctrl", -1 },
        // Scan codes are bytes: other numbers name no key.
        { "300", -1 },
        { "-5", -1 },
        { "99999999999", -1 },
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(manager.getKeyCode(c.name), c.code) << '"' << c.name << '"';
    }
}

TEST_F(HotkeysTest, HotkeyTextGivesRecordsAndDisplayText)
{
    HotkeyBaseElement element;
    // Hotkeys are separated by spaces, and each one is a key followed by "|modifier" parts; this
    // text makes two records, S with ctrl and C with ctrl and shift.
    element.setHotkey("s|ctrl c|ctrl|shift");
    ASSERT_EQ(element.getHotkeys().size(), 2u);
    EXPECT_EQ(element.getHotkeys()[0].code, kS);
    EXPECT_EQ(element.getHotkeys()[0].ctrl, 1);
    EXPECT_EQ(element.getHotkeys()[0].shift, 0);
    EXPECT_EQ(element.getHotkeys()[1].shift, 1);
    EXPECT_EQ(element.getHotkeyText(), "Ctrl+S Shift+Ctrl+C");
    EXPECT_EQ(element.getHotkeyTextWide(), u"Ctrl+S Shift+Ctrl+C");

    // Modifiers are shown in the order Alt, Shift, Ctrl whatever order they are written in. Runs
    // of spaces separate hotkeys just as one space does. The unknown modifier "bogus" is dropped,
    // but its key NUM+ is kept.
    element.setHotkey("f1|alt|shift|ctrl   num+|bogus");
    EXPECT_EQ(element.getHotkeyText(), "Alt+Shift+Ctrl+F1 NUM+");

    // Modifier first names the key "ctrl", which does not exist; unknown keys go.
    element.setHotkey("ctrl|s nosuchkey space|ALT");
    EXPECT_EQ(element.getHotkeyText(), "SPACE");

    element.setHotkey("");
    EXPECT_TRUE(element.getHotkeys().empty());
    EXPECT_EQ(element.getHotkeyText(), "");
}

// The modifiers must match exactly: ctrl+S matches, but ctrl+shift+S and alt+ctrl+S do not.
TEST_F(HotkeysTest, MatchingNeedsTheExactModifiers)
{
    HotkeyBaseElement element;
    EXPECT_FALSE(element.matches(kS, false, false, false)) << "nothing set matches nothing";
    element.setHotkey("s|ctrl");
    struct Case {
        int32_t code;
        bool alt, ctrl, shift, expected;
    };
    const Case cases[] = {
        { kS, false, true, false, true },
        { kS, false, false, false, false },
        { kS, false, true, true, false },
        { kS, true, true, false, false },
        { kS + 1, false, true, false, false },
        { kEscape, false, false, false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(element.matches(c.code, c.alt, c.ctrl, c.shift), c.expected)
            << c.code << " alt " << c.alt << " ctrl " << c.ctrl << " shift " << c.shift;
    }
    // Only the text "true" turns on the any-key flag, which then matches any code with any
    // modifiers. "yes" switches the flag back off.
    element.setAnyKey("true");
    EXPECT_TRUE(element.getAnyKey());
    EXPECT_TRUE(element.matches(99, true, false, true));
    element.setAnyKey("yes");
    EXPECT_FALSE(element.getAnyKey());
}

// "ok" or "0" gives 0, which answers both Enter keys. "cancel" or "1" gives 1, which answers
// Escape. "all" or "2" gives 2, which answers all three. Any other text, including "OK" and "",
// gives -1 and answers none of them. Held modifiers do not stop a dialog key from matching.
TEST_F(HotkeysTest, DialogKeysPressOnEscapeAndEnterWhateverTheModifiers)
{
    struct Case {
        const char* text;
        int32_t value;
        bool escape, enter, keypadEnter;
    };
    const Case cases[] = {
        { "ok", 0, false, true, true },
        { "0", 0, false, true, true },
        { "cancel", 1, true, false, false },
        { "1", 1, true, false, false },
        { "all", 2, true, true, true },
        { "2", 2, true, true, true },
        { "OK", -1, false, false, false },
        { "", -1, false, false, false },
    };
    for (const Case& c : cases) {
        HotkeyBaseElement element;
        element.setDialogKey(c.text);
        EXPECT_EQ(element.getDialogKey(), c.value) << c.text;
        EXPECT_EQ(element.matches(kEscape, false, false, false), c.escape) << c.text;
        EXPECT_EQ(element.matches(kEnter, true, true, true), c.enter) << c.text;
        EXPECT_EQ(element.matches(kKeypadEnter, false, true, false), c.keypadEnter) << c.text;
        EXPECT_FALSE(element.matches(kS, false, false, false)) << c.text;
        // The read form reads back as the same key.
        HotkeyBaseElement copy;
        // getDialogKeyText must give text that setDialogKey reads back to the same value, so that
        // a saved dialog key survives a reload.
        copy.setDialogKey(element.getDialogKeyText());
        EXPECT_EQ(copy.getDialogKey(), c.value) << c.text;
    }
}
