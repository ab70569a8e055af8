#include "platform/d3d9/DeviceCore.h"

#include "foundation/log/Log.h"
#include "platform/d3d9/PixelFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace d3d9 {
namespace {

// Bad calls are programmer errors; log them, but never flood the log.
void callError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void callError(const char* format, ...)
{
    static int logged = 0;
    if (logged >= 200) {
        return;
    }
    ++logged;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    logWarning("d3d9: %s", text);
}

constexpr size_t kMaxSurfaceBytes = size_t(1) << 28;
constexpr UINT kMaxTextureSize = 8192;
constexpr size_t kMaxDraws = 65536;

DWORD floatBits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

D3DMATRIX identityMatrix()
{
    D3DMATRIX m {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

bool rectInside(const RECT& r, UINT width, UINT height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom
        && static_cast<UINT>(r.right) <= width && static_cast<UINT>(r.bottom) <= height;
}

RECT wholeRect(const D3DSURFACE_DESC& desc)
{
    return RECT { 0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height) };
}

template <class T> T* implOf(IUnknown* object)
{
    return object == nullptr ? nullptr : dynamic_cast<T*>(object);
}

} // namespace

// ---------------------------------------------------------------------------
// Objects

ResourceCore::~ResourceCore()
{
    if (device != nullptr) {
        device->unregisterResource(this);
    }
}

void ResourceCore::detachFromDevice()
{
    backendObject.reset();
    device = nullptr;
}

SurfaceImpl::SurfaceImpl(DeviceCore* owner, const D3DSURFACE_DESC& description,
    TextureStore* textureContainer, UINT levelIndex, UINT faceIndex)
    : desc(description)
    , container(textureContainer)
    , level(levelIndex)
    , face(faceIndex)
{
    device = owner;
    pool = description.Pool;
    pitch = surfacePitch(description.Format, description.Width);
    if (container == nullptr && device != nullptr) {
        device->registerResource(this);
    }
}

SurfaceImpl::~SurfaceImpl()
{
    if (container != nullptr) {
        device = nullptr; // the container is the registered object
    }
}

HRESULT SurfaceImpl::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr) {
        return E_INVALIDARG;
    }
    if (riid == IID_IUnknown) {
        *object = static_cast<IDirect3DSurface9*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG SurfaceImpl::AddRef()
{
    if (container != nullptr) {
        return container->asUnknown()->AddRef();
    }
    return ++m_refs;
}

ULONG SurfaceImpl::Release()
{
    if (container != nullptr) {
        return container->asUnknown()->Release();
    }
    if (m_refs == 0) {
        return 0;
    }
    ULONG left = --m_refs;
    if (left == 0) {
        delete this;
    }
    return left;
}

ULONG SurfaceImpl::references() const
{
    return container != nullptr ? container->references() : m_refs;
}

HRESULT SurfaceImpl::GetDevice(IDirect3DDevice9** result)
{
    DeviceCore* owner = container != nullptr ? container->device : device;
    if (result == nullptr || owner == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    owner->AddRef();
    *result = owner;
    return D3D_OK;
}

HRESULT SurfaceImpl::GetDesc(D3DSURFACE_DESC* description)
{
    if (description == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *description = desc;
    return D3D_OK;
}

uint8_t* SurfaceImpl::memory()
{
    if (bits.empty()) {
        size_t size = surfaceByteSize(desc.Format, desc.Width, desc.Height);
        if (size == 0 || size > kMaxSurfaceBytes) {
            return nullptr;
        }
        bits.assign(size, 0);
    }
    return bits.data();
}

void SurfaceImpl::synchronise()
{
    DeviceCore* owner = container != nullptr ? container->device : device;
    if (gpuNewer && owner != nullptr) {
        owner->backendReadSurface(*this);
    }
    gpuNewer = false;
}

bool SurfaceImpl::lockable() const
{
    if ((desc.Usage & D3DUSAGE_DEPTHSTENCIL) != 0) {
        return desc.Format == D3DFMT_D16_LOCKABLE || desc.Format == D3DFMT_D32F_LOCKABLE;
    }
    if (desc.Pool != D3DPOOL_DEFAULT) {
        return true;
    }
    if (container != nullptr) {
        return (desc.Usage & D3DUSAGE_DYNAMIC) != 0;
    }
    // Offscreen plain surfaces and lockable render targets.
    return true;
}

HRESULT SurfaceImpl::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (locked == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    locked->pBits = nullptr;
    locked->Pitch = 0;
    if (this->locked) {
        callError("LockRect of a surface that is already locked");
        return D3DERR_INVALIDCALL;
    }
    if (!lockable()) {
        callError("LockRect of a surface that cannot be locked (pool %u, usage 0x%X)", desc.Pool, desc.Usage);
        return D3DERR_INVALIDCALL;
    }
    RECT r = rect != nullptr ? *rect : wholeRect(desc);
    if (!rectInside(r, desc.Width, desc.Height)) {
        callError("LockRect with a rectangle outside the %ux%u surface", desc.Width, desc.Height);
        return D3DERR_INVALIDCALL;
    }
    const FormatInfo* info = formatInfo(desc.Format);
    if (info == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (info->blockSize > 1 && ((r.left % 4) != 0 || (r.top % 4) != 0)) {
        callError("LockRect of a compressed surface at an unaligned corner");
        return D3DERR_INVALIDCALL;
    }
    synchronise();
    uint8_t* base = memory();
    if (base == nullptr) {
        return E_OUTOFMEMORY;
    }
    size_t row = static_cast<size_t>(r.top) / info->blockSize;
    size_t column = static_cast<size_t>(r.left) / info->blockSize;
    locked->pBits = base + row * pitch + column * info->blockBytes;
    locked->Pitch = static_cast<INT>(pitch);
    this->locked = true;
    lockFlags = flags;
    return D3D_OK;
}

HRESULT SurfaceImpl::UnlockRect()
{
    if (!locked) {
        callError("UnlockRect of a surface that is not locked");
        return D3DERR_INVALIDCALL;
    }
    locked = false;
    DeviceCore* owner = container != nullptr ? container->device : device;
    if ((lockFlags & D3DLOCK_READONLY) == 0 && owner != nullptr) {
        owner->backendUploadSurface(*this);
    }
    return D3D_OK;
}

TextureStore::~TextureStore()
{
    surfaces.clear();
}

bool TextureStore::build(DeviceCore* owner, UINT width, UINT height, UINT levelCount, UINT faceCount,
    DWORD usageFlags, D3DFORMAT textureFormat, D3DPOOL texturePool, D3DRESOURCETYPE type)
{
    device = owner;
    pool = texturePool;
    usage = usageFlags;
    format = textureFormat;
    faces = faceCount;
    resourceType = type;
    UINT full = fullMipCount(width, height);
    levels = levelCount == 0 || levelCount > full ? full : levelCount;
    if ((usageFlags & D3DUSAGE_AUTOGENMIPMAP) != 0) {
        levels = 1;
    }
    for (UINT f = 0; f < faces; ++f) {
        for (UINT l = 0; l < levels; ++l) {
            D3DSURFACE_DESC desc {};
            desc.Format = textureFormat;
            desc.Type = D3DRTYPE_SURFACE;
            desc.Usage = usageFlags;
            desc.Pool = texturePool;
            desc.Width = std::max(1u, width >> l);
            desc.Height = std::max(1u, height >> l);
            surfaces.push_back(std::make_unique<SurfaceImpl>(owner, desc, this, l, f));
        }
    }
    if (owner != nullptr) {
        owner->registerResource(this);
    }
    return true;
}

SurfaceImpl* TextureStore::surface(UINT faceIndex, UINT levelIndex) const
{
    if (faceIndex >= faces || levelIndex >= levels) {
        return nullptr;
    }
    return surfaces[faceIndex * levels + levelIndex].get();
}

HRESULT TextureImpl::GetDevice(IDirect3DDevice9** result)
{
    if (result == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *result = device;
    return D3D_OK;
}

DWORD TextureImpl::SetLOD(DWORD newLod)
{
    DWORD old = lod;
    if (pool == D3DPOOL_MANAGED) {
        lod = std::min<DWORD>(newLod, levels - 1);
    }
    return old;
}

HRESULT TextureImpl::GetLevelDesc(UINT levelIndex, D3DSURFACE_DESC* desc)
{
    SurfaceImpl* s = surface(0, levelIndex);
    if (s == nullptr || desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = s->desc;
    return D3D_OK;
}

HRESULT TextureImpl::GetSurfaceLevel(UINT levelIndex, IDirect3DSurface9** result)
{
    if (result == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *result = nullptr;
    SurfaceImpl* s = surface(0, levelIndex);
    if (s == nullptr) {
        callError("GetSurfaceLevel %u of a texture of %u levels", levelIndex, levels);
        return D3DERR_INVALIDCALL;
    }
    s->AddRef();
    *result = s;
    return D3D_OK;
}

HRESULT TextureImpl::LockRect(UINT levelIndex, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    SurfaceImpl* s = surface(0, levelIndex);
    if (s == nullptr) {
        if (locked != nullptr) {
            locked->pBits = nullptr;
        }
        return D3DERR_INVALIDCALL;
    }
    return s->LockRect(locked, rect, flags);
}

HRESULT TextureImpl::UnlockRect(UINT levelIndex)
{
    SurfaceImpl* s = surface(0, levelIndex);
    return s == nullptr ? D3DERR_INVALIDCALL : s->UnlockRect();
}

HRESULT CubeTextureImpl::GetDevice(IDirect3DDevice9** result)
{
    if (result == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *result = device;
    return D3D_OK;
}

DWORD CubeTextureImpl::SetLOD(DWORD newLod)
{
    DWORD old = lod;
    if (pool == D3DPOOL_MANAGED) {
        lod = std::min<DWORD>(newLod, levels - 1);
    }
    return old;
}

HRESULT CubeTextureImpl::GetLevelDesc(UINT levelIndex, D3DSURFACE_DESC* desc)
{
    SurfaceImpl* s = surface(0, levelIndex);
    if (s == nullptr || desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = s->desc;
    return D3D_OK;
}

HRESULT CubeTextureImpl::GetCubeMapSurface(
    D3DCUBEMAP_FACES faceIndex, UINT levelIndex, IDirect3DSurface9** result)
{
    if (result == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *result = nullptr;
    SurfaceImpl* s = surface(faceIndex, levelIndex);
    if (s == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    s->AddRef();
    *result = s;
    return D3D_OK;
}

HRESULT CubeTextureImpl::LockRect(
    D3DCUBEMAP_FACES faceIndex, UINT levelIndex, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    SurfaceImpl* s = surface(faceIndex, levelIndex);
    if (s == nullptr) {
        if (locked != nullptr) {
            locked->pBits = nullptr;
        }
        return D3DERR_INVALIDCALL;
    }
    return s->LockRect(locked, rect, flags);
}

HRESULT CubeTextureImpl::UnlockRect(D3DCUBEMAP_FACES faceIndex, UINT levelIndex)
{
    SurfaceImpl* s = surface(faceIndex, levelIndex);
    return s == nullptr ? D3DERR_INVALIDCALL : s->UnlockRect();
}

HRESULT BufferStore::lock(UINT offset, UINT size, void** data, DWORD flags, const char* kind)
{
    if (data == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *data = nullptr;
    if (locked) {
        callError("Lock of a %s buffer that is already locked", kind);
        return D3DERR_INVALIDCALL;
    }
    UINT length = static_cast<UINT>(bytes.size());
    if (size == 0 && offset <= length) {
        size = length - offset;
    }
    if (offset > length || size > length - offset) {
        callError("Lock of %u bytes at %u of a %s buffer of %u bytes", size, offset, kind, length);
        return D3DERR_INVALIDCALL;
    }
    (void)flags;
    locked = true;
    lockOffset = offset;
    lockSize = size;
    *data = bytes.data() + offset;
    return D3D_OK;
}

HRESULT BufferStore::unlock(const char* kind)
{
    if (!locked) {
        callError("Unlock of a %s buffer that is not locked", kind);
        return D3DERR_INVALIDCALL;
    }
    locked = false;
    if (device != nullptr && lockSize > 0) {
        device->backendUploadBuffer(*this, lockOffset, lockSize);
    }
    return D3D_OK;
}

HRESULT VertexBufferImpl::GetDevice(IDirect3DDevice9** result)
{
    if (result == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *result = device;
    return D3D_OK;
}

HRESULT VertexBufferImpl::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    return lock(offset, size, data, flags, "vertex");
}

HRESULT VertexBufferImpl::Unlock()
{
    return unlock("vertex");
}

HRESULT VertexBufferImpl::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = D3DVERTEXBUFFER_DESC { D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool,
        static_cast<UINT>(bytes.size()), fvf };
    return D3D_OK;
}

HRESULT IndexBufferImpl::GetDevice(IDirect3DDevice9** result)
{
    if (result == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *result = device;
    return D3D_OK;
}

HRESULT IndexBufferImpl::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    return lock(offset, size, data, flags, "index");
}

HRESULT IndexBufferImpl::Unlock()
{
    return unlock("index");
}

HRESULT IndexBufferImpl::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc
        = D3DINDEXBUFFER_DESC { format, D3DRTYPE_INDEXBUFFER, usage, pool, static_cast<UINT>(bytes.size()) };
    return D3D_OK;
}

HRESULT VertexDeclarationImpl::GetDevice(IDirect3DDevice9** result)
{
    if (result == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *result = device;
    return D3D_OK;
}

HRESULT VertexDeclarationImpl::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count)
{
    if (count == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    UINT total = static_cast<UINT>(elements.size()) + 1;
    if (out != nullptr) {
        std::copy(elements.begin(), elements.end(), out);
        out[elements.size()] = D3DDECL_END;
    }
    *count = total;
    return D3D_OK;
}

HRESULT VertexShaderImpl::GetDevice(IDirect3DDevice9** result)
{
    if (result == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *result = device;
    return D3D_OK;
}

HRESULT PixelShaderImpl::GetDevice(IDirect3DDevice9** result)
{
    if (result == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *result = device;
    return D3D_OK;
}

bool elementsFromFvf(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& elements, UINT& stride)
{
    elements.clear();
    WORD offset = 0;
    auto add = [&](BYTE type, BYTE usage, BYTE index) {
        elements.push_back(D3DVERTEXELEMENT9 { 0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index });
        offset = static_cast<WORD>(offset + declTypeSize(type));
    };
    DWORD position = fvf & D3DFVF_POSITION_MASK;
    switch (position) {
    case 0:
        break;
    case D3DFVF_XYZ:
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        break;
    case D3DFVF_XYZRHW:
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
        break;
    case D3DFVF_XYZW:
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
        break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5: {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        int betas = static_cast<int>((position - D3DFVF_XYZB1) / 2 + 1);
        bool lastIsIndices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
        int weights = lastIsIndices ? betas - 1 : betas;
        if (weights > 0) {
            add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0);
        }
        if (lastIsIndices) {
            add((fvf & D3DFVF_LASTBETA_UBYTE4) != 0 ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR,
                D3DDECLUSAGE_BLENDINDICES, 0);
        }
        break;
    }
    default:
        return false;
    }
    if (fvf & D3DFVF_NORMAL) {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    }
    if (fvf & D3DFVF_PSIZE) {
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
    }
    if (fvf & D3DFVF_DIFFUSE) {
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    }
    if (fvf & D3DFVF_SPECULAR) {
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    }
    DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (texCount > 8) {
        return false;
    }
    for (DWORD i = 0; i < texCount; ++i) {
        DWORD code = (fvf >> (i * 2 + 16)) & 3;
        static const BYTE types[4]
            = { D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1 };
        add(types[code], D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
    }
    stride = offset;
    return true;
}

UINT verticesForPrimitives(D3DPRIMITIVETYPE type, UINT count)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return count;
    case D3DPT_LINELIST:
        return count * 2;
    case D3DPT_LINESTRIP:
        return count + 1;
    case D3DPT_TRIANGLELIST:
        return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return count + 2;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Texel work on memory

void fillSurface(SurfaceImpl& surface, const RECT& rect, D3DCOLOR colour)
{
    const FormatInfo* info = formatInfo(surface.desc.Format);
    if (info == nullptr || info->depth) {
        return;
    }
    surface.synchronise();
    uint8_t* base = surface.memory();
    if (base == nullptr) {
        return;
    }
    if (info->blockSize > 1) {
        // Whole blocks only: encode one block of the colour and repeat it.
        uint32_t pixels[16];
        std::fill(pixels, pixels + 16, colour);
        uint8_t block[16];
        encodeFromArgb(surface.desc.Format, pixels, 4, 4, block, info->blockBytes);
        for (LONG by = rect.top / 4; by < (rect.bottom + 3) / 4; ++by) {
            for (LONG bx = rect.left / 4; bx < (rect.right + 3) / 4; ++bx) {
                std::memcpy(base + by * surface.pitch + bx * info->blockBytes, block, info->blockBytes);
            }
        }
        return;
    }
    uint8_t texel[16];
    encodeFromArgb(surface.desc.Format, &colour, 1, 1, texel, info->blockBytes);
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        uint8_t* row = base + y * surface.pitch;
        for (LONG x = rect.left; x < rect.right; ++x) {
            std::memcpy(row + x * info->blockBytes, texel, info->blockBytes);
        }
    }
}

void fillDepth(SurfaceImpl& surface, const RECT& rect, float z, DWORD stencil, DWORD flags)
{
    uint8_t* base = surface.memory();
    const FormatInfo* info = formatInfo(surface.desc.Format);
    if (base == nullptr || info == nullptr) {
        return;
    }
    z = std::clamp(z, 0.0f, 1.0f);
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        uint8_t* row = base + y * surface.pitch;
        for (LONG x = rect.left; x < rect.right; ++x) {
            uint8_t* p = row + x * info->blockBytes;
            if (info->blockBytes == 2) {
                if (flags & D3DCLEAR_ZBUFFER) {
                    uint16_t v = static_cast<uint16_t>(z * 65535.0f);
                    std::memcpy(p, &v, 2);
                }
                continue;
            }
            uint32_t word = 0;
            std::memcpy(&word, p, 4);
            if (surface.desc.Format == D3DFMT_D32 || surface.desc.Format == D3DFMT_D32F_LOCKABLE) {
                if (flags & D3DCLEAR_ZBUFFER) {
                    word = surface.desc.Format == D3DFMT_D32 ? static_cast<uint32_t>(z * 4294967295.0)
                                                             : floatBits(z);
                }
            } else {
                if (flags & D3DCLEAR_ZBUFFER) {
                    word = (word & 0xFF) | (static_cast<uint32_t>(z * 16777215.0f) << 8);
                }
                if (flags & D3DCLEAR_STENCIL) {
                    word = (word & 0xFFFFFF00u) | (stencil & 0xFF);
                }
            }
            std::memcpy(p, &word, 4);
        }
    }
}

HRESULT copySurfaceMemory(
    SurfaceImpl& source, const RECT& sr, SurfaceImpl& dest, const RECT& dr, D3DTEXTUREFILTERTYPE filter)
{
    source.synchronise();
    dest.synchronise();
    uint8_t* from = source.memory();
    uint8_t* to = dest.memory();
    if (from == nullptr || to == nullptr) {
        return E_OUTOFMEMORY;
    }
    const D3DSURFACE_DESC& sd = source.desc;
    const D3DSURFACE_DESC& dd = dest.desc;
    std::vector<uint32_t> in(static_cast<size_t>(sd.Width) * sd.Height);
    if (!decodeToArgb(sd.Format, from, source.pitch, sd.Width, sd.Height, in.data())) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<uint32_t> out(static_cast<size_t>(dd.Width) * dd.Height);
    if (!decodeToArgb(dd.Format, to, dest.pitch, dd.Width, dd.Height, out.data())) {
        return D3DERR_INVALIDCALL;
    }
    LONG sw = sr.right - sr.left;
    LONG sh = sr.bottom - sr.top;
    LONG dw = dr.right - dr.left;
    LONG dh = dr.bottom - dr.top;
    for (LONG y = 0; y < dh; ++y) {
        for (LONG x = 0; x < dw; ++x) {
            uint32_t pixel = 0;
            if (filter == D3DTEXF_LINEAR && (sw != dw || sh != dh)) {
                float fx = (static_cast<float>(x) + 0.5f) * sw / dw - 0.5f;
                float fy = (static_cast<float>(y) + 0.5f) * sh / dh - 0.5f;
                LONG x0 = std::clamp(static_cast<LONG>(std::floor(fx)), 0, sw - 1);
                LONG y0 = std::clamp(static_cast<LONG>(std::floor(fy)), 0, sh - 1);
                LONG x1 = std::min(x0 + 1, sw - 1);
                LONG y1 = std::min(y0 + 1, sh - 1);
                float tx = std::clamp(fx - static_cast<float>(x0), 0.0f, 1.0f);
                float ty = std::clamp(fy - static_cast<float>(y0), 0.0f, 1.0f);
                auto at = [&](LONG px, LONG py) { return in[(sr.top + py) * sd.Width + sr.left + px]; };
                for (int shift = 0; shift < 32; shift += 8) {
                    float a = static_cast<float>((at(x0, y0) >> shift) & 0xFF);
                    float b = static_cast<float>((at(x1, y0) >> shift) & 0xFF);
                    float c = static_cast<float>((at(x0, y1) >> shift) & 0xFF);
                    float d = static_cast<float>((at(x1, y1) >> shift) & 0xFF);
                    float v = (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
                    pixel |= static_cast<uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)) << shift;
                }
            } else {
                LONG px = sr.left + x * sw / dw;
                LONG py = sr.top + y * sh / dh;
                pixel = in[py * sd.Width + px];
            }
            out[(dr.top + y) * dd.Width + dr.left + x] = pixel;
        }
    }
    if (!encodeFromArgb(dd.Format, out.data(), dd.Width, dd.Height, to, dest.pitch)) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

void fillCaps(D3DCAPS9& caps)
{
    caps = D3DCAPS9 {};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = 0;
    caps.MaxTextureWidth = kMaxTextureSize;
    caps.MaxTextureHeight = kMaxTextureSize;
    caps.MaxAnisotropy = 16;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxTextureBlendStages = 8;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 6;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = DeviceCore::kStreamCount;
    caps.MaxStreamStride = 508;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.MaxVertexShaderConst = DeviceCore::kVertexConstantCount;
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.MaxPointSize = 64.0f;
    caps.NumSimultaneousRTs = 4;
}

// ---------------------------------------------------------------------------
// Device

DeviceCore::DeviceCore(Direct3DImpl* direct3D, BackendKind kind)
    : m_kind(kind)
    , m_direct3D(direct3D)
{
    m_direct3D->AddRef();
    m_transforms.assign(512, identityMatrix());
    m_draws.reserve(256);
}

DeviceCore::~DeviceCore()
{
    dropBindings();
    if (m_backBuffer != nullptr) {
        m_backBuffer->Release();
    }
    if (m_autoDepth != nullptr) {
        m_autoDepth->Release();
    }
    // Objects the game still holds become shells that fail their calls.
    std::vector<ResourceCore*> orphans(m_resources.begin(), m_resources.end());
    m_resources.clear();
    for (ResourceCore* resource : orphans) {
        resource->detachFromDevice();
        if (auto* store = dynamic_cast<TextureStore*>(resource)) {
            for (auto& surface : store->surfaces) {
                surface->detachFromDevice();
            }
        }
    }
    m_direct3D->deviceGone();
    m_direct3D->Release();
}

bool DeviceCore::initialise(
    HWND window, const D3DPRESENT_PARAMETERS& parameters, DWORD behaviourFlags, D3DDEVTYPE type)
{
    m_window = window;
    m_parameters = parameters;
    m_creation = D3DDEVICE_CREATION_PARAMETERS { 0, type, window, behaviourFlags };
    if (!backendInitialise(window, m_parameters)) {
        return false;
    }
    if (!makeImplicitSurfaces()) {
        return false;
    }
    resetStates();
    for (UINT i = 0; i < 256; ++i) {
        WORD v = static_cast<WORD>(i * 257);
        m_gamma.red[i] = m_gamma.green[i] = m_gamma.blue[i] = v;
    }
    return true;
}

bool DeviceCore::makeImplicitSurfaces()
{
    if (m_parameters.BackBufferFormat == D3DFMT_UNKNOWN) {
        m_parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    }
    if (m_parameters.BackBufferCount == 0) {
        m_parameters.BackBufferCount = 1;
    }
    D3DSURFACE_DESC desc {};
    desc.Format = m_parameters.BackBufferFormat;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.Width = m_parameters.BackBufferWidth;
    desc.Height = m_parameters.BackBufferHeight;
    if (formatInfo(desc.Format) == nullptr || desc.Width == 0 || desc.Height == 0
        || desc.Width > kMaxTextureSize || desc.Height > kMaxTextureSize) {
        logError("d3d9: back buffer %ux%u of format %u cannot be made", desc.Width, desc.Height, desc.Format);
        return false;
    }
    m_backBuffer = new SurfaceImpl(this, desc, nullptr, 0, 0);
    m_backBuffer->implicit = true;
    backendCreateSurface(*m_backBuffer);
    if (m_parameters.EnableAutoDepthStencil) {
        if (!isDepthFormat(m_parameters.AutoDepthStencilFormat)) {
            logError(
                "d3d9: automatic depth format %u is not a depth format", m_parameters.AutoDepthStencilFormat);
            return false;
        }
        desc.Format = m_parameters.AutoDepthStencilFormat;
        desc.Usage = D3DUSAGE_DEPTHSTENCIL;
        m_autoDepth = new SurfaceImpl(this, desc, nullptr, 0, 0);
        m_autoDepth->implicit = true;
        backendCreateSurface(*m_autoDepth);
    }
    return true;
}

template <class T> void DeviceCore::hold(T*& slot, T* value)
{
    if (slot == value) {
        return;
    }
    if (value != nullptr) {
        value->AddRef();
    }
    if (slot != nullptr) {
        slot->Release();
    }
    slot = value;
}

void DeviceCore::dropBindings()
{
    for (auto& rt : m_renderTargets) {
        hold<SurfaceImpl>(rt, nullptr);
    }
    hold<SurfaceImpl>(m_depthStencil, nullptr);
    for (auto& texture : m_textures) {
        if (texture != nullptr) {
            texture->asUnknown()->Release();
            texture = nullptr;
        }
    }
    for (auto& stream : m_streams) {
        hold<VertexBufferImpl>(stream.buffer, nullptr);
        stream = StreamSource {};
    }
    hold<IndexBufferImpl>(m_indices, nullptr);
    hold<VertexDeclarationImpl>(m_declaration, nullptr);
    hold<VertexShaderImpl>(m_vertexShader, nullptr);
    hold<PixelShaderImpl>(m_pixelShader, nullptr);
}

void DeviceCore::resetStates()
{
    dropBindings();
    m_renderStates.fill(0);
    auto& rs = m_renderStates;
    rs[D3DRS_ZENABLE] = m_parameters.EnableAutoDepthStencil ? 1 : 0;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_LASTPIXEL] = 1;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = floatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = floatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = 1;
    rs[D3DRS_LIGHTING] = 1;
    rs[D3DRS_COLORVERTEX] = 1;
    rs[D3DRS_LOCALVIEWER] = 1;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = floatBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = floatBits(1.0f);
    rs[D3DRS_POINTSCALE_A] = floatBits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_DEBUGMONITORTOKEN] = 0xBAADCAFE;
    rs[D3DRS_POINTSIZE_MAX] = floatBits(64.0f);
    rs[D3DRS_COLORWRITEENABLE] = rs[D3DRS_COLORWRITEENABLE1] = rs[D3DRS_COLORWRITEENABLE2]
        = rs[D3DRS_COLORWRITEENABLE3] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONDEGREE] = 3;
    rs[D3DRS_NORMALDEGREE] = 1;
    rs[D3DRS_MINTESSELLATIONLEVEL] = rs[D3DRS_MAXTESSELLATIONLEVEL] = floatBits(1.0f);
    rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

    for (UINT stage = 0; stage < kTextureStageCount; ++stage) {
        auto& s = m_stageStates[stage];
        s.fill(0);
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        s[D3DTSS_COLORARG0] = s[D3DTSS_ALPHAARG0] = s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        s[D3DTSS_TEXCOORDINDEX] = stage;
    }
    for (auto& s : m_samplerStates) {
        s.fill(0);
        s[D3DSAMP_ADDRESSU] = s[D3DSAMP_ADDRESSV] = s[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        s[D3DSAMP_MAGFILTER] = s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        s[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        s[D3DSAMP_MAXANISOTROPY] = 1;
    }
    std::fill(m_transforms.begin(), m_transforms.end(), identityMatrix());
    m_material = D3DMATERIAL9 {};
    m_lights.clear();
    m_vsConstants.fill(0.0f);
    m_psConstants.fill(0.0f);
    m_fvf = 0;
    hold<SurfaceImpl>(m_renderTargets[0], m_backBuffer);
    hold<SurfaceImpl>(m_depthStencil, m_autoDepth);
    m_viewport
        = D3DVIEWPORT9 { 0, 0, m_parameters.BackBufferWidth, m_parameters.BackBufferHeight, 0.0f, 1.0f };
    m_scissor = RECT { 0, 0, static_cast<LONG>(m_parameters.BackBufferWidth),
        static_cast<LONG>(m_parameters.BackBufferHeight) };
    m_inScene = false;
}

HRESULT DeviceCore::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr) {
        return E_INVALIDARG;
    }
    if (riid == IID_IUnknown) {
        *object = static_cast<IDirect3DDevice9*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DeviceCore::AddRef()
{
    return ++m_refs;
}

ULONG DeviceCore::Release()
{
    if (m_refs == 0) {
        return 0;
    }
    ULONG left = --m_refs;
    if (left == 0) {
        backendShutdown();
        delete this;
    }
    return left;
}

HRESULT DeviceCore::TestCooperativeLevel()
{
    count(Call::TestCooperativeLevel);
    switch (m_state) {
    case DeviceState::Lost:
        return D3DERR_DEVICELOST;
    case DeviceState::NotReset:
        return D3DERR_DEVICENOTRESET;
    default:
        return D3D_OK;
    }
}

HRESULT DeviceCore::GetDirect3D(IDirect3D9** direct3D)
{
    if (direct3D == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    m_direct3D->AddRef();
    *direct3D = m_direct3D;
    return D3D_OK;
}

HRESULT DeviceCore::GetDeviceCaps(D3DCAPS9* caps)
{
    if (caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    fillCaps(*caps);
    return D3D_OK;
}

HRESULT DeviceCore::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    if (mode == nullptr || swapChain != 0) {
        return D3DERR_INVALIDCALL;
    }
    if (m_parameters.Windowed) {
        return m_direct3D->GetAdapterDisplayMode(0, mode);
    }
    *mode = D3DDISPLAYMODE { m_parameters.BackBufferWidth, m_parameters.BackBufferHeight,
        m_parameters.FullScreen_RefreshRateInHz, m_parameters.BackBufferFormat };
    return D3D_OK;
}

HRESULT DeviceCore::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters)
{
    if (parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *parameters = m_creation;
    return D3D_OK;
}

BOOL DeviceCore::ShowCursor(BOOL show)
{
    BOOL previous = m_cursorShown ? TRUE : FALSE;
    m_cursorShown = show != FALSE;
    backendShowCursor(m_cursorShown);
    return previous;
}

HRESULT DeviceCore::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    count(Call::Reset);
    if (parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (m_state == DeviceState::Lost) {
        return D3DERR_DEVICELOST;
    }
    dropBindings();
    // As on the original platform: every default-pool object must be gone first.
    size_t live = liveResourceCount(D3DPOOL_DEFAULT);
    bool implicitHeld = (m_backBuffer != nullptr && m_backBuffer->references() > 1)
        || (m_autoDepth != nullptr && m_autoDepth->references() > 1);
    if (live > 0 || implicitHeld) {
        logError("d3d9: Reset refused: %zu default-pool objects%s still alive", live,
            implicitHeld ? " and the back buffer or depth surface" : "");
        m_state = DeviceState::NotReset;
        resetStates();
        return D3DERR_INVALIDCALL;
    }
    D3DPRESENT_PARAMETERS next = *parameters;
    if (next.BackBufferWidth == 0 || next.BackBufferHeight == 0) {
        next.BackBufferWidth = m_parameters.BackBufferWidth;
        next.BackBufferHeight = m_parameters.BackBufferHeight;
    }
    if (next.hDeviceWindow == nullptr) {
        next.hDeviceWindow = m_window;
    }
    if (m_backBuffer != nullptr) {
        m_backBuffer->Release();
        m_backBuffer = nullptr;
    }
    if (m_autoDepth != nullptr) {
        m_autoDepth->Release();
        m_autoDepth = nullptr;
    }
    if (!backendReset(next)) {
        logError("d3d9: Reset to %ux%u failed in the back end", next.BackBufferWidth, next.BackBufferHeight);
        m_state = DeviceState::NotReset;
        makeImplicitSurfaces();
        resetStates();
        return D3DERR_DRIVERINTERNALERROR;
    }
    m_parameters = next;
    if (!makeImplicitSurfaces()) {
        m_state = DeviceState::NotReset;
        return D3DERR_INVALIDCALL;
    }
    *parameters = m_parameters;
    resetStates();
    m_state = DeviceState::Operational;
    m_resetPossible = true;
    return D3D_OK;
}

HRESULT DeviceCore::Present(const RECT*, const RECT*, HWND, const void*)
{
    count(Call::Present);
    if (m_state != DeviceState::Operational) {
        return D3DERR_DEVICELOST;
    }
    if (m_inScene) {
        callError("Present inside BeginScene/EndScene");
        return D3DERR_INVALIDCALL;
    }
    return backendPresent();
}

HRESULT DeviceCore::GetBackBuffer(UINT swapChain, UINT index, UINT, IDirect3DSurface9** surface)
{
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    if (swapChain != 0 || index != 0 || m_backBuffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return D3D_OK;
}

void DeviceCore::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP* ramp)
{
    count(Call::SetGammaRamp);
    if (ramp == nullptr) {
        return;
    }
    m_gamma = *ramp;
    backendGammaRamp(m_gamma);
}

void DeviceCore::GetGammaRamp(UINT, D3DGAMMARAMP* ramp)
{
    if (ramp != nullptr) {
        *ramp = m_gamma;
    }
}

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
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize || info == nullptr
        || info->depth != depthUsage || ((depthUsage || targetUsage) && pool != D3DPOOL_DEFAULT)
        || ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) || pool > D3DPOOL_SCRATCH) {
        callError("CreateTexture %ux%u levels %u usage 0x%X format %u pool %u refused", width, height, levels,
            usage, format, pool);
        return D3DERR_INVALIDCALL;
    }
    if (surfaceByteSize(format, width, height) > kMaxSurfaceBytes) {
        return E_OUTOFMEMORY;
    }
    auto* impl = new TextureImpl();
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
    if (edge == 0 || edge > kMaxTextureSize || info == nullptr || info->depth
        || ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) || pool > D3DPOOL_SCRATCH) {
        callError("CreateCubeTexture %u levels %u usage 0x%X format %u pool %u refused", edge, levels, usage,
            format, pool);
        return D3DERR_INVALIDCALL;
    }
    if (surfaceByteSize(format, edge, edge) > kMaxSurfaceBytes / 6) {
        return E_OUTOFMEMORY;
    }
    auto* impl = new CubeTextureImpl();
    impl->build(this, edge, edge, levels, 6, usage, format, pool, D3DRTYPE_CUBETEXTURE);
    backendCreateTexture(*impl);
    *texture = impl;
    return D3D_OK;
}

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
    D3DSURFACE_DESC desc { format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
        D3DMULTISAMPLE_NONE, 0, width, height };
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
    source->synchronise();
    uint8_t* from = source->memory();
    uint8_t* to = dest->memory();
    if (from == nullptr || to == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(to, from, source->bits.size());
    return D3D_OK;
}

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
    if (m_state != DeviceState::Operational) {
        return D3D_OK;
    }
    return backendStretchRect(*source, sr, *dest, dr, filter);
}

HRESULT DeviceCore::ColorFill(IDirect3DSurface9* target, const RECT* rect, D3DCOLOR color)
{
    count(Call::ColorFill);
    auto* surface = implOf<SurfaceImpl>(target);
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
    if (index >= 4 || (index == 0 && surface == nullptr) || (target != nullptr && surface == nullptr)
        || (surface != nullptr && (surface->desc.Usage & D3DUSAGE_RENDERTARGET) == 0)) {
        callError(
            "SetRenderTarget %u with %s refused", index, target == nullptr ? "none" : "a non-target surface");
        return D3DERR_INVALIDCALL;
    }
    hold<SurfaceImpl>(m_renderTargets[index], surface);
    if (index == 0) {
        m_viewport = D3DVIEWPORT9 { 0, 0, surface->desc.Width, surface->desc.Height, 0.0f, 1.0f };
        m_scissor
            = RECT { 0, 0, static_cast<LONG>(surface->desc.Width), static_cast<LONG>(surface->desc.Height) };
    }
    return D3D_OK;
}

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
    if ((rectCount > 0 && rects == nullptr) || (flags & ~7u) != 0
        || ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && m_depthStencil == nullptr)) {
        callError(
            "Clear with flags 0x%X refused (depth surface %s)", flags, m_depthStencil ? "set" : "missing");
        return D3DERR_INVALIDCALL;
    }
    if (m_state != DeviceState::Operational) {
        return D3D_OK;
    }
    backendClear(rectCount, rects, flags, color, z, stencil);
    return D3D_OK;
}

void DeviceCore::backendClear(
    DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    std::vector<RECT> areas;
    RECT view { static_cast<LONG>(m_viewport.X), static_cast<LONG>(m_viewport.Y),
        static_cast<LONG>(m_viewport.X + m_viewport.Width),
        static_cast<LONG>(m_viewport.Y + m_viewport.Height) };
    if (rectCount == 0) {
        areas.push_back(view);
    }
    for (DWORD i = 0; i < rectCount; ++i) {
        RECT r { std::max(rects[i].x1, view.left), std::max(rects[i].y1, view.top),
            std::min(rects[i].x2, view.right), std::min(rects[i].y2, view.bottom) };
        if (r.left < r.right && r.top < r.bottom) {
            areas.push_back(r);
        }
    }
    for (RECT r : areas) {
        if ((flags & D3DCLEAR_TARGET) && m_renderTargets[0] != nullptr) {
            SurfaceImpl& target = *m_renderTargets[0];
            RECT clipped { r.left, r.top, std::min<LONG>(r.right, target.desc.Width),
                std::min<LONG>(r.bottom, target.desc.Height) };
            if (clipped.left < clipped.right && clipped.top < clipped.bottom) {
                fillSurface(target, clipped, color);
            }
        }
        if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && m_depthStencil != nullptr) {
            SurfaceImpl& depth = *m_depthStencil;
            RECT clipped { r.left, r.top, std::min<LONG>(r.right, depth.desc.Width),
                std::min<LONG>(r.bottom, depth.desc.Height) };
            if (clipped.left < clipped.right && clipped.top < clipped.bottom) {
                fillDepth(depth, clipped, z, stencil, flags);
            }
        }
    }
}

HRESULT DeviceCore::backendStretchRect(SurfaceImpl& source, const RECT& sourceRect, SurfaceImpl& dest,
    const RECT& destRect, D3DTEXTUREFILTERTYPE filter)
{
    return copySurfaceMemory(source, sourceRect, dest, destRect, filter);
}

HRESULT DeviceCore::backendColorFill(SurfaceImpl& surface, const RECT& rect, D3DCOLOR color)
{
    fillSurface(surface, rect, color);
    return D3D_OK;
}

HRESULT DeviceCore::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    count(Call::SetTransform);
    if (matrix == nullptr || state >= m_transforms.size()) {
        callError("SetTransform %u refused", state);
        return D3DERR_INVALIDCALL;
    }
    m_transforms[state] = *matrix;
    return D3D_OK;
}

HRESULT DeviceCore::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (matrix == nullptr || state >= m_transforms.size()) {
        return D3DERR_INVALIDCALL;
    }
    *matrix = m_transforms[state];
    return D3D_OK;
}

const D3DMATRIX& DeviceCore::transform(UINT index) const
{
    return m_transforms[index < m_transforms.size() ? index : 0];
}

HRESULT DeviceCore::SetViewport(const D3DVIEWPORT9* viewport)
{
    count(Call::SetViewport);
    if (viewport == nullptr || m_renderTargets[0] == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const D3DSURFACE_DESC& desc = m_renderTargets[0]->desc;
    if (viewport->Width == 0 || viewport->Height == 0 || viewport->X + viewport->Width > desc.Width
        || viewport->Y + viewport->Height > desc.Height || viewport->MinZ < 0.0f || viewport->MaxZ > 1.0f) {
        callError("SetViewport %u,%u %ux%u outside the %ux%u target", viewport->X, viewport->Y,
            viewport->Width, viewport->Height, desc.Width, desc.Height);
        return D3DERR_INVALIDCALL;
    }
    m_viewport = *viewport;
    return D3D_OK;
}

HRESULT DeviceCore::GetViewport(D3DVIEWPORT9* viewport)
{
    if (viewport == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *viewport = m_viewport;
    return D3D_OK;
}

HRESULT DeviceCore::SetMaterial(const D3DMATERIAL9* material)
{
    count(Call::SetMaterial);
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    m_material = *material;
    return D3D_OK;
}

HRESULT DeviceCore::GetMaterial(D3DMATERIAL9* material)
{
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *material = m_material;
    return D3D_OK;
}

HRESULT DeviceCore::SetLight(DWORD index, const D3DLIGHT9* light)
{
    count(Call::SetLight);
    if (light == nullptr || index >= 4096) {
        return D3DERR_INVALIDCALL;
    }
    if (index >= m_lights.size()) {
        D3DLIGHT9 defaults {};
        defaults.Type = D3DLIGHT_DIRECTIONAL;
        defaults.Diffuse = D3DCOLORVALUE { 1.0f, 1.0f, 1.0f, 0.0f };
        defaults.Direction = D3DVECTOR { 0.0f, 0.0f, 1.0f };
        m_lights.resize(index + 1, { defaults, false });
    }
    m_lights[index].first = *light;
    return D3D_OK;
}

HRESULT DeviceCore::GetLight(DWORD index, D3DLIGHT9* light)
{
    if (light == nullptr || index >= m_lights.size()) {
        return D3DERR_INVALIDCALL;
    }
    *light = m_lights[index].first;
    return D3D_OK;
}

HRESULT DeviceCore::LightEnable(DWORD index, BOOL enable)
{
    count(Call::LightEnable);
    if (index >= 4096) {
        return D3DERR_INVALIDCALL;
    }
    if (index >= m_lights.size()) {
        D3DLIGHT9 defaults {};
        defaults.Type = D3DLIGHT_DIRECTIONAL;
        defaults.Diffuse = D3DCOLORVALUE { 1.0f, 1.0f, 1.0f, 0.0f };
        defaults.Direction = D3DVECTOR { 0.0f, 0.0f, 1.0f };
        m_lights.resize(index + 1, { defaults, false });
    }
    m_lights[index].second = enable != FALSE;
    return D3D_OK;
}

HRESULT DeviceCore::SetClipPlane(DWORD index, const float* plane)
{
    count(Call::SetClipPlane);
    if (plane == nullptr || index >= 6) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT DeviceCore::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    count(Call::SetRenderState);
    if (state >= kRenderStateCount) {
        callError("SetRenderState %u out of range", state);
        return D3DERR_INVALIDCALL;
    }
    m_renderStates[state] = value;
    return D3D_OK;
}

HRESULT DeviceCore::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    count(Call::GetRenderState);
    if (value == nullptr || state >= kRenderStateCount) {
        return D3DERR_INVALIDCALL;
    }
    *value = m_renderStates[state];
    return D3D_OK;
}

HRESULT DeviceCore::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    count(Call::SetTexture);
    auto* store = texture == nullptr ? nullptr : dynamic_cast<TextureStore*>(texture);
    if (stage >= kSamplerCount || (texture != nullptr && (store == nullptr || store->device != this))) {
        callError("SetTexture on stage %u with a foreign or orphaned texture", stage);
        return D3DERR_INVALIDCALL;
    }
    if (store != nullptr && store->pool != D3DPOOL_DEFAULT && store->pool != D3DPOOL_MANAGED) {
        callError("SetTexture with a texture of pool %u", store->pool);
        return D3DERR_INVALIDCALL;
    }
    if (m_textures[stage] == store) {
        return D3D_OK;
    }
    if (store != nullptr) {
        store->asUnknown()->AddRef();
    }
    if (m_textures[stage] != nullptr) {
        m_textures[stage]->asUnknown()->Release();
    }
    m_textures[stage] = store;
    return D3D_OK;
}

HRESULT DeviceCore::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    if (texture == nullptr || stage >= kSamplerCount) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    if (m_textures[stage] != nullptr) {
        m_textures[stage]->asUnknown()->AddRef();
        *texture = dynamic_cast<IDirect3DBaseTexture9*>(m_textures[stage]->asUnknown());
    }
    return D3D_OK;
}

