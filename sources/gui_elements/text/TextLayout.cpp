/*
 * Breaks a wide text into lines and places the visible ones for a text area. layoutTextLines runs
 * a LineBreaker over the text. The breaker reads words with readWord, measures them with the
 * request's font, wraps or breaks them into lines, counts every line and keeps only those inside
 * the visible window. layoutTextLines then aligns each kept line, clips it at the area's right
 * edge and writes it, with any shadow copy first, into the output lists. WorkingText lets the
 * paragraph tab stand in front of the remaining text without copying it, and the breaker resets
 * its reading position each time it does so.
 */
#include "gui_elements/text/TextLayout.h"

#include "gui_elements/fonts/Font.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gui_elements {
namespace {

constexpr WChar kLineFeed = u'\n';

bool endsWithLineFeed(const WString& text)
{
    return !text.empty() && text.back() == kLineFeed;
}

void dropTrailingLineFeed(WString& text)
{
    if (endsWithLineFeed(text)) {
        text.pop_back();
    }
}

// A null font measures everything as 0 wide; the height the font reports is dropped.
int32_t widthOf(Font* font, const WString& text)
{
    int32_t width = 0;
    int32_t height = 0;
    if (font != nullptr) {
        font->measureText(text, width, height);
    }
    return width;
}

// Cuts the line from the end until it is no wider than `space`, as
// removing one character at a time and measuring again would.
void clipToWidth(Font* font, WString& line, float space)
{
    if (font == nullptr) {
        return;
    }
    // fittingLength gives how many leading characters fit in space, and the line keeps just those.
    const size_t keep = font->fittingLength(line, space);
    line.resize(keep);
}

// The working text of a layout: the text from some point on, with the
// paragraph tab before it once the tab is applied. Kept as a view, so that
// indenting each paragraph does not copy the rest of the text.
class WorkingText {
public:
    explicit WorkingText(const WString& text)
        : m_text(text)
    {
    }
    // The tab prefix comes first, then the text from m_start on; with no prefix, index i reads
    // text[m_start + i].
    size_t size() const { return prefixSize() + m_text.size() - m_start; }
    WChar operator[](size_t i) const
    {
        const size_t prefix = prefixSize();
        return i < prefix ? (*m_prefix)[i] : m_text[m_start + i - prefix];
    }
    // The characters before i go; the rest is preceded by the tab, if any is left.
    void restartAfter(size_t i, const WString& tab)
    {
        const size_t prefix = prefixSize();
        // i counts prefix characters too, so only the part past the prefix moves m_start: with a
        // 4-character tab and i = 10 the start moves by 6, and an i inside the prefix moves
        // nothing.
        m_start += i > prefix ? i - prefix : 0;
        // Once the text is used up no prefix stays, so a final line feed leaves no lone tab
        // behind.
        m_prefix = m_start < m_text.size() ? &tab : nullptr;
    }
    void prefixWith(const WString& tab) { m_prefix = &tab; }

private:
    size_t prefixSize() const { return m_prefix != nullptr ? m_prefix->size() : 0; }

    // Held by reference: the text and the tab must outlive the view; run passes the text it was
    // given and the request's tab.
    const WString& m_text;
    const WString* m_prefix = nullptr;
    size_t m_start = 0;
};

template <class Text> WString readWord(const Text& text, size_t& position)
{
    WString word;
    while (position < text.size()) {
        const WChar c = text[position];
        word.push_back(c);
        ++position;
        // Word characters extend the word; the first other character ends it and is kept in it.
        if (isWordCharacter(c)) {
            continue;
        }
        if (position >= text.size()) {
            break;
        }
        const WChar next = text[position];
        // "a .b" is one word because the blank is followed by "." (itself a word character),
        // whereas "a b" gives "a " and "b".
        if (next != u'.' && next != u',' && next != u'!' && next != u'%') {
            break;
        }
    }
    return word;
}

// The lines of one layout pass, before they are placed.
class LineBreaker {
public:
    LineBreaker(const TextLayoutRequest& request, std::vector<WString>& visible)
        : m_request(request)
        , m_visible(visible)
    {
    }

