/*
 * Draws model files as render objects with one mesh per distance level, and keeps a process-wide
 * preview texture list. The constructor loads and caches one mesh per model file through
 * getCurrentMesh. Both draw paths pick the level from the camera distance with updateLod, then
 * walk the mesh's materials and draw each textured part. Render_cam sets fixed-function texture
 * stages per part through setPartStages and the pulse from stepHighlight, while Render hands the
 * same textures to an effect, with a matrix per part from getPartWorldMatrix. The bounding sphere
 * is built lazily in isVisible and repositioned by onTransformChanged from the mesh's local
 * centre.
 */
#include "render/objects/CObjFileRenderObject.h"

#include "foundation/profiler/Profiler.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "render/RenderMath.h"
#include "render/camera/CBoundingSphere.h"
#include "render/camera/CGameCamera.h"
#include "render/fx/EffectManager.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/MeshContainer.h"
#include "render/scene/CSceneManager.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"
#include "render/texture/ProcessTexture.h"

#include <algorithm>

namespace {

constexpr int32_t kObjFileMipLevels = 5;

ProcessTexture& blackTexture()
{
    static ProcessTexture black("Black.dds");
    return black;
}

// current is -1 until the first step, and again after the list is replaced; texture then holds an
// empty name.
struct PreviewTextures {
    std::vector<std::string> names;
    int32_t current = -1;
    ProcessTexture texture { std::string() };
};

PreviewTextures& previews()
{
    static PreviewTextures p;
    return p;
}

void stepPreview(int32_t step)
{
    PreviewTextures& p = previews();
    if (p.names.empty()) {
        return;
    }
    const auto count = static_cast<int32_t>(p.names.size());
    // From -1 the first step goes to the first name when moving forward, or to the last when
    // moving back; later steps wrap both ways, e.g. 3 names, current 0, step -1: ((0 - 1) % 3 + 3)
    // % 3 = 2.
    p.current = p.current < 0 ? (step > 0 ? 0 : count - 1) : ((p.current + step) % count + count) % count;
    p.texture = ProcessTexture(p.names[static_cast<size_t>(p.current)]);
    p.texture.get();
}

bool isZero(const Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

} // namespace

void setPreviewTextureNames(std::vector<std::string> names)
{
    PreviewTextures& p = previews();
    p.names = std::move(names);
    // Back to -1 so previewTexture answers empty until the next step, which then starts from one
    // end of the new list.
    p.current = -1;
    p.texture = ProcessTexture(std::string());
}

void nextPreviewTexture()
{
    stepPreview(1);
}

void previousPreviewTexture()
{
    stepPreview(-1);
}

SharedPtr<CTexture> previewTexture()
{
    PreviewTextures& p = previews();
    return p.current >= 0 ? p.texture.get() : SharedPtr<CTexture>();
}

const std::string& previewTextureName()
{
    return previews().texture.getName();
}

// ---------------------------------------------------------------------------

CObjFileRenderObject::CObjFileRenderObject(CSceneManager* sceneManager, const std::string& modelFiles,
    const std::string& pathPrefix, const std::string& lodDistances, int32_t castsShadowFlag,
    float meshParameter)
    : CRenderObject(RenderObjectObjFile, sceneManager)
    , m_meshParameter(meshParameter)
{
    castsShadow = castsShadowFlag != 0;
    m_auxFlag = true;
    m_textureFormat = D3DFMT_A8R8G8B8;
    m_mipLevels = kObjFileMipLevels;
    // An empty text splits into one empty word, which is no file and no distance.
    for (const std::string& file : split(modelFiles, " ")) {
        if (!file.empty()) {
            m_modelFiles.push_back(pathPrefix + file);
        }
    }
    std::vector<float> distances;
    for (const std::string& distance : split(lodDistances, " ")) {
        if (!distance.empty()) {
            distances.push_back(stringToFloat(distance));
        }
    }
    // Sorted because selectLod searches the distances with upper_bound, which needs ascending
    // order; e.g. "50 20" becomes 20, 50.
    std::sort(distances.begin(), distances.end());
    setLodDistances(std::move(distances));
    // Each file's mesh is fetched now by pointing m_lodIndex at its level and calling
    // getCurrentMesh, which caches it; the starting index is restored afterwards.
    const uint32_t lod = m_lodIndex;
    for (size_t level = 0; level < m_modelFiles.size(); ++level) {
        m_lodIndex = static_cast<uint32_t>(level);
        getCurrentMesh();
    }
    m_lodIndex = lod;
    // Drawn through its effect: without one the scene would not draw it.
    setEffect("ObjFileRenderObject");
}

CObjFileRenderObject::~CObjFileRenderObject() = default;

SharedPtr<Mesh> CObjFileRenderObject::getCurrentMesh()
{
    // Every result is cached under its level, an empty one too, so a level with no file, no
    // container or a file that does not load is not asked for again by this object.
    auto found = m_lodMeshes.find(m_lodIndex);
    if (found != m_lodMeshes.end()) {
        return found->second;
    }
    SharedPtr<Mesh> mesh;
    MeshContainer* meshes = MeshContainer::getInstance();
    if (meshes != nullptr && m_lodIndex < m_modelFiles.size()) {
        mesh = meshes->getMesh(m_modelFiles[m_lodIndex], m_meshParameter);
    }
    m_lodMeshes[m_lodIndex] = mesh;
    return mesh;
}

const Vector3* CObjFileRenderObject::findPartEntry(
    const std::map<std::string, Vector3>& map, const std::string& partName)
{
    // Both the part name and each key are lowered, so key "Wheel" matches part "wheel_front". The
    // map is walked in its own key order and the first key that begins the part name wins; an
    // empty key begins every name, and a key longer than the name never matches.
    const std::string part = toLower(partName);
    for (const auto& [key, value] : map) {
        const std::string prefix = toLower(key);
        if (part.compare(0, prefix.size(), prefix) == 0) {
            return &value;
        }
    }
    return nullptr;
}

Matrix4 CObjFileRenderObject::getPartWorldMatrix(const std::string& partName)
{
    Matrix4 result;
    // With a scene-graph node every part gets the whole model's matrix, and the part maps are not
    // read.
    if (m_movableNode != nullptr) {
        getWorldMatrix(result);
        secondMatrix = result;
        return result;
    }
    const Vector3* turn = partName.empty() ? nullptr : findPartEntry(partTurns, partName);
    const Vector3* offsetEntry = partName.empty() ? nullptr : findPartEntry(partOffsets, partName);
    const Vector3 offset = offsetEntry != nullptr ? *offsetEntry : Vector3();
    // Transposed into the row-vector layout, so the translation goes into row 3 below.
    const Matrix4 rotation = m_orientation.toMatrix4().transpose();
    Vector3 place = m_position + offset;
    // With a non-zero turn entry the offset is carried through the rotation (w = 0 leaves
    // translation out), so it turns with the object; otherwise it is added along the world axes.
    // Only whether the entry is non-zero matters, not its value.
    if (turn != nullptr && !isZero(*turn)) {
        const std::array<float, 4> turned
            = Matrix4::transformRowVector(rotation, { offset.x, offset.y, offset.z, 0.0f });
        place = m_position + Vector3(turned[0], turned[1], turned[2]);
    }
    result = rotation;
    result.m[3][0] = place.x;
    result.m[3][1] = place.y;
    result.m[3][2] = place.z;
    // A zero scale counts as unset and leaves the matrix unscaled. Scale comes first in the
    // product, so in row-vector order the part is scaled, then rotated, then moved.
    if (!isZero(m_scale)) {
        Matrix4 scale;
        scale.m[0][0] = m_scale.x;
        scale.m[1][1] = m_scale.y;
        scale.m[2][2] = m_scale.z;
        result = Matrix4::multiply(scale, result);
    }
    // The explicit world matrix, when in use, replaces everything computed above, part offset
    // included.
    if (m_useWorldMatrix) {
        result = m_explicitWorld;
    }
    secondMatrix = result;
    return result;
}

void CObjFileRenderObject::setTextureName(const std::string& name, D3DFORMAT format, uint32_t mipLevels)
{
    CRenderObject::setTextureName(name, format, mipLevels);
    // Only the first material of the mesh at the current level takes the name; meshes cached for
    // other levels keep their textures.
    SharedPtr<Mesh> mesh = getCurrentMesh();
    if (mesh && !mesh->getMaterials().empty()) {
        mesh->getMaterials()[0].setTexture(name);
    }
}

void CObjFileRenderObject::setHighlight(bool on)
{
    // Switching on restarts the pulse at its start level going up; kHighlightOff is the value
    // Render_cam reads as no highlight.
    m_highlightStep = kHighlightStep;
    m_highlightLevel = on ? kHighlightStart : kHighlightOff;
}

void CObjFileRenderObject::setOption(bool on)
{
    m_option = on;
}

void CObjFileRenderObject::setNamedValue(const std::string& name, int32_t* value)
{
    if (value != nullptr) {
        // A later call with the same name overwrites the stored value.
        m_namedValues[name] = *value;
    }
}

D3DCOLOR CObjFileRenderObject::stepHighlight()
{
    // The level fills the low 16 bits of the ARGB factor under full alpha and red; e.g. level
    // 0xA5A5 gives 0xFFFFA5A5 and moves the level on to 0xADAD.
    const D3DCOLOR factor = 0xFFFF0000u | m_highlightLevel;
    m_highlightLevel = static_cast<uint16_t>(m_highlightLevel + m_highlightStep);
    // The level rises until it passes kHighlightTop (0xD5D5, six steps from the start), then falls
    // until it drops below kHighlightStart (0x9D9D), so it swings between those two and never
    // reaches kHighlightOff.
    if (m_highlightLevel < kHighlightStart) {
        m_highlightStep = kHighlightStep;
    } else if (m_highlightLevel > kHighlightTop) {
        m_highlightStep = -kHighlightStep;
    }
    return factor;
}

bool CObjFileRenderObject::isVisible(const CBaseCamera* camera)
{
    if (getBoundingObject() == nullptr) {
        // Without a mesh no volume is made, and the base then answers visible whenever the object
        // is enabled.
        if (SharedPtr<Mesh> mesh = getCurrentMesh()) {
            const CBoundingSphere& sphere = mesh->getBoundingSphere();
            // The mesh's sphere centre is in model space; it is kept so onTransformChanged can
            // carry it into world space, which the next call does at once for the new volume.
            m_meshCentre = sphere.centre;
            setBoundingObject(std::make_unique<CBoundingSphere>(sphere.centre, sphere.radius));
            onTransformChanged();
        }
    }
    return CRenderObject::isVisible(camera);
}

void CObjFileRenderObject::onTransformChanged()
{
    CBoundingObject* volume = getBoundingObject();
    if (volume == nullptr) {
        return;
    }
    Matrix4 world;
    getWorldMatrix(world);
    // w = 1 so the world matrix's translation applies; the radius is left as it was built.
    const std::array<float, 4> centre
        = Matrix4::transformRowVector(world, { m_meshCentre.x, m_meshCentre.y, m_meshCentre.z, 1.0f });
    volume->centre = Vector3(centre[0], centre[1], centre[2]);
    // Marked moved and then updated, the same order CRenderObject::isVisible uses for a node's
    // position.
    volume->moved = true;
    volume->update();
}

HRESULT CObjFileRenderObject::onResetDevice(IDirect3DDevice9*)
{
    return S_OK;
}

HRESULT CObjFileRenderObject::onLostDevice()
{
    return S_OK;
}

DWORD CObjFileRenderObject::setPartStages(IDirect3DDevice9* device, const SharedPtr<CTexture>& texture,
    const SharedPtr<CTexture>& second, const SharedPtr<CTexture>& preview)
{
    // The three-stage path needs the object's second-texture flag and both a second and a preview
    // texture. Stage 0 samples the preview with the camera-space reflection vector as an
    // environment map, stage 1 multiplies in the part's second texture, and stage 2 adds the base
    // texture. Returning 2 puts the highlight on that last stage.
    if (secondTexture && second && preview) {
        device->SetTexture(2, texture->getTexture());
        device->SetTexture(1, second->getTexture());
        device->SetTexture(0, preview->getTexture());
        CStateMgr::setTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
        CStateMgr::setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        CStateMgr::setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        CStateMgr::setTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        CStateMgr::setTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        CStateMgr::setTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        CStateMgr::setTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD);
        CStateMgr::setTextureStageState(2, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        CStateMgr::setTextureStageState(2, D3DTSS_COLORARG2, D3DTA_CURRENT);
        return 2;
    }
    // Otherwise one stage multiplies the base texture with the incoming colour; disabling stage 1
    // ends the cascade there, and stage 0 takes the highlight.
    device->SetTexture(0, texture->getTexture());
    CStateMgr::setTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    CStateMgr::setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    CStateMgr::setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    CStateMgr::setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    CStateMgr::setTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    CStateMgr::setTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    return 0;
}

void CObjFileRenderObject::Render_cam(CBaseCamera* camera)
{
    PROFILE_SCOPE("CObjFileRenderObject::Render_cam");
    IDirect3DDevice9* device = CStateMgr::cacheDevice();
    SharedPtr<Mesh> mesh;
    // Without a camera no level is chosen and no mesh fetched, so nothing is drawn.
    if (camera != nullptr) {
        updateLod(camera);
        mesh = getCurrentMesh();
    }
    if (!mesh || device == nullptr) {
        return;
    }
    // The whole model's matrix serves every part: offsets and turns from the part maps are not
    // applied on this path.
    CStateMgr::setWorldTransform(toD3DMatrix(getPartWorldMatrix(std::string())));
    const SharedPtr<CTexture> preview = previewTexture();
    const std::vector<MeshMaterial>& parts = mesh->getMaterials();
    for (size_t part = 0; part < parts.size(); ++part) {
        const MeshMaterial& material = parts[part];
        const SharedPtr<CTexture>& texture = material.texture.get();
        if (!texture) {
            continue;
        }
        // Two-sided materials switch culling off; the others use the object's own cull mode, set
        // again for each part.
        CStateMgr::setRenderState(D3DRS_CULLMODE, material.twoSided != 0 ? D3DCULL_NONE : getCullMode());
        const SharedPtr<CTexture> second
            = material.hasSecondTexture != 0 ? material.secondTexture.get() : SharedPtr<CTexture>();
        const DWORD stage = setPartStages(device, texture, second, preview);
        // The highlight replaces the returned stage's operation with its texture times the factor.
        // stepHighlight advances the pulse once per highlighted part drawn, so a mesh with more
        // parts pulses faster.
        if (m_highlightLevel != kHighlightOff) {
            CStateMgr::setTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
            CStateMgr::setTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            CStateMgr::setTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_TFACTOR);
            CStateMgr::setRenderState(D3DRS_TEXTUREFACTOR, stepHighlight());
        }
        mesh->drawPart(static_cast<DWORD>(part));
    }
    if (m_sceneManager != nullptr) {
        // Adds the mesh's whole face count, skipped parts included.
        m_sceneManager->trianglesThisFrame += static_cast<int32_t>(mesh->getFaceCount());
    }
}

