// Line drawing in the scene: CPolyLineRenderObject draws segments in world
// space (unit paths, areas, road outlines in the editor), optionally with a
// flat fill; CPolyLineScreenRenderObject draws a closed outline in screen
// pixels (the mini-map's view frame).
//
// Points come as a segment list: vertex 1 and 2 are the first segment, 3 and
// 4 the next, and so on. Vertex 0 is the middle of the points' extent, the
// centre of a fan fill; after the points comes a copy of vertex 1. Both
// classes draw from memory with the fixed-function pipeline and count each
// draw in the scene's draws from memory. Main thread only.
#pragma once

#include "render/objects/CRenderObject.h"

#include <cstdint>
#include <string>
#include <vector>

// Position, colour and one texture coordinate (FVF 0x142).
struct PolyLineVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    D3DCOLOR colour = 0xFFFFFFFF;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(PolyLineVertex) == 24);

// A pre-transformed position in pixels, colour and one texture coordinate (FVF 0x144).
struct PolyLineScreenVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    D3DCOLOR colour = 0xFFFFFFFF;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(PolyLineScreenVertex) == 28);

class CPolyLineRenderObject : public CRenderObject {
public:
    static constexpr DWORD kVertexFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    static constexpr uint32_t kLinesPerBatch = 25000;

    // With points, setPoints(points, none).
    explicit CPolyLineRenderObject(CSceneManager* sceneManager, const std::vector<Vector3>* points = nullptr);
    ~CPolyLineRenderObject() override;

    // Replaces the vertices by the points (a segment list) and the fill
    // triangles (a triangle list); either may be null. Without points (or an
    // empty list) the object has no vertices.
    virtual void setPoints(const std::vector<Vector3>* points, const std::vector<Vector3>* fillPoints);
    // Stops counting the last point when it repeats vertex 1's position
    // (three points or more).
    void dropClosingPoint();

    void Render_cam(CBaseCamera* camera) override;
    // Visible while enabled.
    bool isVisible(const CBaseCamera* camera) override;
    HRESULT onResetDevice(IDirect3DDevice9* device) override;
    HRESULT onLostDevice() override;

    uint32_t getPointCount() const { return m_pointCount; }
    uint32_t getFillVertexCount() const { return m_fillVertexCount; }
    const std::vector<PolyLineVertex>& getLineVertices() const { return m_lineVertices; }
    const std::vector<PolyLineVertex>& getFillVertices() const { return m_fillVertices; }

    bool depthTest = true;
    D3DCOLOR lineColour = 0x7F7F7F7F;
    D3DCOLOR fillColour = 0x7F7F7F7F;
    // The next draw gives every vertex the line colour, then clears it.
    bool colourRefresh = false;
    bool drawFill = false;
    bool drawLines = true;
    // The fill is drawn only with a texture name.
    std::string fillTexture;

protected:
    // Alpha blending, the fill texture and the fill colour as texture factor,
    // then the fill of `vertices` (a triangle list) or, without fill
    // vertices, a fan of the line vertices from vertex 0. The triangles drawn.
    template <class Vertex>
    uint32_t drawFillOf(IDirect3DDevice9* device, const std::vector<Vertex>& lines,
        const std::vector<Vertex>& fill, DWORD fvf);

    uint32_t m_pointCount = 0;
    uint32_t m_fillVertexCount = 0;

private:
    std::vector<PolyLineVertex> m_lineVertices;
    std::vector<PolyLineVertex> m_fillVertices;
};

class CPolyLineScreenRenderObject : public CPolyLineRenderObject {
public:
    static constexpr DWORD kScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    static constexpr DWORD kOutlineFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

    explicit CPolyLineScreenRenderObject(CSceneManager* sceneManager);
    ~CPolyLineScreenRenderObject() override;

    // As the world version in pixels (z 0), except that the closing copy of
    // vertex 1 is not counted: the outline is drawn as a strip that closes.
    void setPoints(const std::vector<Vector3>* points, const std::vector<Vector3>* fillPoints) override;

    void Render_cam(CBaseCamera* camera) override;
    // With a camera, while one of the counted vertices lies in the viewport.
    bool isVisible(const CBaseCamera* camera) override;

    const std::vector<PolyLineScreenVertex>& getScreenLineVertices() const { return m_screenLines; }
    const std::vector<PolyLineScreenVertex>& getScreenFillVertices() const { return m_screenFill; }

private:
    std::vector<PolyLineScreenVertex> m_screenLines;
    std::vector<PolyLineScreenVertex> m_screenFill;
};
