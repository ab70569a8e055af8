/*
 * Gives the base render object its world matrix, visibility answers, level-of-detail choice and
 * user pointer. Visibility comes from the enabled flag, then a sphere copied into the object, then
 * the bounding volume. describeCull follows the same order so the scene can read a record instead
 * of calling, and the setters that change those inputs call refreshCullRecord to keep the record
 * in step.
 */
#include "render/objects/CRenderObject.h"

#include "foundation/math/Frustum.h"
#include "render/camera/CBaseCamera.h"
#include "render/camera/CBoundingSphere.h"
#include "render/objects/CBoundingObject.h"
#include "render/scene/MovableNode.h"
#include "render/texture/CTexture.h"

#include <algorithm>
#include <typeinfo>

CRenderObject::CRenderObject(int32_t kind, CSceneManager* sceneManager)
    : CNamedObject("RO_")
    , CRenderObjectSettings(sceneManager)
    , m_kind(kind)
{
}

CRenderObject::~CRenderObject() = default;

void CRenderObject::getWorldMatrix(Matrix4& out)
{
    if (m_movableNode != nullptr) {
        out = m_movableNode->getWorldMatrix().transpose();
        return;
    }
    if (m_useWorldMatrix) {
        out = m_explicitWorld;
        return;
    }
    Matrix4 translation;
    translation.m[3][0] = m_position.x;
    translation.m[3][1] = m_position.y;
    translation.m[3][2] = m_position.z;
    // In row-vector form the rotation applies first and the translation second; e.g. identity
    // orientation and position (1, 2, 3) give the identity with (1, 2, 3) in row 3.
    out = Matrix4::multiply(m_orientation.toMatrix4().transpose(), translation);
}

bool CRenderObject::setWorldMatrix(const Matrix4& world)
{
    // Stored only; getWorldMatrix uses it once setUseWorldMatrix(true) was called and no node is
    // attached.
    m_explicitWorld = world;
    return true;
}

void CRenderObject::setUseWorldMatrix(bool use)
{
    m_useWorldMatrix = use;
}

void CRenderObject::setDrawFlag(bool draw)
{
    m_drawFlag = draw;
    refreshCullRecord();
}

void CRenderObject::setTextureName(const std::string& name, D3DFORMAT format, uint32_t mipLevels)
{
    // The old name is released only when the texture was loaded.
    if (textureLoaded && !m_textureName.empty()) {
        if (CTextureContainer* container = CTextureContainer::getInstance()) {
            container->ReleaseTexture(m_textureName);
        }
    }
    m_textureName = name;
    m_textureFormat = format;
    m_mipLevels = mipLevels;
}

void CRenderObject::setHighlight(bool)
{
}

void CRenderObject::setOption(bool)
{
}

void CRenderObject::setNamedValue(const std::string&, int32_t*)
{
}

void* CRenderObject::getSelf(void* first, void*, void*)
{
    return first;
}

const Vector3& CRenderObject::getPosition()
{
    if (m_movableNode != nullptr) {
        // The node's transform is brought up to date before its world position is read;
        // onTransformChanged then lets the bounding volume follow, on every call.
        m_movableNode->updateWorldTransform();
        m_position = m_movableNode->getWorldPosition();
        onTransformChanged();
    }
    return m_position;
}

bool CRenderObject::isVisible(const CBaseCamera* camera)
{
    if (!m_enabledFlag) {
        return false;
    }
    // The copied sphere answers only while no node is attached; with a node the volume is moved to
    // the node's position and asked itself.
    if (m_sphereVolume && m_movableNode == nullptr) {
        // The volume's own test on its copy: nothing else is read.
        return camera != nullptr && isSphereInFrustum(camera->getFrustum(), centre, radius);
    }
    if (m_boundingObject == nullptr) {
        return true;
    }
    if (m_movableNode != nullptr) {
        m_boundingObject->centre = m_movableNode->getWorldPosition();
        m_boundingObject->moved = true;
        m_boundingObject->update();
    }
    return m_boundingObject->isInView(camera);
}

void CRenderObject::onBoundingObjectChanged()
{
    // Only the plain sphere: a volume of another kind answers isInView itself.
    CBoundingObject* volume = m_boundingObject.get();
    // Compares the exact dynamic type, so a class derived from CBoundingSphere does not take the
    // copy path.
    m_sphereVolume = volume != nullptr && typeid(*volume) == typeid(CBoundingSphere);
    if (m_sphereVolume) {
        volume->sphereCopy = this;
        centre = volume->centre;
        radius = static_cast<CBoundingSphere*>(volume)->radius;
    }
    refreshCullRecord();
}

void CRenderObject::describeCull(Scene::CullRecord& record)
{
    // The answers of isEnabled and isVisible, in their order.
    if (!answersByRecord()) {
        // Ask makes the scene call isEnabled and isVisible itself.
        record.flags = Scene::CullRecord::Ask;
    } else if (!m_drawFlag || !m_enabledFlag) {
        // isEnabled answers the draw flag and isVisible refuses a disabled object, so either flag
        // off hides it.
        record.flags = Scene::CullRecord::Hidden;
    } else if (m_sphereVolume && m_movableNode == nullptr) {
        record.flags = Scene::CullRecord::Sphere;
    } else if (m_boundingObject == nullptr) {
        // No flags, matching isVisible's true without a volume.
        record.flags = 0;
    } else {
        record.flags = Scene::CullRecord::Ask;
    }
}

void CRenderObject::setEnabled(bool enabled)
{
    m_enabledFlag = enabled;
    setDrawFlag(enabled);
    refreshCullRecord();
}

bool CRenderObject::isEnabled()
{
    return m_drawFlag;
}

void CRenderObject::setAuxFlag(bool flag)
{
    m_auxFlag = flag;
}

bool CRenderObject::getAuxFlag()
{
    return m_auxFlag;
}

void* CRenderObject::setUserPointer(void* pointer)
{
    if (m_userPointers.empty()) {
        // Grows to one slot on first use; until then getUserPointer returns null.
        m_userPointers.resize(1, nullptr);
    }
    void* previous = m_userPointers[0];
    m_userPointers[0] = pointer;
    return previous;
}

void* CRenderObject::getUserPointer() const
{
    return m_userPointers.empty() ? nullptr : m_userPointers[0];
}

void CRenderObject::selectLod(float distance)
{
    // Counts the distances not greater than the argument: with 20 and 50, a distance of 10 gives
    // 0, 20 gives 1 and 60 gives 2. The index can equal the number of distances, and an object
    // with no file for that level draws nothing there.
    m_lodIndex = static_cast<uint32_t>(
        std::upper_bound(m_lodDistances.begin(), m_lodDistances.end(), distance) - m_lodDistances.begin());
}

void CRenderObject::updateLod(const CBaseCamera* camera)
{
    if (camera == nullptr) {
        return;
    }
    // getPosition refreshes the position from the node when one is attached.
    selectLod((camera->getPosition() - getPosition()).length());
}
