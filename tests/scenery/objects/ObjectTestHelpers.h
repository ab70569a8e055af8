// A battle scene for the render objects' tests: the engine's shaders, a
// null device with mesh, instance-buffer and animation containers, the
// "Data" tree mounted, a tactical scene with an octree and a camera at
// (0, 10, 0) looking along -z, and writers of model and animation files
// into the game folder.
#pragma once

#include "foundation/vfs/VFSManager.h"
#include "render/animation/AnimationContainer.h"
#include "render/camera/CGameCamera.h"
#include "render/mesh/MeshContainer.h"
#include "render/octree/LOctree.h"
#include "scenery/CTacticSceneManager.h"

#include "support/AnimationFileWriter.h"
#include "support/MeshFileWriter.h"
#include "support/SceneTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class ObjectScene {
public:
    ObjectScene()
    {
        const float centre[3] = { 0, 1, 0 };
        folder.write("Data/Models/box.bin", meshFileBytes(boxMesh(1.0f, centre, 0xFF806040)));
        folder.write("Data/Models/figure.skin", skinnedMeshFileBytes(twoBoneMesh(0.5f, 1.0f)));
        folder.write("Data/Models/figure_far.skin", skinnedMeshFileBytes(twoBoneMesh(0.5f, 1.0f)));
        folder.write("Data/Models/figure_walk.anm", animationFileBytes(twoBoneAnimation()));
        std::vector<CurveFileKey> keys(60);
        for (size_t i = 0; i < keys.size(); ++i) {
            keys[i].position[0] = static_cast<float>(i) * 0.08f; // scaled by 12.5: one unit a frame
            keys[i].flag = 1.0f;
        }
        keys[5].flag = 0.0f;
        folder.write("Data/Models/sixty.crv", curveFileBytes(keys));
        VFS::mountFolderTree("Data", ".svn");
        scene = std::make_unique<CTacticSceneManager>(device.device());
        scene->createOctree(BoxRanges { -1000, 1000, -500, 500, -1000, 1000 });
        camera = scene->createCamera("battle");
        camera->setAspect(1.0f);
        camera->setFov(1.0471976f);
        camera->setNearFar(1.0f, 3000.0f);
        camera->setLookAt(Vector3(0, 10, 0), Vector3(0, 10, -10), Vector3(0, 1, 0));
    }
    ~ObjectScene() { scene.reset(); }

    GameFolder folder;
    SceneDevice device;
    VFS::VFSManager vfs;
    MeshContainer meshes;
    InstanceBufferContainer instanceBuffers;
    AnimationContainer animations;
    std::unique_ptr<CTacticSceneManager> scene;
    CGameCamera* camera = nullptr;
};

} // namespace testing_support
