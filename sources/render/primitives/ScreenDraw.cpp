/*
 * Draws single rectangles and lines in screen pixels from a four-vertex array on the stack, each
 * as a two-triangle strip of pre-transformed vertices. ScopedFVF wraps each draw so the caller's
 * vertex format is back afterwards; other render states set here, such as fog, stay changed.
 * drawScreenLine also counts its triangles and turns fog back on when the current scene uses fog.
 */
#include "render/primitives/ScreenDraw.h"

#include "render/drawqueue/RenderStats.h"
#include "render/primitives/CPolyLineRenderObject.h"
#include "render/scene/CSceneManager.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kLineWidth = 2.0f;

PolyLineScreenVertex screenVertex(float x, float y, D3DCOLOR colour, float u, float v)
{
    // z 0 and rhw 1 for a pre-transformed vertex at pixel (x, y).
    return PolyLineScreenVertex { x, y, 0.0f, 1.0f, colour, u, v };
}

} // namespace

ScopedFVF::ScopedFVF(IDirect3DDevice9* device)
    : m_device(device)
{
    if (m_device != nullptr) {
        // With a null device nothing is saved and nothing restored.
        m_device->GetFVF(&m_fvf);
    }
}

ScopedFVF::~ScopedFVF()
{
    if (m_device != nullptr) {
        m_device->SetFVF(m_fvf);
    }
}

void drawScreenQuad(float x, float y, float width, float height, float u0, float u1, float v0, float v1,
    D3DCOLOR colour, const SharedPtr<CTexture>& texture)
{
    IDirect3DDevice9* device = CStateMgr::cacheDevice();
    if (device == nullptr) {
        return;
    }
    u1 = u1 == 1.0f ? kAlmostOne : u1;
    v1 = v1 == 1.0f ? kAlmostOne : v1;
    const ScopedFVF savedFormat(device);
    CStateMgr::setRenderState(D3DRS_FOGENABLE, FALSE);
    IDirect3DBaseTexture9* bound = texture ? texture->getTexture() : nullptr;
    // With a texture, blending, stage and depth states are left as the caller set them.
    if (bound == nullptr) {
        CStateMgr::setRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        CStateMgr::setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        CStateMgr::setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        CStateMgr::setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        CStateMgr::setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        CStateMgr::setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        CStateMgr::setTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        CStateMgr::setRenderState(D3DRS_ZENABLE, FALSE);
        CStateMgr::setRenderState(D3DRS_ZWRITEENABLE, FALSE);
    }
    // Corners in strip order top-left, top-right, bottom-left, bottom-right: x 10, y 20, width
    // 100, height 50 give (10,20), (110,20), (10,70), (110,70).
    const PolyLineScreenVertex strip[4] = { screenVertex(x, y, colour, u0, v0),
        screenVertex(x + width, y, colour, u1, v0), screenVertex(x, y + height, colour, u0, v1),
        screenVertex(x + width, y + height, colour, u1, v1) };
    device->SetFVF(CPolyLineScreenRenderObject::kScreenFVF);
    device->SetTexture(0, bound);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(PolyLineScreenVertex));
    // The quad is not added to any scene's triangle count.
    ++sceneDrawCounters().fromMemory;
}

void drawScreenLine(float x0, float y0, float x1, float y1)
{
    IDirect3DDevice9* device = CStateMgr::cacheDevice();
    if (device == nullptr) {
        return;
    }
    CSceneManager* scene = currentSceneManager;
    SharedPtr<CTexture> texture;
    if (CTextureContainer* container = CTextureContainer::getInstance()) {
        texture = container->GetTexture("Texture_for_lines.bmp", D3DFMT_UNKNOWN);
    }
    const ScopedFVF savedFormat(device);
    CStateMgr::setRenderState(D3DRS_FOGENABLE, FALSE);
    float angle = 0.0f;
    // Near-vertical lines avoid dividing by a tiny x difference: angle 0 when the line runs down
    // the screen, pi when it runs up.
    if (std::fabs(x1 - x0) < 0.0001f) {
        angle = y1 > y0 ? 0.0f : std::numbers::pi_v<float>;
    } else {
        angle = std::numbers::pi_v<float> / 2.0f - std::atan((y1 - y0) / (x1 - x0));
    }
    // The second edge is offset by 2 pixels at the angle: a horizontal line gives angle pi/2, so
    // (0, 2), two pixels below; a line straight down gives (2, 0), two pixels right. The atan
    // ignores which way x runs, so both directions of a horizontal line get the same offset.
    const float dx = kLineWidth * std::cos(angle);
    const float dy = kLineWidth * std::sin(angle);
    const D3DCOLOR white = 0xFFFFFFFF;
    // Across the line the texture runs from u 0 to 1, along it from v 0 to 1.
    const PolyLineScreenVertex strip[4]
        = { screenVertex(x0, y0, white, 0.0f, 0.0f), screenVertex(x0 + dx, y0 + dy, white, 1.0f, 0.0f),
              screenVertex(x1, y1, white, 0.0f, 1.0f), screenVertex(x1 + dx, y1 + dy, white, 1.0f, 1.0f) };
    CStateMgr::setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetFVF(CPolyLineScreenRenderObject::kScreenFVF);
    device->SetTexture(0, texture ? texture->getTexture() : nullptr);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(PolyLineScreenVertex));
    ++sceneDrawCounters().fromMemory;
    // Fog is left off when there is no scene or the scene has no fog.
    if (scene != nullptr) {
        scene->trianglesThisFrame += 2;
        if (scene->fogEnabled) {
            CStateMgr::setRenderState(D3DRS_FOGENABLE, TRUE);
        }
    }
}
