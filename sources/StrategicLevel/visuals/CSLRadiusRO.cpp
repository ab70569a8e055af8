/*
 * Builds and draws a ring of ground quads around the object's position. rebuild lays out the quads
 * and sets the texture, effect and radius. Render draws them translated to the position, and
 * isVisible tests a sphere of that radius against the camera frustum.
 */
#include "StrategicLevel/visuals/CSLRadiusRO.h"

#include "foundation/math/Frustum.h"
#include "render/camera/CBaseCamera.h"
#include "render/texture/CTexture.h"

#include <cmath>

CSLRadiusRO::CSLRadiusRO(CSceneManager* sceneManager)
    : CRenderObject(RenderObjectMisc, sceneManager)
{
}

CSLRadiusRO::~CSLRadiusRO()
{
    // Passes an empty name, along with m_heldTexture and m_ringTexture, to the same helper
    // setTextureName uses.
    holdGroundTexture(std::string(), m_heldTexture, m_ringTexture);
}

void CSLRadiusRO::setTextureName(const std::string& name, D3DFORMAT format, uint32_t mipLevels)
{
    CRenderObject::setTextureName(name, format, mipLevels);
    holdGroundTexture(name, m_heldTexture, m_ringTexture);
}

void CSLRadiusRO::rebuild(
    int32_t count, float radius, float width, float height, const std::string& textureName)
{
    m_quads.clear();
    if (count > 0) {
        // Angle between neighbouring quads: a count of 4 gives 90 degrees, placing quads at 0, 90,
        // 180 and 270.
        const float step = 360.0f / static_cast<float>(count);
        m_quads.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const float theta = static_cast<float>(i) * step * 0.017453292f;
            const float c = std::cos(theta);
            const float s = std::sin(theta);
            SLGroundQuad quad = makeGroundQuad(0.0f, 0.0f, radius, width * 0.5f, height * 0.5f);
            for (SLQuadVertex& v : quad) {
                // Rotates each corner about the vertical axis by theta and keeps y unchanged.
                const float x = v.x * c + v.z * s;
                const float z = -v.x * s + v.z * c;
                v.x = x;
                v.z = z;
            }
            m_quads.push_back(quad);
        }
    }
    setTextureName(textureName, static_cast<D3DFORMAT>(23), 1);
    setAuxFlag(true);
    setEffect("SLSimplesRender");
    // m_radius is set only here, so isVisible tests a sphere of radius 0 until the first rebuild.
    m_radius = radius;
}

void CSLRadiusRO::Render(Effect* effect)
{
    if (!getEnabledFlag() || m_quads.empty()) {
        return;
    }
    Matrix4 world;
    world.m[3][0] = getPosition().x;
    world.m[3][1] = getPosition().y;
    world.m[3][2] = getPosition().z;
    drawGroundQuads(m_sceneManager, effect, m_ringTexture, world, m_quads.data(), m_quads.size());
}

void CSLRadiusRO::Render_cam(CBaseCamera*)
{
    Render(nullptr);
}

bool CSLRadiusRO::isVisible(const CBaseCamera* camera)
{
    return camera != nullptr && isSphereInFrustum(camera->getFrustum(), getPosition(), m_radius);
}
