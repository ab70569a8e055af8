// GUI fonts in tests: a null device with a texture container for their glyph
// pages, and fonts registered in the font manager by a script line or two.
#pragma once

#include "gui_elements/fonts/FontManager.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"

#include "support/RenderTestSupport.h"

#include <memory>
#include <string>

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

} // namespace testing_support