HRESULT DeviceCore::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    count(Call::SetTextureStageState);
    if (stage >= kTextureStageCount || type >= kTextureStageStateCount) {
        callError("SetTextureStageState %u/%u out of range", stage, type);
        return D3DERR_INVALIDCALL;
    }
    m_stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT DeviceCore::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    count(Call::GetTextureStageState);
    if (value == nullptr || stage >= kTextureStageCount || type >= kTextureStageStateCount) {
        return D3DERR_INVALIDCALL;
    }
    *value = m_stageStates[stage][type];
    return D3D_OK;
}

DWORD DeviceCore::textureStageState(UINT stage, UINT type) const
{
    return stage < kTextureStageCount && type < kTextureStageStateCount ? m_stageStates[stage][type] : 0;
}

HRESULT DeviceCore::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    count(Call::SetSamplerState);
    if (sampler >= kSamplerCount || type >= kSamplerStateCount) {
        callError("SetSamplerState %u/%u out of range", sampler, type);
        return D3DERR_INVALIDCALL;
    }
    m_samplerStates[sampler][type] = value;
    return D3D_OK;
}

HRESULT DeviceCore::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    count(Call::GetSamplerState);
    if (value == nullptr || sampler >= kSamplerCount || type >= kSamplerStateCount) {
        return D3DERR_INVALIDCALL;
    }
    *value = m_samplerStates[sampler][type];
    return D3D_OK;
}

