/*
 * Builds and draws line and fill vertices for polylines, in world space and in screen pixels.
 * setPoints lays the points out once as centre, points, then a copy of the first point, and
 * Render_cam draws straight from those arrays with DrawPrimitiveUP, so the layout and m_pointCount
 * must agree: the world class counts the closing copy, the screen class does not. Both draw paths
 * share drawFillOf for the fill, which uses the line vertices as a fan when no fill triangles were
 * given. Render states set here stay set after a draw; only the vertex format is put back, by
 * ScopedFVF.
 */
#include "render/primitives/CPolyLineRenderObject.h"

#include "foundation/profiler/Profiler.h"
#include "render/RenderMath.h"
#include "render/device/CD3DDevice.h"
#include "render/drawqueue/RenderStats.h"
#include "render/primitives/ScreenDraw.h"
#include "render/scene/CSceneManager.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include <algorithm>

namespace {

struct Extent {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;
};

// Needs at least one point, since it seeds the extent from points[0]; setPoints calls it only
// after rejecting an empty list.
Extent extentOf(const std::vector<Vector3>& points)
{
    Extent e { points[0].x, points[0].x, points[0].z, points[0].z };
    for (const Vector3& p : points) {
        e.minX = std::min(e.minX, p.x);
        e.maxX = std::max(e.maxX, p.x);
        e.minZ = std::min(e.minZ, p.z);
        e.maxZ = std::max(e.maxZ, p.z);
    }
    return e;
}

void setAlphaBlending()
{
    CStateMgr::setRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    CStateMgr::setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    CStateMgr::setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// Clamps the count to the array, so callers can pass a count reaching past the end without
// indexing out of range.
template <class Vertex> void refreshColours(std::vector<Vertex>& vertices, size_t count, D3DCOLOR colour)
{
    count = std::min(count, vertices.size());
    for (size_t i = 0; i < count; ++i) {
        vertices[i].colour = colour;
    }
}

// Vertex i of the points: the line colour, and a texture coordinate that
// alternates between the ends of a segment.
template <class Vertex> void setSegmentCoordinates(Vertex& vertex, size_t index, float far)
{
    // Odd vertices get (u 0, v far) and even ones (u far, v 0), so the first vertex of a segment
    // is (0, far) and the second (far, 0); the coordinate not set keeps its earlier value, 0 for a
    // new vertex.
    if (index % 2 == 1) {
        vertex.v = far;
    } else {
        vertex.u = far;
    }
}

void addTriangles(CSceneManager* scene, uint32_t triangles)
{
    // Without a scene the count is dropped.
    if (scene != nullptr) {
        scene->trianglesThisFrame += static_cast<int32_t>(triangles);
    }
}

} // namespace

CPolyLineRenderObject::CPolyLineRenderObject(CSceneManager* sceneManager, const std::vector<Vector3>* points)
    : CRenderObject(RenderObjectPolyLine, sceneManager)
{
    if (points != nullptr) {
        setPoints(points, nullptr);
    }
}

CPolyLineRenderObject::~CPolyLineRenderObject() = default;

void CPolyLineRenderObject::setPoints(
    const std::vector<Vector3>* points, const std::vector<Vector3>* fillPoints)
{
    m_lineVertices.clear();
    m_fillVertices.clear();
    // Counts of vertices that are gone would index past the arrays.
    m_pointCount = 0;
    m_fillVertexCount = 0;
    // Null or empty points leave both arrays empty and both counts zero, even when fill points are
    // given.
    if (points == nullptr || points->empty()) {
        return;
    }
    const size_t n = points->size();
    m_pointCount = static_cast<uint32_t>(n);
    // Two slots more than points: slot 0 for the extent centre and slot n + 1 for the closing
    // copy.
    m_lineVertices.resize(n + 2);
    for (size_t i = 1; i <= n; ++i) {
        const Vector3& p = (*points)[i - 1];
        PolyLineVertex& vertex = m_lineVertices[i];
        vertex.x = p.x;
        vertex.y = p.y;
        vertex.z = p.z;
        vertex.colour = lineColour;
        setSegmentCoordinates(vertex, i, kAlmostOne);
    }
    // Example: points A, B, C give centre, A, B, C, A and a count of 4, so the closing copy is
    // counted; dropClosingPoint can take it back.
    m_lineVertices[n + 1] = m_lineVertices[1];
    m_pointCount = static_cast<uint32_t>(n + 1);
    const Extent e = extentOf(*points);
    PolyLineVertex& centre = m_lineVertices[0];
    centre.x = e.minX + (e.maxX - e.minX) * 0.5f;
    // The centre takes the first point's height, not a middle one; its colour stays the default
    // white and its texture coordinate zero until a colour refresh.
    centre.y = (*points)[0].y;
    centre.z = e.minZ + (e.maxZ - e.minZ) * 0.5f;
    // Fill points are copied as given, as a triangle list; their texture coordinates stay zero.
    if (fillPoints != nullptr) {
        m_fillVertices.resize(fillPoints->size());
        for (size_t i = 0; i < fillPoints->size(); ++i) {
            const Vector3& p = (*fillPoints)[i];
            m_fillVertices[i].x = p.x;
            m_fillVertices[i].y = p.y;
            m_fillVertices[i].z = p.z;
            m_fillVertices[i].colour = lineColour;
        }
        m_fillVertexCount = static_cast<uint32_t>(fillPoints->size());
    }
}

void CPolyLineRenderObject::dropClosingPoint()
{
    // Nothing to do below three counted vertices or when the count already reaches the copy slot
    // or beyond, which also keeps the index below in range.
    if (m_pointCount < 3 || m_pointCount >= m_lineVertices.size()) {
        return;
    }
    // Right after setPoints with two points or more, vertex m_pointCount is the closing copy of
    // vertex 1, so the first call uncounts it; a second call uncounts the last given point only if
    // it equals the first.
    const PolyLineVertex& last = m_lineVertices[m_pointCount];
    const PolyLineVertex& first = m_lineVertices[1];
    if (last.x == first.x && last.y == first.y && last.z == first.z) {
        --m_pointCount;
    }
}

bool CPolyLineRenderObject::isVisible(const CBaseCamera*)
{
    return getEnabledFlag();
}

// The vertices live in std::vector and are drawn from memory, so a device reset has nothing to
// release or rebuild.
HRESULT CPolyLineRenderObject::onResetDevice(IDirect3DDevice9*)
{
    return S_OK;
}

HRESULT CPolyLineRenderObject::onLostDevice()
{
    return S_OK;
}

template <class Vertex>
uint32_t CPolyLineRenderObject::drawFillOf(
    IDirect3DDevice9* device, const std::vector<Vertex>& lines, const std::vector<Vertex>& fill, DWORD fvf)
{
    // The texture is looked up by name on every fill draw; a missing container or texture binds
    // null.
    setAlphaBlending();
    SharedPtr<CTexture> texture;
    if (CTextureContainer* container = CTextureContainer::getInstance()) {
        texture = container->GetTexture(fillTexture, D3DFMT_UNKNOWN);
    }
    device->SetTexture(0, texture ? texture->getTexture() : nullptr);
    CStateMgr::setRenderState(D3DRS_TEXTUREFACTOR, fillColour);
    // Stage 0 takes both colour and alpha from the texture factor, so the fill shows in fillColour
    // whatever the vertex colours.
    CStateMgr::setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    CStateMgr::setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    CStateMgr::setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    CStateMgr::setTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    device->SetFVF(fvf);
    uint32_t triangles = 0;
    if (!fill.empty()) {
        // A triangle list: 7 fill vertices give 2 triangles and the seventh is not drawn.
        triangles = m_fillVertexCount / 3;
        if (triangles > 0) {
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, fill.data(), sizeof(Vertex));
            ++sceneDrawCounters().fromMemory;
        }
    } else if (m_pointCount >= 2) {
        // A fan from the centre vertex 0: with points A, B, C the count is 4, and 3 triangles use
        // vertices 0 to 4, (0,A,B), (0,B,C) and (0,C,A), the last closed by the copy.
        triangles = m_pointCount - 1;
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, triangles, lines.data(), sizeof(Vertex));
        ++sceneDrawCounters().fromMemory;
    }
    return triangles;
}

