/*
 * Collects the matrices of instanced copies each frame and draws them. The add methods find or
 * make one batch per mesh in either the normal or the shadow list, each batch holding an instance
 * buffer shared by mesh name. The copy's world and bone matrices are appended as three float4 rows
 * each. beginFrame resets the row counts without freeing anything. Render chooses a list by
 * effect, and renderBatches uploads the rows one call's worth of copies at a time and draws the
 * buffer's first subset, cut down to the copies that remain.
 */
#include "render/instancing/InstanceRenderObject.h"

#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "render/fx/EffectManager.h"
#include "render/instancing/InstanceBuffer.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/MeshContainer.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"

#include <algorithm>

namespace {

// Skinned copies carry 1..36 bones; the mesh and the bones must be there.
bool acceptsBones(const SharedPtr<Mesh>& mesh, const D3DXMATRIX* bones, int32_t boneCount)
{
    // A bad count is logged; a null mesh or bone array is refused without a log.
    if (boneCount < 1 || boneCount > InstanceRenderObject::kMaxBones) {
        logWarning("Instanced drawing: a skinned copy of %d bones is refused (1..%d)", boneCount,
            InstanceRenderObject::kMaxBones);
        return false;
    }
    return mesh && bones != nullptr;
}

constexpr const char* kDefaultEffect = "OFSIRenderObject";
constexpr const char* kDefaultShadowEffect = "OFSI_ShadowMap";
constexpr size_t kFirstBatchCapacity = 10;

// The first three columns of the matrix, translation in the fourth component.
D3DXVECTOR4* writeMatrixRows(const D3DXMATRIX& m, D3DXVECTOR4* rows)
{
    // Each row holds one column of the row-vector matrix, so dot(row, (x, y, z, 1)) gives one
    // world coordinate; the fourth column is dropped.
    rows[0] = D3DXVECTOR4 { m.m[0][0], m.m[1][0], m.m[2][0], m.m[3][0] };
    rows[1] = D3DXVECTOR4 { m.m[0][1], m.m[1][1], m.m[2][1], m.m[3][1] };
    rows[2] = D3DXVECTOR4 { m.m[0][2], m.m[1][2], m.m[2][2], m.m[3][2] };
    // Returns the next free row, so a world matrix and its bones can be chained.
    return rows + 3;
}

Effect* sceneEffect(CSceneManager* scene, const std::string& name, const char* fallback)
{
    if (scene == nullptr || scene->getEffectManager() == nullptr) {
        return nullptr;
    }
    // An empty name picks the fallback; without a scene or effect manager the effect stays null.
    return scene->getEffectManager()->findEffect(name.empty() ? fallback : name);
}

} // namespace

InstanceRenderObject::InstanceRenderObject(
    const std::string& effectName, CSceneManager* sceneManager, const std::string& shadowEffectName)
    : Scene::Renderable(sceneManager)
{
    m_effect = sceneEffect(sceneManager, effectName, kDefaultEffect);
    m_shadowEffect = sceneEffect(sceneManager, shadowEffectName, kDefaultShadowEffect);
    castsShadow = true;
}

InstanceRenderObject::~InstanceRenderObject() = default;

InstanceBatch* InstanceRenderObject::findOrMakeBatch(std::vector<std::unique_ptr<InstanceBatch>>& batches,
    const SharedPtr<CTexture>& texture, int32_t matrices, const SharedPtr<Mesh>& mesh)
{
    // Batches are keyed by mesh pointer alone; the first call for a mesh fixes its layout,
    // per-draw count and rows per instance.
    for (const std::unique_ptr<InstanceBatch>& batch : batches) {
        if (batch->mesh == mesh.get()) {
            return batch.get();
        }
    }
    if (batches.capacity() == 0) {
        batches.reserve(kFirstBatchCapacity);
    }
    auto batch = std::make_unique<InstanceBatch>();
    batch->mesh = mesh.get();
    batch->rowsPerInstance = 3 * matrices;
    InstanceBufferDesc desc;
    desc.name = mesh->getName();
    desc.meshes.push_back(mesh);
    desc.texture = texture;
    // Plain copies go 40 per call; skinned ones split the 51 matrices between copies, e.g. 2 bones
    // make 3 matrices, so 17 copies per call and 153 rows.
    desc.instancesPerDraw = matrices == 1 ? kPlainPerDraw : kMatrixRowLimit / matrices;
    desc.matricesPerInstance = matrices;
    const D3DVERTEXELEMENT9* declaration
        = matrices == 1 ? InstanceBuffer::plainDeclaration() : InstanceBuffer::skinnedDeclaration();
    int32_t count = 0;
    // The loop copies up to and including the closing element, so count includes D3DDECL_END, e.g.
    // 5 for the plain layout.
    do {
        desc.elements[count] = declaration[count];
    } while (declaration[count++].Type != D3DDECLTYPE_UNUSED);
    desc.elementCount = count;
    // A missing container or a failed build leaves buffer empty, but the batch is still stored, so
    // later adds for this mesh return false at once.
    batch->buffer = ResourceRef::get(desc, InstanceBufferContainer::getInstance());
    batches.push_back(std::move(batch));
    return batches.back().get();
}

