#include "render/instancing/InstanceBufferDesc.h"

#include "render/texture/CTexture.h"

InstanceBufferDesc::InstanceBufferDesc()
    : elements {}
{
    elements[0].Type = D3DDECLTYPE_UNUSED;
}

// Defined here, where CTexture is complete, so the texture handle can delete it.
InstanceBufferDesc::~InstanceBufferDesc() = default;

InstanceBufferDesc& InstanceBufferDesc::operator=(const InstanceBufferDesc&) = default;