    void run(const WString& text);

    int32_t lineCount() const { return m_lineEnds; }
    float widestLine() const { return m_widest; }

private:
    void emit(const WString& line)
    {
        const int64_t k = m_lineEnds;
        const int64_t first = m_request.firstVisibleLine;
        if (first < k && k <= first + m_request.visibleLines) {
            m_visible.push_back(line);
        }
    }
    bool lastLineVisible() const
    {
        const int64_t first = m_request.firstVisibleLine;
        return first < m_lineEnds && m_lineEnds <= first + m_request.visibleLines;
    }

    const TextLayoutRequest& m_request;
    std::vector<WString>& m_visible;
    int32_t m_lineEnds = 0;
    float m_widest = 0.0f;
};

void LineBreaker::run(const WString& text)
{
    const WString& tab = m_request.paragraphTab;
    // The request's wrap width counts only with word wrap, a positive viewport and a ratio to it
    // of at least 0.00001; wrapWidth 0 on an 800-pixel viewport falls back to the area width.
    const float wrapWidth = m_request.wordWrap && m_request.viewportWidth > 0.0f
            && std::fabs(m_request.wrapWidth / m_request.viewportWidth) >= 0.00001f
        ? m_request.wrapWidth
        : m_request.areaWidth;
    // The indention narrows the room each line has before it wraps.
    const float available = wrapWidth - static_cast<float>(m_request.indention);

    WorkingText s(text);
    size_t i = 0;
    WString line;
    float lineWidth = 0.0f;
    int32_t lineNumber = 1;
    bool forceBreak = false;
    bool tabApplied = false;
    while (i < s.size()) {
        WString word = readWord(s, i);
        if (word.size() == 1 && word[0] == kLineFeed) {
            // An empty line still holds a blank, so it keeps a height.
            word = u" \n";
        }
        // Widths are rounded to whole pixels before they are summed.
        const float wordWidth = snapToPixel(static_cast<float>(widthOf(m_request.font, word)), 1.0f);
        // A line feed ending the previous word forces a break even without word wrap; otherwise a
        // word that would overflow the room starts the next line.
        const bool lineBreak = forceBreak || (m_request.wordWrap && lineWidth + wordWidth > available);
        const bool tabPending = !tab.empty() && !tabApplied;
        // An empty line never breaks, so one word wider than the room stays on its own line
        // instead of leaving an empty line before it.
        if (((i >= s.size() && tabPending) || lineBreak) && !line.empty()) {
            if (lineNumber == 1 && tabPending) {
                // More than one word: the first line takes the indent and
                // the text is read again from its start.
                tabApplied = true;
                s.prefixWith(tab);
                // Everything read so far is dropped and the tab-prefixed view is read again from
                // index 0, with lineNumber still 1.
                i = 0;
                line.clear();
                lineWidth = 0.0f;
                forceBreak = false;
                continue;
            }
            ++lineNumber;
            m_widest = std::max(m_widest, lineWidth);
            lineWidth = 0.0f;
            // Every finished line is counted, visible or not, so totalLines and the scroll range
            // cover the whole text.
            ++m_lineEnds;
            dropTrailingLineFeed(line);
            emit(line);
            line.clear();
        }
        line += word;
        lineWidth += wordWidth;
        if (endsWithLineFeed(word)) {
            forceBreak = true;
            // On the first line before the tab is applied, the restart is left to the first-line
            // branch above, which rereads the whole text with the tab.
            if (!tab.empty() && (lineNumber != 1 || tabApplied)) {
                // Every paragraph after a line feed starts with the indent.
                s.restartAfter(i, tab);
                i = 0;
            }
        } else {
            forceBreak = false;
        }
    }
    m_widest = std::max(m_widest, lineWidth);
    // The last line counts even when empty, so an empty text has one line.
    ++m_lineEnds;
    if (lastLineVisible()) {
        dropTrailingLineFeed(line);
        if (m_request.caretShown) {
            // The caret may stand past the end of the last line: it goes at the end then.
            const size_t caret = static_cast<size_t>(
                std::clamp<int64_t>(m_request.caretPosition, 0, static_cast<int64_t>(line.size())));
            line.insert(caret, 1, u'|');
        }
        emit(line);
    }
}

} // namespace

