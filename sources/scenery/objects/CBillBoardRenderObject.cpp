/*
 * Draws textured quads from memory through the fixed-function Direct3D pipeline: camera-facing
 * sprite billboards with an optional 3D caption, flat quads that lie in the XZ plane around their
 * position or take four explicit corners, and a two-texture fog layer mirroring a SkyFogLayer.
 * Sprites and flat quads first compute four world corners; isVisible keeps a quad when any corner
 * is in the camera frustum, and Render draws the corners as a two-triangle strip. Every draw bumps
 * the shared draw counter, and each quad kind except the fog also adds its triangles to the
 * scene's frame count.
 */
#include "scenery/objects/CBillBoardRenderObject.h"

#include "app/messages/TextDrawing.h"
#include "foundation/math/Quaternion.h"
#include "foundation/profiler/Profiler.h"
#include "render/RenderMath.h"
#include "render/camera/CBaseCamera.h"
#include "render/drawqueue/RenderStats.h"
#include "render/fx/EffectManager.h"
#include "render/primitives/ScreenDraw.h"
#include "render/scene/CSceneManager.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include <algorithm>

namespace {

constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFF;
constexpr D3DCOLOR kFogColour = 0x7FFFFFFF; // white, alpha 127

// Field order and size must match kSpriteFVF: position, diffuse colour, then one UV pair.
struct SpriteVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(SpriteVertex) == 24);
constexpr DWORD kSpriteFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct SimpleVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(SimpleVertex) == 20);
constexpr DWORD kSimpleFVF = D3DFVF_XYZ | D3DFVF_TEX1;

// Strip order for corners 0..3 (top-left, top-right, bottom-left, bottom-right): triangles 0-1-2
// and 1-2-3 cover the quad, with UVs (0,0), (1,0), (0,1), (1,1).
constexpr float kStripU[4] = { 0.0f, 1.0f, 0.0f, 1.0f };
constexpr float kStripV[4] = { 0.0f, 0.0f, 1.0f, 1.0f };

// A quad larger than the view, with every corner outside the frustum, counts as hidden.
bool anyCornerInView(const std::array<Vector3, 4>& corners, const CBaseCamera& camera)
{
    for (const Vector3& corner : corners) {
        if (isPointInFrustum(camera.getFrustum(), corner)) {
            return true;
        }
    }
    return false;
}

// An empty name or no container gives a null pointer, which every caller checks before use.
SharedPtr<CTexture> containerTexture(const std::string& name)
{
    CTextureContainer* textures = CTextureContainer::getInstance();
    return textures != nullptr && !name.empty() ? textures->GetTexture(name, D3DFMT_UNKNOWN)
                                                : SharedPtr<CTexture>();
}

// One draw call is counted per call; triangles are added only when there is a scene.
void countDraw(CSceneManager* scene, int32_t triangles)
{
    ++sceneDrawCounters().fromMemory;
    if (scene != nullptr) {
        scene->trianglesThisFrame += triangles;
    }
}

} // namespace

// --- CBillBoardRenderObject ---

CBillBoardRenderObject::CBillBoardRenderObject(CSceneManager* sceneManager)
    : CRenderObject(RenderObjectBillboard, sceneManager)
{
}

CBillBoardRenderObject::~CBillBoardRenderObject() = default;

// The corners, and for sprites m_cameraRight, are refreshed for this camera before the test.
bool CBillBoardRenderObject::isVisible(const CBaseCamera* camera)
{
    if (camera == nullptr) {
        return false;
    }
    updateCorners(camera);
    return anyCornerInView(m_corners, *camera);
}

