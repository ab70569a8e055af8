// libFuzzer targets for the mesh readers: every input is written to a
// folder as a mesh file (fuzz_mesh) or a skinned-mesh file (fuzz_skinmesh,
// built with KELMO_FUZZ_SKINNED), mounted, loaded through the mesh container
// on a device of the null back end and drawn.
#include "FuzzReach.h"
#include "foundation/vfs/VFSManager.h"
#include "render/mesh/MeshContainer.h"
#include "render/mesh/SkinnedMesh.h"

#include "FuzzEngine.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEngine& e = FuzzEngine::get();
#ifdef KELMO_FUZZ_SKINNED
    const char* const name = "input.skin";
#else
    const char* const name = "input.bin";
#endif
    e.write(name, data, size);
    VFS::VFSManager vfs;
    vfs.mount(e.folder, "filesystem");
    MeshContainer meshes;
#ifdef KELMO_FUZZ_SKINNED
    SharedPtr<SkinnedMesh> mesh = meshes.getSkinnedMesh(name, 1.0f);
    if (mesh) {
        mesh->getBoneIndex("Geom_Root");
    }
#else
    SharedPtr<Mesh> mesh = meshes.getMesh("input.obj", 1.0f);
#endif
    if (mesh && mesh->getD3DMesh() != nullptr) {
        fuzz::reached();
        for (DWORD part = 0; part < mesh->getMaterials().size(); ++part) {
            mesh->drawPart(part);
        }
    }
    return 0;
}
