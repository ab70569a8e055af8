// The shared meshes and instance buffers: every mesh, skinned mesh and
// instance buffer of the game is made, loaded and registered once by name
// and handed out as counted handles. The engine start-up makes the mesh
// container, the application's start-up the instance-buffer container.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/Singleton.h"
#include "foundation/resources/Resource.h"

#include <string>

class Mesh;
class SkinnedMesh;

class MeshContainer : public ResourceMgr, public QCC::Singleton<MeshContainer> {
public:
    MeshContainer() = default;
    ~MeshContainer() override;

    // The mesh of a model file: its name with the last three characters
    // replaced by "bin" (tank.obj is read from tank.bin). Empty for an empty
    // or shorter name (logged), or a file that is missing or refused. The
    // scale of the first request stays with the mesh.
    SharedPtr<Mesh> getMesh(const std::string& fileName, float scale);
    // The skinned mesh of the file, by its own name.
    SharedPtr<SkinnedMesh> getSkinnedMesh(const std::string& fileName, float scale);
    // A loaded, registered resource of kind "mesh" or "skinmesh"; empty for
    // another kind or one that does not load (it is unregistered again).
    SharedPtr<Resource> createResource(const std::string& kind, const std::string& name, float scale);
};

class InstanceBufferContainer : public ResourceMgr, public QCC::Singleton<InstanceBufferContainer> {
public:
    InstanceBufferContainer() = default;
    ~InstanceBufferContainer() override;
};
