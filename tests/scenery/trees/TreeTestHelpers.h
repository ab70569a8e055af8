// A battle scene for the trees' tests: the engine's shaders, a null device
// with mesh and instance-buffer containers, a tactical scene with an octree
// over a 1000-unit square and a camera at its middle looking along -z, a
// catalogue of a swaying tree (id 1, with a bird point and leaves), a still
// tree (2), grass (3) and a tank-proof bush (4) of box models, and the
// container.
#pragma once

#include "foundation/attr/AttributeXml.h"
#include "foundation/vfs/VFSManager.h"
#include "render/camera/CGameCamera.h"
#include "render/mesh/MeshContainer.h"
#include "render/octree/LOctree.h"
#include "scenery/CTacticSceneManager.h"
#include "scenery/trees/CTacticTree.h"
#include "scenery/trees/CTreeContainer.h"
#include "scenery/trees/CTreeManager.h"

#include "support/MeshFileWriter.h"
#include "support/SceneTestSupport.h"

#include <memory>
#include <string>

namespace testing_support {

inline const char* kTreeTypesXml = R"(<root><object name="TreesTypes">
  <object name="Oak"><integer name="type" value="0"/><integer name="GameId" value="1"/>
    <string name="ModelLod1" value="oak.obj"/><boolean name="DamagedByTank" value="true"/>
    <string name="Leaves" value="leaf_a leaf_b"/><string name="EmiterBoxSize" value="4 5 6"/>
    <string name="EmiterDeltaPos" value="0 10 0"/><string name="BirdPointFile" value="oak_birds.xml"/></object>
  <object name="Poplar"><integer name="type" value="1"/><integer name="GameId" value="2"/>
    <string name="ModelLod1" value="oak.obj"/></object>
  <object name="Tuft"><integer name="type" value="2"/><integer name="GameId" value="3"/>
    <string name="ModelLod1" value="grass.obj"/></object>
  <object name="Thorn"><integer name="type" value="0"/><integer name="GameId" value="4"/>
    <string name="ModelLod1" value="oak.obj"/></object>
</object></root>)";

class TreeScene {
public:
    TreeScene()
    {
        const float centre[3] = { 0, 1, 0 };
        const std::string box = meshFileBytes(boxMesh(1.0f, centre, 0xFF208020));
        folder.write("Data/Objects/Trees/Models/oak.bin", box);
        folder.write("Data/Objects/Trees/Models/grass.bin", box);
        folder.write("Data/Objects/Trees/oak_birds.xml",
            "<All><BirdPos><Translate x=\"1\" y=\"2\" z=\"3\"/></BirdPos></All>");
        VFS::mountFolderTree("Data", ".svn");
        scene = std::make_unique<CTacticSceneManager>(device.device());
        scene->createOctree(BoxRanges { -1000, 1000, -500, 500, -1000, 1000 });
        camera = scene->createCamera("battle");
        camera->setAspect(1.0f);
        camera->setFov(1.0471976f);
        camera->setNearFar(1.0f, 800.0f);
        camera->setLookAt(Vector3(0, 10, 0), Vector3(0, 10, -10), Vector3(0, 1, 0));
        manager.load(Attr::parseAttributeXml(kTreeTypesXml), "Data\\Objects\\Trees\\",
            "Data\\Objects\\Trees\\Models\\");
        container = std::make_unique<CTreeContainer>(scene.get());
    }
    ~TreeScene()
    {
        container.reset();
        scene.reset();
    }

    // A tree of the type in front of the camera (z < 0 is in view).
    CTacticTree* plant(int32_t typeId, const Vector3& position)
    {
        return container->createTree(nullptr, position, typeId);
    }

    GameFolder folder;
    SceneDevice device;
    VFS::VFSManager vfs;
    MeshContainer meshes;
    InstanceBufferContainer instanceBuffers;
    std::unique_ptr<CTacticSceneManager> scene;
    CGameCamera* camera = nullptr;
    CTreeManager manager;
    std::unique_ptr<CTreeContainer> container;
};

} // namespace testing_support
