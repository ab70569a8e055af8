/*
 * Keeps every Direct3D texture as a named resource. CTextureContainer looks a name up; on a first
 * request it builds a CTexture, registers it and calls load, which either decodes an image file
 * from the virtual file system or creates an empty texture from the size and format it was given.
 * Unload releases the Direct3D object and zeroes the memory size. That lets the container drop
 * default-pool textures on device loss and load them again on reset from the same fields. Each
 * texture logs only its first failure, through m_failureLogged.
 */
#include "render/texture/CTexture.h"

#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/text/StringUtils.h"
#include "foundation/vfs/VFSManager.h"
#include "platform/Window.h"
#include "platform/d3d9/D3DX9.h"
#include "render/device/CD3DDevice.h"

#include <algorithm>

int32_t textureSizeDivisor = 1;
int32_t textureMinSize = 1;

namespace {

// Only 2D file textures pass through here. Example: a 1024-wide image with divisor 4 and minimum
// 64 gives 256; a 128-wide one gives 32, which is raised to 64.
int32_t scaledSize(UINT fileSize)
{
    // A divisor below 1 would divide by zero or flip the size; it counts as 1.
    int32_t divisor = std::max(textureSizeDivisor, 1);
    int32_t size = static_cast<int32_t>(fileSize) / divisor;
    return std::max(size, textureMinSize);
}

} // namespace

// A file texture: m_created stays false, so load reads the file. The pool is managed, and
// D3DFMT_UNKNOWN as the override keeps the file's format.
CTexture::CTexture(const std::string& name, D3DFORMAT formatOverride)
    : Resource(name)
    , m_format(formatOverride)
    , m_pool(D3DPOOL_MANAGED)
{
}

