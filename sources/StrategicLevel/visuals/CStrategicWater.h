// CStrategicWater: the animated water plane under the whole strategic map
// (render layer 11), at height 9.0 over the height map's bounding box: 23
// frames "water01.dds" .. "water23.dds" tiled 10 times across the map, run
// backward one frame every 4 draws, seen through the mask "Trial_2.dds"
// spanning the map once. Without the mask it still draws, the frames then
// cycling as a new flip-book does. Main thread only.
#pragma once

#include "render/objects/CRenderObject.h"
#include "scenery/CAnimatedTexture.h"

#include <array>
#include <memory>

class CStrategicWater : public CRenderObject {
public:
    static constexpr int32_t kFrameCount = 23;
    static constexpr float kHeight = 9.0f;
    static constexpr float kTiles = 10.0f;
    static constexpr int32_t kDrawsPerFrame = 4;
    static constexpr const char* kMaskTexture = "Trial_2.dds";

    struct Vertex {
        float x, y, z;
        D3DCOLOR colour;
        float u0, v0, u1, v1;
    };
    static_assert(sizeof(Vertex) == 32);

    explicit CStrategicWater(CSceneManager* sceneManager);
    ~CStrategicWater() override;

    // The bounds, the frames and the mask; false when the mask is missing.
    bool setup(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    // The two triangles A B C and A C D as drawn.
    std::array<Vertex, 6> buildVertices() const;

    void Render_cam(CBaseCamera* camera) override;
    HRESULT onResetDevice(IDirect3DDevice9*) override { return 0; }
    HRESULT onLostDevice() override { return 0; }

    CAnimatedTexture& getFrames() { return *frames; }
    const SharedPtr<CTexture>& getMaskTexture() const { return maskTexture; }

private:
    float minX = 0.0f;
    float minY = 0.0f;
    float minZ = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    float maxZ = 0.0f;
    SharedPtr<CTexture> maskTexture;
    std::unique_ptr<CAnimatedTexture> frames;
};
