/*
 * Draws one textured rectangle as water. setup records the bounds and loads the flip-book frames
 * and the mask. buildVertices spans the rectangle between the minimum and maximum x and z at a
 * fixed height. Render_cam sets fixed-function states and draws the two triangles straight from
 * memory. Texture stage 0 supplies the animated frame, stage 1 multiplies in the mask through the
 * second coordinate set, and the result is alpha blended.
 */
#include "StrategicLevel/visuals/CStrategicWater.h"

#include "foundation/profiler/Profiler.h"
#include "render/RenderMath.h"
#include "render/drawqueue/RenderStats.h"
#include "render/scene/CSceneManager.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include <cstdio>

namespace {

constexpr D3DCOLOR kWaterColour = 0xFFFFFFFF;
// Position, a diffuse colour and two coordinate pairs, matching the 32-byte Vertex layout.
constexpr DWORD kWaterFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

} // namespace

CStrategicWater::CStrategicWater(CSceneManager* sceneManager)
    : CRenderObject(RenderObjectFog, sceneManager)
    , frames(std::make_unique<CAnimatedTexture>())
{
}

CStrategicWater::~CStrategicWater() = default;

bool CStrategicWater::setup(float x0, float y0, float z0, float x1, float y1, float z1)
{
    minX = x0;
    minY = y0;
    minZ = z0;
    maxX = x1;
    maxY = y1;
    maxZ = z1;
    for (int32_t i = 1; i <= kFrameCount; ++i) {
        char name[32];
        // %02d pads the number, giving water01.dds through water23.dds.
        std::snprintf(name, sizeof name, "water%02d.dds", i);
        frames->addFrame(name);
    }
    CTextureContainer* textures = CTextureContainer::getInstance();
    maskTexture
        = textures != nullptr ? textures->GetTexture(kMaskTexture, D3DFMT_UNKNOWN) : SharedPtr<CTexture>();
    // Returns before setCycling, so when the mask is missing the frames are added but keep their
    // default cycling.
    if (!maskTexture) {
        return false;
    }
    frames->setCycling(kFrameCount - 1, kDrawsPerFrame, CAnimatedTexture::Backward, -1);
    return true;
}

std::array<CStrategicWater::Vertex, 6> CStrategicWater::buildVertices() const
{
    // The first coordinate pair runs from 0 to kTiles, so the frame repeats ten times across. The
    // second runs from 0 to 1, so the mask covers the rectangle once. Height is always kHeight,
    // whatever minY and maxY hold.
    const Vertex a { minX, kHeight, minZ, kWaterColour, 0.0f, kTiles, 0.0f, 1.0f };
    const Vertex b { maxX, kHeight, minZ, kWaterColour, kTiles, kTiles, 1.0f, 1.0f };
    const Vertex c { maxX, kHeight, maxZ, kWaterColour, kTiles, 0.0f, 1.0f, 0.0f };
    const Vertex d { minX, kHeight, maxZ, kWaterColour, 0.0f, 0.0f, 0.0f, 0.0f };
    return { a, b, c, a, c, d };
}

void CStrategicWater::Render_cam(CBaseCamera*)
{
    PROFILE_SCOPE("CStrategicWater::Render");
    IDirect3DDevice9* device = CStateMgr::cacheDevice();
    if (device == nullptr) {
        return;
    }
    const std::array<Vertex, 6> vertices = buildVertices();
    CStateMgr::setRenderState(D3DRS_ZENABLE, TRUE);
    // Culling is off, so the plane shows from either side.
    CStateMgr::setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    CStateMgr::setRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    CStateMgr::setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    CStateMgr::setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (DWORD sampler = 0; sampler < 2; ++sampler) {
        CStateMgr::setSamplerState(D3DSAMP_MAGFILTER, sampler, D3DTEXF_LINEAR);
        CStateMgr::setSamplerState(D3DSAMP_MINFILTER, sampler, D3DTEXF_LINEAR);
        CStateMgr::setSamplerState(D3DSAMP_MIPFILTER, sampler, D3DTEXF_LINEAR);
    }
    // With white vertex colour, MODULATE2X doubles the frame's colour, saturating at full
    // brightness.
    CStateMgr::setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    CStateMgr::setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    CStateMgr::setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Stage 1 reads the second coordinate pair and multiplies both colour and alpha by the mask,
    // so the mask's alpha scales the water's opacity under the SRCALPHA blend.
    CStateMgr::setTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    CStateMgr::setTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    CStateMgr::setTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    CStateMgr::setTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    CStateMgr::setTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    CStateMgr::setTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    CStateMgr::setTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    Matrix4 world;
    // Only translation is set; the vertices are local and are offset by the position.
    world.m[3][0] = getPosition().x;
    world.m[3][1] = getPosition().y;
    world.m[3][2] = getPosition().z;
    CStateMgr::setWorldTransform(toD3DMatrix(world));
    const SharedPtr<CTexture> frame = frames->getFrame();
    device->SetTexture(0, frame ? frame->getTexture() : nullptr);
    device->SetTexture(1, maskTexture ? maskTexture->getTexture() : nullptr);
    device->SetFVF(kWaterFVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices.data(), sizeof(Vertex));
    // Counted as a draw from memory, matching DrawPrimitiveUP.
    ++sceneDrawCounters().fromMemory;
}
