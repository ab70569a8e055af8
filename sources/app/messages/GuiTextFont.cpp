#include "app/messages/GuiTextFont.h"

#include "foundation/text/StringUtils.h"
#include "gui_elements/fonts/Font.h"
#include "gui_elements/fonts/FontManager.h"
#include "render/texture/CTexture.h"

#include <map>
#include <memory>
#include <string>

void GuiTextFont::bind(gui_elements::Font& font)
{
    if (m_font != &font) {
        m_font = &font;
        m_glyphs.clear();
    }
}

void GuiTextFont::prepareGlyphs(const WString& text)
{
    // A glyph that cannot be drawn keeps no page and is left out by getGlyph;
    // the font has logged why.
    m_font->prepareGlyphs(text);
}

const TextGlyph* GuiTextFont::getGlyph(char16_t character) const
{
    const gui_elements::FontGlyph* glyph = m_font->getGlyph(character);
    if (glyph == nullptr || glyph->page < 0) {
        return nullptr;
    }
    TextGlyph& copy = m_glyphs[character];
    copy = TextGlyph { glyph->page, glyph->uMin, glyph->vMin, glyph->uMax, glyph->vMax };
    return &copy;
}

SharedPtr<CTexture> GuiTextFont::getGlyphTexture(int32_t index) const
{
    const std::vector<SharedPtr<CTexture>>& pages = m_font->getPages();
    if (index < 0 || static_cast<size_t>(index) >= pages.size()) {
        return SharedPtr<CTexture>();
    }
    return pages[static_cast<size_t>(index)];
}

float GuiTextFont::getTextureSize() const
{
    return static_cast<float>(m_font->getTextureSize());
}

bool GuiTextFont::isItalic() const
{
    return m_font->isItalic();
}

bool GuiTextFont::isFiltered() const
{
    return m_font->isFiltered();
}

void installGuiTextFonts()
{
    // One view per name (in any case) asked for, bound anew to what the manager holds
    // under that name at every look-up: fonts can go and come back with
    // the toolkit, the views never point at one that is gone.
    auto views = std::make_shared<std::map<std::string, GuiTextFont>>();
    setTextFontLookup([views](const std::string& name) -> TextFont* {
        gui_elements::FontManager* fonts = gui_elements::FontManager::getInstance();
        gui_elements::Font* font = fonts != nullptr ? fonts->getFont(name) : nullptr;
        if (font == nullptr) {
            return nullptr;
        }
        auto [view, added] = views->try_emplace(toLower(name), *font);
        if (!added) {
            view->second.bind(*font);
        }
        return &view->second;
    });
}
