/*
 * Checks the debug statistics pages. Pages are registered by name, shown in display slots, and
 * filled with text lines while a PageScope for that page is open. Lines go only to a page that is
 * shown, and each page keeps a limited number of lines.
 */
#include "foundation/dump/DebugStats.h"

#include <gtest/gtest.h>

namespace {

class DebugStatsTest : public testing::Test {
protected:
    // The registry is global, so it is reset both before and after each test to keep pages and
    // lines from leaking between tests.
    DebugStatsTest() { DebugStats::reset(); }
    ~DebugStatsTest() override { DebugStats::reset(); }
};

} // namespace

TEST_F(DebugStatsTest, PagesAreFoundByExactName)
{
    EXPECT_EQ(DebugStats::findPage("render"), -1);
    EXPECT_EQ(DebugStats::addPage("render"), 0);
    EXPECT_EQ(DebugStats::addPage("memory"), 1);
    // Adding an existing name returns its first index instead of making a duplicate, while a name
    // differing only in case is a new page.
    EXPECT_EQ(DebugStats::addPage("render"), 0);
    EXPECT_EQ(DebugStats::findPage("Render"), -1);
    EXPECT_EQ(DebugStats::addPage("Render"), 2);
    EXPECT_EQ(DebugStats::getPageName(2), "Render");
    // An index with no page gives an empty name rather than failing.
    EXPECT_EQ(DebugStats::getPageName(7), "");
}

TEST_F(DebugStatsTest, LinesAreNamePaddedToTwentyTabValue)
{
    DebugStats::setDisplayedPage(1, DebugStats::addPage("memory"));
    {
        DebugStats::PageScope scope("memory");
        EXPECT_TRUE(scope.isShown());
        // The open scope makes slot 1, where "memory" is displayed, the current target for
        // addLine.
        EXPECT_EQ(DebugStats::getCurrentSlot(), 1);
        DebugStats::addLine("allocs", 42);
        DebugStats::addLine("frees", -7);
        DebugStats::addLine(std::string(30, 'n'), 1);
        DebugStats::addLine(std::string(70, 'w'), 123);
    }
    EXPECT_EQ(DebugStats::getCurrentSlot(), -1);
    ASSERT_EQ(DebugStats::getLineCount(1), 4);
    EXPECT_EQ(DebugStats::getLine(1, 0), u"allocs              \t42");
    EXPECT_EQ(DebugStats::getLine(1, 1), u"frees               \t-7");
    // Names are padded with spaces to 20 characters before the tab; a 30-character name is kept
    // whole with no padding.
    EXPECT_EQ(DebugStats::getLine(1, 2), WString(30, u'n') + u"\t1");
    // The 70 w's, a tab and "123" make 74 characters, and the line is cut to 63, so only w's
    // remain.
    EXPECT_EQ(DebugStats::getLine(1, 3), WString(63, u'w'));
    EXPECT_EQ(DebugStats::getLine(1, 4), u"");
}

TEST_F(DebugStatsTest, PagesNotShownAndFullPagesTakeNoLines)
{
    DebugStats::setDisplayedPage(0, DebugStats::addPage("render"));
    {
        DebugStats::PageScope hidden("hidden");
        // "hidden" is not displayed in any slot, so its lines are dropped and slot 0 stays empty.
        EXPECT_FALSE(hidden.isShown());
        DebugStats::addLine("ignored", 1);
    }
    EXPECT_EQ(DebugStats::getLineCount(0), 0);

    DebugStats::PageScope scope("render");
    for (int i = 0; i < 33; ++i) {
        DebugStats::addLine("line", i);
    }
    // Of 33 lines only the first 32 are kept; the 33rd finds the page full.
    EXPECT_EQ(DebugStats::getLineCount(0), 32);
    EXPECT_EQ(DebugStats::getLine(0, 31), u"line                \t31");
    DebugStats::resetLines();
    EXPECT_EQ(DebugStats::getLineCount(0), 0);
}
