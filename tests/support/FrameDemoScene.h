// The demo scene of the frame, drawn by the screenshot tests and the frame
// benchmark: on a ground of 40 x 40 a crate lit by the sun casts its shadow,
// a white lamp glows through the post-processing, a path runs between them
// as a world poly-line, and a mini-map in the lower right corner shows two
// symbols and the frame of what the camera sees.
//
// It makes everything it draws: its game folder (the engine's effects), the
// textures of its models in the texture container, the model files, a
// virtual file system over them and the engine's textures, and the mesh
// container. The device and the texture container come from the caller
// (SceneDevice).
#pragma once

#include "foundation/math/Vector3.h"
#include "foundation/vfs/VFSManager.h"
#include "render/map/CBaseMap.h"
#include "render/mesh/MeshContainer.h"
#include "render/scene/CSceneManager.h"

#include "support/SceneTestSupport.h"

#include <cstdint>
#include <memory>

class CBaseMiniMap;
class CObjFileRenderObject;
class CPolyLineRenderObject;

namespace testing_support {

class FrameDemo {
public:
    // The middle of the demo ground, in the map's coordinates (x 0..40, z 0..-40).
    static constexpr Vector3 kCentre { 20.0f, 0.0f, -20.0f };
    // Ground in the crate's shadow, and ground in the sun beside it.
    static constexpr Vector3 kShadowPoint { 21.2f, 0.0f, -21.4f };
    static constexpr Vector3 kSunPoint { 17.0f, 0.0f, -22.0f };
    // The lamp's base centre and half its edge.
    static constexpr Vector3 kLamp { 26.0f, 0.0f, -17.0f };
    static constexpr float kLampHalf = 0.6f;
    // The mini-map's size and its margin from the lower right corner.
    static constexpr int32_t kMiniMapSize = 128;
    static constexpr int32_t kMiniMapMargin = 8;
    // Colours of the two mini-map symbols and of the path.
    static constexpr uint32_t kCitySymbol = 0xE02020;
    static constexpr uint32_t kArmySymbol = 0x20C020;
    // Below the glow threshold: only the lamp glows.
    static constexpr D3DCOLOR kPathColour = 0xFFB47800;

    FrameDemo(IDirect3DDevice9* device, UINT width, UINT height);
    ~FrameDemo();
    FrameDemo(const FrameDemo&) = delete;
    FrameDemo& operator=(const FrameDemo&) = delete;

    // One frame: begin (visibility), the scene, end.
    void drawFrame();
    // The camera's aspect and the mini-map's place for a new back-buffer size.
    void resize(UINT width, UINT height);

    CSceneManager& scene() { return *m_scene; }
    CObjFileRenderObject* crate() const { return m_crate; }
    CObjFileRenderObject* lamp() const { return m_lamp; }
    CPolyLineRenderObject* path() const { return m_path; }
    CBaseMiniMap* miniMap() const { return m_miniMap; }
    // The screen pixel of a world point, of the city and army symbols'
    // centres, and of the mini-map's upper left corner.
    Vector3 screenOf(const Vector3& world);
    Vector3 citySymbolCentre() const;
    Vector3 armySymbolCentre() const;
    Vector3 miniMapCorner() const;

private:
    class DemoMap : public CBaseMap {
    public:
        float getWidth() override { return 40.0f; }
        float getHeight() override { return 40.0f; }
    };

    void makeTextures();
    void writeModels();
    void placeSymbols();

    GameFolder m_folder;
    VFS::VFSManager m_vfs;
    MeshContainer m_meshes;
    DemoMap m_map;
    std::unique_ptr<CSceneManager> m_scene;
    UINT m_width;
    UINT m_height;
    CObjFileRenderObject* m_ground = nullptr;
    CObjFileRenderObject* m_crate = nullptr;
    CObjFileRenderObject* m_lamp = nullptr;
    CPolyLineRenderObject* m_path = nullptr;
    CBaseMiniMap* m_miniMap = nullptr;
};

} // namespace testing_support