DWORD DeviceCore::samplerState(UINT sampler, UINT type) const
{
    return sampler < kSamplerCount && type < kSamplerStateCount ? m_samplerStates[sampler][type] : 0;
}

HRESULT DeviceCore::SetScissorRect(const RECT* rect)
{
    count(Call::SetScissorRect);
    if (rect == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    m_scissor = *rect;
    return D3D_OK;
}

HRESULT DeviceCore::SetNPatchMode(float)
{
    count(Call::SetNPatchMode);
    return D3D_OK;
}

HRESULT DeviceCore::draw(const DrawCall& call)
{
    if (call.vertexCount == 0) {
        callError("%s with primitive type %u", callName(call.call), call.type);
        return D3DERR_INVALIDCALL;
    }
    if (m_vertexShader == nullptr && m_declaration == nullptr && m_fvf == 0) {
        callError("%s without a vertex format", callName(call.call));
        return D3DERR_INVALIDCALL;
    }
    if (m_draws.size() >= kMaxDraws) {
        m_draws.clear();
    }
    IDirect3DBaseTexture9* texture0 = m_textures[0] == nullptr
        ? nullptr
        : dynamic_cast<IDirect3DBaseTexture9*>(m_textures[0]->asUnknown());
    m_draws.push_back(DrawRecord {
        call.call, call.type, call.primitiveCount, m_fvf, m_declaration, texture0, m_renderTargets[0] });
    if (m_state != DeviceState::Operational) {
        return D3D_OK;
    }
    backendDraw(call);
    return D3D_OK;
}

namespace {

// Bytes a stream must hold for vertices [first, first + count).
bool streamCovers(const StreamSource& stream, uint64_t first, uint64_t count)
{
    if (stream.buffer == nullptr || stream.stride == 0) {
        return false;
    }
    uint64_t end = stream.offset + (first + count) * stream.stride;
    return end <= stream.buffer->bytes.size();
}

// The highest index in [start, start + count) of an index buffer.
bool maxIndex(const IndexBufferImpl& buffer, UINT start, UINT count, uint32_t& result)
{
    size_t size = buffer.format == D3DFMT_INDEX32 ? 4 : 2;
    if ((static_cast<uint64_t>(start) + count) * size > buffer.bytes.size()) {
        return false;
    }
    result = 0;
    const uint8_t* p = buffer.bytes.data() + start * size;
    for (UINT i = 0; i < count; ++i) {
        uint32_t value = 0;
        std::memcpy(&value, p + i * size, size);
        result = std::max(result, value);
    }
    return true;
}

} // namespace

HRESULT DeviceCore::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    count(Call::DrawPrimitive);
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    DrawCall call { Call::DrawPrimitive, type, primitiveCount, verticesForPrimitives(type, primitiveCount) };
    call.startVertex = startVertex;
    if (m_vertexShader == nullptr && m_declaration == nullptr
        && !streamCovers(m_streams[0], startVertex, call.vertexCount)) {
        callError(
            "DrawPrimitive of %u vertices from %u past the end of stream 0", call.vertexCount, startVertex);
        return D3DERR_INVALIDCALL;
    }
    if (m_declaration != nullptr) {
        for (const auto& element : m_declaration->elements) {
            if (element.Stream < kStreamCount
                && (m_streams[element.Stream].frequency & D3DSTREAMSOURCE_INSTANCEDATA) == 0
                && !streamCovers(m_streams[element.Stream], startVertex, call.vertexCount)) {
                callError("DrawPrimitive past the end of stream %u", element.Stream);
                return D3DERR_INVALIDCALL;
            }
        }
    }
    return draw(call);
}

