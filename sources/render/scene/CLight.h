// A light of a scene: its Direct3D description, the colours of lit and
// shadowed surfaces, and the matrices of a directional shadow map from it
// (view, orthographic projection, their product and that product mapped to
// shadow-texture space), rebuilt on demand behind dirty flags. A plain record
// kept by value in the scene's light table. Matrices are in Direct3D's
// row-vector form.
#pragma once

#include "platform/d3d9/D3DXMath.h"

#include <array>
#include <cstdint>

class CLight {
public:
    // active and free set, an all-zero description with range 200, every
    // multiplier 1, every matrix dirty, a 1024 x 1024 shadow map and a
    // 1024 x 1024 orthographic volume from 10 to 4096.
    CLight();

    // Copies the description and raises the view, projection,
    // view-projection and view-projection-texture flags.
    void setDescription(const D3DLIGHT9& description);
    void setShadowProjection(float width, float height, float nearPlane, float farPlane);
    void setShadowColors(const D3DXVECTOR4& inShadow, const D3DXVECTOR4& inLight);
    void getShadowColors(D3DXVECTOR4& inShadow, D3DXVECTOR4& inLight) const;

    const D3DXMATRIX& getViewMatrix();
    const D3DXMATRIX& getProjectionMatrix();
    const D3DXMATRIX& getViewProjMatrix();
    const D3DXMATRIX& getTextureAdjustMatrix();
    const D3DXMATRIX& getViewProjTexMatrix();

    bool active = true;
    bool free = true;
    D3DLIGHT9 description {};
    std::array<float, 3> ambientMultiplier { 1.0f, 1.0f, 1.0f };
    std::array<float, 3> diffuseMultiplier { 1.0f, 1.0f, 1.0f };
    std::array<float, 3> plantAmbientMultiplier { 1.0f, 1.0f, 1.0f };
    std::array<float, 3> plantDiffuseMultiplier { 1.0f, 1.0f, 1.0f };
    std::array<float, 3> particleAmbientMultiplier { 1.0f, 1.0f, 1.0f };
    std::array<float, 3> particleDiffuseMultiplier { 1.0f, 1.0f, 1.0f };
    bool viewDirty = true;
    bool projectionDirty = true;
    bool viewProjTexDirty = true;
    bool viewProjDirty = true;
    bool biasDirty = true;
    int32_t shadowMapWidth = 1024;
    int32_t shadowMapHeight = 1024;
    float projectionWidth = 1024.0f;
    float projectionHeight = 1024.0f;
    float nearPlane = 10.0f;
    float farPlane = 4096.0f;
    D3DXVECTOR4 inLightColour { 1.0f, 1.0f, 1.0f, 1.0f };
    D3DXVECTOR4 inShadowColour { 0.5f, 0.5f, 0.5f, 1.0f };

private:
    D3DXMATRIX m_view {};
    D3DXMATRIX m_projection {};
    D3DXMATRIX m_viewProj {};
    D3DXMATRIX m_viewProjTex {};
    D3DXMATRIX m_bias {};
};
