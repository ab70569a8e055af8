/*
 * Implements a skinned model with several levels of detail and keyed skeletal animations, and a
 * container that drives several such models as one unit. A SkinnedRenderObject loads one mesh per
 * level at construction and picks the level from camera distance inside addToInstancing. Each
 * frame prepare advances the current frame and moves the objects attached to bones, then
 * addToInstancing hands that frame's bone matrices to a shared instance renderer.
 * SkinnedContainerRO owns its children and forwards most calls to each of them. In playAnimation
 * it picks one variant and plays that same variant on every child.
 */
#include "scenery/objects/SkinnedRenderObject.h"

#include "foundation/math/Quaternion.h"
#include "foundation/math/RandomTables.h"
#include "foundation/profiler/Profiler.h"
#include "render/RenderMath.h"
#include "render/animation/AnimationContainer.h"
#include "render/animation/CSkinnedMeshAnimation.h"
#include "render/camera/CGameCamera.h"
#include "render/fx/EffectManager.h"
#include "render/instancing/InstanceRenderObject.h"
#include "render/mesh/MeshContainer.h"
#include "render/mesh/SkinnedMesh.h"
#include "render/scene/CSceneManager.h"
#include "render/scene/MovableNode.h"
#include "scenery/objects/OFSRenderObject.h"

#include <algorithm>

namespace {

// Returned by reference from getCurrentMesh when the level is out of range, so the empty pointer
// must outlive every caller; a namespace-scope constant does.
const SharedPtr<SkinnedMesh> kNoMesh;

} // namespace

bool animationKeysMatch(const MovableEncodedRO::AnimationKey& a, const MovableEncodedRO::AnimationKey& b)
{
    for (size_t i = 0; i < a.size(); ++i) {
        // A negative component on either side acts as a wildcard: {3, 5, -1} matches {3, 5, 0} and
        // {3, 5, 2} but not {3, 6, 0}.
        if (a[i] != b[i] && a[i] >= 0 && b[i] >= 0) {
            return false;
        }
    }
    return true;
}

// --- SkinnedRenderObject ---

SkinnedRenderObject::SkinnedRenderObject(CSceneManager* sceneManager,
    const std::vector<std::string>& lodModels, float loadParameter, bool castsShadowFlag)
    : MovableEncodedRO(sceneManager)
    , m_loadParameter(loadParameter)
    , m_lodModels(lodModels)
{
    castsShadow = castsShadowFlag;
    // Sorted here as well as in setLodDistances because setLODByDistance binary-searches the list
    // and needs ascending order.
    std::sort(m_lodDistances.begin(), m_lodDistances.end());
    MeshContainer* meshes = MeshContainer::getInstance();
    for (const std::string& name : m_lodModels) {
        SharedPtr<SkinnedMesh> mesh
            = meshes != nullptr ? meshes->getSkinnedMesh(name, m_loadParameter) : SharedPtr<SkinnedMesh>();
        // A name that yields no mesh reuses the previous level's mesh, so a failing lower level
        // still draws; a failing first name leaves an empty entry, which getCurrentMesh returns as
        // is.
        if (!mesh && !m_meshes.empty()) {
            mesh = m_meshes.back();
        }
        // One entry is pushed per name, keeping m_meshes index-aligned with m_lodModels and with
        // m_lod.
        m_meshes.push_back(mesh);
    }
}

SkinnedRenderObject::~SkinnedRenderObject() = default;

const SharedPtr<SkinnedMesh>& SkinnedRenderObject::getCurrentMesh() const
{
    // m_lod is cast to size_t, so a negative level wraps to a huge value and falls to kNoMesh like
    // any level past the end.
    const auto level = static_cast<size_t>(m_lod);
    return level < m_meshes.size() ? m_meshes[level] : kNoMesh;
}

void SkinnedRenderObject::setLodDistances(std::vector<float> distances)
{
    m_lodDistances = std::move(distances);
    std::sort(m_lodDistances.begin(), m_lodDistances.end());
}