// Reads m_cameraRight, so updateCorners must have run for the same camera first, as Render_cam
// does.
void CBillBoardRenderObject::drawCaption(const CBaseCamera& camera)
{
    if (caption.empty() || captionFont.empty()) {
        return;
    }
    TextFont* font = findTextFont(captionFont);
    if (font == nullptr) {
        return;
    }
    font->prepareGlyphs(caption);
    // Tallest glyph in texels, the texture size times its v span; 256 × 0.0625 = 16, and
    // captionSize 8 then gives a scale of 0.5.
    float tallest = 0.0f;
    for (char16_t character : caption) {
        if (const TextGlyph* glyph = font->getGlyph(character)) {
            tallest = std::max(tallest, font->getTextureSize() * (glyph->vMax - glyph->vMin));
        }
    }
    // No glyph found, or all glyphs of zero height: nothing is drawn, and the scale never divides
    // by zero.
    if (tallest <= 0.0f) {
        return;
    }
    Vector3 forward;
    Vector3 up;
    Vector3 right;
    camera.getAxes(forward, up, right);
    // The stored axis (forward cross up) points to the screen's left in our
    // camera's frame: the line runs along its negation to read left to right.
    drawText3D(*font, getPosition(), m_cameraRight * -1.0f, up * -1.0f, kOpaqueWhite, caption,
        static_cast<float>(captionSize) / tallest);
}

// --- CSpriteBillBoardRenderObject ---

CSpriteBillBoardRenderObject::CSpriteBillBoardRenderObject(
    CSceneManager* sceneManager, const std::string& textureFile, uint16_t spriteWidth, uint16_t spriteHeight)
    : CBillBoardRenderObject(sceneManager)
    , width(spriteWidth)
    , height(spriteHeight)
{
    setTextureName(textureFile, static_cast<D3DFORMAT>(21), 1);
}

CSpriteBillBoardRenderObject::~CSpriteBillBoardRenderObject() = default;

// Corners lie half the width and height either side of the position along the camera's right and
// up axes; width 64 and height 32 give ±32 and ±16. Corners 0 and 1 are the top edge. The result
// is always true.
bool CSpriteBillBoardRenderObject::updateCorners(const CBaseCamera* camera)
{
    Vector3 forward;
    Vector3 up;
    Vector3 right;
    camera->getAxes(forward, up, right);
    // Kept normalised because drawCaption uses it directly as the text direction.
    m_cameraRight = Vector3::cross(forward, up);
    m_cameraRight.normalize();
    const float w = static_cast<float>(width) * 0.5f;
    const float h = static_cast<float>(height) * 0.5f;
    const Vector3& p = getPosition();
    m_corners[0] = p - right * w + up * h;
    m_corners[1] = p + right * w + up * h;
    m_corners[2] = p - right * w - up * h;
    m_corners[3] = p + right * w - up * h;
    return true;
}

void CSpriteBillBoardRenderObject::Render_cam(CBaseCamera* camera)
{
    PROFILE_SCOPE("CSpriteBillBoardRenderObject::Render");
    IDirect3DDevice9* device = CStateMgr::cacheDevice();
    if (camera == nullptr || device == nullptr) {
        return;
    }
    updateCorners(camera);
    SpriteVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i] = SpriteVertex { m_corners[i].x, m_corners[i].y, m_corners[i].z, kOpaqueWhite, kStripU[i],
            kStripV[i] };
    }
    {
        // The braces end the saved-format scope before the caption is drawn.
        const ScopedFVF savedFormat(device);
        device->SetFVF(kSpriteFVF);
        // Blending is turned on only around the sprite, and off again even when nothing was drawn.
        CStateMgr::setRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        const SharedPtr<CTexture> texture = containerTexture(getTextureName());
        // A sprite without a loaded texture draws and counts nothing, but its caption is still
        // drawn.
        if (texture && texture->getTexture() != nullptr) {
            device->SetTexture(0, texture->getTexture());
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(SpriteVertex));
            countDraw(m_sceneManager, 2);
        }
        CStateMgr::setRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }
    drawCaption(*camera);
}

// --- CSimpleRenderObject ---

CSimpleRenderObject::CSimpleRenderObject(
    CSceneManager* sceneManager, const std::string& textureFile, int32_t simpleWidth, int32_t simpleDepth)
    : CRenderObject(RenderObjectSimple, sceneManager)
    , width(simpleWidth)
    , depth(simpleDepth)
{
    setTextureName(textureFile, D3DFMT_UNKNOWN, 0);
}

