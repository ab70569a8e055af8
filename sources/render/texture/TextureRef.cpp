/*
 * Points a handle at a named texture. When that gives nothing loaded and the name has an
 * extension, find asks for the base name with ".dds".
 */
#include "render/texture/TextureRef.h"

#include "foundation/text/StringUtils.h"
#include "render/texture/CTexture.h"

TextureRef::TextureRef() = default;
TextureRef::~TextureRef() = default;
TextureRef::TextureRef(const TextureRef& other) = default;
TextureRef& TextureRef::operator=(const TextureRef& other) = default;

void TextureRef::set(const std::string& name)
{
    find(name, false);
}

void TextureRef::setOptional(const std::string& name)
{
    find(name, true);
}

void TextureRef::find(const std::string& name, bool optional)
{
    m_name = name;
    CTextureContainer* container = CTextureContainer::getInstance();
    if (container == nullptr) {
        m_texture = SharedPtr<CTexture>();
        return;
    }
    std::string baseName;
    std::string extension;
    splitPath(name, nullptr, &baseName, &extension);
    // Example: "meshes/hull.tga" is tried quietly, then "hull.dds". Only the second try uses
    // GetTexture, which warns, and not even that one when optional.
    const bool fallback = !extension.empty();
    // The first name is a try when another follows it.
    SharedPtr<CTexture> texture = optional || fallback ? container->GetTextureIfThere(name, D3DFMT_UNKNOWN)
                                                       : container->GetTexture(name, D3DFMT_UNKNOWN);
    if ((!texture || !texture->isLoaded()) && fallback) {
        texture = optional ? container->GetTextureIfThere(baseName + ".dds", D3DFMT_UNKNOWN)
                           : container->GetTexture(baseName + ".dds", D3DFMT_UNKNOWN);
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
