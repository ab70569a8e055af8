/*
 * Keeps the process-wide GUI material lookup and implements the mini-map. addQuad turns a
 * material's texture frame into six pre-transformed vertices on one of five layer arrays and marks
 * them dirty. Render_cam then has updateVertexBuffer copy all layers, layer 0 first, into one
 * dynamic buffer, and draws them as a triangle list. prepare and setScreenPosition rebuild the
 * view frame from the scene's ground footprint through worldToScreen. Positions convert with the
 * scale "map extent divided by mini-map pixels", with mini-map y running down along minus world z.
 * On device loss the buffer is released, and on reset it is recreated empty and dirty.
 */
#include "render/map/CBaseMiniMap.h"

#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/text/StringUtils.h"
#include "render/camera/CGameCamera.h"
#include "render/drawqueue/RenderStats.h"
#include "render/primitives/CPolyLineRenderObject.h"
#include "render/primitives/ScreenDraw.h"
#include "render/scene/CSceneManager.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include <algorithm>
#include <cstring>

namespace {

// Null until setGuiMaterialLookup is called; while it is null, every addQuad fails with a warning.
GuiMaterialLookup g_materialLookup = nullptr;

constexpr D3DCOLOR kViewFrameColour = 0xFF0000FF;
constexpr float kViewFrameDepth = -10000.0f;

} // namespace

void setGuiMaterialLookup(GuiMaterialLookup lookup)
{
    g_materialLookup = lookup;
}

GuiMaterialLookup guiMaterialLookup()
{
    return g_materialLookup;
}

