// Roads: sampling along the curve, the strip of quads laid as decals with
// their fades, partial rebuilds, the editor's operations, and saving and
// loading with the map description.
#include "render/splines/CSplineObject.h"

#include "foundation/log/Log.h"
#include "foundation/xml/XmlValues.h"
#include "render/decals/CDecal.h"
#include "render/decals/CDecalManager.h"
#include "render/primitives/CPolyLineRenderObject.h"
#include "render/scene/CSceneManager.h"
#include "render/splines/SplineTypeCatalogue.h"

#include "support/SceneTestSupport.h"
#include "support/TempDir.h"
#include "support/TerrainTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace testing_support;

namespace {

// Terrain cell size, passed as the third value of the fixture's TestTerrain.
constexpr float kCell = 8.0f;

// The top byte of the packed vertex colour, so 255 is fully opaque and 0 is fully clear in the
// fade checks below.
uint32_t alphaOf(const DecalVertex& v)
{
    return v.colour >> 24;
}

// Each test gets a fresh scene with a decal manager on layer 3 and a road manager that lays its
// quads through that manager. The folder, device and terrain members are built before SetUp runs,
// so the scene can take the device's handle.
class Roads : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(device.device(), nullptr);
        scene = std::make_unique<CSceneManager>(device.device());
        // The decal manager is held only as a raw pointer and is never deleted here: TearDown
        // resets just the roads and the scene.
        decals = new CDecalManager(scene.get());
        scene->addRenderable(3, decals);
        roads = std::make_unique<CSplineObjectManager>(nullptr, scene.get(), decals);
    }

    // The roads go first, while the scene and decal manager they were given still exist.
    void TearDown() override
    {
        roads.reset();
        scene.reset();
    }

    // A road of the manager through the points, built.
    CSplineObject* road(const std::vector<Vector3>& points, float size = 256.0f, int32_t alphaRadius = 0)
    {
        // The first point both places the road (its origin) and is added as its first curve point.
        // Later points are kept relative to it, with their height dropped, as the loading and
        // one-point tests show.
        CSplineObject* spline = roads->createSpline(points.front());
        spline->sizeOfTexture = size;
        spline->alphaRadius = alphaRadius;
        for (const Vector3& p : points) {
            spline->addPoint(p);
        }
        // Ends drawing mode; the editor test shows this also clears any preview segment.
        roads->finishSpline();
        // Builds are always requested with buildState set to 1, the value loaded roads also carry.
        // A road too short to build is left at 0.
        spline->buildState = 1;
        spline->build();
        return spline;
    }

    // Maps a quad index to its decal number, then to the decal. The at() call throws on a bad
    // index, and findDecal can return null.
    CDecal* decalOf(const CSplineObject* spline, size_t quad) const
    {
        return decals->findDecal(spline->getDecalNumbers().at(quad));
    }

    GameFolder folder;
    SceneDevice device;
    TestTerrain terrain { 90, 14, kCell };
    std::unique_ptr<CSceneManager> scene;
    CDecalManager* decals = nullptr;
    std::unique_ptr<CSplineObjectManager> roads;
};

} // namespace

TEST_F(Roads, ATwoPointRoadIsSampledEverySpacingAndEndsAtItsLastPoint)
{
    CSplineObject* spline = road({ Vector3(16, 0, -40), Vector3(616, 0, -40) });
    const std::vector<SplineSample>& samples = spline->getSamples();
    // The spacing is the texture size, 256, so the samples fall at 0, 256 and 512, plus the end at
    // 600.
    ASSERT_EQ(samples.size(), 4u);
    // Curve parameters by straight distance; distances along the samples.
    const float parameters[] = { 0.0f, 256.0f / 600.0f, 512.0f / 600.0f, 1.0f };
    float distance = 0.0f;
    for (size_t i = 0; i < 4; ++i) {
        const Vector3 expected = spline->curve.interpolateSegment(0, parameters[i]);
        EXPECT_NEAR(samples[i].position.x, expected.x, 1e-3f) << i;
        if (i > 0) {
            // The road runs along x only, so the distance along it is the sum of the x steps.
            distance += expected.x - samples[i - 1].position.x;
        }
        EXPECT_NEAR(samples[i].distance, distance, 1e-3f) << i;
        EXPECT_FLOAT_EQ(samples[i].halfWidth, 32.0f);
        EXPECT_NEAR(samples[i].side.z, 1.0f, 1e-6f);
    }
    EXPECT_FLOAT_EQ(samples[3].position.x, 600.0f);
    // What is left of the last spacing: 256 - (600 - 512) = 168.
    EXPECT_NEAR(spline->getCarries()[0], 168.0f, 1e-3f);
    // Index of the last sample on the spacing grid (512), not the end sample.
    EXPECT_EQ(spline->getLastSamples()[0], 2);
    ASSERT_EQ(spline->getDecalNumbers().size(), 3u);
    EXPECT_EQ(decals->getDecalCount(), 3u);
    // Flat ground: each quad is laid as it is, one above the ground, with
    // the texture across the road and along it by distance.
    const CDecal* first = decalOf(spline, 0);
    ASSERT_EQ(first->vertices.size(), 6u);
    for (const DecalVertex& v : first->vertices) {
        EXPECT_FLOAT_EQ(v.position[1], 1.0f);
        EXPECT_EQ(alphaOf(v), 255u);
    }
    EXPECT_FLOAT_EQ(first->vertices[0].u, 0.0f);
    EXPECT_FLOAT_EQ(first->vertices[1].u, 1.0f);
    EXPECT_FLOAT_EQ(first->vertices[2].v, samples[1].distance / 256.0f);
    // The origin's z of -40 minus the half width of 32 gives -72, so decal vertices are in world
    // coordinates.
    EXPECT_NEAR(first->vertices[0].position[2], -72.0f, 1e-3f);
}

