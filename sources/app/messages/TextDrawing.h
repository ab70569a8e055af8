// Text drawn straight onto the frame, outside the GUI element tree: one line
// at a pixel position (drawText2D, show_text, showNumber), or as a strip of
// glyph quads in world space (drawText3D, debug labels of the scenery).
//
// Glyphs come from a GUI font seen through TextFont. Fonts are found by name
// through the lookup that the engine's start-up installs over the GUI's
// font manager (installGuiTextFonts, GuiTextFont.h; setTextFontLookup);
// without one every font is unknown and nothing is drawn. The drawers set
// their states on the device directly and draw from memory; main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/math/Vector3.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CTexture;

// Where a character's glyph lies: which glyph texture, and its texture
// coordinates there.
struct TextGlyph {
    int32_t texture = 0;
    float uMin = 0.0f;
    float vMin = 0.0f;
    float uMax = 0.0f;
    float vMax = 0.0f;
};

// What the text drawers need of a font.
class TextFont {
public:
    virtual ~TextFont() = default;
    // Makes sure every character of the text has its glyph.
    virtual void prepareGlyphs(const WString& text) = 0;
    // The glyph of a character; null when the font has none.
    virtual const TextGlyph* getGlyph(char16_t character) const = 0;
    // A glyph texture by index; an empty handle when there is none.
    virtual SharedPtr<CTexture> getGlyphTexture(int32_t index) const = 0;
    // Pixels per unit of texture coordinate.
    virtual float getTextureSize() const = 0;
    virtual bool isItalic() const = 0;
    virtual bool isFiltered() const = 0;
};

using TextFontLookup = std::function<TextFont*(const std::string& name)>;
// Installs the font lookup (empty: none). The fonts stay the lookup's.
void setTextFontLookup(TextFontLookup lookup);
// The font of that name, or null.
TextFont* findTextFont(const std::string& name);

// Screen-space text vertex: position already transformed, colour, one
// texture coordinate set.
struct ScreenTextVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// Draws the text with the named font at (x, y); nothing for an unknown font.
void show_text(const std::string& fontName, int32_t x, int32_t y, const WString& text, uint32_t colour);
// The value in decimal, as show_text.
void showNumber(int32_t value, const std::string& fontName, int32_t x, int32_t y, uint32_t colour);
// One line of text with its top left corner at (x, y) pixels. True.
bool drawText2D(TextFont& font, float x, float y, uint32_t colour, const WString& text);
// One line in world space from origin along right, glyphs standing along up,
// `scale` world units to a glyph pixel. True.
bool drawText3D(TextFont& font, Vector3 origin, Vector3 right, Vector3 up, uint32_t colour,
    const WString& text, float scale = 1.0f);

// The glyph quads drawText2D makes, grouped by glyph texture in first-use
// order; exposed for tests. Each character gives six vertices.
struct TextBatch {
    CTexture* texture = nullptr;
    std::vector<ScreenTextVertex> vertices;
};
void layoutText2D(
    TextFont& font, float x, float y, uint32_t colour, const WString& text, std::vector<TextBatch>& batches);
