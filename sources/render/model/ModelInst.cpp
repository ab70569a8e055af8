/*
 * Sorts the subsets of visible model instances into fixed-capacity draw queues and hands them to
 * queueDraw in a chosen order. setModel fetches the shared Model, sizes the per-instance bone
 * arrays and binds each subset's effect material to the transposed world matrix or to a slice of
 * the bone palette. updateWorldMatrix refreshes those matrices and the bounding sphere.
 * findVisible clears the process-wide Queues store, runs the visibility search and fills queue
 * slices. collectQueue, queueCount and queueItems read what the last findVisible left, so they
 * must follow it. Items point into models and instances, so they are valid only while both live.
 */
#include "render/model/ModelInst.h"

#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "render/camera/CBaseCamera.h"
#include "render/drawqueue/DrawQueue.h"
#include "render/effects/EffectCollection.h"
#include "render/mesh/MeshContainer.h"
#include "render/octree/LOctree.h"

#include <algorithm>
#include <bit>

namespace Scene {

namespace {

// Items each queue holds; items for a queue of 0 are dropped.
constexpr std::array<int32_t, ModelInst::kQueueCount> kCapacities
    = { 0, 128, 1024, 1024, 0, 0, 0, 2048, 0, 0, 0, 1024, 1024, 0, 0, 0, 0, 0, 0, 0 };

// Prefix sums give each queue its first slot in the shared item array: queue 2 starts at 128,
// queue 7 at 2176, queue 12 at 5248.
constexpr std::array<int32_t, ModelInst::kQueueCount> startsOf()
{
    std::array<int32_t, ModelInst::kQueueCount> starts {};
    int32_t next = 0;
    for (size_t q = 0; q < starts.size(); ++q) {
        starts[q] = next;
        next += kCapacities[q];
    }
    return starts;
}

constexpr std::array<int32_t, ModelInst::kQueueCount> kStarts = startsOf();
// 6272 items across all queues.
constexpr int32_t kTotalItems = kStarts.back() + kCapacities.back();
// order holds one key per item of a single queue, so this must be at least every capacity; queue
// 7's 2048 is the largest.
constexpr int32_t kLargestQueue = 2048;

// The process-wide per-frame storage of the search and the collects.
struct Queues {
    std::array<ModelQueueItem, kTotalItems> items {};
    std::array<int32_t, ModelInst::kQueueCount> counts {};
    // A sort key per item: the distance's bits above, the item's index below.
    std::array<uint64_t, kLargestQueue> order {};
    VisibleQueryResult found;
    // The search's instances, each asked once.
    std::array<ModelInst*, VisibleQueryResult::kCapacity> instances {};
    Vector3 cameraPosition;
    // Whether the last search filled the queue (or the search result); a
    // filling is logged when it begins, not every frame it lasts.
    std::array<bool, ModelInst::kQueueCount> queueFull {};
    bool foundFull = false;
};

// True when a search fills what was not full after the search before.
bool startsFilling(bool& wasFull, bool isFull)
{
    // A queue that stays full logs only once. After a search that leaves it unfilled, the next
    // fill logs again.
    const bool starts = isFull && !wasFull;
    wasFull = isFull;
    return starts;
}

Queues& queues()
{
    // A function-local static, built on first use and shared by every instance.
    static Queues storage;
    return storage;
}

bool validQueue(int32_t queue)
{
    return queue >= 0 && queue < ModelInst::kQueueCount;
}

Matrix4 poseMatrix(const BoneTransform& bone)
{
    // Translation goes in the last column, the column-vector form that inverseBindMatrices also
    // uses.
    Matrix4 pose = bone.rotation.toMatrix4();
    pose.m[0][3] = bone.position.x;
    pose.m[1][3] = bone.position.y;
    pose.m[2][3] = bone.position.z;
    return pose;
}

} // namespace

ModelInst::ModelInst(CSceneManager* sceneManager)
    : Renderable(sceneManager)
{
    // Material references point at this transposed copy, so refreshing it updates their world
    // value without rebinding.
    m_shaderWorld = m_worldMatrix.transpose();
}

ModelInst::~ModelInst()
{
    release();
}

bool ModelInst::setModel(const std::string& name)
{
    // Releasing first means a name that fails to load leaves the instance with no model and no
    // bones.
    release();
    m_model = Model::getModel(MeshContainer::getInstance(), name);
    category = 0;
    if (!m_model) {
        return false;
    }
    m_boneCount = m_model->totalBoneCount;
    if (m_boneCount != 0) {
        m_boneMatrices.assign(m_boneCount, Matrix4::zero());
        m_boneTransforms.assign(m_boneCount, BoneTransform {});
    }
    bindMaterials();
    return true;
}

void ModelInst::bindMaterials()
{
    // Each subset whose skinningMode is not -1 takes the next boneCount palette matrices: bone
    // counts 3 then 5 take matrices 0–2 and 3–7.
    uint32_t nextBone = 0;
    for (uint32_t i = 0; i < m_model->subsetCount; ++i) {
        const ModelSubset& subset = m_model->subsets[i];
        EffectMaterialRef& ref = m_materialRefs[i];
        // The reference is reset before init so nothing from a previous model's binding survives.
        ref = EffectMaterialRef {};
        ref.init(&m_model->materials[static_cast<size_t>(subset.materialIndex)]);
        EffectCollection* collection = ref.collection();
        if (collection == nullptr) {
            continue;
        }
        if (const int32_t entry = collection->optionEntryOf[13]; entry >= 0) {
            ref.setOptionValue(subset.skinningMode, collection, entry);
        }
        if (subset.skinningMode != -1) {
            // The pointer into m_boneMatrices stays valid because the vector is not resized again
            // until release. A skinned subset with no bones gets null with count 0.
            const float* palette = subset.boneCount > 0 ? m_boneMatrices[nextBone].m[0] : nullptr;
            ref.setObjectValue(ParamWorld, palette, static_cast<uint16_t>(subset.boneCount));
            nextBone += subset.boneCount;
        } else {
            ref.setObjectValue(ParamWorld, m_shaderWorld.m[0], 1);
        }
        if (const int32_t entry = collection->optionEntryOf[20]; entry >= 0) {
            ref.setOptionValue(-1, collection, entry);
        }
    }
}

void ModelInst::release()
{
    m_model = SharedPtr<Model>();
    // Material references point into the model and into this instance's matrices, so they are
    // cleared together with the model.
    m_materialRefs.fill(EffectMaterialRef {});
    m_boneMatrices.clear();
    m_boneMatrices.shrink_to_fit();
    m_boneTransforms.clear();
    m_boneTransforms.shrink_to_fit();
    m_boneCount = 0;
}

void ModelInst::updateWorldMatrix()
{
    Renderable::updateWorldMatrix();
    m_shaderWorld = m_worldMatrix.transpose();
    // Only bones marked dirty are recomputed; the others keep their last matrix.
    for (uint32_t b = 0; b < m_boneCount && m_model; ++b) {
        BoneTransform& bone = m_boneTransforms[b];
        if (!bone.dirty) {
            continue;
        }
        bone.dirty = false;
        // A model-space vertex goes into bone space first, then along the pose.
        m_boneMatrices[b] = (poseMatrix(bone) * m_model->inverseBindMatrices[b]).transpose();
    }
    if (!m_model) {
        return;
    }
    const BoxRanges& box = m_model->box;
    // The box centre is moved into the world, but the radius is measured in model space. A box
    // from (0,0,0) to (2,2,2) gives centre (1,1,1) and radius √3 ≈ 1.73. The empty box gives
    // centre 0 and a radius of about 173205.
    const Vector3 boxCentre((box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f, (box.z0 + box.z1) * 0.5f);
    centre = Vector3::transformCoord(boxCentre, m_worldMatrix);
    radius = (Vector3(box.x1, box.y1, box.z1) - boxCentre).length();
}

bool ModelInst::isVisible(const CBaseCamera* camera)
{
    // Without a camera nothing counts as visible.
    return camera != nullptr && isSphereInFrustum(camera->getFrustum(), centre, radius);
}

void ModelInst::findVisible(const CBaseCamera* camera, const VisibiltyMgr* visibilityManager)
{
    constexpr int32_t kPrefetchAhead = 16;
    PROFILE_SCOPE("modelInst find");
    Queues& q = queues();
    // Cleared before the null check, so a search without a camera or manager leaves every queue
    // empty for this frame.
    q.found.clear();
    q.counts.fill(0);
    if (camera == nullptr || visibilityManager == nullptr) {
        return;
    }
    visibilityManager->queryFrustum(camera->getFrustum(), 1u, q.found);
    q.cameraPosition = camera->getPosition();
    // A result at capacity counts as full, since entries beyond it may have been lost.
    if (startsFilling(q.foundFull, q.found.count >= VisibleQueryResult::kCapacity)) {
        logWarning("Model instances: the search found %d entries or more; the rest are not drawn",
            VisibleQueryResult::kCapacity);
    }
    // The instances lie anywhere in memory. The search loaded their first
    // lines; each is asked what it is and the lines of the fields the queues
    // take are asked for, to be read once all have been asked.
    const int32_t found = q.found.count;
    for (int32_t i = 0; i < found; ++i) {
        if (i + kPrefetchAhead < found) {
            __builtin_prefetch(q.found.entries[i + kPrefetchAhead]);
        }
        // Entries that are not model instances give null and are skipped in the second pass.
        ModelInst* instance = q.found.entries[i]->asModelInst();
        q.instances[static_cast<size_t>(i)] = instance;
        if (instance != nullptr) {
            __builtin_prefetch(&instance->renderPosition);
            __builtin_prefetch(&instance->referenceObject);
        }
    }
    std::array<bool, kQueueCount> overflowing {};
    for (int32_t i = 0; i < found; ++i) {
        ModelInst* instance = q.instances[static_cast<size_t>(i)];
        if (instance == nullptr || !instance->m_model) {
            continue;
        }
        const Model& model = *instance->m_model;
        // An instance with bones and a reference object is placed by that object's render position
        // rather than its own.
        const Vector3& reference = instance->m_boneCount != 0 && instance->referenceObject != nullptr
            ? instance->referenceObject->renderPosition
            : instance->renderPosition;
        for (uint32_t s = 0; s < model.subsetCount; ++s) {
            const ModelSubset& subset = model.subsets[s];
            // A queue override sends every subset of the instance to one queue, whatever its
            // material says.
            const int32_t queue = instance->queueOverride != kNoQueueOverride
                ? instance->queueOverride
                : model.materials[static_cast<size_t>(subset.materialIndex)].drawQueue;
            if (!validQueue(queue) || subset.geometry.primitiveCount == 0) {
                continue;
            }
            int32_t& count = q.counts[static_cast<size_t>(queue)];
            // Items past capacity are dropped. Queues with capacity 0 drop every item and are
            // reported as full.
            if (count >= kCapacities[static_cast<size_t>(queue)]) {
                overflowing[static_cast<size_t>(queue)] = true;
                continue;
            }
            // Field by field: a whole item built aside and copied in stalls
            // on reading back its own fresh stores.
            ModelQueueItem& item
                = q.items[static_cast<size_t>(kStarts[static_cast<size_t>(queue)] + count++)];
            item.referencePosition = reference;
            item.geometry = const_cast<GeometryBinding*>(&subset.geometry);
            item.material = &instance->m_materialRefs[s];
            // The distance is filled in by collectQueue, which knows the sort mode.
            item.distanceSquared = 0.0f;
        }
    }
    // The warnings come after all instances are placed, so each full queue logs at most once per
    // search.
    for (int32_t queue = 0; queue < kQueueCount; ++queue) {
        if (startsFilling(q.queueFull[static_cast<size_t>(queue)], overflowing[static_cast<size_t>(queue)])) {
            logWarning("Model instances: queue %d is full at %d subsets; the rest are not drawn", queue,
                kCapacities[static_cast<size_t>(queue)]);
        }
    }
}

void ModelInst::collectQueue(int32_t queue, int32_t mode)
{
    PROFILE_SCOPE("modelInst collect");
    if (!validQueue(queue)) {
        return;
    }
    Queues& q = queues();
    ModelQueueItem* items = &q.items[static_cast<size_t>(kStarts[static_cast<size_t>(queue)])];
    const int32_t count = q.counts[static_cast<size_t>(queue)];
    // Any other mode draws in the order findVisible placed the items.
    if (mode != NearestFirst && mode != FarthestFirst) {
        for (int32_t i = 0; i < count; ++i) {
            queueDraw(items[i].geometry, items[i].material);
        }
        return;
    }
    // A squared distance is never negative, so its bits order as the
    // distances do; the sort then compares plain integers side by side
    // instead of reaching into the items. Equal distances keep queue order.
    const bool farthestFirst = mode == FarthestFirst;
    uint64_t* order = q.order.data();
    for (int32_t i = 0; i < count; ++i) {
        const float distanceSquared = (items[i].referencePosition - q.cameraPosition).lengthSquared();
        items[i].distanceSquared = distanceSquared;
        const uint32_t bits = std::bit_cast<uint32_t>(distanceSquared);
        // The distance's bits go in the high half and the item index in the low half. Distances 4
        // and 9 order 4 first. Farthest-first inverts the bits so 9 sorts first, and ties still
        // fall back to index order.
        order[i] = (static_cast<uint64_t>(farthestFirst ? ~bits : bits) << 32) | static_cast<uint32_t>(i);
    }
    std::sort(order, order + count);
    for (int32_t i = 0; i < count; ++i) {
        // The low 32 bits of the key recover the item's index.
        const ModelQueueItem& item = items[static_cast<uint32_t>(order[i])];
        queueDraw(item.geometry, item.material);
    }
}

int32_t ModelInst::queueCount(int32_t queue)
{
    // An invalid queue reports 0 items.
    return validQueue(queue) ? queues().counts[static_cast<size_t>(queue)] : 0;
}

int32_t ModelInst::queueCapacity(int32_t queue)
{
    return validQueue(queue) ? kCapacities[static_cast<size_t>(queue)] : 0;
}

const ModelQueueItem* ModelInst::queueItems(int32_t queue)
{
    // Returns the queue's first item. Its item count comes from queueCount, and the items last
    // until the next findVisible.
    return validQueue(queue) ? &queues().items[static_cast<size_t>(kStarts[static_cast<size_t>(queue)])]
                             : nullptr;
}

} // namespace Scene