TEST_F(Roads, ARoadOfOnePointHasNoSamplesAndCloseAddsAreRefused)
{
    CSplineObject* spline = road({ Vector3(100, 0, -40) });
    EXPECT_TRUE(spline->getSamples().empty());
    EXPECT_TRUE(spline->getDecalNumbers().empty());
    EXPECT_EQ(spline->buildState, 0);
    // A point 0.005 from the first is refused and the count stays 1, yet buildState still becomes
    // 2.
    EXPECT_EQ(spline->addPoint(Vector3(100.005f, 0, -40)), 1);
    EXPECT_EQ(spline->getLastSamples().size(), 1u);
    EXPECT_EQ(spline->buildState, 2);
    EXPECT_EQ(spline->addPoint(Vector3(140, 7, -40)), 2);
    // (140, 7, -40) minus the origin (100, 0, -40), with the height dropped, gives (40, 0, 0).
    EXPECT_EQ(spline->curve.getPoints().back(), Vector3(40, 0, 0));
}

TEST_F(Roads, QuadsFadeInAndOutOverThreeTimesTheAlphaRadius)
{
    struct Case {
        int32_t alphaRadius;
        std::vector<std::pair<uint32_t, uint32_t>> quads; // near and far alpha
    };
    // With radius 1 the alpha steps by 85, a third of 255. At the start it climbs over four quads
    // (0, 0, 85, 170, 255 at the samples). At the end it falls over two: 255, 170, 0.
    const Case cases[] = {
        { 0,
            { { 255, 255 }, { 255, 255 }, { 255, 255 }, { 255, 255 }, { 255, 255 }, { 255, 255 },
                { 255, 255 }, { 255, 255 }, { 255, 255 } } },
        { 1,
            { { 0, 0 }, { 0, 85 }, { 85, 170 }, { 170, 255 }, { 255, 255 }, { 255, 255 }, { 255, 255 },
                { 255, 170 }, { 170, 0 } } },
    };
    for (const Case& c : cases) {
        // Ten samples: every 16 up to 128, then the end at 140.
        CSplineObject* spline = road({ Vector3(16, 0, -40), Vector3(156, 0, -40) }, 16.0f, c.alphaRadius);
        ASSERT_EQ(spline->getSamples().size(), 10u);
        ASSERT_EQ(spline->getDecalNumbers().size(), c.quads.size());
        for (size_t z = 0; z < c.quads.size(); ++z) {
            const CDecal* decal = decalOf(spline, z);
            EXPECT_EQ(alphaOf(decal->vertices[0]), c.quads[z].first) << c.alphaRadius << " quad " << z;
            EXPECT_EQ(alphaOf(decal->vertices[2]), c.quads[z].second) << c.alphaRadius << " quad " << z;
        }
        // Clears the roads between cases, so each case counts its own decals; the final check
        // shows no decal outlives deleteAll.
        roads->deleteAll();
    }
    EXPECT_EQ(decals->getDecalCount(), 0u);
}