HRESULT DeviceCore::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
    UINT numVertices, UINT startIndex, UINT primitiveCount)
{
    count(Call::DrawIndexedPrimitive);
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    DrawCall call { Call::DrawIndexedPrimitive, type, primitiveCount,
        verticesForPrimitives(type, primitiveCount) };
    call.baseVertexIndex = baseVertexIndex;
    call.minVertexIndex = minVertexIndex;
    call.numVertices = numVertices;
    call.startIndex = startIndex;
    uint32_t highest = 0;
    if (m_indices == nullptr || !maxIndex(*m_indices, startIndex, call.vertexCount, highest)) {
        callError("DrawIndexedPrimitive of %u indices from %u without enough indices", call.vertexCount,
            startIndex);
        return D3DERR_INVALIDCALL;
    }
    int64_t last = static_cast<int64_t>(baseVertexIndex) + highest;
    if (baseVertexIndex < 0
        && static_cast<int64_t>(baseVertexIndex) + static_cast<int64_t>(minVertexIndex) < 0) {
        callError("DrawIndexedPrimitive with base vertex %d", baseVertexIndex);
        return D3DERR_INVALIDCALL;
    }
    for (UINT s = 0; s < kStreamCount; ++s) {
        bool used = s == 0 ? m_declaration == nullptr : false;
        if (m_declaration != nullptr) {
            for (const auto& element : m_declaration->elements) {
                used = used || element.Stream == s;
            }
        }
        if (!used || (m_streams[s].frequency & D3DSTREAMSOURCE_INSTANCEDATA) != 0) {
            continue;
        }
        if (last < 0 || !streamCovers(m_streams[s], 0, static_cast<uint64_t>(last) + 1)) {
            callError("DrawIndexedPrimitive reads vertex %lld past the end of stream %u",
                static_cast<long long>(last), s);
            return D3DERR_INVALIDCALL;
        }
    }
    return draw(call);
}

