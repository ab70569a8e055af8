// The device's factories of textures, buffers and surfaces, copies between
// surfaces, render targets and scenes.
#include "platform/d3d9/DeviceCore.h"

#include "platform/LogSink.h"
#include "platform/d3d9/DeviceCoreInternal.h"
#include "platform/d3d9/PixelFormats.h"

#include <algorithm>

namespace d3d9 {

// Fails with D3DERR_INVALIDCALL on bad arguments and with E_OUTOFMEMORY on an oversized top level.
// Otherwise it builds a one-face TextureImpl, which registers itself inside build, then creates
// the backend texture. The out pointer is cleared first, so every failure after the null check
// leaves the caller holding nullptr.
HRESULT DeviceCore::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
    D3DPOOL pool, IDirect3DTexture9** texture, void*)
{
    count(Call::CreateTexture);
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    const FormatInfo* info = formatInfo(format);
    bool depthUsage = (usage & D3DUSAGE_DEPTHSTENCIL) != 0;
    bool targetUsage = (usage & D3DUSAGE_RENDERTARGET) != 0;
    // The format's depth flag must match the DEPTHSTENCIL usage bit in both directions, so a depth
    // format needs depth usage and depth usage needs a depth format. Depth or render-target usage
    // needs the default pool, and dynamic usage may not be managed. levels is not checked here
    // because build clamps it.
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize || info == nullptr
        || info->depth != depthUsage || ((depthUsage || targetUsage) && pool != D3DPOOL_DEFAULT)
        || ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) || pool > D3DPOOL_SCRATCH) {
        callError("CreateTexture %ux%u levels %u usage 0x%X format %u pool %u refused", width, height, levels,
            usage, format, pool);
        return D3DERR_INVALIDCALL;
    }
    // Only the top level is measured, since it is the largest. An over-large texture is reported
    // as out of memory rather than as an invalid call.
    if (surfaceByteSize(format, width, height) > kMaxSurfaceBytes) {
        return E_OUTOFMEMORY;
    }
    auto* impl = new TextureImpl();
    // Passing 1 as the face count makes build create exactly one chain of level surfaces.
    impl->build(this, width, height, levels, 1, usage, format, pool, D3DRTYPE_TEXTURE);
    backendCreateTexture(*impl);
    *texture = impl;
    return D3D_OK;
}

HRESULT DeviceCore::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
    IDirect3DCubeTexture9** texture, void*)
{
    count(Call::CreateCubeTexture);
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    const FormatInfo* info = formatInfo(format);
    // Depth formats are refused outright for cube textures, whatever the usage. Render-target
    // usage still requires the default pool.
    if (edge == 0 || edge > kMaxTextureSize || info == nullptr || info->depth
        || ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) || pool > D3DPOOL_SCRATCH) {
        callError("CreateCubeTexture %u levels %u usage 0x%X format %u pool %u refused", edge, levels, usage,
            format, pool);
        return D3DERR_INVALIDCALL;
    }
    // The limit is divided by six so that the six top-level faces together fit within the budget
    // that a single 2D top level gets.
    if (surfaceByteSize(format, edge, edge) > kMaxSurfaceBytes / 6) {
        return E_OUTOFMEMORY;
    }
    auto* impl = new CubeTextureImpl();
    impl->build(this, edge, edge, levels, 6, usage, format, pool, D3DRTYPE_CUBETEXTURE);
    backendCreateTexture(*impl);
    *texture = impl;
    return D3D_OK;
}