void CPolyLineRenderObject::Render_cam(CBaseCamera* camera)
{
    PROFILE_SCOPE("CPolyLineRenderObject::Render_cam");
    IDirect3DDevice9* device = CStateMgr::cacheDevice();
    if (m_lineVertices.empty() || camera == nullptr || device == nullptr) {
        return;
    }
    // Culling off so lines and fill show whichever way the triangles wind.
    CStateMgr::setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const ScopedFVF savedFormat(device);
    if (colourRefresh) {
        // The count covers vertex 0 through m_pointCount: all n + 2 vertices after setPoints, one
        // fewer after dropClosingPoint.
        refreshColours(m_lineVertices, static_cast<size_t>(m_pointCount) + 1, lineColour);
        refreshColours(m_fillVertices, m_fillVertices.size(), lineColour);
        colourRefresh = false;
    }
    if (drawLines) {
        setAlphaBlending();
        CStateMgr::setRenderState(D3DRS_ZENABLE, depthTest ? TRUE : FALSE);
        Matrix4 world;
        getWorldMatrix(world);
        CStateMgr::setWorldTransform(toD3DMatrix(world));
        device->SetTexture(0, nullptr);
        device->SetFVF(kVertexFVF);
        // Line lists of at most 25000 lines a call, from vertex 1, within the array.
        const uint32_t available = static_cast<uint32_t>(m_lineVertices.size() - 1);
        // Rounded down to whole segments: points A, B, C count 4 vertices, drawn as A-B and C-A;
        // points A, B, C, D count 5, and only A-B and C-D are drawn.
        const uint32_t lineVertices = std::min(m_pointCount, available) / 2 * 2;
        for (uint32_t first = 0; first < lineVertices; first += 2 * kLinesPerBatch) {
            // Each batch steps 50000 vertices; 120000 line vertices go out as 25000, 25000 and
            // 10000 lines.
            const uint32_t lines = std::min(kLinesPerBatch, (lineVertices - first) / 2);
            device->DrawPrimitiveUP(
                D3DPT_LINELIST, lines, &m_lineVertices[1 + first], sizeof(PolyLineVertex));
            ++sceneDrawCounters().fromMemory;
        }
    }
    if (drawFill && !fillTexture.empty()) {
        // Only fill triangles are added to the scene's count; lines are not counted here.
        addTriangles(m_sceneManager, drawFillOf(device, m_lineVertices, m_fillVertices, kVertexFVF));
    }
}