TEST_F(Roads, AddingPointsRebuildsOnlyTheLastSegmentsToTheSameRoad)
{
    const std::vector<Vector3> points { Vector3(16, 0, -40), Vector3(96, 0, -48), Vector3(176, 0, -40),
        Vector3(256, 0, -56), Vector3(336, 0, -40), Vector3(416, 0, -48), Vector3(496, 0, -40),
        Vector3(576, 0, -50) };
    // Grows one road point by point, rebuilding after each add, and compares it with a road built
    // from all the points at once.
    CSplineObject* growing = road({ points[0], points[1] }, 32.0f, 1);
    for (size_t i = 2; i < points.size(); ++i) {
        growing->addPoint(points[i]);
        ASSERT_EQ(growing->buildState, 2);
        growing->build();
    }
    CSplineObject* whole = road(points, 32.0f, 1);
    ASSERT_EQ(growing->getSamples().size(), whole->getSamples().size());
    for (size_t i = 0; i < whole->getSamples().size(); ++i) {
        EXPECT_NEAR(growing->getSamples()[i].position.x, whole->getSamples()[i].position.x, 1e-3f) << i;
        EXPECT_NEAR(growing->getSamples()[i].position.z, whole->getSamples()[i].position.z, 1e-3f) << i;
        // Distance gets a looser tolerance than position: it is summed along the samples, so
        // rounding builds up.
        EXPECT_NEAR(growing->getSamples()[i].distance, whole->getSamples()[i].distance, 1e-2f) << i;
    }
    // One live decal per quad: the replaced ones were removed.
    EXPECT_EQ(growing->getDecalNumbers().size(), whole->getSamples().size() - 1);
    // Both roads' quads live in the same decal manager, hence twice the quad count. Any decal the
    // growing road left behind would push this higher.
    EXPECT_EQ(decals->getDecalCount(), 2 * (whole->getSamples().size() - 1));
    for (int32_t number : growing->getDecalNumbers()) {
        EXPECT_NE(decals->findDecal(number), nullptr);
    }
}

TEST_F(Roads, OnUnevenGroundQuadsFollowTheLandscape)
{
    for (size_t i = 0; i < terrain.positions.size(); ++i) {
        // Shapes the landscape as a wave 6 high before the road is built over it.
        terrain.positions[i].y = 6.0f * std::sin(terrain.positions[i].x * 0.05f);
    }
    CSplineObject* spline = road({ Vector3(20, 0, -40), Vector3(120, 0, -40) }, 64.0f);
    ASSERT_FALSE(spline->getDecalNumbers().empty());
    const CDecal* decal = decalOf(spline, 0);
    ASSERT_NE(decal, nullptr);
    // More than six vertices means the quad was cut into more than two triangles to follow the
    // ground.
    EXPECT_GT(decal->vertices.size(), 6u);
    float area = 0.0f;
    for (size_t k = 0; k < decal->vertices.size(); k += 3) {
        const DecalVertex* t = &decal->vertices[k];
        const float ax = t[1].position[0] - t[0].position[0], az = t[1].position[2] - t[0].position[2];
        const float bx = t[2].position[0] - t[0].position[0], bz = t[2].position[2] - t[0].position[2];
        area += 0.5f * std::fabs(ax * bz - az * bx);
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(
                t[j].position[1], terrain.grid.heightAt(t[j].position[0], t[j].position[2]) + 1.0f, 1e-3f);
            // The road is 64 wide and centred on z = -40, so z runs from -72 to -8, and u spans 0
            // to 1 across it.
            EXPECT_NEAR(t[j].u, (t[j].position[2] + 72.0f) / 64.0f, 1e-3f);
            // v is the distance from the origin's x of 20, divided by the texture size of 64.
            EXPECT_NEAR(t[j].v, (t[j].position[0] - 20.0f) / 64.0f, 1e-3f);
        }
    }
    // The whole quad on the ground, however it was cut.
    const float length = spline->getSamples()[1].position.x - spline->getSamples()[0].position.x;
    // The projected areas of the triangles in the xz plane must add up to the flat quad, its
    // length times the width of 64.
    EXPECT_NEAR(area, length * 64.0f, 0.5f);
}