// usage and fvf are stored unchecked. Only the length (1 to kMaxSurfaceBytes bytes) and the pool
// are validated.
HRESULT DeviceCore::CreateVertexBuffer(
    UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer, void*)
{
    count(Call::CreateVertexBuffer);
    if (buffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    if (length == 0 || length > kMaxSurfaceBytes || pool > D3DPOOL_SCRATCH) {
        callError("CreateVertexBuffer of %u bytes in pool %u refused", length, pool);
        return D3DERR_INVALIDCALL;
    }
    auto* impl = new VertexBufferImpl();
    impl->device = this;
    impl->pool = pool;
    impl->usage = usage;
    impl->fvf = fvf;
    // The CPU copy starts zero-filled at the full length, and the buffer is registered with the
    // device before the backend object is made.
    impl->bytes.assign(length, 0);
    registerResource(impl);
    backendCreateBuffer(*impl);
    *buffer = impl;
    return D3D_OK;
}

HRESULT DeviceCore::CreateIndexBuffer(
    UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer, void*)
{
    count(Call::CreateIndexBuffer);
    if (buffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    // Index data must be 16- or 32-bit; any other format is refused.
    if (length == 0 || length > kMaxSurfaceBytes || pool > D3DPOOL_SCRATCH
        || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
        callError("CreateIndexBuffer of %u bytes, format %u, pool %u refused", length, format, pool);
        return D3DERR_INVALIDCALL;
    }
    auto* impl = new IndexBufferImpl();
    impl->device = this;
    impl->pool = pool;
    impl->usage = usage;
    impl->format = format;
    impl->bytes.assign(length, 0);
    registerResource(impl);
    backendCreateBuffer(*impl);
    *buffer = impl;
    return D3D_OK;
}

// The multisample type, quality and lockable arguments are accepted but ignored. Every render
// target made here is single-sampled.
HRESULT DeviceCore::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, DWORD,
    BOOL, IDirect3DSurface9** surface, void*)
{
    count(Call::CreateRenderTarget);
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    const FormatInfo* info = formatInfo(format);
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize || info == nullptr
        || info->depth || info->blockSize > 1) {
        callError("CreateRenderTarget %ux%u format %u refused", width, height, format);
        return D3DERR_INVALIDCALL;
    }
    // Field order follows D3DSURFACE_DESC: format, type, usage, pool, multisample type, quality,
    // width, height.
    D3DSURFACE_DESC desc { format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
        D3DMULTISAMPLE_NONE, 0, width, height };
    // A null container makes the constructor register this standalone surface with the device.
    auto* impl = new SurfaceImpl(this, desc, nullptr, 0, 0);
    backendCreateSurface(*impl);
    *surface = impl;
    return D3D_OK;
}

HRESULT DeviceCore::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE,
    DWORD, BOOL, IDirect3DSurface9** surface, void*)
{
    count(Call::CreateDepthStencilSurface);
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    // Depth surfaces are judged by isDepthFormat alone, not by formatInfo.
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize
        || !isDepthFormat(format)) {
        callError("CreateDepthStencilSurface %ux%u format %u refused", width, height, format);
        return D3DERR_INVALIDCALL;
    }
    D3DSURFACE_DESC desc { format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
        D3DMULTISAMPLE_NONE, 0, width, height };
    auto* impl = new SurfaceImpl(this, desc, nullptr, 0, 0);
    backendCreateSurface(*impl);
    *surface = impl;
    return D3D_OK;
}

HRESULT DeviceCore::CreateOffscreenPlainSurface(
    UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, IDirect3DSurface9** surface, void*)
{
    count(Call::CreateOffscreenPlainSurface);
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    const FormatInfo* info = formatInfo(format);
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize || info == nullptr
        || info->depth || pool == D3DPOOL_MANAGED || pool > D3DPOOL_SCRATCH) {
        callError("CreateOffscreenPlainSurface %ux%u format %u pool %u refused", width, height, format, pool);
        return D3DERR_INVALIDCALL;
    }
    D3DSURFACE_DESC desc { format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height };
    auto* impl = new SurfaceImpl(this, desc, nullptr, 0, 0);
    backendCreateSurface(*impl);
    *surface = impl;
    return D3D_OK;
}