bool isWordCharacter(WChar c)
{
    // Everything up to and including the blank (0x20), the character 0xA0 and the characters
    // between the two ranges end a word; line feed is among them.
    return (c >= 0x21 && c <= 0x2A8 && c != 0xA0) || (c >= 0x386 && c <= 0x4F9);
}

WString nextWord(const WString& text, size_t& position)
{
    return readWord(text, position);
}

float snapToPixel(float value, float scale)
{
    const float scaled = value * scale;
    // Half away from zero: with scale 1, 2.5 gives 3 and -2.5 gives -3.
    return std::trunc(scaled + (value >= 0.0f ? 0.5f : -0.5f)) / scale;
}

TextLayoutResult layoutTextLines(
    const WString& text, const TextLayoutRequest& request, TextLayoutOutput output)
{
    output.lines.clear();
    output.positions.clear();
    output.colours.clear();

    std::vector<WString> visible;
    LineBreaker breaker(request, visible);
    breaker.run(text);

    TextLayoutResult result;
    result.totalLines = breaker.lineCount();
    // 10 lines with 4 visible give a scroll range of 6; a negative visibleLines counts as 0.
    result.scrollRange = std::max(0, result.totalLines - std::max(request.visibleLines, 0));
    result.width = breaker.widestLine();
    // The height takes charHeight for every line, while the placement below steps by the font's
    // measured heights.
    result.height = static_cast<float>(result.totalLines) * request.charHeight;

    float dy0 = 0.0f;
    if (request.verticalAlignment == TVA_BOTTOM) {
        // A block taller than the area gets no offset and hangs from the top; an area 100 high
        // with three lines of 20 gives 40 for bottom and 20 for middle.
        dy0 = std::max(0.0f, request.areaHeight - result.height);
    } else if (request.verticalAlignment == TVA_MIDDLE) {
        dy0 = std::max(0.0f, request.areaHeight - result.height) * 0.5f;
    }
    float lineTop = request.top + dy0;
    for (WString& line : visible) {
        int32_t w = 0;
        int32_t h = 0;
        if (request.font != nullptr) {
            request.font->measureText(line, w, h);
        }
        float dx = 0.0f;
        if (request.horizontalAlignment == TA_RIGHT) {
            dx = std::max(0.0f, request.areaWidth - static_cast<float>(w));
        } else if (request.horizontalAlignment == TA_CENTER) {
            dx = std::max(0.0f, request.areaWidth - static_cast<float>(w)) * 0.5f;
        }
        const float x = request.left + dx;
        // Room from the aligned start to the area's right edge; since dx is 0 whenever a line is
        // wider than the area, only such lines get clipped.
        const float space = request.areaWidth - dx;
        if (w > 0 && static_cast<float>(w) > space) {
            clipToWidth(request.font, line, space);
        }
        // The shadow copy is taken from the already clipped line, before the line itself is moved
        // out.
        if (request.shadow) {
            output.lines.push_back(line);
            output.positions.emplace_back(x + request.shadowOffsetX, lineTop + request.shadowOffsetY);
            output.colours.push_back(request.shadowColour);
        }
        output.lines.push_back(std::move(line));
        output.positions.emplace_back(x, lineTop);
        output.colours.push_back(request.colour);
        // Lines step down by the font's measured height; with a null font every line keeps the
        // same top.
        lineTop += static_cast<float>(h);
    }
    return result;
}

} // namespace gui_elements
