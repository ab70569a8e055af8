/*
 * Builds, stores, fades and draws decals. Geometry comes from clipping terrain triangles, built
 * around a point or over given cells, against planes bounding a rectangle or an outline. The
 * clipped vertices become CDecal objects held in m_decals, which update fades and removes on
 * expiry. For drawing, Render sets the material and world matrix, then DrawWithFX culls decals
 * against the camera frustum and sorts them by texture. It streams their vertices into a dynamic
 * vertex buffer, with one draw per texture run or full batch. That buffer exists only between
 * onResetDevice and onLostDevice, and drawing is skipped without it.
 */
#include "render/decals/CDecalManager.h"

#include "foundation/log/Log.h"
#include "foundation/math/Frustum.h"
#include "foundation/profiler/Profiler.h"
#include "render/RenderMath.h"
#include "render/camera/CGameCamera.h"
#include "render/decals/CDecal.h"
#include "render/drawqueue/RenderStats.h"
#include "render/fx/EffectManager.h"
#include "render/scene/CSceneManager.h"
#include "render/terrain/TerrainGrid.h"
#include "render/texture/CTexture.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// DISCARD and NOOVERWRITE locks in Direct3D 9 need a dynamic buffer.
constexpr DWORD kBufferUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFF;

Vector3 normalised(const Vector3& v)
{
    const D3DXVECTOR3 in = toD3DVector(v);
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &in);
    return fromD3DVector(out);
}

void normaliseNormal(DecalVertex& v)
{
    const Vector3 n = normalised(Vector3(v.normal[0], v.normal[1], v.normal[2]));
    v.normal[0] = n.x;
    v.normal[1] = n.y;
    v.normal[2] = n.z;
}

D3DXPLANE plane(const Vector3& normal, float d)
{
    return D3DXPLANE { normal.x, normal.y, normal.z, d };
}

CTexture* textureOf(const CDecal* decal)
{
    return decal->texture.get();
}

} // namespace

CDecalManager::CDecalManager(CSceneManager* sceneManager)
    : CRenderObject(RenderObjectSimple, sceneManager)
{
    m_auxFlag = true;
    castsShadow = false;
    setEffect(kEffectName);
    if (sceneManager != nullptr) {
        // Without a scene manager, the buffer waits for a later device reset.
        onResetDevice(sceneManager->getDevice());
    }
}

CDecalManager::~CDecalManager()
{
    clear();
    onLostDevice();
}

void CDecalManager::getWorldMatrix(Matrix4& out)
{
    // Decal vertices are stored in world space, so the world matrix is the identity.
    out = Matrix4::identity();
}

bool CDecalManager::buildTerrainAround(const Vector3& point, int32_t radius)
{
    const TerrainGrid* grid = terrainGrid();
    TerrainCellRange range;
    // False when there is no terrain grid or no cells around the point.
    if (grid == nullptr || !grid->cellRange(point, radius, range)) {
        return false;
    }
    m_clipper.buildTerrainTriangles(*grid, range);
    return true;
}

CDecal* CDecalManager::addDecal(const Vector3& centre, const Vector3& direction, const Vector3& orientation,
    float width, float height, const std::string& textureName, float fadeOutTime, float fadeInTime,
    int32_t cellRadius, float lift)
{
    if (!buildTerrainAround(centre, cellRadius)) {
        return nullptr;
    }
    // n spans the width and m the height, and both are perpendicular to the projection direction.
    const Vector3 n = normalised(-orientation);
    const Vector3 m = normalised(Vector3::cross(direction, -orientation));
    const Vector3 d = normalised(direction);
    // In pairs, the planes pass through n·(p - centre) = ±width/2 and m·(p - centre) = ±height/2.
    const std::array<D3DXPLANE, 4> planes { plane(-n, Vector3::dot(n, centre) - width / 2.0f),
        plane(n, -Vector3::dot(n, centre) - width / 2.0f), plane(m, -Vector3::dot(m, centre) - height / 2.0f),
        plane(-m, Vector3::dot(m, centre) - height / 2.0f) };
    DecalVertexList vertices;
    m_clipper.clip(m_clipper.terrainTriangles(), d, planes, vertices);
    for (DecalVertex& v : vertices) {
        const Vector3 offset = positionOf(v) - centre;
        // Maps the rectangle to 0..1. The centre gets u = 0.5, and an offset of +width/2 along n
        // gets u = 1.
        v.u = Vector3::dot(n, offset) / width + 0.5f;
        v.v = Vector3::dot(m, offset) / height + 0.5f;
        normaliseNormal(v);
        for (int k = 0; k < 3; ++k) {
            // The normal is normalised first, so lift is a world distance off the ground along it.
            v.position[k] += v.normal[k] * lift;
        }
        // Opaque white gives the CDecal fade an alpha of 255 to start from.
        v.colour = kOpaqueWhite;
    }
    return createDecal(std::move(vertices), textureName, fadeOutTime, fadeInTime);
}

