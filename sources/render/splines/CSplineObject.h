// Roads and paths of a tactical map: each road (CSplineObject) is a smooth
// curve through control points on the ground plane, sampled at even steps,
// widened into a strip of quads and laid onto the landscape as decals with
// the road texture. CSplineObjectManager holds every road of the map, lets
// the editor draw roads point by point with a preview of the next segment,
// remove points and roads, and saves and loads them with the map
// description.
//
// Control points are kept relative to the road's origin with y 0; the
// landscape gives heights when decals are made. A build resamples only the
// last segments after a point was added (the curve of a new point changes at
// most the last few segments) and everything otherwise.
//
// Bad data: sample spacings of zero or below are replaced by the defaults,
// counts in a file are clamped and a road never makes more than
// kMaxSamples samples, each with a log line. Main thread only.
#pragma once

#include "foundation/math/SplineCurve.h"
#include "foundation/math/Vector3.h"
#include "render/decals/DecalClipper.h"
#include "render/objects/CNamedObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBaseMap;
class CDecalManager;
class CPolyLineRenderObject;
class CSceneManager;
class TiXmlElement;

struct SplineSample {
    Vector3 position; // relative to the origin
    float halfWidth = 0.0f;
    float distance = 0.0f; // along the road from the first sample
    Vector3 side; // unit length, y 0
};

class CSplineObject : public CNamedObject {
public:
    static constexpr int32_t kUnbuilt = 100000;
    static constexpr const char* kDefaultTexture = "Data\\Misc\\Road.tga";
    // More samples than any map needs; a road beyond it is cut short.
    static constexpr size_t kMaxSamples = 65536;
    // More control points than the editor makes; a file asking for more is clamped.
    static constexpr int32_t kMaxPoints = 10000;

    CSplineObject();
    // Removes the outline from the scene (which deletes it). The decals stay
    // with the decal manager until removeDecals.
    virtual ~CSplineObject();

    // Resamples what the build state asks for and lays the new quads as decals.
    virtual void build();
    // Adds the world point (relative to the origin, y 0) unless it lies
    // closer than 0.01 to the last point; a build state of 0 becomes 2. The
    // number of control points.
    virtual int32_t addPoint(const Vector3& worldPoint);
    // Writes the road into the element (children made or updated).
    virtual void save(TiXmlElement* element);
    // Reads the road from the element, converting the older layout; the
    // build state becomes 1.
    virtual void load(const TiXmlElement* element);

    // Removes the control points whose horizontal distance from the world
    // point is below the radius; true (build state 1) when any was.
    bool removePointsNear(const Vector3& worldPoint, float radius);
    // Asks the decal manager to remove every decal of the road.
    void removeDecals();
    // The editor outline along the straight segments, on the ground.
    void showOutline(bool show);
    // Lays one quad as a decal; its unique number, -1 when none was made.
    // Corners are in world coordinates: the near pair, then the far pair,
    // each from the -side to the +side; colours are ARGB.
    int32_t makeQuadDecal(const std::array<Vector3, 4>& corners, float vNear, float vFar,
        const std::array<D3DCOLOR, 4>& colours);

    // The road takes the look of a kind of the catalogue.
    void setLook(const std::string& textureName, int32_t alphaRadiusValue, float widthValue,
        float sizeOfTextureValue, int32_t numOfTilesValue, int32_t numOfTextureTilesValue);

    int32_t getPointCount() const { return static_cast<int32_t>(curve.getPointCount()); }
    const std::vector<SplineSample>& getSamples() const { return m_samples; }
    const std::vector<int32_t>& getDecalNumbers() const { return m_decalNumbers; }
    const std::vector<int32_t>& getLastSamples() const { return m_lastSample; }
    const std::vector<float>& getCarries() const { return m_carry; }
    CPolyLineRenderObject* getOutline() const { return m_outline; }

    CBaseMap* landscapeOwner = nullptr;
    CDecalManager* decalManager = nullptr;
    // The scene the editor outline is shown in.
    CSceneManager* sceneManager = nullptr;
    Vector3 origin;
    float width = 64.0f;
    float sizeOfTexture = 256.0f;
    int32_t numOfTiles = 1;
    int32_t numOfTextureTiles = 1;
    int32_t alphaRadius = 2;
    int32_t buildState = 0;
    std::string texture = kDefaultTexture;
    SplineCurve curve;
    Vector3 previewPoint;
    bool hasPreview = false;

private:
    // Appends a control point (relative) and its per-point entries; false
    // when the curve refused it.
    bool appendPoint(const Vector3& relative);
    void removePoint(size_t index);
    // Samples segments from `first` on with the running offset `offset`.
    void sampleSegments(int32_t first, float offset, float spacing);
    void recomputeSides(size_t firstNew);
    void makeQuads(size_t firstQuad);

    CPolyLineRenderObject* m_outline = nullptr;
    std::vector<SplineSample> m_samples;
    std::vector<int32_t> m_decalNumbers;
    std::vector<int32_t> m_lastSample;
    std::vector<float> m_carry;
    bool m_sampleLimitLogged = false;
};

class CSplineObjectManager {
public:
    CSplineObjectManager(CBaseMap* landscapeOwner, CSceneManager* sceneManager, CDecalManager* decalManager);
    virtual ~CSplineObjectManager();
    CSplineObjectManager(const CSplineObjectManager&) = delete;
    CSplineObjectManager& operator=(const CSplineObjectManager&) = delete;

    // Removes the short roads, then writes "SplinesCount" and one child
    // "Spline<i>" per road into the element.
    virtual void save(TiXmlElement* element);
    // Deletes every road and reads them from the element; an entry whose
    // child is missing stays empty.
    virtual void load(const TiXmlElement* element);

    // A new road at (x, 0, z) of the point, appended; sets the drawing flag.
    CSplineObject* createSpline(const Vector3& worldPoint);
    // Starts a road of the selected kind when not drawing (nothing, and null,
    // for a kind outside the catalogue), then adds the point to the last
    // road, which is returned; null without roads.
    CSplineObject* addPointAt(const Vector3& worldPoint);
    void setPreviewPoint(const Vector3& worldPoint);
    void finishSpline();
    // The number of roads that lost points; with `removeRoads` they go whole.
    int32_t removePointsNear(const Vector3& worldPoint, float radius, bool removeRoads);
    // Removes the road's decals and deletes it; false when it is not one of ours.
    bool removeSpline(CSplineObject* spline);
    void deleteAll();
    // Removes every road with fewer than 2 control points.
    void removeShortSplines();
    void rebuildChanged();
    void rebuildAll();

    size_t getSplineCount() const { return m_splines.size(); }
    // Null for an empty entry left by a load.
    CSplineObject* getSpline(size_t index) const { return m_splines[index].get(); }
    bool isDrawing() const { return m_drawing; }

    int32_t selectedType = 0;

private:
    void adopt(CSplineObject& spline) const;
    void eraseAt(size_t index);

    CBaseMap* m_landscapeOwner;
    CSceneManager* m_sceneManager;
    CDecalManager* m_decalManager;
    std::vector<std::unique_ptr<CSplineObject>> m_splines;
    bool m_drawing = false;
};
