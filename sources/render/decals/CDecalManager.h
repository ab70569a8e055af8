// CDecalManager: the one decal manager of the process. It cuts decals out of
// the terrain's triangles, keeps the live decals and advances their fades,
// and draws every visible decal each frame through one dynamic vertex buffer
// and the effect "DecalRenderObject", grouped by texture.
//
// The tactical level makes it with its scene, puts it into a render layer,
// updates it every frame and clears it before a map loads. Decal vertices
// are in world coordinates, so the world matrix is always the identity.
//
// Drawing: the visible decals are copied into the buffer in batches of at
// most 2910 vertices (970 triangles) per lock and draw; a lock follows the
// previous draw without overwriting it while there is room, else the buffer
// is discarded and refilled from its start. Device loss releases the buffer
// and a reset makes it again; the decals keep their vertices in memory.
//
// The working lists of the clipper make decal building non-reentrant. Main
// thread only.
#pragma once

#include "foundation/Singleton.h"
#include "render/decals/DecalClipper.h"
#include "render/objects/CRenderObject.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CDecal;
struct TerrainCellRange;
struct TerrainGrid;

class CDecalManager : public CRenderObject, public QCC::Singleton<CDecalManager> {
public:
    static constexpr uint32_t kBatchSize = 2910;
    static constexpr uint32_t kCapacity = 3000;
    static constexpr UINT kVertexStride = sizeof(DecalVertex);
    static constexpr const char* kEffectName = "DecalRenderObject";

    // `sceneManager` must not be null. Makes the vertex buffer on its device.
    explicit CDecalManager(CSceneManager* sceneManager);
    ~CDecalManager() override;

    // The identity: decal vertices are in world coordinates.
    void getWorldMatrix(Matrix4& out) override;

    // A rectangle of `width` along the orientation's side and `height` across
    // it, centred on `centre`, projected along `direction` onto the terrain
    // cells within `cellRadius` of the centre's cell and lifted by `lift`
    // along the terrain's normals. Null (nothing changes) without terrain
    // under it or when nothing of the terrain is left after the cut. Owned
    // by the manager.
    virtual CDecal* addDecal(const Vector3& centre, const Vector3& direction, const Vector3& orientation,
        float width, float height, const std::string& textureName, float fadeOutTime, float fadeInTime,
        int32_t cellRadius, float lift);

    // The terrain around the outline's centre (cell radius 2) cut to the
    // outline's prism along `direction`, into `out` (which the caller passes
    // empty) with unit normals; colours and texture coordinates are the
    // caller's. False with no points or no terrain there; true otherwise,
    // even when nothing is left.
    bool projectOutline(std::span<const Vector3> points, const Vector3& direction, DecalVertexList& out);
    // The same over the given cells, for outlines larger than the cells
    // around their centre (the strips of roads).
    void projectOutlineOnCells(std::span<const Vector3> points, const Vector3& direction,
        const TerrainCellRange& range, DecalVertexList& out);

    // A decal of finished vertices with the named texture (an empty handle
    // when it cannot be loaded). Null, and the list dropped, when the list
    // holds no vertices. Owned by the manager.
    CDecal* createDecal(
        DecalVertexList vertices, const std::string& textureName, float fadeOutTime, float fadeInTime);
    // Deletes the decal with that unique number, the last decal taking its
    // place; false when there is none.
    bool removeDecal(int32_t unikalNumber);
    void clear();
    // Advances every fade by `dt` seconds and deletes the expired decals.
    void update(float dt);

    // Sets MATDIFFUSE (parameters 0 to 3), MATAMBIENT (4 to 7) and WORLD on
    // the effect, commits them and draws the decals. Nothing without decals
    // or effect.
    void Render(Effect* effect) override;
    // The visible decals by texture in batches. False without a buffer, when
    // disabled or without a device; true otherwise.
    bool DrawWithFX(Effect* effect);

    // Draws nothing alone: the scene draws the decals through their effect.
    void Render_cam(CBaseCamera* camera) override;
    HRESULT onResetDevice(IDirect3DDevice9* device) override;
    HRESULT onLostDevice() override;
    bool addToInstancing() override { return false; }
    void prepare() override { }
    void beginFrame(const CBaseCamera*) override { }
    void afterRender() override { }

    // The diffuse and ambient colours of the decals' material.
    void setMaterialDiffuse(const D3DXVECTOR4& colour);
    void setMaterialAmbient(const D3DXVECTOR4& colour);

    size_t getDecalCount() const { return m_decals.size(); }
    CDecal* getDecal(size_t index) const { return m_decals[index].get(); }
    // Null when there is none of that number.
    CDecal* findDecal(int32_t unikalNumber) const;
    uint32_t getWritePosition() const { return m_writePosition; }
    IDirect3DVertexBuffer9* getVertexBuffer() const { return m_vertexBuffer; }

    // False: nothing is drawn (the map editor's switch).
    bool enabled = true;

private:
    // The locked vertices of the next batch; null (logged once) when the
    // lock fails.
    DecalVertex* lock();
    void flushToRender(uint32_t count, Effect* effect, CTexture* texture);
    DecalVertex* flushToRenderAndLock(Effect* effect, uint32_t count, CTexture* texture);
    // The terrain triangles of the cells within `radius` of the point; false
    // without terrain there.
    bool buildTerrainAround(const Vector3& point, int32_t radius);
    // The planes of the outline's edges along `direction`, and the sum of
    // the points that start one.
    static std::vector<D3DXPLANE> outlinePlanes(
        std::span<const Vector3> points, const Vector3& direction, Vector3& sum);
    void clipWithNormals(const Vector3& direction, std::span<const D3DXPLANE> planes, DecalVertexList& out);
    // Removes the decal at the index, the last one taking its place.
    void eraseAt(size_t index);

    std::vector<std::unique_ptr<CDecal>> m_decals;
    IDirect3DVertexBuffer9* m_vertexBuffer = nullptr;
    uint32_t m_writePosition = 0;
    uint32_t m_batchSize = kBatchSize;
    uint32_t m_capacity = kCapacity;
    DecalClipper m_clipper;
    std::vector<CDecal*> m_visible;
    bool m_lockFailureLogged = false;
};