TEST_F(Roads, ARoadSavedWithTheMapReloadsWithTheSamePointsAndDecals)
{
    CSplineObject* saved
        = road({ Vector3(16, 0, -40), Vector3(200, 0, -70), Vector3(400, 0, -30) }, 48.0f, 2);
    saved->width = 12.5f;
    saved->numOfTextureTiles = 2;
    saved->texture = "Data\\Misc\\Splines\\DirtRoad.tga";
    saved->buildState = 1;
    saved->build();
    // Two roads now exist, yet the count after saving is 1: the one-point road is gone from the
    // manager as well as from the file.
    road({ Vector3(500, 0, -40) }); // too short to be saved
    // The samples and vertices are copied by value because deleteAll below destroys the originals.
    const std::vector<SplineSample> samples = saved->getSamples();
    const Vector3 origin = saved->origin;
    std::vector<std::vector<DecalVertex>> quads;
    for (size_t q = 0; q < saved->getDecalNumbers().size(); ++q) {
        quads.push_back(decalOf(saved, q)->vertices);
    }
    TempDir dir;
    {
        // The description is written and saved in its own scope before the roads are cleared and
        // the file read back.
        XmlDescription map;
        roads->save(map.newRoot());
        ASSERT_TRUE(map.save(dir.file("map.xml")));
    }
    EXPECT_EQ(roads->getSplineCount(), 1u);
    roads->deleteAll();
    EXPECT_EQ(decals->getDecalCount(), 0u);

    XmlDescription map;
    roads->load(map.load(dir.file("map.xml")));
    ASSERT_EQ(roads->getSplineCount(), 1u);
    CSplineObject* loaded = roads->getSpline(0);
    EXPECT_EQ(loaded->origin, origin);
    EXPECT_EQ(loaded->curve.getPoints(),
        (std::vector<Vector3> { Vector3(0, 0, 0), Vector3(184, 0, -30), Vector3(384, 0, 10) }));
    EXPECT_FLOAT_EQ(loaded->width, 12.5f);
    EXPECT_FLOAT_EQ(loaded->sizeOfTexture, 48.0f);
    EXPECT_EQ(loaded->numOfTextureTiles, 2);
    EXPECT_EQ(loaded->alphaRadius, 2);
    EXPECT_EQ(loaded->texture, "Data\\Misc\\Splines\\DirtRoad.tga");
    // The loaded road has no samples until rebuildChanged builds it.
    EXPECT_EQ(loaded->buildState, 1);
    roads->rebuildChanged();
    ASSERT_EQ(loaded->getSamples().size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(loaded->getSamples()[i].position, samples[i].position) << i;
    }
    ASSERT_EQ(loaded->getDecalNumbers().size(), quads.size());
    for (size_t q = 0; q < quads.size(); ++q) {
        const std::vector<DecalVertex>& vertices = decalOf(loaded, q)->vertices;
        ASSERT_EQ(vertices.size(), quads[q].size()) << q;
        for (size_t k = 0; k < vertices.size(); ++k) {
            // The vertices are compared byte for byte, so positions, texture coordinates and
            // colours must match exactly, not within a tolerance.
            EXPECT_EQ(std::memcmp(&vertices[k], &quads[q][k], sizeof(DecalVertex)), 0) << q << " " << k;
        }
    }
}

TEST_F(Roads, LoadingConvertsOldFilesAndRefusesBadCounts)
{
    TempDir dir;
    writeFileBytes(dir.path() / "old.xml", R"(<?xml version="1.0" ?>
<All>
  <SplinesCount value="3" />
  <Spline0>
    <Pos X="10" Y="-20" Z="0" />
    <AlphaRadius value="11" />
    <SizeOfTexture value="0" />
    <NumOfTiles value="0" />
    <SplinePointsCount value="2" />
    <Point0 X="0" Y="0" Z="0" />
    <Point1 X="30" Y="-40" Z="0" />
  </Spline0>
  <Spline2>
    <SplinePointsCount value="2000000000" />
    <Point0 X="5" Y="0" Z="0" />
    <Point1 X="5" Y="0" Z="-50" />
  </Spline2>
</All>
)");
    XmlDescription map;
    // Captures log output for the two message checks below.
    QCC::LogCapture log;
    roads->load(map.load(dir.file("old.xml")));
    ASSERT_EQ(roads->getSplineCount(), 3u);
    // The count says 3 but there is no Spline1 entry, so slot 1 stays null.
    EXPECT_EQ(roads->getSpline(1), nullptr);
    const CSplineObject* old = roads->getSpline(0);
    // The old Pos of (10, -20, 0) comes back with x kept, height 0 and z as the negated old Y.
    // Point1 is converted the same way, to (30, 0, 40).
    EXPECT_EQ(old->origin, Vector3(10, 0, 20));
    EXPECT_EQ(old->curve.getPoints().back(), Vector3(30, 0, 40));
    // The stored radius of 11 is read as 2. A texture size of 0 becomes 256 and is logged, and a
    // tile count of 0 becomes 1.
    EXPECT_EQ(old->alphaRadius, 2);
    EXPECT_FLOAT_EQ(old->sizeOfTexture, 256.0f);
    EXPECT_EQ(old->numOfTiles, 1);
    EXPECT_EQ(old->texture, CSplineObject::kDefaultTexture);
    // Missing points read as (0, 0, 0), which the curve refuses after the first.
    EXPECT_EQ(roads->getSpline(2)->getPointCount(), 3);
    EXPECT_TRUE(log.contains("size of texture 0"));
    EXPECT_TRUE(log.contains("2000000000 points"));
    // Empty entries are skipped by every operation.
    roads->rebuildAll();
    roads->rebuildChanged();
    roads->setPreviewPoint(Vector3());
    // With the flag set, removing one point also lowers the road count from 3 to 2.
    EXPECT_EQ(roads->removePointsNear(Vector3(5, 0, -50), 1.0f, true), 1);
    EXPECT_EQ(roads->getSplineCount(), 2u);
    roads->removeShortSplines();
    roads->deleteAll();
}

