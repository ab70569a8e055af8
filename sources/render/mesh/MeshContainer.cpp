/*
 * Makes, registers and hands out the shared meshes by name. A lookup by name comes first; only on
 * a miss is a new Mesh or SkinnedMesh built, registered and loaded, and it is dropped again when
 * it does not load. Static mesh requests are renamed to their "bin" file before the lookup, so
 * requests that differ only in their last three characters share one mesh.
 */
#include "render/mesh/MeshContainer.h"

#include "foundation/log/Log.h"
#include "render/device/CD3DDevice.h"
#include "render/mesh/SkinnedMesh.h"

MeshContainer::~MeshContainer()
{
    clear();
}

InstanceBufferContainer::~InstanceBufferContainer()
{
    clear();
}

SharedPtr<Resource> MeshContainer::createResource(
    const std::string& kind, const std::string& name, float scale)
{
    SharedPtr<Resource> resource;
    if (kind == "mesh") {
        resource = SharedPtr<Resource>(new Mesh(renderDevice, name, scale));
    } else if (kind == "skinmesh") {
        resource = SharedPtr<Resource>(new SkinnedMesh(name, scale));
    } else {
        return resource;
    }
    // The resource is registered before it loads, so its name already finds it during the load. A
    // failed load takes it out again, and a later request for the same name tries once more.
    addResource(resource, name);
    resource->load(nullptr, 0);
    if (!resource->isLoaded()) {
        unregisterResource(resource);
        return SharedPtr<Resource>();
    }
    return resource;
}

SharedPtr<Mesh> MeshContainer::getMesh(const std::string& fileName, float scale)
{
    if (fileName.empty()) {
        return SharedPtr<Mesh>();
    }
    // A name of exactly three characters passes this test and becomes just "bin".
    if (fileName.size() < 3) {
        logWarning("MeshContainer: \"%s\" has no extension to replace by \"bin\"", fileName.c_str());
        return SharedPtr<Mesh>();
    }
    const std::string name = fileName.substr(0, fileName.size() - 3) + "bin";
    SharedPtr<Resource> found = findByName(name);
    if (!found) {
        found = createResource("mesh", name, scale);
    }
    // When a new mesh does not load, `found` is empty here and so is the returned handle.
    return found.staticCast<Mesh>();
}

SharedPtr<SkinnedMesh> MeshContainer::getSkinnedMesh(const std::string& fileName, float scale)
{
    if (fileName.empty()) {
        return SharedPtr<SkinnedMesh>();
    }
    SharedPtr<Resource> found = findByName(fileName);
    if (!found) {
        found = createResource("skinmesh", fileName, scale);
    }
    // A name registered as a static mesh is no skinned mesh.
    if (found && dynamic_cast<SkinnedMesh*>(found.get()) == nullptr) {
        logWarning("MeshContainer: \"%s\" is registered as a static mesh", fileName.c_str());
        return SharedPtr<SkinnedMesh>();
    }
    return found.staticCast<SkinnedMesh>();
}
