/*
 * Draws the three static-model kinds. OFSRenderObject loads its mesh from the mesh container on
 * construction or first use, takes the first named material texture and keeps a world-space sphere
 * built from the mesh's local one; Render sets world and texture and draws two subsets.
 * OFSIRenderObject turns the instance buffer's subsets into parts with consecutive matrix slots,
 * culls with a box around the copies' translations and draws each part in one indexed call with
 * its slots uploaded to the effect. MiscRenderObject queries the scene's octree each frame and
 * queues each visible miscellaneous object, and its shadow, into its instanced renderer.
 */
#include "scenery/objects/OFSRenderObject.h"

#include "foundation/profiler/Profiler.h"
#include "render/RenderMath.h"
#include "render/camera/CGameCamera.h"
#include "render/fx/EffectManager.h"
#include "render/instancing/InstanceBuffer.h"
#include "render/instancing/InstanceRenderObject.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/MeshContainer.h"
#include "render/octree/LOctree.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"

#include <algorithm>

namespace {

Scene::VisibleQueryResult& miscsInView()
{
    // One result object serves every call and is cleared before each query, so its storage is
    // reused across frames.
    static auto result = std::make_unique<Scene::VisibleQueryResult>();
    return *result;
}

} // namespace

SharedPtr<CTexture> firstMaterialTexture(const Mesh& mesh)
{
    const std::vector<MeshMaterial>& materials = mesh.getMaterials();
    // Only the front material is used, even when its texture is empty.
    return materials.empty() ? SharedPtr<CTexture>() : materials.front().texture.get();
}

// --- OFSRenderObject ---

OFSRenderObject::OFSRenderObject(CSceneManager* sceneManager, const std::string& modelFile)
    : MovableEncodedRO(sceneManager)
    , m_modelFile(modelFile)
{
    setEffect("OFSRenderObject");
    castsShadow = true;
    // Loaded here so texture and bounds are set before the first draw; Render calls getMesh again
    // in case this failed.
    getMesh();
}

OFSRenderObject::~OFSRenderObject() = default;

SharedPtr<Mesh> OFSRenderObject::getMesh()
{
    // A failed load leaves m_mesh empty, so each later call tries again.
    if (!m_mesh && !m_modelFile.empty()) {
        loadMesh();
    }
    return m_mesh;
}

void OFSRenderObject::loadMesh()
{
    MeshContainer* meshes = MeshContainer::getInstance();
    m_mesh = meshes != nullptr ? meshes->getMesh(m_modelFile, m_meshScale) : SharedPtr<Mesh>();
    if (!m_mesh) {
        return;
    }
    std::string texture;
    // The first material with a named texture supplies the object's texture; with none named, an
    // empty name is set.
    for (const MeshMaterial& material : m_mesh->getMaterials()) {
        if (!material.texture.getName().empty()) {
            texture = material.texture.getName();
            break;
        }
    }
    setTexture(texture);
    m_localCentre = m_mesh->getBoundingSphere().centre;
    m_meshSphere.radius = m_mesh->getBoundingSphere().radius;
    updateBounds();
}

void OFSRenderObject::updateBounds()
{
    Matrix4 world;
    getWorldTransform_(world);
    const Vector3& c = m_localCentre;
    // The local centre times the world matrix as a column vector, translation in the fourth
    // column, divided by w when w is non-zero.
    const float x = world.m[0][0] * c.x + world.m[0][1] * c.y + world.m[0][2] * c.z + world.m[0][3];
    const float y = world.m[1][0] * c.x + world.m[1][1] * c.y + world.m[1][2] * c.z + world.m[1][3];
    const float z = world.m[2][0] * c.x + world.m[2][1] * c.y + world.m[2][2] * c.z + world.m[2][3];
    const float w = world.m[3][0] * c.x + world.m[3][1] * c.y + world.m[3][2] * c.z + world.m[3][3];
    m_meshSphere.centre = w != 0.0f ? Vector3(x / w, y / w, z / w) : Vector3(x, y, z);
    // Marks the sphere moved so update works from the new centre.
    m_meshSphere.moved = true;
    m_meshSphere.update();
}

void OFSRenderObject::Render(Effect* effect)
{
    PROFILE_SCOPE("OFSRenderObject::Render");
    getMesh();
    if (!m_texture || effect == nullptr) {
        return;
    }
    Matrix4 world;
    getWorldTransform_(world);
    // Transposed because the effect takes Direct3D's row-vector matrices.
    effect->setWorld(toD3DMatrix(world.transpose()));
    effect->setModelTexture(m_texture);
    effect->commitChanges();
    if (m_mesh && m_mesh->getD3DMesh() != nullptr) {
        m_mesh->getD3DMesh()->DrawSubset(0);
        m_mesh->getD3DMesh()->DrawSubset(1);
        if (m_sceneManager != nullptr) {
            // Adds the face count of the whole mesh.
            m_sceneManager->trianglesThisFrame += static_cast<int32_t>(m_mesh->getFaceCount());
        }
    }
}