// Copies a render target's whole CPU image into a matching system-memory surface. Equal format,
// width and height give both surfaces the same surfaceByteSize, so copying source->bits.size()
// bytes fits the destination.
HRESULT DeviceCore::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface)
{
    count(Call::GetRenderTargetData);
    auto* source = implOf<SurfaceImpl>(renderTarget);
    auto* dest = implOf<SurfaceImpl>(destSurface);
    if (source == nullptr || dest == nullptr || (source->desc.Usage & D3DUSAGE_RENDERTARGET) == 0
        || dest->desc.Pool != D3DPOOL_SYSTEMMEM || source->desc.Width != dest->desc.Width
        || source->desc.Height != dest->desc.Height || source->desc.Format != dest->desc.Format) {
        callError(
            "GetRenderTargetData needs a render target and a system-memory surface of its size and format");
        return D3DERR_INVALIDCALL;
    }
    if (dest->locked) {
        return D3DERR_INVALIDCALL;
    }
    // The source is synchronised first: GPU-newer contents are read back and pending fills
    // applied. Without this, the copy would carry stale bytes.
    source->synchronise();
    uint8_t* from = source->memory();
    uint8_t* to = dest->memory();
    // memory() allocates lazily, so this is where a surface with no storage yet gets its bytes, or
    // fails when the size is zero or too large.
    if (from == nullptr || to == nullptr) {
        return E_OUTOFMEMORY;
    }
    dest->pending.clear(); // every texel is written here
    std::memcpy(to, from, source->bits.size());
    return D3D_OK;
}

// Both surfaces must be distinct, default-pool and non-depth, the destination must be a render
// target, and the filter must be at most D3DTEXF_LINEAR. A null rectangle means the whole surface.
HRESULT DeviceCore::StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
    IDirect3DSurface9* destSurface, const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    count(Call::StretchRect);
    auto* source = implOf<SurfaceImpl>(sourceSurface);
    auto* dest = implOf<SurfaceImpl>(destSurface);
    if (source == nullptr || dest == nullptr || source == dest) {
        callError("StretchRect needs two distinct surfaces");
        return D3DERR_INVALIDCALL;
    }
    if ((dest->desc.Usage & D3DUSAGE_RENDERTARGET) == 0 || dest->desc.Pool != D3DPOOL_DEFAULT
        || source->desc.Pool != D3DPOOL_DEFAULT || isDepthFormat(source->desc.Format)
        || isDepthFormat(dest->desc.Format) || filter > D3DTEXF_LINEAR) {
        callError("StretchRect from pool %u usage 0x%X into pool %u usage 0x%X refused", source->desc.Pool,
            source->desc.Usage, dest->desc.Pool, dest->desc.Usage);
        return D3DERR_INVALIDCALL;
    }
    RECT sr = sourceRect != nullptr ? *sourceRect : wholeRect(source->desc);
    RECT dr = destRect != nullptr ? *destRect : wholeRect(dest->desc);
    if (!rectInside(sr, source->desc.Width, source->desc.Height)
        || !rectInside(dr, dest->desc.Width, dest->desc.Height)) {
        callError("StretchRect with a rectangle outside its surface");
        return D3DERR_INVALIDCALL;
    }
    // Arguments are still validated while the device is not operational, but the copy is skipped
    // and success is reported.
    if (m_state != DeviceState::Operational) {
        return D3D_OK;
    }
    return backendStretchRect(*source, sr, *dest, dr, filter);
}

HRESULT DeviceCore::ColorFill(IDirect3DSurface9* target, const RECT* rect, D3DCOLOR color)
{
    count(Call::ColorFill);
    auto* surface = implOf<SurfaceImpl>(target);
    // Only default-pool colour surfaces can be filled. A null rect fills the whole surface.
    if (surface == nullptr || surface->desc.Pool != D3DPOOL_DEFAULT || isDepthFormat(surface->desc.Format)) {
        callError("ColorFill needs a default-pool colour surface");
        return D3DERR_INVALIDCALL;
    }
    RECT r = rect != nullptr ? *rect : wholeRect(surface->desc);
    if (!rectInside(r, surface->desc.Width, surface->desc.Height)) {
        return D3DERR_INVALIDCALL;
    }
    return backendColorFill(*surface, r, color);
}

