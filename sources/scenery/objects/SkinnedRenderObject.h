// Skinned models: SkinnedRenderObject holds one skinned model in levels of
// detail chosen by the camera distance (800 by default), its skeletal
// animations by key (unit state, animation type, variant; a negative
// component matches anything in searches), the current frame and the
// objects hung on its bones. It never draws itself: it queues itself with
// its bone matrices into the scene's shared instanced renderer of its
// effect ("SkinnedRenderObject2", shadows "SMSkinnedRenderObject2").
// SkinnedContainerRO groups the parts of one unit (body, head, kit) and
// plays the same animation, in a random variant, on all of them.
#pragma once

#include "platform/d3d9/D3DXMath.h"
#include "scenery/objects/MovableEncodedRO.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CSkinnedMeshAnimation;
class SkinnedMesh;

class SkinnedRenderObject : public MovableEncodedRO {
public:
    static constexpr float kDefaultLodDistance = 800.0f;

    // Loads a skinned mesh per model name (most detailed first); a later
    // name that gives no mesh uses the level before it.
    SkinnedRenderObject(CSceneManager* sceneManager, const std::vector<std::string>& lodModels,
        float loadParameter, bool castsShadowFlag);
    ~SkinnedRenderObject() override;

    void prepare() override;
    bool isVisible(const CBaseCamera* camera) override;
    // Queues the object; always true, so the scene never lists it alone.
    bool addToInstancing() override;
    void Render(Effect*) override { }
    void Render_cam(CBaseCamera*) override { }
    // Nothing without a mesh; 0 (nothing changes) without an animation of
    // the key; else the animation starts and the type is returned.
    int32_t playAnimation(int32_t state, int32_t type, int32_t variant, int32_t loop) override;
    bool hasAnimation(int32_t state, int32_t type, int32_t variant) override;

    using MovableEncodedRO::addAnimation;
    // Loads the skeletal animation for the current level's mesh and files
    // it under the key, replacing an earlier one; false when it does not load.
    bool addAnimation(const AnimationKey& key, const std::string& fileName);
    // The exact key, else unit state 0; empty when neither is there.
    SharedPtr<CSkinnedMeshAnimation> getAnimation(const AnimationKey& key) const;
    // Entries matching the key with wildcards.
    int32_t countAnimations(const AnimationKey& key) const;
    void removeAnimations(const AnimationKey& key);

    // The bone's matrix at the current frame; the identity for a bone the
    // mesh lacks or without an animation.
    Matrix4 getBoneTransform(const std::string& boneName) const;
    // The current frame's bone matrices; null without an animation.
    const Matrix4* getBonesRenderTransforms() const;
    // False for a bone the mesh lacks; the render object is not owned.
    bool attachToBone(
        const std::string& boneName, const std::string& attachmentName, Scene::Renderable* object);
    // By exact name; null when absent.
    Scene::Renderable* findAttachment(const std::string& attachmentName) const;

    void setLODByDistance(float distance);
    void setLODByCamera(const CBaseCamera* camera);
    void setLodDistances(std::vector<float> distances);

    int32_t getLod() const { return m_lod; }
    const SharedPtr<SkinnedMesh>& getCurrentMesh() const;
    const SharedPtr<CSkinnedMeshAnimation>& getCurrentSkeletalAnimation() const { return m_skeletal; }
    size_t lodCount() const { return m_meshes.size(); }

private:
    struct Attachment {
        std::string name;
        int32_t bone;
        Scene::Renderable* object;
    };

    float m_loadParameter;
    std::vector<float> m_lodDistances { kDefaultLodDistance };
    int32_t m_lod = 0;
    std::vector<Attachment> m_attachments;
    std::vector<std::string> m_lodModels;
    std::vector<SharedPtr<SkinnedMesh>> m_meshes;
    SharedPtr<CSkinnedMeshAnimation> m_skeletal;
    std::map<AnimationKey, SharedPtr<CSkinnedMeshAnimation>> m_skeletalAnimations;
    // The bone matrices handed to the instanced renderer, kept between frames.
    std::vector<D3DXMATRIX> m_boneRows;
};

// Two keys match when every component is equal or either one is negative.
bool animationKeysMatch(const MovableEncodedRO::AnimationKey& a, const MovableEncodedRO::AnimationKey& b);

class SkinnedContainerRO : public MovableEncodedRO {
public:
    explicit SkinnedContainerRO(CSceneManager* sceneManager);
    ~SkinnedContainerRO() override;

    // The container owns the child from now on.
    void addSkinnedObject(SkinnedRenderObject* object, const std::string& meshName, int32_t meshType);
    // Takes the child out (the later ones move up) and deletes it.
    void removeSkinnedObject(SkinnedRenderObject* object);
    // Stopped flag of the container and every child; false when the
    // container's flag had that value already.
    bool setOptionWithChildren(bool stopped);
    // Every child finished (true without children).
    bool allFinished() const;

    void setEffect(const std::string& name) override;
    void prepare() override;
    void setMovableNode(MovableNode* node) override;
    void setEnabled(bool enabled) override;
    bool isVisible(const CBaseCamera* camera) override;
    bool addToInstancing() override;
    void Render(Effect*) override { }
    void Render_cam(CBaseCamera*) override { }
    int32_t playAnimation(int32_t state, int32_t type, int32_t variant, int32_t loop) override;
    void setSpeed(float speed) override;
    // The first child's speed, or the container's own without children.
    float getSpeed() override;
    void setLoop(int32_t loop) override;
    bool hasAnimation(int32_t state, int32_t type, int32_t variant) override;

    const std::vector<std::unique_ptr<SkinnedRenderObject>>& getChildren() const { return m_children; }
    SkinnedRenderObject* findByMeshType(int32_t meshType) const;
    SkinnedRenderObject* findByMeshName(const std::string& meshName) const;
    int32_t getLastVariant() const { return m_lastVariant; }
    uint32_t getVariantCount() const { return m_variantCount; }

private:
    std::vector<std::unique_ptr<SkinnedRenderObject>> m_children;
    std::map<int32_t, SkinnedRenderObject*> m_byMeshType;
    std::map<std::string, SkinnedRenderObject*> m_byMeshName;
    uint32_t m_variantCount = 0;
    int32_t m_lastVariant = -1;
};