std::vector<D3DXPLANE> CDecalManager::outlinePlanes(
    std::span<const Vector3> points, const Vector3& direction, Vector3& sum)
{
    std::vector<D3DXPLANE> planes;
    planes.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector3& p = points[i];
        // Each edge runs from p to the next point, wrapping from the last point to the first. Its
        // plane holds p, q and p - direction, so it contains the edge and the projection
        // direction. An edge of two equal points would define no plane, so it is skipped.
        const Vector3& q = points[(i + 1) % points.size()];
        if (q.x == p.x && q.y == p.y && q.z == p.z) {
            continue;
        }
        const D3DXVECTOR3 a = toD3DVector(p - direction);
        const D3DXVECTOR3 b = toD3DVector(q);
        const D3DXVECTOR3 c = toD3DVector(p);
        D3DXPLANE edgePlane;
        D3DXPlaneFromPoints(&edgePlane, &a, &b, &c);
        planes.push_back(edgePlane);
        sum = sum + p;
    }
    return planes;
}

void CDecalManager::clipWithNormals(
    const Vector3& direction, std::span<const D3DXPLANE> planes, DecalVertexList& out)
{
    m_clipper.clip(m_clipper.terrainTriangles(), direction, planes, out);
    for (DecalVertex& v : out) {
        normaliseNormal(v);
    }
}

bool CDecalManager::projectOutline(
    std::span<const Vector3> points, const Vector3& direction, DecalVertexList& out)
{
    if (points.empty()) {
        return false;
    }
    Vector3 sum;
    const std::vector<D3DXPLANE> planes = outlinePlanes(points, direction, sum);
    // The sum skips repeated points, the count does not.
    const Vector3 centre = sum * (1.0f / static_cast<float>(points.size()));
    if (!buildTerrainAround(centre, 2)) {
        return false;
    }
    clipWithNormals(direction, planes, out);
    return true;
}

void CDecalManager::projectOutlineOnCells(std::span<const Vector3> points, const Vector3& direction,
    const TerrainCellRange& range, DecalVertexList& out)
{
    const TerrainGrid* grid = terrainGrid();
    // out is cleared first, so it is empty on the early return too.
    out.clear();
    if (grid == nullptr || points.empty()) {
        return;
    }
    Vector3 sum;
    const std::vector<D3DXPLANE> planes = outlinePlanes(points, direction, sum);
    // The caller's cell range is used instead of cells around the outline's centre, so sum goes
    // unused.
    m_clipper.buildTerrainTriangles(*grid, range);
    clipWithNormals(direction, planes, out);
}

CDecal* CDecalManager::createDecal(
    DecalVertexList vertices, const std::string& textureName, float fadeOutTime, float fadeInTime)
{
    if (vertices.empty()) {
        return nullptr;
    }
    SharedPtr<CTexture> texture;
    // Without a texture container, the decal is still created and is drawn with no texture.
    if (CTextureContainer* textures = CTextureContainer::getInstance()) {
        texture = textures->GetTexture(textureName, D3DFMT_UNKNOWN);
    }
    m_decals.push_back(std::make_unique<CDecal>(fadeOutTime, fadeInTime, std::move(vertices), texture));
    return m_decals.back().get();
}

void CDecalManager::eraseAt(size_t index)
{
    if (index + 1 != m_decals.size()) {
        // The last decal is moved into the hole. Removal is constant-time but changes the order,
        // and pointers to the decals stay valid.
        m_decals[index] = std::move(m_decals.back());
    }
    m_decals.pop_back();
}