TEST_F(Roads, TheEditorDrawsRoadsOfTheSelectedKindWithAPreview)
{
    TempDir dir;
    writeFileBytes(dir.path() / "kinds.xml", R"(<root><object name="Kinds">
  <object name="Track"><integer name="ID" value="0" /><string name="Texture" value="track.tga" />
    <float name="Width" value="6" /><integer name="SizeOfTexture" value="20" /></object>
</object></root>)");
    // The catalogue holds one kind, ID 0, with its texture, a width of 6 and a texture size of 20.
    ASSERT_TRUE(SplineTypeCatalogue::instance().load(dir.file("kinds.xml")));
    roads->selectedType = 3;
    // Kind 3 is not in the catalogue, so no road is started.
    EXPECT_EQ(roads->addPointAt(Vector3(16, 0, -40)), nullptr);
    EXPECT_EQ(roads->getSplineCount(), 0u);
    roads->selectedType = 0;
    CSplineObject* spline = roads->addPointAt(Vector3(16, 5, -40));
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->texture, "track.tga");
    EXPECT_FLOAT_EQ(spline->width, 6.0f);
    // The height of 5 in the clicked point is dropped from the origin.
    EXPECT_EQ(spline->origin, Vector3(16, 0, -40));
    EXPECT_TRUE(roads->isDrawing());
    // While drawing, the point goes to the last road whatever the kind.
    roads->selectedType = 3;
    EXPECT_EQ(roads->addPointAt(Vector3(56, 0, -40)), spline);
    roads->setPreviewPoint(Vector3(96, 0, -40));
    EXPECT_TRUE(spline->hasPreview);
    roads->rebuildChanged();
    // The preview segment is drawn but not kept as a point.
    EXPECT_EQ(spline->getPointCount(), 2);
    // The preview point at x 96 lies 80 from the origin's x of 16, so the drawn samples reach it.
    EXPECT_NEAR(spline->getSamples().back().position.x, 80.0f, 1e-3f);
    roads->finishSpline();
    EXPECT_FALSE(spline->hasPreview);
    spline->buildState = 1;
    roads->rebuildChanged();
    // Once the preview is gone, the samples end at the second point: 56 - 16 = 40.
    EXPECT_NEAR(spline->getSamples().back().position.x, 40.0f, 1e-3f);

    spline->showOutline(true);
    CPolyLineRenderObject* outline = spline->getOutline();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->lineColour, 0x88FF0033u);
    EXPECT_FALSE(outline->depthTest);
    // The outline is placed on scene layer 9.
    const std::vector<Scene::Renderable*>& layer = scene->getLayer(9);
    EXPECT_NE(std::find(layer.begin(), layer.end(), outline), layer.end());
    spline->showOutline(false);
    // Hiding only disables the outline; it leaves layer 9 when the road is removed.
    EXPECT_FALSE(outline->getEnabledFlag());

    // The point at (56, 0, -40) lies 1 from the probe, within the radius of 2. With the flag
    // false, the road is kept with one point.
    EXPECT_EQ(roads->removePointsNear(Vector3(56, 0, -41), 2.0f, false), 1);
    EXPECT_EQ(spline->getPointCount(), 1);
    EXPECT_EQ(spline->buildState, 1);
    EXPECT_TRUE(roads->removeSpline(spline));
    // The second removal fails because the road is already gone.
    EXPECT_FALSE(roads->removeSpline(spline));
    EXPECT_TRUE(scene->getLayer(9).empty());
}