// --- OFSIRenderObject ---

OFSIRenderObject::OFSIRenderObject(
    uint32_t count, CSceneManager* sceneManager, bool castsShadowFlag, const SharedPtr<InstanceBuffer>& mesh)
    : Scene::Renderable(sceneManager)
    , m_capacity(count)
    , m_activeCount(count)
    , m_mesh(mesh)
{
    castsShadow = castsShadowFlag;
    setEffect("OFSIRenderObject");
    // Kept apart from m_effect, which setEffect has just filled.
    m_instanceEffect = m_effect;
    if (sceneManager != nullptr && sceneManager->getEffectManager() != nullptr) {
        m_shadowEffect = sceneManager->getEffectManager()->getEffect("OFSI_ShadowMap");
    }
    if (!m_mesh) {
        return;
    }
    int32_t slots = 0;
    for (const InstanceSubset& subset : m_mesh->subsets) {
        OFSIPart part;
        part.startIndex = subset.startIndex;
        part.primitiveCount = subset.primitiveCount;
        // Slots are numbered across parts: subsets with 4 and 2 copies get first slots 0 and 4,
        // six slots and 18 rows in all.
        part.firstSlot = slots;
        part.slots = subset.instanceCount;
        part.baseVertex = subset.firstVertex;
        part.vertexCount = subset.vertexCount;
        part.copies = subset.instanceCount;
        m_parts.push_back(part);
        slots += subset.instanceCount;
    }
    m_rows.resize(static_cast<size_t>(slots) * kRowsPerInstance);
    for (int32_t slot = 0; slot < slots; ++slot) {
        // Each slot is a 3x4 matrix in three rows, rotation in xyz and translation in w; it starts
        // as the identity with no translation.
        m_rows[static_cast<size_t>(slot) * 3] = D3DXVECTOR4 { 1, 0, 0, 0 };
        m_rows[static_cast<size_t>(slot) * 3 + 1] = D3DXVECTOR4 { 0, 1, 0, 0 };
        m_rows[static_cast<size_t>(slot) * 3 + 2] = D3DXVECTOR4 { 0, 0, 1, 0 };
    }
}

OFSIRenderObject::~OFSIRenderObject() = default;

void OFSIRenderObject::updateBounds()
{
    Vector3 low(1e7f, 1e7f, 1e7f);
    Vector3 high(-1e7f, -1e7f, -1e7f);
    for (const OFSIPart& part : m_parts) {
        // Only the first m_activeCount copies of each part are counted.
        const int32_t used = std::min(static_cast<int32_t>(m_activeCount), part.copies);
        for (int32_t i = 0; i < used; ++i) {
            const size_t row = static_cast<size_t>(part.firstSlot + i) * 3;
            // Stops at a part whose slots run past the rows.
            if (row + 2 >= m_rows.size()) {
                break;
            }
            const Vector3 t(m_rows[row].w, m_rows[row + 1].w, m_rows[row + 2].w);
            // An all-zero translation is taken as an unplaced copy and left out of the box.
            if (t.x == 0.0f && t.y == 0.0f && t.z == 0.0f) {
                continue;
            }
            low = Vector3(std::min(low.x, t.x), std::min(low.y, t.y), std::min(low.z, t.z));
            high = Vector3(std::max(high.x, t.x), std::max(high.y, t.y), std::max(high.z, t.z));
        }
    }
    // With no placed copy the box stays inverted: the centre falls on the origin and the radius is
    // about 1.7e7.
    m_sphere.centre = (low + high) * 0.5f;
    m_sphere.radius = (high - low).length() * 0.5f;
}

bool OFSIRenderObject::isVisible(const CBaseCamera* camera)
{
    if (boundsDirty) {
        updateBounds();
        boundsDirty = false;
    }
    return m_sphere.isInView(camera);
}

