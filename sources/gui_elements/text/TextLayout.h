// The line layout of text areas: a wide text broken into words and lines
// (word wrap, hard line breaks, a paragraph indent), the window of visible
// lines, alignment, clipping at the right edge and the shadow copies.
//
// A word runs up to and including the first character that is not a word
// character (Latin, Greek and Cyrillic letters, digits and punctuation);
// that separator is measured and drawn with its word, except that a
// separator followed by ".", ",", "!" or "%" joins the next word. Lines are
// drawn with the font's own glyph sizes; the char height only counts lines
// for the visible window, the total height and the vertical alignment.
// Widths are whole pixels. A font that cannot measure a text counts it as
// 0 wide. Main thread only (the font draws missing glyphs as it measures).
#pragma once

#include "foundation/math/Color.h"
#include "platform/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace gui_elements {

class Font;

// Horizontal and vertical text alignment of text areas (not the element
// alignment: right comes before center).
enum : int32_t { TA_LEFT = 0, TA_RIGHT = 1, TA_CENTER = 2 };
enum : int32_t { TVA_TOP = 0, TVA_BOTTOM = 1, TVA_MIDDLE = 2 };

struct TextLayoutRequest {
    Font* font = nullptr;
    float viewportWidth = 0.0f; // W, whole pixels
    // The area in pixels: the width also serves as the wrap width, the
    // height places a bottom or middle aligned block.
    float areaWidth = 0.0f;
    float areaHeight = 0.0f;
    // The area's top-left corner on the screen, in pixels.
    float left = 0.0f;
    float top = 0.0f;
    // A wrap width in pixels that replaces the area's width while word wrap
    // is on; 0 (or anything below 0.00001 of the viewport) keeps the area's.
    float wrapWidth = 0.0f;
    bool wordWrap = false;
    int32_t indention = 0;
    WString paragraphTab;
    // How many lines the area shows and how many are scrolled away above it.
    int32_t visibleLines = 0;
    int32_t firstVisibleLine = 0;
    float charHeight = 0.0f; // pixels a line counts for the total height
    bool caretShown = false;
    int32_t caretPosition = -1; // in the last line
    bool shadow = false;
    Color shadowColour;
    float shadowOffsetX = 0.0f;
    float shadowOffsetY = 0.0f;
    Color colour;
    int32_t horizontalAlignment = TA_LEFT;
    int32_t verticalAlignment = TVA_TOP;
};

struct TextLayoutResult {
    float width = 0.0f; // the widest line, pixels
    float height = 0.0f; // every line, visible or not, at the char height
    int32_t totalLines = 0;
    int32_t scrollRange = 0; // total lines beyond the visible ones
};

// Where the layout writes its visible lines: entry u is lines[u] at
// positions[u] (pixels) in colours[u]; a shadow copy comes before its line.
struct TextLayoutOutput {
    std::vector<WString>& lines;
    std::vector<std::pair<float, float>>& positions;
    std::vector<Color>& colours;
};

// Lays the text out; the output lists are emptied first.
TextLayoutResult layoutTextLines(
    const WString& text, const TextLayoutRequest& request, TextLayoutOutput output);

// Whether c is a character words are made of.
bool isWordCharacter(WChar c);
// The word of `text` that starts at `position`, with the separator that
// ends it; the position moves past it.
WString nextWord(const WString& text, size_t& position);
// a * b rounded half away from zero, divided by b.
float snapToPixel(float value, float scale);

} // namespace gui_elements