bool SkinnedRenderObject::addAnimation(const AnimationKey& key, const std::string& fileName)
{
    AnimationContainer* animations = AnimationContainer::getInstance();
    if (animations == nullptr) {
        return false;
    }
    SharedPtr<CSkinnedMeshAnimation> animation
        = animations->getSkinnedMeshAnimation(fileName, getCurrentMesh());
    if (!animation) {
        return false;
    }
    m_skeletalAnimations[key] = animation;
    return true;
}

SharedPtr<CSkinnedMeshAnimation> SkinnedRenderObject::getAnimation(const AnimationKey& key) const
{
    auto found = m_skeletalAnimations.find(key);
    if (found == m_skeletalAnimations.end()) {
        // Fallback to unit state 0: a request for {4, 7, 1} with no such entry next tries {0, 7,
        // 1}.
        found = m_skeletalAnimations.find(AnimationKey { 0, key[1], key[2] });
    }
    return found != m_skeletalAnimations.end() ? found->second : SharedPtr<CSkinnedMeshAnimation>();
}

int32_t SkinnedRenderObject::countAnimations(const AnimationKey& key) const
{
    int32_t count = 0;
    for (const auto& entry : m_skeletalAnimations) {
        // A linear scan because wildcards rule out a map lookup: {2, 1, -1} counts every variant
        // of state 2, type 1.
        count += animationKeysMatch(entry.first, key) ? 1 : 0;
    }
    return count;
}

void SkinnedRenderObject::removeAnimations(const AnimationKey& key)
{
    // Same wildcard rule as countAnimations, so {-1, -1, -1} empties the whole table.
    std::erase_if(
        m_skeletalAnimations, [&](const auto& entry) { return animationKeysMatch(entry.first, key); });
}

int32_t SkinnedRenderObject::playAnimation(int32_t state, int32_t type, int32_t variant, int32_t loop)
{
    if (!getCurrentMesh()) {
        return type;
    }
    m_skeletal = getAnimation(AnimationKey { state, type, variant });
    if (!m_skeletal) {
        return 0;
    }
    // m_frameCount is assigned after the base call, so the skeletal animation's frame count is
    // what remains in place.
    MovableEncodedRO::playAnimation(state, type, variant, loop);
    m_frameCount = m_skeletal->getFrameCount();
    return type;
}

bool SkinnedRenderObject::hasAnimation(int32_t state, int32_t type, int32_t variant)
{
    // True when the base class knows the key or a skeletal animation is found, including through
    // the state-0 fallback of getAnimation.
    return MovableEncodedRO::hasAnimation(state, type, variant)
        || getAnimation(AnimationKey { state, type, variant });
}

Matrix4 SkinnedRenderObject::getBoneTransform(const std::string& boneName) const
{
    const SharedPtr<SkinnedMesh>& mesh = getCurrentMesh();
    // -1 is used when there is no mesh, so that case shares the identity path with an unknown
    // bone.
    const int32_t bone = mesh ? mesh->getBoneIndex(boneName) : -1;
    if (bone < 0 || !m_skeletal) {
        return Matrix4::identity();
    }
    return m_skeletal->getBoneTransform(bone, m_currentFrame);
}

const Matrix4* SkinnedRenderObject::getBonesRenderTransforms() const
{
    PROFILE_SCOPE("skin getBonesRenderTransforms");
    // Null when no skeletal animation is playing, which addToInstancing treats as nothing to
    // queue.
    return m_skeletal ? m_skeletal->getFrameMatrices(m_currentFrame) : nullptr;
}

bool SkinnedRenderObject::attachToBone(
    const std::string& boneName, const std::string& attachmentName, Scene::Renderable* object)
{
    const SharedPtr<SkinnedMesh>& mesh = getCurrentMesh();
    const int32_t bone = mesh ? mesh->getBoneIndex(boneName) : -1;
    if (bone < 0) {
        return false;
    }
    // The bone index is resolved once here from the current level's mesh and stored, so prepare
    // does no name lookups per frame.
    m_attachments.push_back(Attachment { attachmentName, bone, object });
    // Keeps the list ordered for the binary search in findAttachment. Among equal names the stable
    // sort keeps attachment order, so findAttachment returns the earliest object attached under a
    // repeated name.
    std::stable_sort(m_attachments.begin(), m_attachments.end(),
        [](const Attachment& a, const Attachment& b) { return a.name < b.name; });
    return true;
}

