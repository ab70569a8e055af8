// The shared instanced renderer: every visible copy of a mesh hands its
// world matrix (and, when skinned, its bone matrices) to one
// InstanceRenderObject each frame, which collects them in one batch per
// mesh. A batch draws from the mesh's instance buffer, K copies per draw
// call, with the matrices of K instances at a time in the effect's
// "INSTANCEMATRIXARRAY" (three float4 rows per matrix: its first three
// columns, translation in the fourth component). At most 40 plain
// instances, or 51 / (bones + 1) skinned ones, go into one call, so the
// array never passes 153 rows. A second set of batches feeds the shadow pass.
//
// Batches and their row arrays are kept from frame to frame
// (beginFrame only empties them), so nothing is allocated for an instance
// once its batch exists. Instance buffers are shared by mesh name through
// the InstanceBufferContainer; the last texture given for a mesh in a frame
// is the texture of the whole batch. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/objects/Renderable.h"

#include <memory>
#include <string>
#include <vector>

class CTexture;
class InstanceBuffer;
class Mesh;

struct InstanceBatch {
    // The instance data of this frame, row count in use of capacity.
    std::vector<D3DXVECTOR4> rows;
    int32_t rowCount = 0;
    int32_t rowCapacity = 0;
    // Three rows per matrix: the world matrix, then the bones.
    int32_t rowsPerInstance = 3;
    SharedPtr<InstanceBuffer> buffer;
    // The key of the batch.
    const Mesh* mesh = nullptr;
};

class InstanceRenderObject : public Scene::Renderable {
public:
    static constexpr int32_t kPlainPerDraw = 40;
    static constexpr int32_t kMatrixRowLimit = 51; // matrices of one skinned draw call
    static constexpr int32_t kMaxBones = 36;

    // Draws with the scene's effect `effectName` ("OFSIRenderObject" when
    // empty) and shadows with `shadowEffectName` ("OFSI_ShadowMap" when
    // empty); casts shadows.
    InstanceRenderObject(
        const std::string& effectName, CSceneManager* sceneManager, const std::string& shadowEffectName);
    ~InstanceRenderObject() override;

    // One plain instance (world matrix in Direct3D's row-vector form) for
    // the normal or the shadow pass; false for a null mesh or one no
    // instance buffer can be made of.
    bool addInstance(
        const SharedPtr<CTexture>& texture, const D3DXMATRIX& world, const SharedPtr<Mesh>& mesh);
    bool addShadowInstance(
        const SharedPtr<CTexture>& texture, const D3DXMATRIX& world, const SharedPtr<Mesh>& mesh);
    // One skinned instance: the world matrix, then `boneCount` bone matrices.
    // Nothing is added (false) for a null mesh or bone array or a bone count
    // outside 1..36.
    bool addSkinnedInstance(const SharedPtr<CTexture>& texture, const D3DXMATRIX& world,
        const D3DXMATRIX* bones, int32_t boneCount, const SharedPtr<Mesh>& mesh);
    bool addShadowSkinnedInstance(const SharedPtr<CTexture>& texture, const D3DXMATRIX& world,
        const D3DXMATRIX* bones, int32_t boneCount, const SharedPtr<Mesh>& mesh);

    // Every batch of both lists to row count 0; arrays and buffers stay.
    void beginFrame(const CBaseCamera* camera) override;
    // Always: the copies are queued by objects of later layers after the
    // scene asked, and an empty batch draws nothing.
    bool isVisible(const CBaseCamera* camera) override;
    // The shadow batches when the effect is this object's shadow effect,
    // else the normal ones.
    void Render(Effect* effect) override;
    // Draws the batches through the effect's "INSTANCEMATRIXARRAY"; nothing
    // without a compiled effect or that parameter.
    void renderBatches(const std::vector<std::unique_ptr<InstanceBatch>>& batches, Effect* effect);

    const std::vector<std::unique_ptr<InstanceBatch>>& getBatches() const { return m_batches; }
    const std::vector<std::unique_ptr<InstanceBatch>>& getShadowBatches() const { return m_shadowBatches; }

private:
    bool add(std::vector<std::unique_ptr<InstanceBatch>>& batches, const SharedPtr<CTexture>& texture,
        const D3DXMATRIX& world, const D3DXMATRIX* bones, int32_t boneCount, const SharedPtr<Mesh>& mesh);
    InstanceBatch* findOrMakeBatch(std::vector<std::unique_ptr<InstanceBatch>>& batches,
        const SharedPtr<CTexture>& texture, int32_t matrices, const SharedPtr<Mesh>& mesh);

    std::vector<std::unique_ptr<InstanceBatch>> m_batches;
    std::vector<std::unique_ptr<InstanceBatch>> m_shadowBatches;
};
