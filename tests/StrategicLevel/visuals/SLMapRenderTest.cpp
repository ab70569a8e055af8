// The map mesh in the strategic scene (null back end): made by the map's
// load with its effect in layer 2, and picked under the screen's middle.
#include "render/camera/CGameCamera.h"
#include "render/fx/EffectManager.h"
#include "render/mesh/MeshContainer.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/scene/CSceneManager.h"
#include "support/SceneTestSupport.h"

#include "StrategicLevel/map/StrategicMapFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using testing_support::StrategicMapFixture;

namespace {

class MapRenderTest : public StrategicMapFixture { };

} // namespace

TEST_F(MapRenderTest, TheMeshGoesToLayerTwoAndIsPickedWhereTheCameraLooks)
{
    useEurope();
    testing_support::SceneDevice device(640, 480);
    MeshContainer meshes;
    // The mesh file is read from this console variable by the map's load, so it is set first.
    cv_ai_slMapMesh->setFromString("EuropeMap.obj");
    auto scene = std::make_unique<CSceneManager>(device.device());
    CGameCamera* camera = scene->createCamera("map");
    camera->setAspect(640.0f / 480.0f);
    camera->setFov(1.0471976f);
    camera->setNearFar(100.0f, 20000.0f);
    // The camera looks straight down from 5000 above the point, with +z as up, so the screen
    // centre (320, 240) falls on that point.
    camera->setLookAt(
        Vector3(3868.0f, 5000.0f, -3147.0f), Vector3(3868.0f, 0.0f, -3147.0f), Vector3(0, 0, 1));
    makeMap(false);
    Vector3 point(1, 2, 3);
    EXPECT_FALSE(map->pickMapPoint(320.0f, 240.0f, point)); // no mesh yet
    map->setSceneManager(scene.get());
    ASSERT_TRUE(map->load());

    CObjFileRenderObject* mesh = map->getMapMesh();
    ASSERT_NE(mesh, nullptr);
    const auto& layer = scene->getLayer(2);
    EXPECT_NE(std::find(layer.begin(), layer.end(), mesh), layer.end());
    ASSERT_NE(mesh->getEffect(), nullptr);
    EXPECT_EQ(mesh->getEffect()->getName(), "SLMapRender");
    EXPECT_TRUE(mesh->getAuxFlag());
    // The passability map is placed in layer 4, apart from the mesh in layer 2.
    const auto& passLayer = scene->getLayer(4);
    EXPECT_NE(std::find(passLayer.begin(), passLayer.end(), map->getPassabilityMap()), passLayer.end());

    ASSERT_TRUE(map->pickMapPoint(320.0f, 240.0f, point));
    EXPECT_NEAR(point.x, 3868.0f, 20.0f); // Prague, on the ground
    EXPECT_NEAR(point.z, -3147.0f, 20.0f);
    EXPECT_GT(point.y, 0.0f);
    // A successful pick also stores the point in the global g_lastPickedMapPoint.
    EXPECT_EQ(g_lastPickedMapPoint, point);
    Vector3 missed = point;
    // A pick that misses returns false and leaves the output point as it was.
    EXPECT_FALSE(map->pickMapPoint(-5000.0f, 240.0f, missed)); // beside the map
    EXPECT_EQ(missed, point);

    map.reset(); // before its scene
    scene.reset();
}