HRESULT DeviceCore::DrawPrimitiveUP(
    D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData, UINT stride)
{
    count(Call::DrawPrimitiveUP);
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    if (vertexData == nullptr || stride == 0) {
        callError("DrawPrimitiveUP without vertices");
        return D3DERR_INVALIDCALL;
    }
    DrawCall call { Call::DrawPrimitiveUP, type, primitiveCount,
        verticesForPrimitives(type, primitiveCount) };
    call.vertexData = vertexData;
    call.vertexStride = stride;
    // As on the original, the UP forms leave stream 0 and the indices unset.
    hold<VertexBufferImpl>(m_streams[0].buffer, nullptr);
    m_streams[0] = StreamSource {};
    HRESULT hr = draw(call);
    return hr;
}

HRESULT DeviceCore::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
    UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat, const void* vertexData, UINT stride)
{
    count(Call::DrawIndexedPrimitiveUP);
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    if (vertexData == nullptr || indexData == nullptr || stride == 0
        || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)) {
        callError("DrawIndexedPrimitiveUP without vertices or indices");
        return D3DERR_INVALIDCALL;
    }
    DrawCall call { Call::DrawIndexedPrimitiveUP, type, primitiveCount,
        verticesForPrimitives(type, primitiveCount) };
    size_t size = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    const auto* p = static_cast<const uint8_t*>(indexData);
    for (UINT i = 0; i < call.vertexCount; ++i) {
        uint32_t value = 0;
        std::memcpy(&value, p + i * size, size);
        if (value >= static_cast<uint64_t>(minVertexIndex) + numVertices) {
            callError("DrawIndexedPrimitiveUP index %u outside the %u vertices given", value, numVertices);
            return D3DERR_INVALIDCALL;
        }
    }
    call.minVertexIndex = minVertexIndex;
    call.numVertices = numVertices;
    call.vertexData = vertexData;
    call.vertexStride = stride;
    call.indexData = indexData;
    call.indexFormat = indexFormat;
    hold<VertexBufferImpl>(m_streams[0].buffer, nullptr);
    m_streams[0] = StreamSource {};
    hold<IndexBufferImpl>(m_indices, nullptr);
    return draw(call);
}