Scene::Renderable* SkinnedRenderObject::findAttachment(const std::string& attachmentName) const
{
    // lower_bound lands on the first entry not less than the name; the equality check below
    // rejects a neighbour when the name is absent.
    const auto found = std::lower_bound(m_attachments.begin(), m_attachments.end(), attachmentName,
        [](const Attachment& a, const std::string& name) { return a.name < name; });
    return found != m_attachments.end() && found->name == attachmentName ? found->object : nullptr;
}

void SkinnedRenderObject::setLODByDistance(float distance)
{
    PROFILE_SCOPE("skin SetLOD camera");
    // With fewer than two models there is nothing to choose, and the distance list is ignored.
    if (m_lodModels.size() < 2) {
        m_lod = 0;
        return;
    }
    const auto beyond = std::upper_bound(m_lodDistances.begin(), m_lodDistances.end(), distance);
    // The level is the number of thresholds at or below the distance: with thresholds {100, 400}
    // and three models, 250 gives level 1 and 400 or more gives level 2.
    const auto count = static_cast<int32_t>(beyond - m_lodDistances.begin());
    // Clamped to the last model, so extra thresholds never index past m_meshes: the default {800}
    // with two models gives level 1 from 800 on.
    m_lod = std::max(0, std::min(count, static_cast<int32_t>(m_lodModels.size()) - 1));
}

void SkinnedRenderObject::setLODByCamera(const CBaseCamera* camera)
{
    if (m_lodModels.size() < 2 || camera == nullptr) {
        m_lod = 0;
        return;
    }
    const Vector3 position = m_movableNode != nullptr ? m_movableNode->getWorldPosition() : renderPosition;
    setLODByDistance((position - camera->getPosition()).length());
}

void SkinnedRenderObject::prepare()
{
    // A missing animation counts as finished too, and a finished object is neither stepped nor
    // moves its attachments.
    if (!m_skeletal || m_finished) {
        m_finished = true;
        return;
    }
    // The frame is advanced before attachments are placed, so they follow the frame that will be
    // drawn.
    animationStep();
    for (const Attachment& attachment : m_attachments) {
        MovableNode* node = attachment.object != nullptr ? attachment.object->getMovableNode() : nullptr;
        if (node == nullptr || !attachment.object->isEnabled()) {
            continue;
        }
        const Matrix4 bone = m_skeletal->getBoneTransform(attachment.bone, m_currentFrame);
        // The bone matrix carries its translation in the last column (m[0..2][3]), which becomes
        // the attachment's position.
        node->setPosition(Vector3(bone.m[0][3], bone.m[1][3], bone.m[2][3]));
        Matrix4 rotation = bone;
        // The translation column is zeroed so that only the rotation part is left for the
        // quaternion conversion.
        rotation.m[0][3] = 0.0f;
        rotation.m[1][3] = 0.0f;
        rotation.m[2][3] = 0.0f;
        node->setOrientation(Quaternion::fromMatrix4(rotation));
    }
}

bool SkinnedRenderObject::isVisible(const CBaseCamera* camera)
{
    PROFILE_SCOPE("skin isvisible");
    // A frame whose flag is false hides the object. The bound check keeps an out-of-range frame
    // from being read and leaves that case to the base visibility test.
    if (m_skeletal && m_currentFrame < m_skeletal->getFrameCount()
        && !m_skeletal->getFrameFlag(m_currentFrame)) {
        return false;
    }
    return MovableEncodedRO::isVisible(camera);
}