HRESULT DeviceCore::SetRenderTarget(DWORD index, IDirect3DSurface9* target)
{
    count(Call::SetRenderTarget);
    auto* surface = implOf<SurfaceImpl>(target);
    // Slots 0 to 3 exist, and slot 0 can never be emptied. A non-null target that implOf cannot
    // map is refused, as is any surface without render-target usage.
    if (index >= 4 || (index == 0 && surface == nullptr) || (target != nullptr && surface == nullptr)
        || (surface != nullptr && (surface->desc.Usage & D3DUSAGE_RENDERTARGET) == 0)) {
        callError(
            "SetRenderTarget %u with %s refused", index, target == nullptr ? "none" : "a non-target surface");
        return D3DERR_INVALIDCALL;
    }
    hold<SurfaceImpl>(m_renderTargets[index], surface);
    // Binding slot 0 resets the viewport and scissor to the whole new target. An 800x600 target
    // gives viewport 0,0,800,600 with Z 0 to 1 and scissor 0,0,800,600. Other slots leave both
    // untouched.
    if (index == 0) {
        m_viewport = D3DVIEWPORT9 { 0, 0, surface->desc.Width, surface->desc.Height, 0.0f, 1.0f };
        m_scissor
            = RECT { 0, 0, static_cast<LONG>(surface->desc.Width), static_cast<LONG>(surface->desc.Height) };
    }
    return D3D_OK;
}

// On success the caller receives an added reference it must release. An empty slot gives
// D3DERR_NOTFOUND with *target set to nullptr.
HRESULT DeviceCore::GetRenderTarget(DWORD index, IDirect3DSurface9** target)
{
    count(Call::GetRenderTarget);
    if (target == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *target = nullptr;
    if (index >= 4) {
        return D3DERR_INVALIDCALL;
    }
    if (m_renderTargets[index] == nullptr) {
        return D3DERR_NOTFOUND;
    }
    m_renderTargets[index]->AddRef();
    *target = m_renderTargets[index];
    return D3D_OK;
}

HRESULT DeviceCore::SetDepthStencilSurface(IDirect3DSurface9* depth)
{
    count(Call::SetDepthStencilSurface);
    auto* surface = implOf<SurfaceImpl>(depth);
    // A null pointer unbinds the depth surface, after which Clear refuses the ZBUFFER and STENCIL
    // flags.
    if ((depth != nullptr && surface == nullptr)
        || (surface != nullptr && (surface->desc.Usage & D3DUSAGE_DEPTHSTENCIL) == 0)) {
        callError("SetDepthStencilSurface with a surface that is not a depth surface");
        return D3DERR_INVALIDCALL;
    }
    hold<SurfaceImpl>(m_depthStencil, surface);
    return D3D_OK;
}

HRESULT DeviceCore::GetDepthStencilSurface(IDirect3DSurface9** depth)
{
    count(Call::GetDepthStencilSurface);
    if (depth == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *depth = nullptr;
    if (m_depthStencil == nullptr) {
        return D3DERR_NOTFOUND;
    }
    m_depthStencil->AddRef();
    *depth = m_depthStencil;
    return D3D_OK;
}

// Only a flag is toggled here. Nested BeginScene calls and an EndScene without a matching
// BeginScene are refused, but no other call in this document checks m_inScene.
HRESULT DeviceCore::BeginScene()
{
    count(Call::BeginScene);
    if (m_inScene) {
        callError("BeginScene inside a scene");
        return D3DERR_INVALIDCALL;
    }
    m_inScene = true;
    return D3D_OK;
}

HRESULT DeviceCore::EndScene()
{
    count(Call::EndScene);
    if (!m_inScene) {
        callError("EndScene without BeginScene");
        return D3DERR_INVALIDCALL;
    }
    m_inScene = false;
    return D3D_OK;
}

HRESULT DeviceCore::Clear(
    DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    count(Call::Clear);
    // Only the TARGET, ZBUFFER and STENCIL bits (1, 2, 4) are allowed, so a flags value of 8 is
    // refused. Depth or stencil clears need a bound depth surface.
    if ((rectCount > 0 && rects == nullptr) || (flags & ~7u) != 0
        || ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && m_depthStencil == nullptr)) {
        callError(
            "Clear with flags 0x%X refused (depth surface %s)", flags, m_depthStencil ? "set" : "missing");
        return D3DERR_INVALIDCALL;
    }
    // While the device is not operational, a valid clear reports success without reaching the
    // backend.
    if (m_state != DeviceState::Operational) {
        return D3D_OK;
    }
    backendClear(rectCount, rects, flags, color, z, stencil);
    return D3D_OK;
}

} // namespace d3d9
