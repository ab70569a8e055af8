// A font of fixed-size glyphs for the text drawers, without textures.
#pragma once

#include "app/messages/TextDrawing.h"
#include "render/texture/CTexture.h"

#include <functional>
#include <map>

namespace testing_support {

class FakeTextFont : public TextFont {
public:
    // Every character has a glyph `width` x `height` pixels on texture 0,
    // except those given another texture.
    FakeTextFont(float width, float height, bool italic = false)
        : m_width(width)
        , m_height(height)
        , m_italic(italic)
    {
    }
    void prepareGlyphs(const WString& text) override
    {
        prepared += text;
        if (onPrepare) {
            onPrepare();
        }
    }
    const TextGlyph* getGlyph(char16_t character) const override
    {
        m_glyph.texture = textures.count(character) != 0 ? textures.at(character) : 0;
        m_glyph.uMin = 0.0f;
        m_glyph.vMin = 0.0f;
        m_glyph.uMax = m_width / kTextureSize;
        m_glyph.vMax = m_height / kTextureSize;
        return &m_glyph;
    }
    SharedPtr<CTexture> getGlyphTexture(int32_t) const override { return SharedPtr<CTexture>(); }
    float getTextureSize() const override { return kTextureSize; }
    bool isItalic() const override { return m_italic; }
    bool isFiltered() const override { return false; }

    static constexpr float kTextureSize = 256.0f;
    std::map<char16_t, int32_t> textures;
    WString prepared;
    // Runs whenever text is prepared, that is drawn or measured.
    std::function<void()> onPrepare;

private:
    float m_width;
    float m_height;
    bool m_italic;
    mutable TextGlyph m_glyph;
};

// Makes the font known under a name while it lives.
class ScopedFontLookup {
public:
    ScopedFontLookup(const std::string& name, TextFont& font)
    {
        setTextFontLookup(
            [name, &font](const std::string& wanted) { return wanted == name ? &font : nullptr; });
    }
    ~ScopedFontLookup() { setTextFontLookup(TextFontLookup()); }
    ScopedFontLookup(const ScopedFontLookup&) = delete;
    ScopedFontLookup& operator=(const ScopedFontLookup&) = delete;
};

} // namespace testing_support
