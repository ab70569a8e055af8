// GUI fonts: glyphs the game rasterises itself, on demand, into square
// texture pages.
//
// A Font is named in a ".font" script (see FontManager) with a face name,
// a point size and style flags. The first time a text holding a character
// is measured or prepared, the character is drawn (platform::RasterFont)
// and copied onto the current page "MultyFontId" + name + "Num" + page;
// its glyph record keeps the page and the cell's texture rectangle. Pages
// fill row by row with a 2-pixel gap and never shrink; a glyph is never
// drawn twice. Text areas measure with measureText, the text renderer reads
// getGlyph, getPages, getTextureSize, isItalic and isFiltered.
//
// Failures (no device, no font file) leave the glyphs undrawn and make
// measureText false; each is logged once per font. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/resources/Resource.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTexture;

namespace platform {
class MemoryBitmap;
class RasterFont;
} // namespace platform

namespace gui_elements {

// Where one character's glyph lies: the page's index in the font's pages
// (-1 while it is not drawn) and the cell's texture rectangle, the top left
// corner (uMin, vMin) and the bottom right corner (uMax, vMax), exclusive,
// as pixel coordinates divided by the texture size.
struct FontGlyph {
    int32_t page = -1;
    float uMin = 0.0f;
    float vMin = 0.0f;
    float uMax = 0.0f;
    float vMax = 0.0f;
};

class Font : public Resource {
public:
    static constexpr int32_t kInitialGlyphTableSize = 1000;
    static constexpr int32_t kDefaultTextureSize = 256;
    // Pages are kept between these sides, and sizes within this many points:
    // outside them a script asks for what no device or glyph cell serves.
    static constexpr int32_t kMinTextureSize = 32;
    static constexpr int32_t kMaxTextureSize = 2048;
    static constexpr int32_t kMaxPointSize = 144;
    // The gap left between glyphs and between rows of glyphs on a page.
    static constexpr int32_t kGlyphGap = 2;

    explicit Font(const std::string& name);
    // Frees the glyph records and releases the pages.
    ~Font() override;

    // Only sets the loaded flag: glyphs are made on demand.
    void load(const void* data, uint32_t size) override;

    // Draws every character of the text that has no glyph yet; false when
    // that fails (the undrawn ones keep page -1).
    bool prepareGlyphs(const WString& text);
    // The text's width (the glyph cells side by side, each counted half for
    // an italic font) and height (the tallest cell) in pixels. False, with
    // both 0, when a character has no glyph.
    bool measureText(const WString& text, int32_t& width, int32_t& height);
    // The length of the longest start of the text that measures no wider
    // than maxWidth, or measures 0: what is left of the text when its last
    // character is cut off and it is measured again until it fits. The
    // whole length when the text cannot be measured.
    size_t fittingLength(const WString& text, float maxWidth);
    // Draws the characters of the text that are not drawn yet, in one batch.
    bool rasterizeGlyphs(const WString& text);
    // Starts the next page; false when its texture cannot be made.
    bool addPage();

    // The glyph record of a code unit, or null when it has none.
    const FontGlyph* getGlyph(WChar c) const { return c < m_glyphs.size() ? m_glyphs[c].get() : nullptr; }
    const std::vector<SharedPtr<CTexture>>& getPages() const { return m_pages; }
    // The texture of a page index, or null.
    CTexture* getPageTexture(int32_t page) const;
    size_t getGlyphTableSize() const { return m_glyphs.size(); }
    // Glyphs drawn since the font was made.
    uint32_t getRasterizedCount() const { return m_rasterizedCount; }
    // The width and height in whole pixels of a drawn glyph's cell.
    int32_t cellWidth(const FontGlyph& glyph) const;
    int32_t cellHeight(const FontGlyph& glyph) const;

    const std::string& getFaceName() const { return m_faceName; }
    int32_t getSize() const { return m_size; }
    int32_t getWeight() const { return m_weight; }
    bool isItalic() const { return m_italic != 0; }
    bool isUnderline() const { return m_underline != 0; }
    bool isStrikeout() const { return m_strikeout != 0; }
    bool isFiltered() const { return m_filtered != 0; }
    int32_t getTextureSize() const { return m_textureSize; }
    int32_t getPenX() const { return m_penX; }
    int32_t getPenY() const { return m_penY; }
    int32_t getRowBottom() const { return m_rowBottom; }

    // The script's values. Glyphs drawn before a change keep their look.
    void setFaceName(const std::string& faceName);
    // Kept within +-kMaxPointSize; false when the value had to be cut.
    bool setSize(int32_t points);
    void setWeight(int32_t weight);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setStrikeout(bool on);
    void setFiltered(bool on);
    // Kept within kMinTextureSize..kMaxTextureSize; false when the value
    // had to be cut, or is refused because pages exist already.
    bool setTextureSize(int32_t pixels);

    // The character height in pixels the point size gives on a 96 dpi
    // screen (a negative GDI height: the em, not the cell).
    int32_t pixelHeight() const;

private:
    // The record of c, made with page -1 when absent; the table grows to hold c.
    FontGlyph& glyphSlot(WChar c);
    void growGlyphTable(WChar c);
    // Draws one code unit at the pen and copies its cell onto the locked page.
    bool drawGlyph(platform::RasterFont& rasterFont, platform::MemoryBitmap& bitmap, WChar c,
        uint8_t*& texels, int32_t& pitch);
    bool lockCurrentPage(uint8_t*& texels, int32_t& pitch);
    void unlockCurrentPage();
    void logFailureOnce(const std::string& reason);

    std::string m_faceName;
    int32_t m_size = 0;
    int32_t m_weight = 0;
    uint8_t m_italic = 0;
    uint8_t m_underline = 0;
    uint8_t m_strikeout = 0;
    uint8_t m_filtered = 0;
    int32_t m_textureSize = kDefaultTextureSize;
    int32_t m_penX = 0;
    int32_t m_penY = 0;
    int32_t m_rowBottom = 0;
    std::vector<SharedPtr<CTexture>> m_pages;
    std::vector<std::unique_ptr<FontGlyph>> m_glyphs;

    // The face glyphs are drawn with, from the first batch on.
    std::unique_ptr<platform::RasterFont> m_rasterFont;
    std::string m_rasterFontError;
    uint32_t m_rasterizedCount = 0;
    bool m_failureLogged = false;
    bool m_oversizeLogged = false;
};

} // namespace gui_elements