// ---------------------------------------------------------------------------

CPolyLineScreenRenderObject::CPolyLineScreenRenderObject(CSceneManager* sceneManager)
    : CPolyLineRenderObject(sceneManager)
{
}

CPolyLineScreenRenderObject::~CPolyLineScreenRenderObject() = default;

void CPolyLineScreenRenderObject::setPoints(
    const std::vector<Vector3>* points, const std::vector<Vector3>* fillPoints)
{
    m_screenLines.clear();
    m_screenFill.clear();
    m_pointCount = 0;
    m_fillVertexCount = 0;
    if (points == nullptr || points->empty()) {
        return;
    }
    const size_t n = points->size();
    // Same layout as the world version, centre, points, then a copy of vertex 1; z stays 0 and rhw
    // 1 from the vertex defaults.
    m_screenLines.resize(n + 2);
    for (size_t i = 1; i <= n; ++i) {
        const Vector3& p = (*points)[i - 1];
        PolyLineScreenVertex& vertex = m_screenLines[i];
        vertex.x = p.x;
        vertex.y = p.y;
        vertex.colour = lineColour;
        // The far texture coordinate here is exactly 1, not kAlmostOne.
        setSegmentCoordinates(vertex, i, 1.0f);
    }
    m_screenLines[n + 1] = m_screenLines[1];
    // Here the count leaves out the closing copy, which the outline strip reaches anyway.
    m_pointCount = static_cast<uint32_t>(n);
    const Extent e = extentOf(*points);
    m_screenLines[0].x = e.minX + (e.maxX - e.minX) * 0.5f;
    m_screenLines[0].y = (*points)[0].y;
    if (fillPoints != nullptr) {
        m_screenFill.resize(fillPoints->size());
        for (size_t i = 0; i < fillPoints->size(); ++i) {
            m_screenFill[i].x = (*fillPoints)[i].x;
            m_screenFill[i].y = (*fillPoints)[i].y;
            m_screenFill[i].colour = lineColour;
        }
        m_fillVertexCount = static_cast<uint32_t>(fillPoints->size());
    }
}

