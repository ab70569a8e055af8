// libFuzzer target for the tagged container reader and the LM models read
// from it: every input is written to a folder as "input.lm", mounted, read
// as a container (each tag fetched), then loaded as a model through the
// model container on a device of the null back end with the engine's
// device resources.
#include "FuzzReach.h"
#include "foundation/vfs/VFSManager.h"
#include "render/mesh/MeshContainer.h"
#include "render/model/Model.h"
#include "render/model/TaggedContainer.h"

#include "FuzzEngine.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEngine& e = FuzzEngine::get();
    e.write("input.lm", data, size);
    VFS::VFSManager vfs;
    vfs.mount(e.folder, "filesystem");
    {
        TaggedContainer container;
        if (container.read("input.lm") == TaggedContainer::Ok) {
            fuzz::reached();
            uint32_t version = 0;
            (void)container.getVersion(version);
            for (uint32_t id = 0; id < 4; ++id) {
                const uint8_t* tag = nullptr;
                uint32_t tagSize = 0;
                if (container.getTag(id, tag, tagSize) == TaggedContainer::Ok && tagSize > 0) {
                    volatile uint8_t last = tag[tagSize - 1];
                    (void)last;
                }
            }
        }
    }
    MeshContainer models;
    SharedPtr<Scene::Model> model = Scene::Model::getModel(&models, "input.lm");
    if (model) {
        model->unload();
    }
    return 0;
}