CSimpleRenderObject::~CSimpleRenderObject()
{
    // The object drops its own reference before the container is asked to release the texture by
    // name, and asks only when releaseTexture is set.
    m_simpleTexture = SharedPtr<CTexture>();
    CTextureContainer* textures = CTextureContainer::getInstance();
    if (releaseTexture && textures != nullptr && !m_simpleTextureName.empty()) {
        textures->ReleaseTexture(m_simpleTextureName);
    }
}

// The format and flag are ignored; the texture is looked up at once, so a name not in the
// container leaves a null texture and the quad is drawn untextured.
void CSimpleRenderObject::setTextureName(const std::string& name, D3DFORMAT, uint32_t)
{
    m_simpleTextureName = name;
    m_simpleTexture = containerTexture(name);
}

// Once set, explicit corners override width, depth and orientation for both visibility and
// drawing.
void CSimpleRenderObject::setExplicitCorners(const std::array<Vector3, 4>& corners)
{
    m_explicitCorners = corners;
    m_useExplicitCorners = true;
}

// Corners sit on the position's level, ±width/2 in x and ±depth/2 in z, rotated by the orientation
// when transformed; width 10 and depth 4 give corner 0 at (-5, 0, 2) before rotation.
void CSimpleRenderObject::updateCorners(bool transformed)
{
    if (m_useExplicitCorners) {
        m_corners = m_explicitCorners;
        return;
    }
    const float w = static_cast<float>(width) * 0.5f;
    const float d = static_cast<float>(depth) * 0.5f;
    const std::array<Vector3, 4> around { Vector3(-w, 0, d), Vector3(w, 0, d), Vector3(-w, 0, -d),
        Vector3(w, 0, -d) };
    const Vector3& p = getPosition();
    for (size_t i = 0; i < 4; ++i) {
        m_corners[i] = (transformed ? getOrientation().rotate(around[i]) : around[i]) + p;
    }
}

bool CSimpleRenderObject::isVisible(const CBaseCamera* camera)
{
    // A negative size is hidden; zero still passes.
    if (width < 0 || depth < 0 || camera == nullptr) {
        return false;
    }
    updateCorners(true);
    return anyCornerInView(m_corners, *camera);
}

void CSimpleRenderObject::drawStrip(IDirect3DDevice9* device)
{
    static SimpleVertex vertices[4];
    // Without explicit corners, the draw uses whatever the last updateCorners left; neither Render
    // path calls it, so the corners come from the latest isVisible.
    const std::array<Vector3, 4>& corners = m_useExplicitCorners ? m_explicitCorners : m_corners;
    for (int i = 0; i < 4; ++i) {
        vertices[i] = SimpleVertex { corners[i].x, corners[i].y, corners[i].z, kStripU[i], kStripV[i] };
    }
    device->SetFVF(kSimpleFVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(SimpleVertex));
    countDraw(m_sceneManager, 2);
}

void CSimpleRenderObject::Render_cam(CBaseCamera* camera)
{
    PROFILE_SCOPE("CSimpleRenderObject::Render");
    IDirect3DDevice9* device = CStateMgr::cacheDevice();
    if (camera == nullptr || device == nullptr) {
        return;
    }
    // Corners are already in world space, so the world matrix is identity and only the camera's
    // view and projection are set.
    const D3DXMATRIX projection = toD3DMatrix(camera->getProjection());
    const D3DXMATRIX view = toD3DMatrix(camera->getView());
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_VIEW, &view);
    CStateMgr::setWorldIdentity();
    device->SetTexture(0, m_simpleTexture ? m_simpleTexture->getTexture() : nullptr);
    drawStrip(device);
}

void CSimpleRenderObject::Render(Effect* effect)
{
    PROFILE_SCOPE("CSimpleRenderObject::Render_eff");
    IDirect3DDevice9* device = CStateMgr::cacheDevice();
    if (effect == nullptr || device == nullptr) {
        return;
    }
    // The texture goes into the effect and is committed before the draw, so the pass samples it.
    effect->setModelTexture(m_simpleTexture);
    effect->commitChanges();
    drawStrip(device);
}

// --- SkyFog ---

SkyFog::SkyFog(CSceneManager* sceneManager)
    : CRenderObject(RenderObjectFog, sceneManager)
{
}