bool InstanceRenderObject::add(std::vector<std::unique_ptr<InstanceBatch>>& batches,
    const SharedPtr<CTexture>& texture, const D3DXMATRIX& world, const D3DXMATRIX* bones, int32_t boneCount,
    const SharedPtr<Mesh>& mesh)
{
    const int32_t matrices = boneCount + 1;
    InstanceBatch* batch = findOrMakeBatch(batches, texture, matrices, mesh);
    if (!batch->buffer) {
        return false;
    }
    // The texture sits in the shared buffer's description, so the last texture given for a mesh
    // applies to every batch using that buffer.
    if (batch->buffer->desc.texture.get() != texture.get()) {
        batch->buffer->desc.texture = texture;
    }
    const int32_t rows = 3 * matrices;
    // Capacity grows to rows plus twice the old capacity, e.g. 0, 3, 9, 21 for plain copies, and
    // is never shrunk.
    if (batch->rowCapacity < batch->rowCount + rows) {
        batch->rowCapacity = rows + 2 * batch->rowCapacity;
        batch->rows.resize(static_cast<size_t>(batch->rowCapacity));
    }
    D3DXVECTOR4* out = writeMatrixRows(world, batch->rows.data() + batch->rowCount);
    for (int32_t b = 0; b < boneCount; ++b) {
        out = writeMatrixRows(bones[b], out);
    }
    batch->rowCount += rows;
    return true;
}

bool InstanceRenderObject::addInstance(
    const SharedPtr<CTexture>& texture, const D3DXMATRIX& world, const SharedPtr<Mesh>& mesh)
{
    PROFILE_SCOPE("instance addInstance1");
    if (!mesh) {
        return false;
    }
    PROFILE_SCOPE("instance add1");
    return add(m_batches, texture, world, nullptr, 0, mesh);
}

bool InstanceRenderObject::addShadowInstance(
    const SharedPtr<CTexture>& texture, const D3DXMATRIX& world, const SharedPtr<Mesh>& mesh)
{
    PROFILE_SCOPE("instance addShadowInstance1");
    if (!mesh) {
        return false;
    }
    PROFILE_SCOPE("instance add1");
    return add(m_shadowBatches, texture, world, nullptr, 0, mesh);
}

bool InstanceRenderObject::addSkinnedInstance(const SharedPtr<CTexture>& texture, const D3DXMATRIX& world,
    const D3DXMATRIX* bones, int32_t boneCount, const SharedPtr<Mesh>& mesh)
{
    PROFILE_SCOPE("instance addInstance2");
    if (!acceptsBones(mesh, bones, boneCount)) {
        return false;
    }
    PROFILE_SCOPE("instance add2");
    return add(m_batches, texture, world, bones, boneCount, mesh);
}

bool InstanceRenderObject::addShadowSkinnedInstance(const SharedPtr<CTexture>& texture,
    const D3DXMATRIX& world, const D3DXMATRIX* bones, int32_t boneCount, const SharedPtr<Mesh>& mesh)
{
    PROFILE_SCOPE("instance addShadowInstance2");
    if (!acceptsBones(mesh, bones, boneCount)) {
        return false;
    }
    PROFILE_SCOPE("ddd");
    return add(m_shadowBatches, texture, world, bones, boneCount, mesh);
}

