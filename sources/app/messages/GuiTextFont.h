// The GUI's fonts as the text drawers see them: show_text, drawText2D and
// the on-screen messages draw with the glyph records and pages of a
// gui_elements::Font, found by name in the font manager.
#pragma once

#include "app/messages/TextDrawing.h"

#include <unordered_map>

namespace gui_elements {
class Font;
} // namespace gui_elements

// A view of one GUI font; it holds nothing but the font and copies of the
// glyph records it has handed out.
class GuiTextFont : public TextFont {
public:
    explicit GuiTextFont(gui_elements::Font& font)
        : m_font(&font)
    {
    }
    // Shows another font (the records handed out for the old one are dropped).
    void bind(gui_elements::Font& font);
    gui_elements::Font& font() const { return *m_font; }

    void prepareGlyphs(const WString& text) override;
    // Null for a character whose glyph is not drawn (no page yet).
    const TextGlyph* getGlyph(char16_t character) const override;
    SharedPtr<CTexture> getGlyphTexture(int32_t index) const override;
    float getTextureSize() const override;
    bool isItalic() const override;
    bool isFiltered() const override;

private:
    gui_elements::Font* m_font;
    // One record per character, so that a pointer handed out stays good.
    mutable std::unordered_map<char16_t, TextGlyph> m_glyphs;
};

// Makes the text drawers find their fonts in gui_elements::FontManager.
// Without a manager every font is unknown.
void installGuiTextFonts();
