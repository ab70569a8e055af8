/*
 * Caches one named texture and asks the container again while the cache is empty or the container
 * holds another object under that name.
 */
#include "render/texture/ProcessTexture.h"

#include "render/texture/CTexture.h"

ProcessTexture::ProcessTexture(std::string name)
    : m_name(std::move(name))
{
}

const SharedPtr<CTexture>& ProcessTexture::get()
{
    CTextureContainer* container = CTextureContainer::getInstance();
    if (container == nullptr) {
        m_texture = SharedPtr<CTexture>();
        return m_texture;
    }
    if (m_texture && container->findByName(m_name).get() == m_texture.get()) {
        return m_texture;
    }
    m_texture = container->GetTexture(m_name, D3DFMT_UNKNOWN);
    return m_texture;
}
