// Surfaces and 2D and cube textures: texel memory, locking and levels.
#include "platform/d3d9/DeviceCore.h"

#include "platform/d3d9/DeviceCoreInternal.h"
#include "platform/d3d9/PixelFormats.h"

namespace d3d9 {

// A resource still attached to its device removes itself from the device's registry when
// destroyed.
ResourceCore::~ResourceCore()
{
    if (device != nullptr) {
        device->unregisterResource(this);
    }
}

// After this, the destructor skips unregistering, and device-dependent paths such as GetDevice and
// the upload in UnlockRect see a null device.
void ResourceCore::detachFromDevice()
{
    backendObject.reset();
    device = nullptr;
}

// Pitch is computed once from format and width. Only standalone surfaces register with the device;
// level surfaces are reached through their container, which is the registered object.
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

// Clearing device stops ~ResourceCore, which runs after this body, from unregistering a level
// surface that was never registered.
SurfaceImpl::~SurfaceImpl()
{
    if (container != nullptr) {
        device = nullptr; // the container is the registered object
    }
}

// Only IID_IUnknown is answered. Any other interface gives E_NOINTERFACE with *object set to
// nullptr.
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

// Level surfaces share the container's count, so a held level keeps the whole texture alive.
// Standalone surfaces count for themselves.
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
    // A Release at zero returns 0 without deleting the surface a second time.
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

// Texel storage is allocated and zeroed on first use and reused afterwards. A zero or over-limit
// size gives nullptr, which callers turn into E_OUTOFMEMORY.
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

// Reads GPU contents back only when the GPU copy is newer and an owner exists. gpuNewer is cleared
// either way, and pending fills are then written into the CPU copy.
void SurfaceImpl::synchronise()
{
    DeviceCore* owner = container != nullptr ? container->device : device;
    if (gpuNewer && owner != nullptr) {
        owner->backendReadSurface(*this);
    }
    gpuNewer = false;
    writePendingFills(*this);
}

// Depth surfaces lock only in the two lockable depth formats, and every non-default pool locks.
// Default-pool texture levels lock only with DYNAMIC usage, so a render-target texture level
// without it is refused.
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
    // Only one lock at a time is allowed per surface.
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
    // Compressed corners must be multiples of 4. Offsets count whole blocks: with blockSize 4, top
    // 8 and left 12 give row 2 and column 3, so pBits = base + 2*pitch + 3*blockBytes.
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
    // The flags are kept so that UnlockRect can skip the upload after a read-only lock.
    lockFlags = flags;
    return D3D_OK;
}

// Unless the lock was read-only, the CPU bytes are uploaded to the backend. A detached surface
// skips the upload.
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

// Level surfaces are destroyed first, while the container they point to is still fully alive.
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
    // A level count of 0, or one above the full chain, means the full chain. AUTOGENMIPMAP always
    // stores just one level.
    levels = levelCount == 0 || levelCount > full ? full : levelCount;
    if ((usageFlags & D3DUSAGE_AUTOGENMIPMAP) != 0) {
        levels = 1;
    }
    // Surfaces are stored face by face, at index face*levels + level, which surface() relies on.
    // Each level halves the size, never below 1, so 256x64 at level 7 is 2x1.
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
    // The texture registers only after all its surfaces exist. build returns true in every case.
    if (owner != nullptr) {
        owner->registerResource(this);
    }
    return true;
}

SurfaceImpl* TextureStore::surface(UINT faceIndex, UINT levelIndex) const
{
    // Face or level out of range gives nullptr. For a cube with 9 levels, face 2 level 1 is at
    // index 2*9+1 = 19.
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

// Only managed textures change lod, clamped to the last level. Every pool gets the previous value
// back.
DWORD TextureImpl::SetLOD(DWORD newLod)
{
    DWORD old = lod;
    if (pool == D3DPOOL_MANAGED) {
        lod = std::min<DWORD>(newLod, levels - 1);
    }
    return old;
}

// A 2D texture has only face 0, so the level alone selects the surface.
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

// An invalid level clears pBits before failing. Valid levels use the surface's own lock rules.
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

// All faces share the same level sizes, so face 0 describes every face.
HRESULT CubeTextureImpl::GetLevelDesc(UINT levelIndex, D3DSURFACE_DESC* desc)
{
    SurfaceImpl* s = surface(0, levelIndex);
    if (s == nullptr || desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = s->desc;
    return D3D_OK;
}

// The face enum's values 0 to 5 serve directly as the face index, and any value of 6 or more is
// refused by surface().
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

// An invalid face or level gives D3DERR_INVALIDCALL; otherwise the surface's own unlock, with its
// upload, runs.
HRESULT CubeTextureImpl::UnlockRect(D3DCUBEMAP_FACES faceIndex, UINT levelIndex)
{
    SurfaceImpl* s = surface(faceIndex, levelIndex);
    return s == nullptr ? D3DERR_INVALIDCALL : s->UnlockRect();
}

} // namespace d3d9
