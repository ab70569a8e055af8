// Textures: every Direct3D texture of the game is a CTexture resource,
// registered by name in the CTextureContainer singleton.
//
// A texture is read from an image file of the virtual file system or else
// the disk (DDS, TGA, BMP; 2D or cube), or created empty with a size and a
// format (render targets, caches, video frames, glyph pages). Callers hold SharedPtr handles.
// Default-pool textures are dropped before a device reset and made again
// after it; managed ones survive. Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/resources/Resource.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <string>

class CTexture : public Resource {
public:
    // A texture read from the file `name`; `formatOverride` 0 keeps the file's format.
    CTexture(const std::string& name, D3DFORMAT formatOverride);
    // A texture created empty with these values.
    CTexture(const std::string& name, int32_t width, int32_t height, int32_t mipLevels, D3DFORMAT format,
        DWORD usage, D3DPOOL pool);
    ~CTexture() override;

    // Loads as the texture's kind says; the arguments are ignored.
    void load(const void* data, uint32_t size) override;
    void unload() override;

    // The Direct3D texture (2D or cube); null while not loaded.
    IDirect3DBaseTexture9* getTexture() const { return m_texture; }
    // The 2D texture, or null for a cube texture or an unloaded one.
    IDirect3DTexture9* getTexture2D() const;
    IDirect3DCubeTexture9* getCubeTexture() const;
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    D3DFORMAT getFormat() const { return m_format; }
    D3DPOOL getPool() const { return m_pool; }
    DWORD getUsage() const { return m_usage; }
    int32_t getMipLevels() const { return m_mipLevels; }
    bool isCreated() const { return m_created; }

private:
    void loadCreated();
    void loadFromFile();

    IDirect3DBaseTexture9* m_texture = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    D3DFORMAT m_format = D3DFMT_UNKNOWN;
    D3DPOOL m_pool = D3DPOOL_MANAGED;
    DWORD m_usage = 0;
    int32_t m_mipLevels = 0;
    bool m_created = false;
    bool m_failureLogged = false;
};

// Loading settings of 2D file textures: the width and height are divided by
// textureSizeDivisor and raised to at least textureMinSize. Callers set both
// around a group of loads and put back what they found.
extern int32_t textureSizeDivisor;
extern int32_t textureMinSize;

// The screen ratios the GUI panel tiling reads.
struct TextureScreenRatio {
    float widthRatio = 0.0f;
    float heightRatio = 0.0f;
};

class CTextureContainer : public ResourceMgr, public QCC::Singleton<CTextureContainer> {
public:
    CTextureContainer();
    ~CTextureContainer() override;

    // The texture of the file, loaded and registered on first request;
    // empty when the name is empty or has no extension, the file is missing
    // or does not decode (then the name stays registered and later requests
    // fail at once). Names are compared in lower case.
    SharedPtr<CTexture> GetTexture(const std::string& name, D3DFORMAT formatOverride);
    // As GetTexture for a file that is there (or a name registered already);
    // a name no file answers to gives an empty handle quietly and stays
    // unregistered: a look-up that tries a first name before another.
    SharedPtr<CTexture> GetTextureIfThere(const std::string& name, D3DFORMAT formatOverride);
    // The texture registered under the name whatever its state, else a new
    // created one; always a handle (test getTexture() for the Direct3D texture).
    SharedPtr<CTexture> CreateTexture(const std::string& name, int32_t width, int32_t height,
        int32_t mipLevels, D3DFORMAT format, DWORD usage, D3DPOOL pool);
    // Forgets the texture; it goes with its last handle.
    void ReleaseTexture(const std::string& name);
    // Unloads (onLostDevice) and loads again (onResetDevice) every default-pool texture.
    void onLostDevice();
    void onResetDevice();
    // (texture width / client height, texture height / client width); false
    // when the texture is not there.
    virtual bool getScreenRatio(const std::string& name, TextureScreenRatio& ratio);
};