void CObjFileRenderObject::Render(Effect* effect)
{
    PROFILE_SCOPE("CObjFileRenderObject::Render");
    if (effect == nullptr) {
        return;
    }
    if (m_sceneManager != nullptr) {
        // Unlike Render_cam, the level comes from the scene manager's camera; without a scene
        // manager the previous level is kept.
        updateLod(m_sceneManager->getCamera());
    }
    SharedPtr<Mesh> mesh = getCurrentMesh();
    if (!mesh) {
        return;
    }
    Matrix4 world;
    getWorldMatrix(world);
    effect->setWorld(toD3DMatrix(world));
    const SharedPtr<CTexture> preview = previewTexture();
    // The preview goes in as the environment texture only with the second-texture flag set;
    // otherwise the effect keeps whatever it was given before.
    if (secondTexture && preview) {
        effect->setEnvironmentTexture(preview);
    }
    const std::vector<MeshMaterial>& parts = mesh->getMaterials();
    for (size_t part = 0; part < parts.size(); ++part) {
        const MeshMaterial& material = parts[part];
        if (!material.texture.isSet()) {
            continue;
        }
        effect->setModelTexture(material.texture.get());
        const bool withSecond
            = secondTexture && material.hasSecondTexture != 0 && material.secondTexture.isSet();
        // Always set, black when the part has no usable second texture or the flag is off, so a
        // previous part's second texture is never left bound.
        effect->setSpecularTexture(withSecond ? material.secondTexture.get() : blackTexture().get());
        // Here, unlike Render_cam, each part is placed by its name through the part maps.
        effect->setWorld(toD3DMatrix(getPartWorldMatrix(material.name)));
        effect->commitChanges();
        mesh->drawPart(static_cast<DWORD>(part));
    }
}
