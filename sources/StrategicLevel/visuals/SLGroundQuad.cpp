/*
 * Builds, textures and draws the flat squares behind the strategic map's dotted lines.
 * makeGroundQuad lays out a quad's six vertices, holdGroundTexture keeps one container texture per
 * holder in step with a name, and drawGroundQuads sends a run of quads from memory to the device
 * in one call.
 */
#include "StrategicLevel/visuals/SLGroundQuad.h"

#include "render/RenderMath.h"
#include "render/drawqueue/RenderStats.h"
#include "render/fx/EffectManager.h"
#include "render/scene/CSceneManager.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

SLGroundQuad makeGroundQuad(float cx, float y, float cz, float hx, float hz)
{
    // Two triangles share the diagonal from (cx - hx, cz - hz) to (cx + hx, cz + hz): vertices 0,
    // 1, 2 and 3, 4, 5, so the third and fourth repeat, as do the first and sixth.
    return SLGroundQuad { SLQuadVertex { cx - hx, y, cz - hz, 0.0f, 1.0f },
        SLQuadVertex { cx - hx, y, cz + hz, 0.0f, 0.0f }, SLQuadVertex { cx + hx, y, cz + hz, 1.0f, 0.0f },
        SLQuadVertex { cx + hx, y, cz + hz, 1.0f, 0.0f }, SLQuadVertex { cx + hx, y, cz - hz, 1.0f, 1.0f },
        SLQuadVertex { cx - hx, y, cz - hz, 0.0f, 1.0f } };
}

void groundQuadCentre(const SLGroundQuad& quad, float& x, float& z)
{
    // Indices 0, 1, 2 and 4 are the four distinct corners; for cx 10 and hx 4 the x values 6, 6,
    // 14 and 14 average to 10.
    x = (quad[0].x + quad[1].x + quad[2].x + quad[4].x) * 0.25f;
    z = (quad[0].z + quad[1].z + quad[2].z + quad[4].z) * 0.25f;
}

void holdGroundTexture(const std::string& name, std::string& held, SharedPtr<CTexture>& texture)
{
    CTextureContainer* textures = CTextureContainer::getInstance();
    if (textures == nullptr) {
        held = name;
        return;
    }
    // An empty name gives an empty handle, so passing "" gives the held texture back and leaves
    // none held.
    SharedPtr<CTexture> fresh
        = name.empty() ? SharedPtr<CTexture>() : textures->GetTexture(name, D3DFMT_UNKNOWN);
    if (!held.empty() && held != name) {
        texture = SharedPtr<CTexture>();
        textures->ReleaseTexture(held);
    }
    texture = fresh;
    held = name;
}

void drawGroundQuads(CSceneManager* scene, Effect* effect, const SharedPtr<CTexture>& texture,
    const Matrix4& world, const SLGroundQuad* first, size_t count)
{
    IDirect3DDevice9* device = CStateMgr::cacheDevice();
    if (device == nullptr || first == nullptr || count == 0) {
        return;
    }
    if (effect != nullptr) {
        effect->setModelTexture(texture);
        if (effect->handle(SemanticWorld) != nullptr) {
            effect->setWorld(toD3DMatrix(world));
        }
        effect->commitChanges();
    }
    const UINT triangles = static_cast<UINT>(count * 2);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, first->data(), sizeof(SLQuadVertex));
    ++sceneDrawCounters().fromMemory;
    if (scene != nullptr) {
        scene->trianglesThisFrame += static_cast<int32_t>(triangles);
    }
}