// Without a scene manager there is no view frame, and show, hide and prepare then skip it.
CBaseMiniMap::CBaseMiniMap(CSceneManager* sceneManager, CBaseMap* map)
    : CRenderObject(RenderObjectMiniMap, sceneManager)
    , m_map(map)
{
    if (sceneManager != nullptr) {
        m_viewFrame = new CPolyLineScreenRenderObject(sceneManager);
        sceneManager->addRenderable(kViewFrameLayer, m_viewFrame);
        m_viewFrame->setRenderState(D3DRS_ZENABLE, FALSE);
        m_viewFrame->setPosition(Vector3(0.0f, 0.0f, kViewFrameDepth));
        // updateViewFrame reads this pointer back to find the mini-map whose sizes and offset
        // convert the frame's corners, and it refuses a frame that has none.
        m_viewFrame->setUserPointer(this);
        m_viewFrame->lineColour = kViewFrameColour;
        m_viewFrame->colourRefresh = true;
    }
    // A quad takes six vertices, so each layer holds 100 quads before its array grows.
    for (std::vector<MiniMapVertex>& layer : m_layers) {
        layer.reserve(kReservedVertices);
    }
    // The mini-map is drawn over the scene in screen space: there is no depth test or depth write,
    // and pixels blend by the texture's alpha.
    setRenderState(D3DRS_ZENABLE, FALSE);
    setRenderState(D3DRS_ZWRITEENABLE, FALSE);
    setRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    setRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    setRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    setRenderState(D3DRS_FOGENABLE, FALSE);
    // Colour and alpha are taken straight from the atlas texture; the vertex format carries no
    // colour.
    setTextureStageState(D3DTSS_COLORARG1, D3DTA_TEXTURE);
    setTextureStageState(D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    setTextureStageState(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    setTextureStageState(D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // Coordinates outside 0..1 repeat the texture's edge texels instead of wrapping around to the
    // other side of the atlas.
    setSamplerState(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    setSamplerState(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

CBaseMiniMap::~CBaseMiniMap()
{
    if (m_sceneManager != nullptr && m_viewFrame != nullptr) {
        m_sceneManager->removeRenderable(m_viewFrame, true);
    }
    m_viewFrame = nullptr;
    // Releases the device buffer and empties both texture handles; the layer arrays go with the
    // object.
    releaseVertexBuffer();
    m_quadTexture = SharedPtr<CTexture>();
    m_backgroundTexture = SharedPtr<CTexture>();
}

void CBaseMiniMap::onMapChanged()
{
}

// Example: a map 2048 wide and 1024 high on a 256 x 256 mini-map gives sx 8 and sz 4, so cursor
// (100, 50) gives (800, 0, -200). Without a map, or with a mini-map size of 0, the scale is 0 and
// any cursor gives the origin.
Vector3* CBaseMiniMap::GetMapPointByCursorOnMiniMap(const D3DXVECTOR2* cursor)
{
    PROFILE_SCOPE("CBaseMiniMap::GetMapPointByCursorOnMiniMap");
    static Vector3 point;
    // Worked out per call: mini-maps of maps of other sizes each get their own scale.
    const float sx
        = m_map != nullptr && m_width != 0 ? m_map->getWidth() / static_cast<float>(m_width) : 0.0f;
    const float sz
        = m_map != nullptr && m_height != 0 ? m_map->getHeight() / static_cast<float>(m_height) : 0.0f;
    // Mini-map y grows downward, while the map extends toward minus z, hence the negation.
    point = cursor != nullptr ? Vector3(cursor->x * sx, 0.0f, -(cursor->y * sz)) : Vector3();
    return &point;
}

// The inverse of the cursor conversion: with the sizes above, world (800, y, -200) gives (100,
// 50). out is returned unchanged when out or the map is null.
D3DXVECTOR2* CBaseMiniMap::worldToMiniMap(D3DXVECTOR2* out, const Vector3& world)
{
    if (out == nullptr || m_map == nullptr) {
        return out;
    }
    out->x = static_cast<float>(m_width) / m_map->getWidth() * world.x;
    out->y = -(world.z / m_map->getHeight() * static_cast<float>(m_height));
    return out;
}

void CBaseMiniMap::worldToScreen(Vector3& point)
{
    if (m_map == nullptr || m_width == 0 || m_height == 0) {
        return;
    }
    const float sx = m_map->getWidth() / static_cast<float>(m_width);
    const float sz = m_map->getHeight() / static_cast<float>(m_height);
    if (sx == 0.0f || sz == 0.0f) {
        return;
    }
    // A point beyond the map sticks to the mini-map's edge, so view-frame corners that see past
    // the map are drawn on its border. Example: scale 8 and x 4000 give 500, which is clamped to
    // 256.
    const float x = std::clamp(point.x / sx, 0.0f, static_cast<float>(m_width));
    const float y = std::clamp(-(point.z / sz), 0.0f, static_cast<float>(m_height));
    // The offset is added after clamping, so the clamp works in mini-map pixels and the result is
    // in screen pixels.
    point.x = x + m_screenOffset.x;
    point.y = y + m_screenOffset.y;
}

bool CBaseMiniMap::addQuad(const std::string& materialName, bool centred, const Vector3& position,
    float width, float height, int32_t layer)
{
    if (materialName.empty()) {
        return false;
    }
    if (layer < 0 || layer >= kLayerCount) {
        logWarning("CBaseMiniMap::addQuad: there is no layer %d", layer);
        return false;
    }
    GuiMaterialTexture material;
    if (g_materialLookup == nullptr || !g_materialLookup(materialName, material)) {
        logWarning("CBaseMiniMap::addQuad: there is no material \"%s\"", materialName.c_str());
        return false;
    }
    // The first material that resolves fixes the atlas for every later quad. If its texture fails
    // to load, the handle stays empty and the next call tries again with its own texture.
    if (!m_quadTexture) {
        if (CTextureContainer* container = CTextureContainer::getInstance()) {
            m_quadTexture = container->GetTexture(material.textureName, D3DFMT_UNKNOWN);
        }
    }
    // Names are compared case-insensitively, so "GUI.dds" and "gui.dds" count as the same atlas.
    if (!m_quadTexture || toLower(m_quadTexture->getName()) != toLower(material.textureName)) {
        return false;
    }
    float x = position.x;
    float y = position.y;
    if (centred) {
        x -= width * 0.5f;
        y -= height * 0.5f;
    }
    // The upper bound is applied first and the area origin last. Example: origin x 10, width 256
    // and a 20-pixel quad at x 250 give min(250, 246) = 246. A quad wider than the area starts at
    // the origin.
    x = std::min(x, m_areaOrigin.x + static_cast<float>(m_width) - width);
    x = std::max(x, m_areaOrigin.x);
    y = std::min(y, m_areaOrigin.y + static_cast<float>(m_height) - height);
    y = std::max(y, m_areaOrigin.y);
    const float u0 = material.u0;
    const float v0 = material.v0;
    const float u1 = material.u1;
    const float v1 = material.v1;
    std::vector<MiniMapVertex>& vertices = m_layers[static_cast<size_t>(layer)];
    // Two triangles, (x,y) (x+w,y) (x+w,y+h) and (x+w,y+h) (x,y+h) (x,y), at z 1 and rhw 1, with
    // the material's frame mapped corner to corner.
    for (const MiniMapVertex& vertex :
        { MiniMapVertex { x, y, 1.0f, 1.0f, u0, v0 }, MiniMapVertex { x + width, y, 1.0f, 1.0f, u1, v0 },
            MiniMapVertex { x + width, y + height, 1.0f, 1.0f, u1, v1 },
            MiniMapVertex { x + width, y + height, 1.0f, 1.0f, u1, v1 },
            MiniMapVertex { x, y + height, 1.0f, 1.0f, u0, v1 },
            MiniMapVertex { x, y, 1.0f, 1.0f, u0, v0 } }) {
        vertices.push_back(vertex);
    }
    // The next Render_cam uploads every layer again, not only this one.
    m_dirty = true;
    return true;
}

// When no quad is left, the buffer is released, so Render_cam finds no buffer and draws nothing
// instead of drawing stale vertices. The return value is always 0.
int32_t CBaseMiniMap::clearLayer(int32_t layer)
{
    if (layer < 0 || layer >= kLayerCount) {
        return 0;
    }
    m_layers[static_cast<size_t>(layer)].clear();
    m_dirty = true;
    if (getVertexCount() == 0) {
        releaseVertexBuffer();
    }
    return 0;
}

uint32_t CBaseMiniMap::getVertexCount() const
{
    size_t count = 0;
    for (const std::vector<MiniMapVertex>& layer : m_layers) {
        count += layer.size();
    }
    return static_cast<uint32_t>(count);
}

const std::vector<MiniMapVertex>& CBaseMiniMap::getLayerVertices(int32_t layer) const
{
    static const std::vector<MiniMapVertex> none;
    // A layer outside 0..4 gets a shared empty array.
    return layer >= 0 && layer < kLayerCount ? m_layers[static_cast<size_t>(layer)] : none;
}

IDirect3DDevice9* CBaseMiniMap::device() const
{
    // Prefers the scene manager's device and falls back to CStateMgr::cacheDevice().
    return m_sceneManager != nullptr && m_sceneManager->getDevice() != nullptr ? m_sceneManager->getDevice()
                                                                               : CStateMgr::cacheDevice();
}

// The buffer is dynamic and write-only in the default pool, which is why device loss must release
// it. On failure, m_bufferCapacity keeps its old value.
bool CBaseMiniMap::createVertexBuffer(uint32_t capacity)
{
    IDirect3DDevice9* d3d = device();
    if (d3d == nullptr || capacity == 0
        || FAILED(d3d->CreateVertexBuffer(capacity * sizeof(MiniMapVertex),
            D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kVertexFVF, D3DPOOL_DEFAULT, &m_vertexBuffer, nullptr))) {
        m_vertexBuffer = nullptr;
        return false;
    }
    m_bufferCapacity = capacity;
    return true;
}

void CBaseMiniMap::releaseVertexBuffer()
{
    if (m_vertexBuffer != nullptr) {
        m_vertexBuffer->Release();
        m_vertexBuffer = nullptr;
    }
}

// The buffer only grows, and is reused while it holds count vertices. It is created with exactly
// count vertices: a first quad gives a 6-vertex buffer, and a second quad replaces it with one of
// 12.
void CBaseMiniMap::updateVertexBuffer()
{
    const uint32_t count = getVertexCount();
    if (!m_dirty || count == 0) {
        return;
    }
    if (m_vertexBuffer != nullptr && m_bufferCapacity < count) {
        releaseVertexBuffer();
    }
    if (m_vertexBuffer == nullptr && !createVertexBuffer(count)) {
        return;
    }
    void* data = nullptr;
    // Discarding lets the whole buffer be rewritten without waiting for draws that still use it.
    // If the lock fails, m_dirty stays true and the next draw tries again.
    if (FAILED(m_vertexBuffer->Lock(0, count * sizeof(MiniMapVertex), &data, D3DLOCK_DISCARD))
        || data == nullptr) {
        return;
    }
    auto* out = static_cast<MiniMapVertex*>(data);
    // Layers are copied in order 0 to 4; with no depth test, later layers draw over earlier ones.
    for (const std::vector<MiniMapVertex>& layer : m_layers) {
        std::copy(layer.begin(), layer.end(), out);
        out += layer.size();
    }
    m_vertexBuffer->Unlock();
    m_dirty = false;
}

bool CBaseMiniMap::containsPoint(float x, float y) const
{
    // The point is relative to the mini-map's corner; the screen offset is not applied.
    return x >= 0.0f && x <= static_cast<float>(m_width) && y >= 0.0f && y <= static_cast<float>(m_height);
}

void CBaseMiniMap::setScreenPosition(const Vector3& offset)
{
    m_screenOffset = offset;
    // The frame's points include the offset, so they are recomputed at once.
    updateViewFrame(m_viewFrame, m_sceneManager != nullptr ? m_sceneManager->getCamera() : nullptr);
}

bool CBaseMiniMap::setBackgroundTexture(const std::string& fileName)
{
    CTextureContainer* container = CTextureContainer::getInstance();
    // Without a texture container, or when the file does not load, the handle is empty and the
    // result is false. The texture is only kept here; Render_cam does not draw it.
    m_backgroundTexture
        = container != nullptr ? container->GetTexture(fileName, D3DFMT_UNKNOWN) : SharedPtr<CTexture>();
    return static_cast<bool>(m_backgroundTexture);
}

void CBaseMiniMap::hide()
{
    // The view frame is a separate renderable in the scene, so it is switched as well.
    setDrawFlag(false);
    if (m_viewFrame != nullptr) {
        m_viewFrame->setEnabled(false);
    }
}

void CBaseMiniMap::show()
{
    setDrawFlag(true);
    if (m_viewFrame != nullptr) {
        m_viewFrame->setEnabled(true);
    }
}

// Nothing is recomputed; the new size affects conversions and the frame from the next prepare or
// setScreenPosition on.
void CBaseMiniMap::setSize(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
}

// Only the scene manager's camera and screen footprint are used; camera is checked only against
// null. The plane (0, 1, 0, -h) is y = h, so a tactical map with reference height 100 measures the
// view on y = 100. A frame owned by another mini-map is converted with that owner's sizes and
// offset, but with this map's height.
bool CBaseMiniMap::updateViewFrame(CPolyLineScreenRenderObject* frame, CGameCamera* camera)
{
    if (frame == nullptr || frame->getUserPointer() == nullptr) {
        return false;
    }
    auto* owner = static_cast<CBaseMiniMap*>(frame->getUserPointer());
    if (camera == nullptr || m_sceneManager == nullptr) {
        return true;
    }
    const float groundHeight = m_map != nullptr ? static_cast<float>(m_map->referenceHeight) : 0.0f;
    std::vector<Vector3> corners;
    if (!m_sceneManager->getScreenFootprint(Plane(0.0f, 1.0f, 0.0f, -groundHeight), corners)) {
        // When the footprint fails, the frame keeps its previous points and the call still reports
        // true.
        return true;
    }
    for (Vector3& corner : corners) {
        owner->worldToScreen(corner);
    }
    frame->setPoints(&corners, nullptr);
    return true;
}

void CBaseMiniMap::Render_cam(CBaseCamera*)
{
    PROFILE_SCOPE("CBaseMiniMap::Render_cam");
    // Uploads only once a quad has fixed the atlas texture; before that every layer is empty.
    if (m_quadTexture) {
        updateVertexBuffer();
    }
    IDirect3DDevice9* d3d = device();
    if (m_vertexBuffer == nullptr || d3d == nullptr) {
        return;
    }
    const ScopedFVF savedFormat(d3d);
    d3d->SetTexture(0, m_quadTexture ? m_quadTexture->getTexture() : nullptr);
    d3d->SetFVF(kVertexFVF);
    d3d->SetStreamSource(0, m_vertexBuffer, 0, sizeof(MiniMapVertex));
    // Two triangles per quad: 12 vertices give 4 primitives. The camera argument is not used.
    d3d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, getVertexCount() / 3);
    ++sceneDrawCounters().fromBuffers;
}

void CBaseMiniMap::Render(Effect*)
{
    // The effect is ignored; drawing is the same as for a camera.
    Render_cam(nullptr);
}

// Refreshes the frame each frame, so it follows camera moves without any call from the game.
void CBaseMiniMap::prepare()
{
    if (m_viewFrame != nullptr) {
        updateViewFrame(m_viewFrame, m_sceneManager != nullptr ? m_sceneManager->getCamera() : nullptr);
    }
}

bool CBaseMiniMap::isVisible(const CBaseCamera*)
{
    // Always true: camera culling never drops the mini-map.
    return true;
}

HRESULT CBaseMiniMap::onLostDevice()
{
    // Buffers in the default pool must be released before the device resets.
    releaseVertexBuffer();
    return S_OK;
}

HRESULT CBaseMiniMap::onResetDevice(IDirect3DDevice9*)
{
    const uint32_t count = getVertexCount();
    if (count == 0) {
        return S_OK;
    }
    releaseVertexBuffer();
    // Keeps the grown capacity: capacity 600 with 12 vertices gives 600. Nothing is recreated when
    // there are no vertices.
    if (!createVertexBuffer(std::max(m_bufferCapacity, count))) {
        return E_FAIL;
    }
    // The new buffer is empty: the next draw fills it.
    m_dirty = true;
    return S_OK;
}
