/*
 * Keeps one process-wide record of page names, the page shown in each of the three overlay slots,
 * the slot being filled, and a fixed grid of wide-character lines per slot. A component uses
 * PageScope, which registers its page, finds the page's slot and makes that slot current. addLine
 * and addFloatLine then format text into that slot's next free line. The overlay reads the lines
 * back with getLine, and resetLines empties the counts for the next frame. Pages are only ever
 * appended; reset is the one way to forget them.
 */
#include "foundation/dump/DebugStats.h"

#include "foundation/text/StringUtils.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace DebugStats {
namespace {

// The names vector is indexed by page number. Each line is a null-terminated text held in fixed
// storage inside the struct.
struct Pages {
    std::vector<std::string> names;
    int displayed[displayedSlots] = { -1, -1, -1 };
    int currentSlot = -1;
    int lineCounts[displayedSlots] = {};
    char16_t lines[displayedSlots][linesPerPage][lineLength] = {};
};

// The static is built on first use, so calls made during static initialisation still find it.
Pages& pages()
{
    static Pages instance;
    return instance;
}

bool validSlot(int slot)
{
    return slot >= 0 && slot < displayedSlots;
}

} // namespace

int findPage(const std::string& name)
{
    const std::vector<std::string>& names = pages().names;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int addPage(const std::string& name)
{
    const int found = findPage(name);
    if (found != -1) {
        return found;
    }
    pages().names.push_back(name);
    return static_cast<int>(pages().names.size()) - 1;
}

int getPageCount()
{
    return static_cast<int>(pages().names.size());
}

const std::string& getPageName(int page)
{
    if (page < 0 || page >= getPageCount()) {
        return emptyString();
    }
    return pages().names[static_cast<size_t>(page)];
}

void setDisplayedPage(int slot, int page)
{
    if (validSlot(slot)) {
        pages().displayed[slot] = page;
    }
}

int getDisplayedPage(int slot)
{
    return validSlot(slot) ? pages().displayed[slot] : -1;
}

int slotOfPage(int page)
{
    // A page of -1 is rejected first, because unused slots also hold -1 and would otherwise match
    // it.
    if (page < 0) {
        return -1;
    }
    for (int slot = 0; slot < displayedSlots; ++slot) {
        if (pages().displayed[slot] == page) {
            return slot;
        }
    }
    return -1;
}

int getCurrentSlot()
{
    return pages().currentSlot;
}

void setCurrentSlot(int slot)
{
    pages().currentSlot = validSlot(slot) ? slot : -1;
}

namespace {

void appendLine(const std::string& name, const WString& value)
{
    Pages& p = pages();
    const int slot = p.currentSlot;
    if (!validSlot(slot) || p.lineCounts[slot] >= linesPerPage) {
        return;
    }
    WString text = stringToWide(name);
    // The name is padded to 20 characters so that values line up. For example, "fps" gets 17
    // blanks, followed by the tab and the value.
    if (text.size() < 20) {
        text.append(20 - text.size(), u' ');
    }
    text += u'\t';
    text += value;
    // At most 63 characters are kept, so the terminator written below still fits in the
    // 64-character line.
    if (text.size() > lineLength - 1) {
        text.resize(lineLength - 1);
    }
    char16_t* line = p.lines[slot][p.lineCounts[slot]];
    std::copy(text.begin(), text.end(), line);
    line[text.size()] = 0;
    ++p.lineCounts[slot];
}

} // namespace

void addLine(const std::string& name, int32_t value)
{
    appendLine(name, intToWString(value));
}

void addFloatLine(const std::string& name, float value)
{
    char digits[48];
    std::snprintf(digits, sizeof digits, "%.3f", static_cast<double>(value));
    appendLine(name, stringToWide(digits));
}

int getLineCount(int slot)
{
    return validSlot(slot) ? pages().lineCounts[slot] : 0;
}

WString getLine(int slot, int line)
{
    if (!validSlot(slot) || line < 0 || line >= pages().lineCounts[slot]) {
        return WString();
    }
    return WString(pages().lines[slot][line]);
}

void resetLines()
{
    for (int& count : pages().lineCounts) {
        count = 0;
    }
}

void reset()
{
    pages() = Pages();
}

PageScope::PageScope(const std::string& pageName)
    : m_previousSlot(getCurrentSlot())
{
    // When the page is in no slot, slotOfPage gives -1 and every line added during this scope is
    // dropped.
    setCurrentSlot(slotOfPage(addPage(pageName)));
}

PageScope::~PageScope()
{
    setCurrentSlot(m_previousSlot);
}

} // namespace DebugStats
