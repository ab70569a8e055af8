#include "render/texture/TextureRef.h"

#include "foundation/text/StringUtils.h"
#include "render/texture/CTexture.h"

TextureRef::TextureRef() = default;
TextureRef::~TextureRef() = default;
TextureRef::TextureRef(const TextureRef& other) = default;
TextureRef& TextureRef::operator=(const TextureRef& other) = default;

void TextureRef::set(const std::string& name)
{
    m_name = name;
    CTextureContainer* container = CTextureContainer::getInstance();
    if (container == nullptr) {
        m_texture = SharedPtr<CTexture>();
        return;
    }
    SharedPtr<CTexture> texture = container->GetTexture(name, D3DFMT_UNKNOWN);
    std::string baseName;
    std::string extension;
    splitPath(name, nullptr, &baseName, &extension);
    if ((!texture || !texture->isLoaded()) && !extension.empty()) {
        texture = container->GetTexture(baseName + ".dds", D3DFMT_UNKNOWN);
    }
    m_texture = texture;
}

void TextureRef::clear()
{
    m_name.clear();
    m_texture = SharedPtr<CTexture>();
}

bool TextureRef::isSet() const
{
    return static_cast<bool>(m_texture);
}