bool SkinnedRenderObject::addToInstancing()
{
    PROFILE_SCOPE("skinobject addToInstancing");
    const CGameCamera* camera = m_sceneManager != nullptr ? m_sceneManager->getCamera() : nullptr;
    {
        PROFILE_SCOPE("skinobject is visible");
        if (!isVisible(camera)) {
            // Visibility is tested before the level is chosen, so hidden objects skip the distance
            // computation.
            return true;
        }
    }
    setLODByCamera(camera);
    const SharedPtr<SkinnedMesh>& mesh = getCurrentMesh();
    if (!mesh || mesh->getBones().empty()) {
        return true;
    }
    const Matrix4* bones = getBonesRenderTransforms();
    if (bones == nullptr) {
        return true;
    }
    PROFILE_SCOPE("skin add");
    Matrix4 world;
    getWorldTransform_(world);
    // The world matrix is transposed before conversion, while the bone matrices below are
    // converted as they are.
    const D3DXMATRIX transposed = toD3DMatrix(world.transpose());
    // Without an effect, or with an effect of empty name, the default renderer name is used.
    const std::string& effectName = m_effect != nullptr ? m_effect->getName() : std::string();
    InstanceRenderObject* renderer = m_sceneManager->getInstanceRenderObj(
        effectName.empty() ? "SkinnedRenderObject2" : effectName, "SMSkinnedRenderObject2");
    if (renderer == nullptr) {
        return true;
    }
    if (!m_texture && !mesh->getMaterials().empty()) {
        // The texture is taken from the mesh's first material only while none is set, so a texture
        // set earlier wins.
        setTexture(mesh->getMaterials().front().texture.getName());
    }
    const auto boneCount = static_cast<int32_t>(mesh->getBoneCount());
    // m_boneRows is a member, so its storage is reused between frames; resizing to an unchanged
    // bone count does not reallocate.
    m_boneRows.resize(static_cast<size_t>(boneCount));
    for (int32_t b = 0; b < boneCount; ++b) {
        m_boneRows[static_cast<size_t>(b)] = toD3DMatrix(bones[b]);
    }
    // Converted to the base mesh pointer type that the renderer calls take.
    const SharedPtr<Mesh> asMesh = mesh;
    renderer->addSkinnedInstance(m_texture, transposed, m_boneRows.data(), boneCount, asMesh);
    // The object is queued for the shadow pass as well, whatever castsShadow holds.
    renderer->addShadowSkinnedInstance(m_texture, transposed, m_boneRows.data(), boneCount, asMesh);
    return true;
}

// --- SkinnedContainerRO ---

SkinnedContainerRO::SkinnedContainerRO(CSceneManager* sceneManager)
    : MovableEncodedRO(sceneManager)
{
}

SkinnedContainerRO::~SkinnedContainerRO() = default;

void SkinnedContainerRO::addSkinnedObject(
    SkinnedRenderObject* object, const std::string& meshName, int32_t meshType)
{
    if (object == nullptr) {
        return;
    }
    // The container takes ownership through unique_ptr, and the two maps keep raw pointers to the
    // child. A second child with the same mesh type or name overwrites the map entry, yet both
    // stay children.
    m_children.emplace_back(object);
    m_byMeshType[meshType] = object;
    m_byMeshName[meshName] = object;
}

void SkinnedContainerRO::removeSkinnedObject(SkinnedRenderObject* object)
{
    // Map entries are erased before the child itself, so no lookup can return the pointer once
    // erasing the unique_ptr below deletes it.
    std::erase_if(m_byMeshType, [&](const auto& entry) { return entry.second == object; });
    std::erase_if(m_byMeshName, [&](const auto& entry) { return entry.second == object; });
    std::erase_if(
        m_children, [&](const std::unique_ptr<SkinnedRenderObject>& child) { return child.get() == object; });
}

SkinnedRenderObject* SkinnedContainerRO::findByMeshType(int32_t meshType) const
{
    const auto found = m_byMeshType.find(meshType);
    return found != m_byMeshType.end() ? found->second : nullptr;
}

SkinnedRenderObject* SkinnedContainerRO::findByMeshName(const std::string& meshName) const
{
    const auto found = m_byMeshName.find(meshName);
    return found != m_byMeshName.end() ? found->second : nullptr;
}

bool SkinnedContainerRO::setOptionWithChildren(bool stopped)
{
    // Compares against the container's own flag only; the children are set even when this returns
    // false.
    const bool changed = m_stopped != stopped;
    m_stopped = stopped;
    for (const auto& child : m_children) {
        child->setStopped(stopped);
    }
    return changed;
}

bool SkinnedContainerRO::allFinished() const
{
    return std::all_of(
        m_children.begin(), m_children.end(), [](const auto& child) { return child->isFinished(); });
}