// A created texture: m_created sends load to loadCreated, and these requested values are replaced
// by the created texture's own.
CTexture::CTexture(const std::string& name, int32_t width, int32_t height, int32_t mipLevels,
    D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : Resource(name)
    , m_width(width)
    , m_height(height)
    , m_format(format)
    , m_pool(pool)
    , m_usage(usage)
    , m_mipLevels(mipLevels)
    , m_created(true)
{
}

CTexture::~CTexture()
{
    if (m_texture != nullptr) {
        m_texture->Release();
        m_texture = nullptr;
    }
}

IDirect3DTexture9* CTexture::getTexture2D() const
{
    // m_texture holds either kind as the base interface, so the resource type decides which cast
    // is valid.
    if (m_texture == nullptr || m_texture->GetType() != D3DRTYPE_TEXTURE) {
        return nullptr;
    }
    return static_cast<IDirect3DTexture9*>(m_texture);
}

IDirect3DCubeTexture9* CTexture::getCubeTexture() const
{
    if (m_texture == nullptr || m_texture->GetType() != D3DRTYPE_CUBETEXTURE) {
        return nullptr;
    }
    return static_cast<IDirect3DCubeTexture9*>(m_texture);
}

void CTexture::load(const void*, uint32_t)
{
    // A loaded texture is left alone. One whose file load failed is still unloaded, so a later
    // call tries again.
    if (isLoaded()) {
        return;
    }
    if (m_created) {
        loadCreated();
    } else {
        loadFromFile();
    }
}

void CTexture::unload()
{
    if (m_texture != nullptr) {
        m_texture->Release();
        m_texture = nullptr;
    }
    setLoaded(false);
    // Released textures subtract their size from the container's total,
    // which no load adds to: an unloaded texture must weigh nothing.
    setMemorySize(0);
}

void CTexture::loadCreated()
{
    IDirect3DTexture9* texture = nullptr;
    // Negative fields are clamped to 0 so the casts to UINT cannot wrap to huge sizes.
    HRESULT hr = D3DXCreateTexture(renderDevice, static_cast<UINT>(std::max(m_width, 0)),
        static_cast<UINT>(std::max(m_height, 0)), static_cast<UINT>(std::max(m_mipLevels, 0)), m_usage,
        m_format, m_pool, &texture);
    D3DSURFACE_DESC desc {};
    // The real size, format, pool and usage are read back from level 0, since D3DX may adjust what
    // was asked for.
    if (SUCCEEDED(hr) && texture != nullptr && SUCCEEDED(texture->GetLevelDesc(0, &desc))) {
        m_texture = texture;
        m_width = static_cast<int32_t>(desc.Width);
        m_height = static_cast<int32_t>(desc.Height);
        m_format = desc.Format;
        m_pool = desc.Pool;
        m_usage = desc.Usage;
    } else {
        if (texture != nullptr) {
            texture->Release();
        }
        if (!m_failureLogged) {
            logWarning("texture \"%s\": %dx%d of format %u could not be created", getName().c_str(), m_width,
                m_height, m_format);
            m_failureLogged = true;
        }
    }
    // Loaded even without a Direct3D texture: callers test getTexture().
    setLoaded(true);
    // Estimated at 4 bytes per texel of level 0, whatever the format or mip count: 256 by 128
    // counts 131072. After a failure the requested size is counted.
    setMemorySize(m_width * m_height * 4);
}

void CTexture::loadFromFile()
{
    SharedPtr<VFS::File> file = VFS::openGameFile(getName());
    if (!file) {
        if (!m_failureLogged) {
            logWarning("texture \"%s\": file not found", getName().c_str());
            m_failureLogged = true;
        }
        return;
    }
    uint32_t size = file->getSize();
    const uint8_t* data = file->getData(0, 0);
    D3DXIMAGE_INFO info {};
    // Every path after getData hands the data back with releaseData: here on failure, and below
    // once creation is done.
    if (data == nullptr || FAILED(D3DXGetImageInfoFromFileInMemory(data, size, &info))) {
        file->releaseData();
        if (!m_failureLogged) {
            logWarning("texture \"%s\": the image cannot be read", getName().c_str());
            m_failureLogged = true;
        }
        return;
    }
    // A format override replaces the format D3DX converts the 2D image to.
    if (m_format != D3DFMT_UNKNOWN) {
        info.Format = m_format;
    }
    // If the creation fails, the fields keep what the file said.
    D3DXIMAGE_INFO source = info;
    // Other resource types, such as volume textures, make nothing and end in the warning below.
    if (info.ResourceType == D3DRTYPE_TEXTURE) {
        IDirect3DTexture9* texture = nullptr;
        if (renderDevice != nullptr
            && SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(renderDevice, data, size,
                static_cast<UINT>(scaledSize(info.Width)), static_cast<UINT>(scaledSize(info.Height)),
                info.MipLevels, 0, info.Format, m_pool, D3DX_DEFAULT, D3DX_DEFAULT, 0, &source, nullptr,
                &texture))) {
            m_texture = texture;
        }
    } else if (info.ResourceType == D3DRTYPE_CUBETEXTURE) {
        IDirect3DCubeTexture9* texture = nullptr;
        const DWORD filter = D3DX_FILTER_BOX | D3DX_FILTER_MIRROR | D3DX_FILTER_DITHER;
        if (renderDevice != nullptr
            && SUCCEEDED(D3DXCreateCubeTextureFromFileInMemoryEx(renderDevice, data, size, 0,
                info.MipLevels != 0 ? info.MipLevels : D3DX_FROM_FILE, 0, D3DFMT_UNKNOWN, m_pool, filter,
                filter, 0, &source, nullptr, &texture))) {
            m_texture = texture;
        }
    }
    file->releaseData();
    // On success D3DX fills source from the file, so with a divisor these fields hold the file's
    // size, not the smaller texture's. On failure they keep the image info read above.
    m_width = static_cast<int32_t>(source.Width);
    m_height = static_cast<int32_t>(source.Height);
    m_format = source.Format;
    m_mipLevels = static_cast<int32_t>(source.MipLevels);
    // Without a texture the loaded flag stays false, so GetTexture hands out an empty handle.
    if (m_texture == nullptr) {
        if (!m_failureLogged) {
            logWarning("texture \"%s\": no texture could be made of the image", getName().c_str());
            m_failureLogged = true;
        }
        return;
    }
    setLoaded(true);
    setMemorySize(m_width * m_height * 4);
}

// ---------------------------------------------------------------------------

CTextureContainer::CTextureContainer() = default;

CTextureContainer::~CTextureContainer() = default;

