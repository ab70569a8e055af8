// Models for tests: a game folder with the engine's shaders and effect
// collections mounted, a null device with its resources, a model container
// and a folder of model files.
#pragma once

#include "foundation/vfs/VFSManager.h"
#include "render/mesh/MeshContainer.h"
#include "support/ModelFileSupport.h"
#include "support/SceneTestSupport.h"

#include <memory>
#include <string>

namespace testing_support {

// Members in the order they must go: the container's models before the
// device's pools.
class ModelScene {
public:
    // The null device unless one is given.
    ModelScene();
    ModelScene(IDirect3D9* direct3D, IDirect3DDevice9* device, HWND window);
    ~ModelScene();

    // Writes an LM container into the model folder and lets the file system see it.
    void writeModel(const std::string& name, const Scene::ModelFile& model);
    // Writes raw bytes into the model folder.
    void writeFile(const std::string& name, const std::string& bytes);
    std::string pathOf(const std::string& name) const { return models.file(name); }

    GameFolder folder;
    std::unique_ptr<SceneDevice> device;
    TempDir models;
    VFS::VFSManager vfs;
    std::unique_ptr<MeshContainer> meshes;
    std::unique_ptr<InstanceBufferContainer> instanceBuffers;
};

} // namespace testing_support
