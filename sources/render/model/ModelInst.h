// Model instances: one Scene::Model placed in a scene, with its world
// matrix, optional bone matrices, a bounding sphere for the octree
// (category 0) and one material reference per subset.
//
// Instances do not draw one by one. Once per frame the scene's render pass
// asks for every visible instance (findVisible), which fans their subsets
// out into 20 numbered draw queues of fixed size, and then moves chosen
// queues into the draw queue (collectQueue), nearest or farthest first
// where asked. All per-frame storage is fixed process-wide: the queues, the
// octree result and the draw queue; nothing is allocated per frame. Queue
// items point into models and instances, which must not be released
// between a search and the collects of the same frame.
//
// Matrices: the world matrix of the Renderable base is in column-vector
// form; the floats the effects receive (world matrix and bone palette) are
// its transposed, row-vector form. Main thread only; the queues are shared
// by all scenes.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/math/Matrix4.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"
#include "render/effects/EffectMaterial.h"
#include "render/model/Model.h"
#include "render/objects/Renderable.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class GeometryBinding;

namespace Scene {

class VisibiltyMgr;

// The pose of one bone, written by the owner's animation.
struct BoneTransform {
    Quaternion rotation;
    Vector3 position;
    // Raised by whoever changes the pose; the next updateWorldMatrix rebuilds that bone.
    bool dirty = true;
};

struct ModelQueueItem {
    Vector3 referencePosition;
    GeometryBinding* geometry;
    EffectMaterialRef* material;
    float distanceSquared;
};

class ModelInst : public Renderable {
public:
    static constexpr int32_t kQueueCount = 20;
    // The queue override that lets every subset go to its material's queue.
    static constexpr int32_t kNoQueueOverride = 20;
    enum CollectMode : int32_t { Unsorted = 0, NearestFirst = 1, FarthestFirst = 2 };

    // No model, queue override 20.
    explicit ModelInst(CSceneManager* sceneManager = nullptr);
    ~ModelInst() override;

    // Holds the container's model of that name (dropping the previous one),
    // sets category 0, makes the bone matrices and transforms, and sets up
    // one material reference per subset. False (logged by the loader) when
    // the model cannot be had; the instance then draws nothing.
    bool setModel(const std::string& name);
    // Drops the model, the bone matrices and transforms; bone count 0.
    void release();

    // Orientation and position to the world matrix, dirty bones to their
    // matrices, and the bounding sphere around the model's box.
    void updateWorldMatrix() override;
    // The bounding sphere against the camera's planes; false without a camera.
    bool isVisible(const CBaseCamera* camera) override;
    ModelInst* asModelInst() override { return this; }

    // Fills the draw queues with the subsets of the instances the octree
    // finds in the camera's view (category 0); nothing without a camera or
    // a visibility manager. Timed as "modelInst find".
    static void findVisible(const CBaseCamera* camera, const VisibiltyMgr* visibilityManager);
    // Appends one queue's (geometry, material) pairs to the draw queue, in
    // queue order (mode 0) or sorted by distance to the camera of the last
    // search (1 nearest first, 2 farthest first). The queue itself stays.
    // Timed as "modelInst collect".
    static void collectQueue(int32_t queue, int32_t mode);
    // The items of a queue from the last search (empty outside 0..19).
    static int32_t queueCount(int32_t queue);
    static int32_t queueCapacity(int32_t queue);
    static const ModelQueueItem* queueItems(int32_t queue);

    const SharedPtr<Model>& getModel() const { return m_model; }
    // The world matrix as the effects receive it (row-vector form).
    const Matrix4& getShaderWorldMatrix() const { return m_shaderWorld; }
    // Bone matrices as the effects receive them: pose x inverse bind, transposed.
    const std::vector<Matrix4>& getBoneMatrices() const { return m_boneMatrices; }
    uint32_t getBoneCount() const { return m_boneCount; }
    std::vector<BoneTransform>& getBoneTransforms() { return m_boneTransforms; }
    EffectMaterialRef& getMaterialRef(size_t subset) { return m_materialRefs[subset]; }

    // An instance with bones is queued at this object's position (its
    // animated owner); not owned. It and the fields after it up to the bone
    // count are what a frame's search reads of every instance it finds: they
    // start a cache line together, so the search loads that line and the
    // entry's first one, never a third.
    alignas(64) const Renderable* referenceObject = nullptr;
    // 20: each subset goes to its material's queue; any other value is the
    // queue of every subset (values outside 0..19 queue nothing).
    int32_t queueOverride = kNoQueueOverride;

private:
    void bindMaterials();

    // In the search's line with the public fields above.
    SharedPtr<Model> m_model;
    uint32_t m_boneCount = 0;
    std::array<EffectMaterialRef, Model::kMaxSubsets> m_materialRefs {};
    Matrix4 m_shaderWorld;
    std::vector<Matrix4> m_boneMatrices;
    std::vector<BoneTransform> m_boneTransforms;
};

} // namespace Scene