bool CDecalManager::removeDecal(int32_t unikalNumber)
{
    for (size_t i = 0; i < m_decals.size(); ++i) {
        if (m_decals[i]->getUnikalNumber() == unikalNumber) {
            eraseAt(i);
            return true;
        }
    }
    return false;
}

CDecal* CDecalManager::findDecal(int32_t unikalNumber) const
{
    for (const auto& decal : m_decals) {
        if (decal->getUnikalNumber() == unikalNumber) {
            return decal.get();
        }
    }
    return nullptr;
}

void CDecalManager::clear()
{
    m_decals.clear();
}

void CDecalManager::update(float dt)
{
    PROFILE_SCOPE("decals update");
    for (size_t i = 0; i < m_decals.size();) {
        if (m_decals[i]->update(dt)) {
            ++i;
        } else {
            // The decal moved into this place is examined next.
            eraseAt(i);
        }
    }
}

void CDecalManager::setMaterialDiffuse(const D3DXVECTOR4& colour)
{
    // parameters holds the diffuse colour in slots 0 to 3 and the ambient colour in slots 4 to 7.
    std::copy_n(&colour.x, 4, parameters.begin());
}

void CDecalManager::setMaterialAmbient(const D3DXVECTOR4& colour)
{
    std::copy_n(&colour.x, 4, parameters.begin() + 4);
}

void CDecalManager::Render(Effect* effect)
{
    PROFILE_SCOPE("CDecalManager::Render");
    if (m_decals.empty() || effect == nullptr) {
        return;
    }
    // Each value is set only when the effect declares that semantic.
    if (effect->handle(SemanticMatDiffuse) != nullptr) {
        effect->setVector(
            SemanticMatDiffuse, D3DXVECTOR4 { parameters[0], parameters[1], parameters[2], parameters[3] });
    }
    if (effect->handle(SemanticMatAmbient) != nullptr) {
        effect->setVector(
            SemanticMatAmbient, D3DXVECTOR4 { parameters[4], parameters[5], parameters[6], parameters[7] });
    }
    Matrix4 world;
    getWorldMatrix(world);
    if (effect->handle(SemanticWorld) != nullptr) {
        effect->setWorld(toD3DMatrix(world));
    }
    effect->commitChanges();
    DrawWithFX(effect);
}

bool CDecalManager::DrawWithFX(Effect* effect)
{
    if (m_vertexBuffer == nullptr || !enabled) {
        return false;
    }
    IDirect3DDevice9* device = m_sceneManager != nullptr ? m_sceneManager->getDevice() : nullptr;
    if (device == nullptr) {
        return false;
    }
    {
        PROFILE_SCOPE("CDecalManager::DrawWithFX_find_visible");
        m_visible.clear();
        m_visible.reserve(m_decals.size());
        const CGameCamera* camera = m_sceneManager->getCamera();
        for (const auto& decal : m_decals) {
            // With no camera, every decal counts as visible.
            if (camera == nullptr || isSphereInFrustum(camera->getFrustum(), decal->centre, decal->radius)) {
                m_visible.push_back(decal.get());
            }
        }
    }
    if (m_visible.empty()) {
        return true;
    }
    {
        PROFILE_SCOPE("CDecalManager::DrawWithFX_sort_visible");
        // Sorting by texture pointer groups each texture into one run. The stable sort keeps list
        // order within a run.
        std::stable_sort(m_visible.begin(), m_visible.end(),
            [](const CDecal* a, const CDecal* b) { return textureOf(a) < textureOf(b); });
    }
    // The first loop pass sees a new texture with nothing pending. That flush only unlocks, then
    // locks again at the same position.
    DecalVertex* out = lock();
    if (out == nullptr) {
        return true;
    }
    device->SetStreamSource(0, m_vertexBuffer, 0, kVertexStride);
    device->SetFVF(kDecalVertexFVF);
    CTexture* current = nullptr;
    uint32_t pending = 0;
    for (const CDecal* decal : m_visible) {
        if (textureOf(decal) != current) {
            out = flushToRenderAndLock(effect, pending, current);
            current = textureOf(decal);
            pending = 0;
        }
        const DecalVertex* source = decal->vertices.data();
        auto left = static_cast<uint32_t>(decal->vertices.size());
        // A decal that overflows the batch is split. With a batch of 300, 250 pending and a decal
        // of 120, 50 vertices are copied and 300 drawn, then 70 start the next batch. An exactly
        // full batch is flushed too.
        while (out != nullptr && pending + left >= m_batchSize) {
            const uint32_t room = m_batchSize - pending;
            std::memcpy(out, source, room * sizeof(DecalVertex));
            source += room;
            out = flushToRenderAndLock(effect, m_batchSize, current);
            left -= room;
            pending = 0;
        }
        if (out == nullptr) {
            // A lock failed: the rest of this frame's decals are skipped.
            return true;
        }
        if (left > 0) {
            std::memcpy(out, source, left * sizeof(DecalVertex));
            out += left;
            pending += left;
        }
    }
    // Draws the remainder and unlocks the buffer.
    flushToRender(pending, effect, current);
    return true;
}

