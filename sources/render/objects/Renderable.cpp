/*
 * Gives Scene::Renderable its default behaviour. Most virtual hooks are empty or return fixed
 * answers: not visible, no instancing, drawn through the effect, states applied. The real work is
 * the world matrix, the effect and texture lookups, and the link to the scene's cull record. Calls
 * that change what the visibility pass sees go through refreshCullRecord, which copies the
 * bounding sphere and then lets describeCull set the flags.
 */
#include "render/objects/Renderable.h"

#include "foundation/profiler/Profiler.h"
#include "render/fx/EffectManager.h"
#include "render/scene/CSceneManager.h"
#include "render/scene/MovableNode.h"
#include "render/texture/CTexture.h"

namespace Scene {

Renderable::Renderable(CSceneManager* sceneManager)
    : m_sceneManager(sceneManager)
{
    // Without a scene manager or an effect manager the shadow effect stays null.
    if (m_sceneManager != nullptr && m_sceneManager->getEffectManager() != nullptr) {
        m_shadowEffect = m_sceneManager->getEffectManager()->findEffect("ShadowMap");
    }
}

Renderable::~Renderable()
{
    m_texture = SharedPtr<CTexture>();
}

void Renderable::updateWorldMatrix()
{
    // Rotation fills the upper-left 3x3 and the position fills the fourth column, so a position of
    // (1,2,3) lands in m[0][3], m[1][3] and m[2][3], while the bottom row keeps 0,0,0,1 from the
    // identity.
    m_worldMatrix = Matrix4::identity();
    const Matrix3 rotation = renderOrientation.toMatrix3();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m_worldMatrix.m[r][c] = rotation.m[r][c];
        }
    }
    m_worldMatrix.m[0][3] = renderPosition.x;
    m_worldMatrix.m[1][3] = renderPosition.y;
    m_worldMatrix.m[2][3] = renderPosition.z;
    m_matrixDirty = false;
}

void Renderable::setEffect(const std::string& name)
{
    if (m_sceneManager != nullptr && m_sceneManager->getEffectManager() != nullptr) {
        m_effect = m_sceneManager->getEffectManager()->findEffect(name);
    }
}

void Renderable::Render_cam(CBaseCamera*)
{
}

void Renderable::Render(Effect*)
{
}

void Renderable::prepare()
{
}

void Renderable::setMovableNode(MovableNode* node)
{
    m_movableNode = node;
    // Rewrites the record at once, so a derived describeCull that depends on the node is asked
    // again.
    refreshCullRecord();
}

void Renderable::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

void Renderable::setAuxFlag(bool)
{
}

HRESULT Renderable::onResetDevice(IDirect3DDevice9*)
{
    return 0;
}

HRESULT Renderable::onLostDevice()
{
    return 0;
}

bool Renderable::isVisible(const CBaseCamera*)
{
    // The base is never visible; derived classes must answer for themselves.
    return false;
}

bool Renderable::addToInstancing()
{
    return false;
}

bool Renderable::isEnabled()
{
    return m_enabled;
}

void Renderable::beginFrame(const CBaseCamera*)
{
}

bool Renderable::getAuxFlag()
{
    // True by default, so the scene draws a base renderable through its effect (Render), not by
    // itself.
    return true;
}

bool Renderable::applyRenderStates()
{
    return true;
}

void Renderable::afterRender()
{
}

void Renderable::setRenderState(DWORD, DWORD)
{
}

void Renderable::bindCullRecord(CSceneManager* scene, int32_t layer, uint32_t index, bool answersByRecord)
{
    m_cullScene = scene;
    m_cullLayer = layer;
    m_cullIndex = index;
    m_answersByRecord = answersByRecord;
    // The record is written right after binding so that it matches the current sphere and flags.
    refreshCullRecord();
}

CullRecord* Renderable::findCullRecord()
{
    // Null whenever the object is not bound to a scene, so the refresh calls do nothing then.
    return m_cullScene != nullptr ? m_cullScene->findCullRecord(this, m_cullLayer, m_cullIndex) : nullptr;
}

void Renderable::refreshCullRecord()
{
    if (CullRecord* record = findCullRecord()) {
        record->centre = centre;
        record->radius = radius;
        // describeCull runs after the sphere is copied and decides the flags; the base answers
        // Ask.
        describeCull(*record);
    }
}

void Renderable::copySphere(const Vector3& sphereCentre, float sphereRadius)
{
    centre = sphereCentre;
    radius = sphereRadius;
    // Only the sphere is written here; the flags keep whatever the last refresh described.
    if (CullRecord* record = findCullRecord()) {
        record->centre = sphereCentre;
        record->radius = sphereRadius;
    }
}

void Renderable::describeCull(CullRecord& record)
{
    record.flags = CullRecord::Ask;
}

void Renderable::getWorldTransform_(Matrix4& out)
{
    PROFILE_SCOPE("Renderable::getWorldTransform_");
    // An attached node's matrix takes precedence; without one, the matrix last built by
    // updateWorldMatrix is returned.
    out = m_movableNode != nullptr ? m_movableNode->getWorldMatrix() : m_worldMatrix;
}

void Renderable::setTexture(const std::string& fileName)
{
    CTextureContainer* container = CTextureContainer::getInstance();
    if (container == nullptr) {
        return;
    }
    SharedPtr<CTexture> texture = container->GetTexture(fileName, D3DFMT_UNKNOWN);
    // The held handle is left as it is when the container gives back the same texture; a different
    // result, including an empty one, replaces it.
    if (texture.get() != m_texture.get()) {
        m_texture = texture;
    }
}

SharedPtr<CTexture> Renderable::getTexture() const
{
    return m_texture;
}

} // namespace Scene