SharedPtr<CTexture> CTextureContainer::GetTexture(const std::string& name, D3DFORMAT formatOverride)
{
    PROFILE_SCOPE("CTextureContainer::GetTexture");
    if (name.empty()) {
        return SharedPtr<CTexture>();
    }
    SharedPtr<Resource> found = findByName(name);
    // A registered name is not loaded again. One that failed before gives an empty handle at once,
    // with no new warning.
    if (found) {
        SharedPtr<CTexture> texture = found.staticCast<CTexture>();
        return texture->getTexture() != nullptr ? texture : SharedPtr<CTexture>();
    }
    std::string extension;
    splitPath(name, nullptr, nullptr, &extension);
    // A name without an extension gets an empty handle and stays unregistered.
    if (extension.empty()) {
        return SharedPtr<CTexture>();
    }
    SharedPtr<CTexture> texture(new CTexture(name, formatOverride));
    // Registered before loading, so a failed name stays registered and later requests stop at the
    // check above.
    addResource(texture, name);
    texture->load(nullptr, 0);
    return texture->isLoaded() ? texture : SharedPtr<CTexture>();
}

SharedPtr<CTexture> CTextureContainer::GetTextureIfThere(const std::string& name, D3DFORMAT formatOverride)
{
    if (name.empty()) {
        return SharedPtr<CTexture>();
    }
    // The file is opened only to test that it is there. A missing one gives an empty handle
    // without registering or logging anything.
    if (!findByName(name) && !VFS::openGameFile(name)) {
        return SharedPtr<CTexture>();
    }
    return GetTexture(name, formatOverride);
}

SharedPtr<CTexture> CTextureContainer::CreateTexture(const std::string& name, int32_t width, int32_t height,
    int32_t mipLevels, D3DFORMAT format, DWORD usage, D3DPOOL pool)
{
    // An existing entry wins whatever its kind or size, even a file texture; the requested values
    // then go unused.
    SharedPtr<Resource> found = findByName(name);
    if (found) {
        return found.staticCast<CTexture>();
    }
    SharedPtr<CTexture> texture(new CTexture(name, width, height, mipLevels, format, usage, pool));
    addResource(texture, name);
    texture->load(nullptr, 0);
    return texture;
}

void CTextureContainer::ReleaseTexture(const std::string& name)
{
    SharedPtr<Resource> found = findByName(name);
    if (found) {
        unregisterResource(found);
    }
}

void CTextureContainer::onLostDevice()
{
    for (const auto& [key, resource] : getNameMap()) {
        auto* texture = static_cast<CTexture*>(resource.get());
        // Managed textures survive a reset, so only default-pool ones are released. unload clears
        // the loaded flag, which lets the load in onResetDevice through.
        if (texture->getPool() == D3DPOOL_DEFAULT) {
            texture->unload();
        }
    }
}

void CTextureContainer::onResetDevice()
{
    for (const auto& [key, resource] : getNameMap()) {
        auto* texture = static_cast<CTexture*>(resource.get());
        if (texture->getPool() == D3DPOOL_DEFAULT) {
            texture->load(nullptr, 0);
        }
    }
}

bool CTextureContainer::getScreenRatio(const std::string& name, TextureScreenRatio& ratio)
{
    // Goes through GetTexture, so the name may be loaded and registered here. Example: a 512 by
    // 256 texture in a 1280 by 720 client gives 512 / 720 ≈ 0.711 and 256 / 1280 = 0.2. A zero
    // client side gives 0.
    SharedPtr<CTexture> texture = GetTexture(name, D3DFMT_UNKNOWN);
    if (!texture) {
        return false;
    }
    RECT client {};
    GetClientRect(renderWindow, &client);
    float clientWidth = static_cast<float>(client.right - client.left);
    float clientHeight = static_cast<float>(client.bottom - client.top);
    // As the panel tiling expects: width by the client height, height by the client width.
    ratio.widthRatio = clientHeight != 0.0f ? static_cast<float>(texture->getWidth()) / clientHeight : 0.0f;
    ratio.heightRatio = clientWidth != 0.0f ? static_cast<float>(texture->getHeight()) / clientWidth : 0.0f;
    return true;
}