bool CPolyLineScreenRenderObject::isVisible(const CBaseCamera* camera)
{
    if (camera == nullptr) {
        return false;
    }
    D3DVIEWPORT9 viewport {};
    getViewport(viewport);
    const float width = static_cast<float>(viewport.Width);
    const float height = static_cast<float>(viewport.Height);
    // Tests vertices 0 to m_pointCount - 1, which start with the centre; bounds are inclusive, so
    // in an 800 x 600 viewport a vertex at (800, 600) counts.
    const size_t count = std::min<size_t>(m_pointCount, m_screenLines.size());
    for (size_t i = 0; i < count; ++i) {
        const PolyLineScreenVertex& v = m_screenLines[i];
        if (v.x >= 0.0f && v.x <= width && v.y >= 0.0f && v.y <= height) {
            return true;
        }
    }
    return false;
}

void CPolyLineScreenRenderObject::Render_cam(CBaseCamera* camera)
{
    PROFILE_SCOPE("CPolyLineScreenRenderObject::Render_cam");
    IDirect3DDevice9* device = CStateMgr::cacheDevice();
    // Unlike the world version, this checks the enabled flag itself.
    if (camera == nullptr || m_screenLines.empty() || !getEnabledFlag() || device == nullptr) {
        return;
    }
    const ScopedFVF savedFormat(device);
    if (colourRefresh) {
        // m_pointCount + 2 covers every vertex: centre, n points and the closing copy.
        refreshColours(m_screenLines, static_cast<size_t>(m_pointCount) + 2, lineColour);
        refreshColours(m_screenFill, m_screenFill.size(), lineColour);
        colourRefresh = false;
    }
    uint32_t triangles = 0;
    if (m_pointCount > 0) {
        // A depth bias of 1 for the outline only, reset to 0 after it.
        CStateMgr::setRenderState(D3DRS_DEPTHBIAS, 1);
        device->SetTexture(0, nullptr);
        device->SetFVF(kOutlineFVF);
        // A strip of m_pointCount lines uses m_pointCount + 1 vertices from vertex 1, so four
        // corners draw 1-2, 2-3, 3-4 and 4 back to the copy of 1, closing the frame. The 28-byte
        // stride steps over the u and v that kOutlineFVF does not describe.
        device->DrawPrimitiveUP(
            D3DPT_LINESTRIP, m_pointCount, &m_screenLines[1], sizeof(PolyLineScreenVertex));
        ++sceneDrawCounters().fromMemory;
        CStateMgr::setRenderState(D3DRS_DEPTHBIAS, 0);
        // Each outline line is added to the triangle count as one.
        triangles += m_pointCount;
    }
    if (drawFill && !fillTexture.empty()) {
        // Culling is set off only before the fill; the outline above leaves it as found.
        CStateMgr::setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        triangles += drawFillOf(device, m_screenLines, m_screenFill, kScreenFVF);
    }
    addTriangles(m_sceneManager, triangles);
}