void OFSIRenderObject::Render(Effect* effect)
{
    PROFILE_SCOPE("OFSIRenderObject::Render");
    if (effect == nullptr || effect->getD3DEffect() == nullptr || !m_mesh) {
        return;
    }
    ID3DXEffect* d3dEffect = effect->getD3DEffect();
    // Without an effect parameter of this semantic nothing is drawn.
    D3DXHANDLE matrices = d3dEffect->GetParameterBySemantic(nullptr, "INSTANCEMATRIXARRAY");
    if (matrices == nullptr) {
        return;
    }
    if (!textureSet) {
        // The instance buffer's own texture, unless the owner already gave the effect one.
        effect->setModelTexture(m_mesh->desc.texture);
    }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Identity world, since each copy's placement comes from the matrix array.
    effect->setWorld(identity);
    IDirect3DDevice9* device = m_sceneManager != nullptr ? m_sceneManager->getDevice() : nullptr;
    if (device == nullptr) {
        return;
    }
    device->SetVertexDeclaration(m_mesh->declaration);
    device->SetStreamSource(0, m_mesh->vertexBuffer, 0, static_cast<UINT>(m_mesh->stride));
    device->SetIndices(m_mesh->indexBuffer);
    for (const OFSIPart& part : m_parts) {
        const size_t first = static_cast<size_t>(part.firstSlot) * 3;
        const size_t count = static_cast<size_t>(part.slots) * 3;
        if (first + count > m_rows.size()) {
            continue;
        }
        // Uploads only this part's slots, three rows per copy, and commits before the draw.
        d3dEffect->SetVectorArray(matrices, m_rows.data() + first, static_cast<UINT>(count));
        effect->commitChanges();
        int32_t primitives = part.primitiveCount;
        if (part.copies > 0 && static_cast<int32_t>(m_activeCount) < part.copies) {
            // Each copy is given an equal share of the part's primitives: 120 primitives over 4
            // copies with 3 active gives 120 / 4 * 3 = 90.
            primitives = part.primitiveCount / part.copies * static_cast<int32_t>(m_activeCount);
        }
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, part.baseVertex, 0,
            static_cast<UINT>(part.vertexCount), static_cast<UINT>(part.startIndex),
            static_cast<UINT>(primitives));
        // The scene manager is non-null here, as the device came from it.
        m_sceneManager->trianglesThisFrame += primitives;
    }
}

// --- MiscRenderObject ---

MiscRenderObject::MiscRenderObject(CSceneManager* sceneManager)
    : CRenderObject(RenderObjectMisc, sceneManager)
    , m_instances(std::make_unique<InstanceRenderObject>("", sceneManager, ""))
{
    // Drawn through its effect by the scene, never by itself.
    m_auxFlag = true;
    // The instanced renderer's effects become this object's, so the scene draws it with them.
    m_effect = m_instances->getEffect();
    m_shadowEffect = m_instances->getShadowEffect();
}

MiscRenderObject::~MiscRenderObject() = default;

void MiscRenderObject::beginFrame(const CBaseCamera* camera)
{
    m_instances->beginFrame(camera);
}

bool MiscRenderObject::addToInstancing()
{
    const Scene::VisibiltyMgr* octree
        = m_sceneManager != nullptr ? m_sceneManager->getVisibilityManager() : nullptr;
    const CGameCamera* camera = m_sceneManager != nullptr ? m_sceneManager->getCamera() : nullptr;
    if (skip || octree == nullptr || camera == nullptr) {
        return false;
    }
    PROFILE_SCOPE("misc addToInstancing");
    Scene::VisibleQueryResult& found = miscsInView();
    found.clear();
    {
        PROFILE_SCOPE("find visible miscs");
        const Frustum frustum = camera->getFrustum();
        // Only entries under the misc mask come back, which is what makes the casts below to
        // CMiscObjectView hold.
        octree->queryFrustum(frustum, CMiscObjectView::kOctreeMask, found);
    }
    for (int32_t i = 0; i < found.count; ++i) {
        const auto* misc = static_cast<const CMiscObjectView*>(found.entries[i]);
        // Hidden objects and those without a model are not queued.
        const SharedPtr<Mesh> model = misc->isVisible() ? misc->getModel() : SharedPtr<Mesh>();
        if (model) {
            m_instances->addInstance(firstMaterialTexture(*model), misc->getWorldMatrix(), model);
        }
    }
    // Shadows are queued in a second pass over the same result, only for visible objects whose
    // type casts shadows.
    if (m_sceneManager->shadowsEnabled) {
        for (int32_t i = 0; i < found.count; ++i) {
            const auto* misc = static_cast<const CMiscObjectView*>(found.entries[i]);
            const SharedPtr<Mesh> model
                = misc->isVisible() && misc->typeCastsShadow() ? misc->getModel() : SharedPtr<Mesh>();
            if (model) {
                m_instances->addShadowInstance(firstMaterialTexture(*model), misc->getWorldMatrix(), model);
            }
        }
    }
    return false;
}

void MiscRenderObject::Render(Effect* effect)
{
    PROFILE_SCOPE("MiscRenderObject::Render");
    // Hands the effect to the instanced renderer, which holds what addToInstancing queued.
    m_instances->Render(effect);
}
