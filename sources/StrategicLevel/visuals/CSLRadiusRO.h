// CSLRadiusRO: one radius circle drawn as a ring of flat textured quads
// around the object's position, each lying with its depth along the radius
// and its width along the circle. Visible while the ring's sphere meets the
// camera's view. Main thread only.
#pragma once

#include "StrategicLevel/visuals/SLGroundQuad.h"
#include "render/objects/CRenderObject.h"

#include <cstdint>
#include <string>
#include <vector>

class CSLRadiusRO : public CRenderObject {
public:
    explicit CSLRadiusRO(CSceneManager* sceneManager);
    ~CSLRadiusRO() override;

    // count quads of width x height, the first toward +z, turning by
    // 360 / count degrees; none for a count of 0 or less.
    void rebuild(int32_t count, float radius, float width, float height, const std::string& textureName);
    void setTextureName(const std::string& name, D3DFORMAT format, uint32_t mipLevels) override;

    void Render(Effect* effect) override;
    void Render_cam(CBaseCamera* camera) override;
    bool isVisible(const CBaseCamera* camera) override;
    HRESULT onResetDevice(IDirect3DDevice9*) override { return 0; }
    HRESULT onLostDevice() override { return 0; }

    const std::vector<SLGroundQuad>& getQuads() const { return m_quads; }
    float getRadius() const { return m_radius; }
    const SharedPtr<CTexture>& getTextureHandle() const { return m_ringTexture; }

private:
    std::vector<SLGroundQuad> m_quads;
    float m_radius = 0.0f;
    SharedPtr<CTexture> m_ringTexture;
    std::string m_heldTexture;
};
