// Statistics pages: components publish per-frame counters under a page
// name; the statistics overlay shows up to three chosen pages.
//
// A component finds its page (adding it when missing), makes it the current
// slot when the page is one of the three shown, adds its lines, and restores
// the previous slot; PageScope does those steps. The overlay resets the line
// counts each frame and draws the lines. Main thread only.
#pragma once

#include "platform/CodePage.h"

#include <cstdint>
#include <string>

namespace DebugStats {

constexpr int displayedSlots = 3;
constexpr int linesPerPage = 32;
// Wide characters per line, the terminator included.
constexpr int lineLength = 64;

// Index of the first page named exactly so (case counts), or -1.
int findPage(const std::string& name);
// The page's index, appending the name when it is new.
int addPage(const std::string& name);
int getPageCount();
// The page's name; empty for an index out of range.
const std::string& getPageName(int page);

// Which page each of the three slots shows (-1: none).
void setDisplayedPage(int slot, int page);
int getDisplayedPage(int slot);
// The slot showing the page, or -1.
int slotOfPage(int page);

// The slot being filled (0 to 2), or -1 when the page being filled is not shown.
int getCurrentSlot();
void setCurrentSlot(int slot);

// Appends "name<blanks to 20>\tvalue" to the current slot's page; nothing
// when no slot is current or the page holds 32 lines already. Lines longer
// than 63 characters are cut.
void addLine(const std::string& name, int32_t value);
// The same with the value to three decimals.
void addFloatLine(const std::string& name, float value);

int getLineCount(int slot);
// The line's text; empty for an index out of range.
WString getLine(int slot, int line);
// Empties every shown page (the overlay does this each frame).
void resetLines();
// Forgets pages, shown pages and lines (start-up and tests).
void reset();

// Makes the named page current for its life when it is shown, and restores
// the previous slot afterwards.
class PageScope {
public:
    explicit PageScope(const std::string& pageName);
    ~PageScope();
    PageScope(const PageScope&) = delete;
    PageScope& operator=(const PageScope&) = delete;

    // Whether the page is shown, so lines are worth making.
    bool isShown() const { return getCurrentSlot() != -1; }

private:
    int m_previousSlot;
};

} // namespace DebugStats