void SkinnedContainerRO::setEffect(const std::string& name)
{
    MovableEncodedRO::setEffect(name);
    for (const auto& child : m_children) {
        child->setEffect(name);
    }
}

void SkinnedContainerRO::prepare()
{
    // The container steps its own timer before each child prepares itself.
    animationStep();
    for (const auto& child : m_children) {
        child->prepare();
    }
}

void SkinnedContainerRO::setMovableNode(MovableNode* node)
{
    MovableEncodedRO::setMovableNode(node);
    for (const auto& child : m_children) {
        child->setMovableNode(node);
    }
}

void SkinnedContainerRO::setEnabled(bool enabled)
{
    MovableEncodedRO::setEnabled(enabled);
    for (const auto& child : m_children) {
        child->setEnabled(enabled);
    }
}

bool SkinnedContainerRO::isVisible(const CBaseCamera* camera)
{
    // Visible when any child is, so each child's frame flags and checks decide.
    return std::any_of(
        m_children.begin(), m_children.end(), [&](const auto& child) { return child->isVisible(camera); });
}

bool SkinnedContainerRO::addToInstancing()
{
    PROFILE_SCOPE("skincont addToInstancing");
    for (const auto& child : m_children) {
        // Each child's return value is ignored, and the container answers true.
        child->addToInstancing();
    }
    return true;
}

int32_t SkinnedContainerRO::playAnimation(int32_t state, int32_t type, int32_t variant, int32_t loop)
{
    // The variant count comes from the first child that has any variant of this state and type,
    // since {state, type, -1} matches every variant; with none it stays 0.
    m_variantCount = 0;
    for (const auto& child : m_children) {
        const int32_t count = child->countAnimations(AnimationKey { state, type, -1 });
        if (count != 0) {
            m_variantCount = static_cast<uint32_t>(count);
            break;
        }
    }
    // The container's own animation fields are reset before the children start.
    m_state = state;
    m_type = type;
    m_time = 0.0f;
    m_currentFrame = 0;
    m_loop = loop;
    m_stopped = false;
    int32_t chosen = variant;
    if (chosen < 0) {
        // Truncation picks a variant: with three variants the factor is 2.5, so frand values from
        // 0 up to 1 give 0, 1 or 2.
        chosen = static_cast<int32_t>((static_cast<float>(m_variantCount) - 0.5f) * frand());
        // The random pick is kept only if some child has that variant loaded; otherwise the
        // previous choice is reused, which is -1 until a pick succeeds.
        const bool loaded = std::any_of(m_children.begin(), m_children.end(), [&](const auto& child) {
            const SharedPtr<CSkinnedMeshAnimation> found
                = child->getAnimation(AnimationKey { state, type, chosen });
            return found && found->isLoaded();
        });
        if (!loaded) {
            chosen = m_lastVariant;
        }
    }
    m_lastVariant = chosen;
    // Every child gets the same variant so the parts of one unit animate in step; a child without
    // it just returns 0.
    for (const auto& child : m_children) {
        child->playAnimation(state, type, chosen, loop);
    }
    // The base call gets the chosen variant, not the requested one.
    MovableEncodedRO::playAnimation(state, type, chosen, loop);
    return type;
}

void SkinnedContainerRO::setSpeed(float speed)
{
    // Only the children get the speed; getSpeed reads it back from the first child.
    for (const auto& child : m_children) {
        child->setSpeed(speed);
    }
}

float SkinnedContainerRO::getSpeed()
{
    // A container without parts answers its own speed rather than read a
    // first child that is not there.
    return m_children.empty() ? m_speed : m_children.front()->getSpeed();
}

void SkinnedContainerRO::setLoop(int32_t loop)
{
    MovableEncodedRO::setLoop(loop);
    for (const auto& child : m_children) {
        child->setLoop(loop);
    }
}

bool SkinnedContainerRO::hasAnimation(int32_t state, int32_t type, int32_t variant)
{
    // True when any child has the animation, each child through its own state-0 fallback.
    return std::any_of(m_children.begin(), m_children.end(),
        [&](const auto& child) { return child->hasAnimation(state, type, variant); });
}
