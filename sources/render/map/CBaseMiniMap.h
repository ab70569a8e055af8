// The base of the maps' mini-maps: a render object drawn in screen space
// with up to five layers of textured quads (symbols of cities, armies,
// units, put there by the strategic and tactical mini-maps), a frame showing
// what the main camera sees, and the conversions between world positions,
// mini-map positions and positions under the mouse cursor.
//
// All quads share one texture atlas: the texture of the first GUI material
// that adds a quad; a quad of a material with another texture is refused.
// The quads of all layers sit back to back in one dynamic vertex buffer,
// refilled on the next draw after a layer changed. The view frame is a
// screen poly-line in the scene's layer 17 that the scene owns.
//
// The GUI materials are the GUI toolkit's: it installs the lookup below at
// start-up; without it no quad can be added. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/map/CBaseMap.h"
#include "render/objects/CRenderObject.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CGameCamera;
class CPolyLineScreenRenderObject;

// What the mini-map takes of a GUI material: the first texture file of the
// first texture layer of its first pass, and that layer's frame.
struct GuiMaterialTexture {
    std::string textureName;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

// False when there is no material of the name (or it has no texture layer).
using GuiMaterialLookup = bool (*)(const std::string& materialName, GuiMaterialTexture& texture);
void setGuiMaterialLookup(GuiMaterialLookup lookup);
GuiMaterialLookup guiMaterialLookup();

// A pre-transformed position in pixels and one texture coordinate (FVF 260).
struct MiniMapVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(MiniMapVertex) == 24);

class CBaseMiniMap : public CBaseObject, public CRenderObject {
public:
    static constexpr int32_t kLayerCount = 5;
    static constexpr uint32_t kReservedVertices = 600;
    static constexpr DWORD kVertexFVF = D3DFVF_XYZRHW | D3DFVF_TEX1;
    static constexpr int32_t kViewFrameLayer = 17;

    // Puts the view frame into the scene's layer 17; `map` is not owned.
    CBaseMiniMap(CSceneManager* sceneManager, CBaseMap* map);
    // Has the scene delete the view frame.
    ~CBaseMiniMap() override;

    // The derived mini-maps rebuild their symbols; nothing here.
    virtual void onMapChanged();
    // The world point under a cursor at (x, y) pixels from the mini-map's
    // corner, at height 0. The result lives in one process-wide vector that
    // the next call overwrites.
    virtual Vector3* GetMapPointByCursorOnMiniMap(const D3DXVECTOR2* cursor);
    // The world point in mini-map pixels, neither clamped nor offset.
    virtual D3DXVECTOR2* worldToMiniMap(D3DXVECTOR2* out, const Vector3& world);
    // The world point in screen pixels, in place: clamped to the mini-map
    // and moved by the screen offset; z untouched. Nothing for a mini-map or
    // map of no size.
    virtual void worldToScreen(Vector3& point);

    // A quad of the material's texture frame, width x height pixels at
    // position (its centre when centred), kept inside the mini-map's area,
    // on layer 0 to 4. False for an empty name, a missing material, another
    // texture than the quads' or a layer outside 0..4.
    bool addQuad(const std::string& materialName, bool centred, const Vector3& position, float width,
        float height, int32_t layer);
    // Empties the layer; with no quad left the vertex buffer goes. 0.
    int32_t clearLayer(int32_t layer);
    uint32_t getVertexCount() const;
    // Copies the layers into the vertex buffer when they changed since.
    void updateVertexBuffer();
    // Pixels relative to the mini-map's corner, edges included.
    bool containsPoint(float x, float y) const;
    // Where the mini-map sits on the screen; the view frame follows.
    void setScreenPosition(const Vector3& offset);
    // The texture the derived mini-maps draw beneath the quads; true when it loaded.
    bool setBackgroundTexture(const std::string& fileName);
    void hide();
    void show();
    // The frame's points: the ground the scene's camera sees at the map's
    // reference height, in screen pixels. False without a frame or a frame
    // without its mini-map; the old points stay when a corner sees no ground.
    bool updateViewFrame(CPolyLineScreenRenderObject* frame, CGameCamera* camera);

    void Render_cam(CBaseCamera* camera) override;
    void Render(Effect* effect) override;
    void prepare() override;
    bool isVisible(const CBaseCamera* camera) override;
    HRESULT onResetDevice(IDirect3DDevice9* device) override;
    HRESULT onLostDevice() override;

    void setSize(int32_t width, int32_t height);
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    // The screen corner of the area quads are kept in.
    void setAreaOrigin(const Vector3& origin) { m_areaOrigin = origin; }
    const Vector3& getScreenOffset() const { return m_screenOffset; }
    CBaseMap* getMap() const { return m_map; }
    CPolyLineScreenRenderObject* getViewFrame() const { return m_viewFrame; }
    const std::vector<MiniMapVertex>& getLayerVertices(int32_t layer) const;
    const SharedPtr<CTexture>& getQuadTexture() const { return m_quadTexture; }
    const SharedPtr<CTexture>& getBackgroundTexture() const { return m_backgroundTexture; }
    IDirect3DVertexBuffer9* getVertexBuffer() const { return m_vertexBuffer; }
    uint32_t getBufferCapacity() const { return m_bufferCapacity; }
    bool isDirty() const { return m_dirty; }

protected:
    void releaseVertexBuffer();
    // A buffer of `capacity` vertices; false when the device refuses.
    bool createVertexBuffer(uint32_t capacity);
    IDirect3DDevice9* device() const;

    std::array<std::vector<MiniMapVertex>, kLayerCount> m_layers;
    IDirect3DVertexBuffer9* m_vertexBuffer = nullptr;
    uint32_t m_bufferCapacity = kReservedVertices;
    Vector3 m_areaOrigin;
    Vector3 m_screenOffset;
    CBaseMap* m_map;
    bool m_dirty = true;
    CPolyLineScreenRenderObject* m_viewFrame = nullptr;
    int32_t m_width = 256;
    int32_t m_height = 256;
    SharedPtr<CTexture> m_backgroundTexture;
    SharedPtr<CTexture> m_quadTexture;
};
