// Models for tests: a game folder with the engine's shaders and effect
// collections mounted, a null device with its resources, a model container
// and a folder of model files; and LM model files of boxes.
#pragma once

#include "foundation/vfs/VFSManager.h"
#include "render/mesh/MeshContainer.h"
#include "render/model/ModelContainerWriter.h"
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

// A box of edge 2 * half around `centre` in the static model vertex, one
// subset per pair of opposite sides when `subsets` is 3 (materials 0, 1,
// 2), else one subset on material 0; materials of collection "model", the
// vertex colour as their option, the box as the model's box.
Scene::ModelFile boxModelFile(float half, const float centre[3], uint32_t colour, int subsets = 1);

} // namespace testing_support
