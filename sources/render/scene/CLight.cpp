/*
 * Keeps a light's description and shadow-projection settings and builds its shadow-mapping
 * matrices lazily. Each getter rebuilds its matrix only while its own dirty flag is set, calling
 * the getters it depends on, so a setter must mark every matrix derived from what it changes.
 */
#include "render/scene/CLight.h"

CLight::CLight()
{
    description.Range = 200.0f;
}

void CLight::setDescription(const D3DLIGHT9& newDescription)
{
    description = newDescription;
    viewDirty = true;
    projectionDirty = true;
    viewProjDirty = true;
    viewProjTexDirty = true;
}

void CLight::setShadowProjection(float width, float height, float nearDistance, float farDistance)
{
    projectionWidth = width;
    projectionHeight = height;
    nearPlane = nearDistance;
    farPlane = farDistance;
    projectionDirty = true;
    viewProjDirty = true;
    viewProjTexDirty = true;
}

void CLight::setShadowColors(const D3DXVECTOR4& inShadow, const D3DXVECTOR4& inLight)
{
    inShadowColour = inShadow;
    inLightColour = inLight;
}

void CLight::getShadowColors(D3DXVECTOR4& inShadow, D3DXVECTOR4& inLight) const
{
    inShadow = inShadowColour;
    inLight = inLightColour;
}

const D3DXMATRIX& CLight::getViewMatrix()
{
    if (viewDirty) {
        // The light looks from its position along its direction, with world y as up.
        const D3DXVECTOR3 eye { description.Position.x, description.Position.y, description.Position.z };
        const D3DXVECTOR3 target { eye.x + description.Direction.x, eye.y + description.Direction.y,
            eye.z + description.Direction.z };
        const D3DXVECTOR3 up { 0.0f, 1.0f, 0.0f };
        D3DXMatrixLookAtLH(&m_view, &eye, &target, &up);
        viewDirty = false;
    }
    return m_view;
}

const D3DXMATRIX& CLight::getProjectionMatrix()
{
    if (projectionDirty) {
        // Orthographic, so the shadow map covers width by height units whatever the distance.
        D3DXMatrixOrthoLH(&m_projection, projectionWidth, projectionHeight, nearPlane, farPlane);
        projectionDirty = false;
    }
    return m_projection;
}

const D3DXMATRIX& CLight::getViewProjMatrix()
{
    if (viewProjDirty) {
        D3DXMatrixMultiply(&m_viewProj, &getViewMatrix(), &getProjectionMatrix());
        viewProjDirty = false;
    }
    return m_viewProj;
}

const D3DXMATRIX& CLight::getTextureAdjustMatrix()
{
    if (biasDirty) {
        D3DXMatrixIdentity(&m_bias);
        // Maps clip x and y in -1..1 to texture 0..1 with y flipped, plus half a texel: for a
        // 1024-wide map, x = -1 lands at 0.5 / 1024, about 0.00049.
        m_bias._11 = 0.5f;
        m_bias._22 = -0.5f;
        m_bias._41 = 0.5f + 0.5f / static_cast<float>(shadowMapWidth);
        m_bias._42 = 0.5f + 0.5f / static_cast<float>(shadowMapHeight);
        biasDirty = false;
    }
    return m_bias;
}

const D3DXMATRIX& CLight::getViewProjTexMatrix()
{
    if (viewProjTexDirty) {
        // Row vectors, so a point goes through view, projection, then the texture adjustment.
        D3DXMatrixMultiply(&m_viewProjTex, &getViewProjMatrix(), &getTextureAdjustMatrix());
        viewProjTexDirty = false;
    }
    return m_viewProjTex;
}
