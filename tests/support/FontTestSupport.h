// GUI fonts in tests: a null device with a texture container for their glyph
// pages, fonts registered in the font manager by a script line or two, and a
// text line drawn with a font's glyph pages as the application draws it.
#pragma once

#include "gui_elements/elements/GuiRenderOp.h"
#include "gui_elements/fonts/FontManager.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"

#include "support/RenderTestSupport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The device and the texture container while the object lives.
class GlyphPagesScope {
public:
    GlyphPagesScope()
        : m_device(320, 200, D3DFMT_UNKNOWN)
    {
        renderDevice = m_device.device;
        textures = std::make_unique<CTextureContainer>();
    }
    ~GlyphPagesScope()
    {
        textures.reset();
        renderDevice = nullptr;
    }
    GlyphPagesScope(const GlyphPagesScope&) = delete;
    GlyphPagesScope& operator=(const GlyphPagesScope&) = delete;

    bool ready() const { return m_device.device != nullptr; }
    IDirect3DDevice9* device() const { return m_device.device; }

    std::unique_ptr<CTextureContainer> textures;

private:
    NullRenderDevice m_device;
};

// A font of that face and size in the font manager (which must exist).
inline gui_elements::Font* addFont(const std::string& name, const std::string& face, int points)
{
    gui_elements::FontManager* fonts = gui_elements::FontManager::getInstance();
    fonts->parseScript(
        name + "\n{\nname " + face + "\nsize " + std::to_string(points) + "\n}\n", "test.font");
    return fonts->getFont(name);
}

// One line of text at (x, y) pixels in the ARGB colour with the named font:
// a quad a glyph, one draw call a glyph page, with the states of the
// application's text drawer. Returns the draw calls made.
inline int drawTextLine(IDirect3DDevice9* device, const std::string& fontName, float x, float y,
    const WString& text, uint32_t argb)
{
    gui_elements::FontManager* fonts = gui_elements::FontManager::getInstance();
    gui_elements::Font* font = fonts != nullptr ? fonts->getFont(fontName) : nullptr;
    if (font == nullptr || !font->prepareGlyphs(text)) {
        return 0;
    }
    std::map<int32_t, std::vector<gui_elements::GuiVertex>> quadsByPage;
    float penX = x - 0.5f;
    const float penY = y - 0.5f;
    for (WChar c : text) {
        const gui_elements::FontGlyph* glyph = font->getGlyph(c);
        if (glyph == nullptr || glyph->page < 0) {
            continue;
        }
        const auto w = static_cast<float>(font->cellWidth(*glyph));
        const auto h = static_cast<float>(font->cellHeight(*glyph));
        quadsByPage[glyph->page].insert(quadsByPage[glyph->page].end(),
            { { penX, penY, 0.0f, 1.0f, argb, glyph->uMin, glyph->vMin },
                { penX + w, penY, 0.0f, 1.0f, argb, glyph->uMax, glyph->vMin },
                { penX, penY + h, 0.0f, 1.0f, argb, glyph->uMin, glyph->vMax },
                { penX, penY + h, 0.0f, 1.0f, argb, glyph->uMin, glyph->vMax },
                { penX + w, penY, 0.0f, 1.0f, argb, glyph->uMax, glyph->vMin },
                { penX + w, penY + h, 0.0f, 1.0f, argb, glyph->uMax, glyph->vMax } });
        penX += font->isItalic() ? w / 2 : w;
    }
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 8);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    int draws = 0;
    for (const auto& [page, quads] : quadsByPage) {
        device->SetTexture(0, font->getPageTexture(page)->getTexture());
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(quads.size() / 3), quads.data(),
            sizeof(gui_elements::GuiVertex));
        ++draws;
    }
    return draws;
}

} // namespace testing_support