void InstanceRenderObject::beginFrame(const CBaseCamera*)
{
    for (const std::unique_ptr<InstanceBatch>& batch : m_batches) {
        // Only the counts reset; the rows, their capacities and the buffers carry over to the next
        // frame.
        batch->rowCount = 0;
    }
    for (const std::unique_ptr<InstanceBatch>& batch : m_shadowBatches) {
        batch->rowCount = 0;
    }
}

bool InstanceRenderObject::isVisible(const CBaseCamera*)
{
    return true;
}

void InstanceRenderObject::Render(Effect* effect)
{
    PROFILE_SCOPE("InstanceRenderObject::Render");
    // Only pointer equality with the shadow effect selects the shadow list; a null effect reaches
    // renderBatches, which returns at once.
    renderBatches(effect != nullptr && effect == m_shadowEffect ? m_shadowBatches : m_batches, effect);
}

void InstanceRenderObject::renderBatches(
    const std::vector<std::unique_ptr<InstanceBatch>>& batches, Effect* effect)
{
    if (batches.empty() || effect == nullptr || effect->getD3DEffect() == nullptr) {
        return;
    }
    ID3DXEffect* d3dEffect = effect->getD3DEffect();
    D3DXHANDLE matrixArray = d3dEffect->GetParameterBySemantic(nullptr, "INSTANCEMATRIXARRAY");
    if (matrixArray == nullptr) {
        return;
    }
    effect->setVector(
        SemanticMatDiffuse, D3DXVECTOR4 { parameters[0], parameters[1], parameters[2], parameters[3] });
    effect->setVector(
        SemanticMatAmbient, D3DXVECTOR4 { parameters[4], parameters[5], parameters[6], parameters[7] });
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The world matrix is identity because every vertex takes its transform from the matrix array
    // by its slot.
    effect->setWorld(identity);
    IDirect3DDevice9* device = m_sceneManager != nullptr ? m_sceneManager->getDevice() : nullptr;
    if (device == nullptr) {
        return;
    }
    for (const std::unique_ptr<InstanceBatch>& batch : batches) {
        PROFILE_SCOPE("InstanceRenderObject::render_::cycle");
        const InstanceBuffer* buffer = batch->buffer.get();
        if (buffer == nullptr || !buffer->isLoaded() || buffer->subsets.empty()) {
            continue;
        }
        const InstanceSubset& first = buffer->subsets.front();
        effect->setModelTexture(buffer->desc.texture);
        // The stream state is bound before the row check, so even a batch with no copies this
        // frame binds its buffers.
        device->SetVertexDeclaration(buffer->declaration);
        device->SetStreamSource(0, buffer->vertexBuffer, 0, static_cast<UINT>(buffer->stride));
        device->SetIndices(buffer->indexBuffer);
        if (batch->rowCount < batch->rowsPerInstance) {
            continue;
        }
        // E.g. 85 plain copies at 40 per draw give calls = 2, and the loop runs k = 0, 1, 2,
        // drawing 40, 40 and 5; with exactly 80, the third pass has 0 primitives and draws
        // nothing.
        const int32_t instances = batch->rowCount / batch->rowsPerInstance;
        const int32_t calls = instances / buffer->instancesPerDraw;
        int32_t remaining = instances;
        for (int32_t k = 0; k <= calls; ++k) {
            // Each call reuses the first subset, whose copies take slots 0 upward, so call k
            // uploads its own copies' rows to the start of the array.
            const int32_t count = std::min(remaining, first.instanceCount);
            const int32_t firstRow
                = std::min(first.instanceCount * batch->rowsPerInstance * k, batch->rowCount - 1);
            d3dEffect->SetVectorArray(matrixArray, batch->rows.data() + firstRow,
                static_cast<UINT>(count * batch->rowsPerInstance));
            effect->commitChanges();
            int32_t primitives = first.primitiveCount;
            if (remaining < first.instanceCount) {
                // A partial call draws only the leading copies' triangles: 40 copies of 12
                // triangles make 480, and 5 remaining copies give 5 * 480 / 40 = 60.
                primitives = remaining * primitives / first.instanceCount;
            }
            if (primitives != 0) {
                device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, first.firstVertex, 0,
                    static_cast<UINT>(first.vertexCount), static_cast<UINT>(first.startIndex),
                    static_cast<UINT>(primitives));
                if (m_sceneManager != nullptr) {
                    m_sceneManager->trianglesThisFrame += primitives;
                }
            }
            remaining -= count;
        }
    }
}