SkyFog::~SkyFog()
{
    // The layer's back-pointer is cleared only if it still names this fog, so a layer since bound
    // to another fog keeps it.
    if (m_layer != nullptr && m_layer->fog == this) {
        m_layer->fog = nullptr;
    }
}

SkyFogLayer* SkyFog::setup(SkyFogLayer* layer)
{
    if (layer == nullptr) {
        return nullptr;
    }
    const float ru = layer->repeatU;
    const float rv = layer->repeatV;
    // The two triangles are 0-1-2 and 0-2-5, with 3 and 4 copying 0 and 2. The first UV set
    // repeats ru by rv times across the layer; the second spans 0..1 once.
    m_vertices[0] = Vertex { layer->x0, layer->y, layer->z0, kFogColour, 0.0f, rv, 0.0f, 1.0f };
    m_vertices[1] = Vertex { layer->x1, layer->y, layer->z0, kFogColour, ru, rv, 1.0f, 1.0f };
    m_vertices[2] = Vertex { layer->x1, layer->y, layer->z1, kFogColour, ru, 0.0f, 1.0f, 0.0f };
    m_vertices[3] = m_vertices[0];
    m_vertices[4] = m_vertices[2];
    m_vertices[5] = Vertex { layer->x0, layer->y, layer->z1, kFogColour, 0.0f, 0.0f, 0.0f, 0.0f };
    m_textureA = containerTexture(layer->textureA);
    m_textureB = containerTexture(layer->textureB);
    // Stage 1 either adds or multiplies textureA's alpha onto the current alpha.
    m_alphaOperation = layer->additiveAlpha ? D3DTOP_ADD : D3DTOP_MODULATE;
    m_depthTest = layer->depthTest ? 1 : 0;
    m_layer = layer;
    // The two-way link lets the destructor unhook the layer.
    layer->fog = this;
    return layer;
}

void SkyFog::Render_cam(CBaseCamera*)
{
    PROFILE_SCOPE("SkyFog::Render");
    IDirect3DDevice9* device = CStateMgr::cacheDevice();
    if (!m_textureA || !m_textureB || m_layer == nullptr || device == nullptr) {
        return;
    }
    // Only the first UV set scrolls, by the layer's step on every draw; the shift builds up in
    // m_vertices until setup rebuilds them.
    for (Vertex& vertex : m_vertices) {
        vertex.u0 += m_layer->scrollU;
        vertex.v0 += m_layer->scrollV;
    }
    CStateMgr::setRenderState(D3DRS_ZENABLE, static_cast<DWORD>(m_depthTest));
    CStateMgr::setRenderState(static_cast<D3DRENDERSTATETYPE>(195), 1);
    CStateMgr::setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (DWORD sampler = 0; sampler < 2; ++sampler) {
        CStateMgr::setSamplerState(D3DSAMP_MAGFILTER, sampler, D3DTEXF_LINEAR);
        CStateMgr::setSamplerState(D3DSAMP_MINFILTER, sampler, D3DTEXF_LINEAR);
        CStateMgr::setSamplerState(D3DSAMP_MIPFILTER, sampler, D3DTEXF_LINEAR);
    }
    // Stage 0 multiplies textureB by the white, half-alpha vertex colour; stage 1 multiplies
    // textureA, read with the second UV set, by that result.
    CStateMgr::setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    CStateMgr::setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    CStateMgr::setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    CStateMgr::setTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    CStateMgr::setTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    CStateMgr::setTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    CStateMgr::setTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    CStateMgr::setTextureStageState(1, D3DTSS_ALPHAOP, static_cast<DWORD>(m_alphaOperation));
    CStateMgr::setTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    CStateMgr::setTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    CStateMgr::setRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Plain source-over blending using the combined alpha.
    CStateMgr::setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    CStateMgr::setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    CStateMgr::setRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetTexture(0, m_textureB->getTexture());
    device->SetTexture(1, m_textureA->getTexture());
    const ScopedFVF savedFormat(device);
    device->SetFVF(kFVF);
    // Six listed vertices make the two triangles. Only the draw counter is bumped, not the scene's
    // triangle count.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, m_vertices.data(), sizeof(Vertex));
    ++sceneDrawCounters().fromMemory;
}