DecalVertex* CDecalManager::lock()
{
    PROFILE_SCOPE("CDecalManager::lock");
    void* data = nullptr;
    // The first lock of a pass through the buffer discards the old contents. Later locks promise
    // not to touch ranges already handed to draws.
    const DWORD flags = m_writePosition > 0 ? D3DLOCK_NOOVERWRITE : D3DLOCK_DISCARD;
    if (FAILED(
            m_vertexBuffer->Lock(m_writePosition * kVertexStride, m_batchSize * kVertexStride, &data, flags))
        || data == nullptr) {
        // The warning appears once until onResetDevice creates a new buffer.
        if (!m_lockFailureLogged) {
            logWarning("CDecalManager::lock: the vertex buffer cannot be locked; decals are not drawn");
            m_lockFailureLogged = true;
        }
        return nullptr;
    }
    return static_cast<DecalVertex*>(data);
}

void CDecalManager::flushToRender(uint32_t count, Effect* effect, CTexture* texture)
{
    // The buffer is unlocked even when there is nothing to draw, so the next lock can follow.
    m_vertexBuffer->Unlock();
    if (count == 0) {
        return;
    }
    if (effect->handle(SemanticModelTexture) != nullptr) {
        effect->getD3DEffect()->SetTexture(
            effect->handle(SemanticModelTexture), texture != nullptr ? texture->getTexture() : nullptr);
    }
    effect->commitChanges();
    // Draws count / 3 triangles from the current write position.
    m_sceneManager->getDevice()->DrawPrimitive(D3DPT_TRIANGLELIST, m_writePosition, count / 3);
    m_writePosition += count;
    ++sceneDrawCounters().fromBuffers;
    // Wraps when the next batch would reach capacity, so the next lock discards. With capacity
    // 3000 and batch 300, position 2700 wraps.
    if (m_writePosition + m_batchSize >= m_capacity) {
        m_writePosition = 0;
    }
}

DecalVertex* CDecalManager::flushToRenderAndLock(Effect* effect, uint32_t count, CTexture* texture)
{
    PROFILE_SCOPE("CDecalManager::flushToRenderAndLock");
    flushToRender(count, effect, texture);
    return lock();
}

void CDecalManager::Render_cam(CBaseCamera*)
{
}

HRESULT CDecalManager::onResetDevice(IDirect3DDevice9* device)
{
    // An existing buffer is kept, so repeated resets create nothing new.
    if (m_vertexBuffer != nullptr) {
        return S_OK;
    }
    if (device == nullptr
        || FAILED(device->CreateVertexBuffer(m_capacity * kVertexStride, kBufferUsage, kDecalVertexFVF,
            D3DPOOL_DEFAULT, &m_vertexBuffer, nullptr))) {
        // Left null, which makes DrawWithFX skip drawing.
        m_vertexBuffer = nullptr;
        return E_FAIL;
    }
    m_lockFailureLogged = false;
    return S_OK;
}

HRESULT CDecalManager::onLostDevice()
{
    if (m_vertexBuffer != nullptr) {
        // Buffers in D3DPOOL_DEFAULT must be released before a Direct3D 9 device can be reset.
        m_vertexBuffer->Release();
        m_vertexBuffer = nullptr;
    }
    return S_OK;
}
