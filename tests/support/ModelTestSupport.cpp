/*
 * Sets up a model-loading environment. Both constructors mount the shader folder and the temporary
 * model folder into one file system, then create the mesh and instance-buffer containers after the
 * device. Each write rescans the model folder so the new file becomes visible.
 */
#include "support/ModelTestSupport.h"

namespace testing_support {

ModelScene::ModelScene()
    : device(std::make_unique<SceneDevice>())
{
    vfs.mount(KELMO_DATA_DIR "/Shader", "filesystem");
    vfs.mount(models.path().string(), "filesystem");
    meshes = std::make_unique<MeshContainer>();
    instanceBuffers = std::make_unique<InstanceBufferContainer>();
}

ModelScene::ModelScene(IDirect3D9* direct3D, IDirect3DDevice9* d3dDevice, HWND window)
    : device(std::make_unique<SceneDevice>(direct3D, d3dDevice, window))
{
    vfs.mount(KELMO_DATA_DIR "/Shader", "filesystem");
    vfs.mount(models.path().string(), "filesystem");
    meshes = std::make_unique<MeshContainer>();
    instanceBuffers = std::make_unique<InstanceBufferContainer>();
}

ModelScene::~ModelScene()
{
    // The containers go first and the device after them, all while the file system and the model
    // folder still exist.
    instanceBuffers.reset();
    meshes.reset();
    device.reset();
}

void ModelScene::writeModel(const std::string& name, const Scene::ModelFile& model)
{
    Scene::writeModelContainer(models.file(name), model);
    vfs.rescanArchive(models.path().string());
}

void ModelScene::writeFile(const std::string& name, const std::string& bytes)
{
    writeFileBytes(models.path() / name, bytes);
    vfs.rescanArchive(models.path().string());
}

} // namespace testing_support
