// Single textured quads that draw themselves with vertices from memory:
// CBillBoardRenderObject, the base of quads whose corners follow the camera,
// and CSpriteBillBoardRenderObject, its camera-facing sprite of a fixed size
// (unit indicators, signs); CSimpleRenderObject, a flat rectangle on the
// object's ground plane (the editor's brush outline); SkyFog, a horizontal
// rectangle with two scrolling, blended textures (one layer of the
// strategic map's sky fog). Each is seen when one of its corners is.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/math/Vector3.h"
#include "platform/CodePage.h"
#include "render/objects/CRenderObject.h"

#include <array>
#include <cstdint>
#include <string>

class CTexture;

class CBillBoardRenderObject : public CRenderObject {
public:
    explicit CBillBoardRenderObject(CSceneManager* sceneManager);
    ~CBillBoardRenderObject() override;

    // False without a camera; else the corners are updated and the first
    // corner in the camera's view makes the quad visible.
    bool isVisible(const CBaseCamera* camera) override;
    virtual bool updateCorners(const CBaseCamera* camera) = 0;

    const std::array<Vector3, 4>& getCorners() const { return m_corners; }

    // Drawn in 3D from the position when both texts are set and the font
    // exists; the size is the height of its tallest glyph in world units.
    WString caption;
    int32_t captionSize = 0;
    std::string captionFont;

protected:
    // The caption along the stored right axis, facing down the camera's up
    // axis; nothing without caption, font name or font.
    void drawCaption(const CBaseCamera& camera);

    std::array<Vector3, 4> m_corners {};
    Vector3 m_cameraRight;
};

class CSpriteBillBoardRenderObject : public CBillBoardRenderObject {
public:
    CSpriteBillBoardRenderObject(
        CSceneManager* sceneManager, const std::string& textureFile, uint16_t width, uint16_t height);
    ~CSpriteBillBoardRenderObject() override;

    // The quad of the sprite's size around its position, facing the camera.
    bool updateCorners(const CBaseCamera* camera) override;
    void Render_cam(CBaseCamera* camera) override;
    HRESULT onResetDevice(IDirect3DDevice9*) override { return 0; }
    HRESULT onLostDevice() override { return 0; }

    uint16_t width;
    uint16_t height;
};

class CSimpleRenderObject : public CRenderObject {
public:
    // A negative width or depth is never visible.
    CSimpleRenderObject(
        CSceneManager* sceneManager, const std::string& textureFile, int32_t width, int32_t depth);
    ~CSimpleRenderObject() override;

    // The texture of the container by name, in place of the held one.
    void setTextureName(const std::string& name, D3DFORMAT format, uint32_t mipLevels) override;
    // The drawing corners: the explicit ones when set, else the rectangle
    // around the position, turned by the orientation with `transformed`.
    virtual void updateCorners(bool transformed);
    bool isVisible(const CBaseCamera* camera) override;
    void Render_cam(CBaseCamera* camera) override;
    void Render(Effect* effect) override;
    HRESULT onResetDevice(IDirect3DDevice9*) override { return 0; }
    HRESULT onLostDevice() override { return 0; }

    void setExplicitCorners(const std::array<Vector3, 4>& corners);
    const std::array<Vector3, 4>& getDrawCorners() const { return m_corners; }
    const SharedPtr<CTexture>& getSimpleTexture() const { return m_simpleTexture; }

    int32_t width;
    int32_t depth;
    // Releases the texture from the container by name when deleted.
    bool releaseTexture = false;

private:
    void drawStrip(IDirect3DDevice9* device);

    std::array<Vector3, 4> m_corners {};
    std::array<Vector3, 4> m_explicitCorners {};
    bool m_useExplicitCorners = false;
    std::string m_simpleTextureName;
    SharedPtr<CTexture> m_simpleTexture;
};

class SkyFog;

// One layer of the sky fog as the strategic map describes it.
struct SkyFogLayer {
    float x0 = 0.0f;
    float z0 = 0.0f;
    float x1 = 0.0f;
    float z1 = 0.0f;
    float y = 0.0f;
    float repeatU = 1.0f;
    float repeatV = 1.0f;
    std::string textureB;
    std::string textureA;
    float scrollU = 0.0f;
    float scrollV = 0.0f;
    bool additiveAlpha = false;
    bool depthTest = true;
    SkyFog* fog = nullptr;
};

class SkyFog : public CRenderObject {
public:
    struct Vertex {
        float x, y, z;
        D3DCOLOR colour;
        float u0, v0, u1, v1;
    };
    static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

    explicit SkyFog(CSceneManager* sceneManager);
    ~SkyFog() override;

    // Builds the rectangle, loads both textures and ties the layer to this object.
    SkyFogLayer* setup(SkyFogLayer* layer);
    // Scrolls the first texture and draws, when both textures and the layer are there.
    void Render_cam(CBaseCamera* camera) override;
    HRESULT onResetDevice(IDirect3DDevice9*) override { return 0; }
    HRESULT onLostDevice() override { return 0; }

    const std::array<Vertex, 6>& getVertices() const { return m_vertices; }
    int32_t getAlphaOperation() const { return m_alphaOperation; }
    int32_t getDepthTest() const { return m_depthTest; }

private:
    std::array<Vertex, 6> m_vertices {};
    SharedPtr<CTexture> m_textureA;
    SharedPtr<CTexture> m_textureB;
    SkyFogLayer* m_layer = nullptr;
    int32_t m_alphaOperation = D3DTOP_MODULATE;
    int32_t m_depthTest = 1;
};
