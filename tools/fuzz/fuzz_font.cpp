// libFuzzer target for the ".font" script reader: every input is parsed as
// a script, then every font it made is looked up and read back.
#include "gui_elements/fonts/FontManager.h"
#include "render/texture/CTexture.h"

#include <cstdint>
#include <string_view>

// The renderer is not linked: no texture container exists here, so fonts
// never reach for their pages and these only satisfy the linker.
SharedPtr<CTexture> CTextureContainer::CreateTexture(
    const std::string&, int32_t, int32_t, int32_t, D3DFORMAT, DWORD, D3DPOOL)
{
    return SharedPtr<CTexture>();
}
void CTextureContainer::ReleaseTexture(const std::string&)
{
}
IDirect3DTexture9* CTexture::getTexture2D() const
{
    return nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gui_elements::FontManager fonts;
    fonts.parseScript(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.font");
    int64_t sum = 0;
    for (int32_t id = 1; id < fonts.getNextId(); ++id) {
        SharedPtr<Resource> resource = fonts.findById(id);
        if (gui_elements::Font* font = fonts.getFont(resource ? resource->getName() : std::string())) {
            sum += int64_t { font->getSize() } + font->getTextureSize() + font->getWeight()
                + font->pixelHeight();
            sum += static_cast<int64_t>(font->getFaceName().size());
        }
    }
    return sum == INT64_MIN ? 1 : 0;
}