HRESULT DeviceCore::CreateVertexDeclaration(
    const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** decl)
{
    count(Call::CreateVertexDeclaration);
    if (decl == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *decl = nullptr;
    if (elements == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<D3DVERTEXELEMENT9> list;
    for (UINT i = 0;; ++i) {
        if (i >= 65) {
            callError("CreateVertexDeclaration without D3DDECL_END in 65 elements");
            return D3DERR_INVALIDCALL;
        }
        const D3DVERTEXELEMENT9& e = elements[i];
        if (e.Stream == 0xFF && e.Type == D3DDECLTYPE_UNUSED) {
            break;
        }
        if (e.Stream >= kStreamCount || e.Type >= D3DDECLTYPE_UNUSED || e.Usage > D3DDECLUSAGE_SAMPLE
            || e.UsageIndex >= 16) {
            callError("CreateVertexDeclaration element %u (stream %u type %u usage %u) refused", i, e.Stream,
                e.Type, e.Usage);
            return D3DERR_INVALIDCALL;
        }
        list.push_back(e);
    }
    auto* impl = new VertexDeclarationImpl();
    impl->device = this;
    impl->pool = D3DPOOL_MANAGED;
    impl->elements = std::move(list);
    registerResource(impl);
    *decl = impl;
    return D3D_OK;
}

HRESULT DeviceCore::SetVertexDeclaration(IDirect3DVertexDeclaration9* decl)
{
    count(Call::SetVertexDeclaration);
    auto* impl = implOf<VertexDeclarationImpl>(decl);
    if (decl != nullptr && impl == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    hold<VertexDeclarationImpl>(m_declaration, impl);
    if (impl != nullptr) {
        m_fvf = 0;
    }
    return D3D_OK;
}

HRESULT DeviceCore::GetVertexDeclaration(IDirect3DVertexDeclaration9** decl)
{
    return handOut<IDirect3DVertexDeclaration9>(m_declaration, decl);
}

HRESULT DeviceCore::SetFVF(DWORD fvf)
{
    count(Call::SetFVF);
    std::vector<D3DVERTEXELEMENT9> elements;
    UINT stride = 0;
    if (fvf != 0 && !elementsFromFvf(fvf, elements, stride)) {
        callError("SetFVF 0x%X cannot be laid out", fvf);
        return D3DERR_INVALIDCALL;
    }
    m_fvf = fvf;
    if (fvf != 0) {
        hold<VertexDeclarationImpl>(m_declaration, nullptr);
    }
    return D3D_OK;
}

HRESULT DeviceCore::GetFVF(DWORD* fvf)
{
    if (fvf == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *fvf = m_fvf;
    return D3D_OK;
}

// Shaders arrive as program text in place of bytecode.
template <class Impl, class Interface>
HRESULT DeviceCore::createShader(const DWORD* function, Interface** shader, bool vertex)
{
    if (shader == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *shader = nullptr;
    if (function == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    auto* impl = new Impl();
    impl->device = this;
    impl->source = reinterpret_cast<const char*>(function);
    registerResource(impl);
    if (!backendCompileShader(*impl, impl->source, vertex)) {
        impl->Release();
        return D3DERR_INVALIDCALL;
    }
    *shader = impl;
    return D3D_OK;
}

template <class Impl> HRESULT DeviceCore::setShader(IUnknown* shader, Impl*& slot)
{
    auto* impl = implOf<Impl>(shader);
    if (shader != nullptr && impl == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    hold<Impl>(slot, impl);
    return D3D_OK;
}

namespace {

// Float constants land in the device's copy; integer and boolean constants
// have 16 registers and nothing reads them back.
template <size_t N>
HRESULT storeFloatConstants(
    std::array<float, N>& constants, const char* call, UINT start, const float* data, UINT count4)
{
    constexpr UINT registers = static_cast<UINT>(N / 4);
    if (data == nullptr || start > registers || count4 > registers - start) {
        callError("%s %u+%u out of range", call, start, count4);
        return D3DERR_INVALIDCALL;
    }
    std::copy(data, data + count4 * 4, constants.begin() + start * 4);
    return D3D_OK;
}

HRESULT checkSmallConstants(const void* data, UINT start, UINT count)
{
    return data == nullptr || start >= 16 || count > 16 - start ? D3DERR_INVALIDCALL : D3D_OK;
}

} // namespace

HRESULT DeviceCore::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader)
{
    count(Call::CreateVertexShader);
    return createShader<VertexShaderImpl>(function, shader, true);
}

HRESULT DeviceCore::SetVertexShader(IDirect3DVertexShader9* shader)
{
    count(Call::SetVertexShader);
    return setShader(shader, m_vertexShader);
}

HRESULT DeviceCore::SetVertexShaderConstantF(UINT start, const float* data, UINT count4)
{
    count(Call::SetVertexShaderConstantF);
    return storeFloatConstants(m_vsConstants, "SetVertexShaderConstantF", start, data, count4);
}

HRESULT DeviceCore::SetVertexShaderConstantI(UINT start, const int* data, UINT count4)
{
    count(Call::SetVertexShaderConstantI);
    return checkSmallConstants(data, start, count4);
}

HRESULT DeviceCore::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count1)
{
    count(Call::SetVertexShaderConstantB);
    return checkSmallConstants(data, start, count1);
}

HRESULT DeviceCore::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* data, UINT offset, UINT stride)
{
    count(Call::SetStreamSource);
    auto* impl = implOf<VertexBufferImpl>(data);
    if (stream >= kStreamCount || (data != nullptr && (impl == nullptr || impl->device != this))) {
        callError("SetStreamSource %u refused", stream);
        return D3DERR_INVALIDCALL;
    }
    hold<VertexBufferImpl>(m_streams[stream].buffer, impl);
    m_streams[stream].offset = offset;
    m_streams[stream].stride = stride;
    return D3D_OK;
}

HRESULT DeviceCore::SetStreamSourceFreq(UINT stream, UINT setting)
{
    count(Call::SetStreamSourceFreq);
    if (stream >= kStreamCount
        || ((setting & D3DSTREAMSOURCE_INDEXEDDATA) && (setting & D3DSTREAMSOURCE_INSTANCEDATA))
        || (setting & 0x3FFFFFFF) == 0) {
        callError("SetStreamSourceFreq %u 0x%X refused", stream, setting);
        return D3DERR_INVALIDCALL;
    }
    m_streams[stream].frequency = setting;
    return D3D_OK;
}

HRESULT DeviceCore::SetIndices(IDirect3DIndexBuffer9* indexData)
{
    count(Call::SetIndices);
    auto* impl = implOf<IndexBufferImpl>(indexData);
    if (indexData != nullptr && (impl == nullptr || impl->device != this)) {
        return D3DERR_INVALIDCALL;
    }
    hold<IndexBufferImpl>(m_indices, impl);
    return D3D_OK;
}

HRESULT DeviceCore::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader)
{
    count(Call::CreatePixelShader);
    return createShader<PixelShaderImpl>(function, shader, false);
}

HRESULT DeviceCore::SetPixelShader(IDirect3DPixelShader9* shader)
{
    count(Call::SetPixelShader);
    return setShader(shader, m_pixelShader);
}

HRESULT DeviceCore::SetPixelShaderConstantF(UINT start, const float* data, UINT count4)
{
    count(Call::SetPixelShaderConstantF);
    return storeFloatConstants(m_psConstants, "SetPixelShaderConstantF", start, data, count4);
}

HRESULT DeviceCore::SetPixelShaderConstantI(UINT start, const int* data, UINT count4)
{
    count(Call::SetPixelShaderConstantI);
    return checkSmallConstants(data, start, count4);
}

HRESULT DeviceCore::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count1)
{
    count(Call::SetPixelShaderConstantB);
    return checkSmallConstants(data, start, count1);
}

uint64_t DeviceCore::callCount(Call call) const
{
    size_t index = static_cast<size_t>(call);
    return index < m_counts.size() ? m_counts[index] : 0;
}

void DeviceCore::resetCallCounts()
{
    m_counts.fill(0);
}

void DeviceCore::loseDevice(bool resetPossible)
{
    m_resetPossible = resetPossible;
    m_state = resetPossible ? DeviceState::NotReset : DeviceState::Lost;
    m_inScene = false;
}

size_t DeviceCore::liveResourceCount(D3DPOOL pool) const
{
    size_t live = 0;
    for (const ResourceCore* resource : m_resources) {
        if (!resource->implicit && resource->pool == pool && resource->references() > 0) {
            ++live;
        }
    }
    return live;
}

} // namespace d3d9
