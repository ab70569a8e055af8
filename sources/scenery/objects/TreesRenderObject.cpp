/*
 * Draws all of the map's trees as one instanced batch. Each frame addToInstancing queries the
 * scene's octree with the camera frustum and keeps the hits in a process-wide result that
 * visibleTrees exposes. It then queues every hit tree's first mesh level into the object's own
 * instance renderer, plus a shadow copy while shadows are on. Render draws that batch, with alpha
 * to coverage switched on around it when the device offers it and the cvar asks for it. beginFrame
 * only forwards the camera to the instance renderer.
 */
#include "scenery/objects/TreesRenderObject.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/profiler/Profiler.h"
#include "render/RenderMath.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/camera/CGameCamera.h"
#include "render/instancing/InstanceRenderObject.h"
#include "render/mesh/Mesh.h"
#include "render/octree/LOctree.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"
#include "scenery/objects/OFSRenderObject.h"
#include "scenery/trees/CTacticTree.h"
#include "scenery/trees/CTreeContainer.h"
#include "scenery/trees/CTreeManager.h"

namespace {

Scene::VisibleQueryResult& treesInView()
{
    // Allocated once and kept for the process and shared by every TreesRenderObject, so one
    // object's query overwrites another's.
    static auto result = std::make_unique<Scene::VisibleQueryResult>();
    return *result;
}

// Whether the device offers alpha to coverage: asked once per process.
bool alphaToCoverageOffered(IDirect3DDevice9* device)
{
    // -1 means not yet asked; it becomes 0 before querying so that a failed query is remembered
    // too and never retried.
    static int answer = -1;
    if (answer < 0) {
        answer = 0;
        IDirect3D9* direct3D = nullptr;
        if (device != nullptr && SUCCEEDED(device->GetDirect3D(&direct3D)) && direct3D != nullptr) {
            // The four-character code is passed as a surface format, and success means the switch
            // is offered.
            answer
                = SUCCEEDED(direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                      0, D3DRTYPE_SURFACE, static_cast<D3DFORMAT>(TreesRenderObject::kAlphaToCoverage)))
                ? 1
                : 0;
            // GetDirect3D adds a reference, released here.
            direct3D->Release();
        }
    }
    return answer == 1;
}

D3DXMATRIX transposedRenderMatrix(const CTacticTree& tree)
{
    return toD3DMatrix(tree.getRenderMatrix().transpose());
}

} // namespace

TreesRenderObject::TreesRenderObject(CSceneManager* sceneManager)
    : CRenderObject(RenderObjectMisc, sceneManager)
    , m_instances(
          std::make_unique<InstanceRenderObject>("TreesRenderObject", sceneManager, "Trees_ShadowMap"))
{
    castsShadow = true;
    // Drawn through its effect by the scene, never by itself.
    m_auxFlag = true;
    // The scene draws the trees with the instance renderer's effects, so those are reused rather
    // than created here.
    m_effect = m_instances->getEffect();
    m_shadowEffect = m_instances->getShadowEffect();
}

TreesRenderObject::~TreesRenderObject()
{
    // Clears the shared result so visibleTrees does not report trees found by a destroyed object.
    treesInView().clear();
}

const Scene::VisibleQueryResult& TreesRenderObject::visibleTrees()
{
    return treesInView();
}

void TreesRenderObject::beginFrame(const CBaseCamera* camera)
{
    m_instances->beginFrame(camera);
}

bool TreesRenderObject::addToInstancing()
{
    PROFILE_SCOPE("trees addToInstancing");
    const CTreeContainer* container = CTreeContainer::getInstance();
    if (container == nullptr || container->treeCount() == 0 || !cv_tl_setVisibleAllTrees->boolValue()) {
        return true;
    }
    const D3DMATERIAL9& material = getMaterial();
    // Eight floats, diffuse RGBA then ambient RGBA from the object's material, set every frame
    // before queueing.
    m_instances->parameters = { material.Diffuse.r, material.Diffuse.g, material.Diffuse.b,
        material.Diffuse.a, material.Ambient.r, material.Ambient.g, material.Ambient.b, material.Ambient.a };
    const CGameCamera* camera = m_sceneManager != nullptr ? m_sceneManager->getCamera() : nullptr;
    const Scene::VisibiltyMgr* octree
        = m_sceneManager != nullptr ? m_sceneManager->getVisibilityManager() : nullptr;
    Scene::VisibleQueryResult& hits = treesInView();
    // Cleared before the camera check, so a frame without a camera or an octree leaves
    // visibleTrees empty.
    hits.clear();
    if (camera == nullptr || octree == nullptr) {
        return true;
    }
    {
        PROFILE_SCOPE("find visible trees");
        const Frustum frustum = camera->getFrustum();
        octree->queryFrustum(frustum, CTacticTree::kOctreeMask, hits);
    }
    if (hits.count == 0) {
        return true;
    }
    {
        PROFILE_SCOPE("addInstance");
        for (int32_t i = 0; i < hits.count; ++i) {
            // The cast relies on the octree mask returning only CTacticTree entries.
            const auto* tree = static_cast<const CTacticTree*>(hits.entries[i]);
            const CTreeType* type = tree->getType();
            if (type != nullptr && type->meshLod[0]) {
                m_instances->addInstance(
                    firstMaterialTexture(*type->meshLod[0]), transposedRenderMatrix(*tree), type->meshLod[0]);
            }
        }
    }
    if (m_sceneManager->shadowsEnabled) {
        PROFILE_SCOPE("addShadowInstance");
        for (int32_t i = 0; i < hits.count; ++i) {
            const auto* tree = static_cast<const CTacticTree*>(hits.entries[i]);
            const CTreeType* type = tree->getType();
            // Types whose kind is 2 are left out of the shadow queue only.
            if (type != nullptr && type->kind != 2 && type->meshLod[0]) {
                m_instances->addShadowInstance(
                    firstMaterialTexture(*type->meshLod[0]), transposedRenderMatrix(*tree), type->meshLod[0]);
            }
        }
    }
    // False once trees are queued, unlike the early returns.
    return false;
}

void TreesRenderObject::Render(Effect* effect)
{
    PROFILE_SCOPE("TreesRenderObject::Render");
    IDirect3DDevice9* device = m_sceneManager != nullptr ? m_sceneManager->getDevice() : nullptr;
    const bool offered = alphaToCoverageOffered(device);
    const bool coverage = offered && device != nullptr && cv_w_treesAA->boolValue();
    if (coverage) {
        // Switched on for this batch only and reset to 0 afterwards, so later draws render without
        // it.
        device->SetRenderState(D3DRS_ADAPTIVETESS_Y, kAlphaToCoverage);
    }
    m_instances->Render(effect);
    if (coverage) {
        device->SetRenderState(D3DRS_ADAPTIVETESS_Y, 0);
    }
}
