// libFuzzer target for the animation readers: every input is written to a
// folder and loaded through the animation container once as a curve and
// once as a skinned-mesh animation of a two-bone mesh (made by the test
// writer on a device of the null back end), and every frame is read.
#include "FuzzReach.h"
#include "foundation/vfs/VFSManager.h"
#include "render/animation/AnimationContainer.h"
#include "render/animation/CCurve.h"
#include "render/animation/CSkinnedMeshAnimation.h"
#include "render/mesh/MeshContainer.h"
#include "render/mesh/SkinnedMesh.h"

#include "support/MeshFileWriter.h"

#include "FuzzEngine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The engine with the folder mounted once and the two-bone mesh every
// animation is read against.
struct Engine {
    Engine()
        : base(FuzzEngine::get())
    {
        const std::string figure
            = testing_support::skinnedMeshFileBytes(testing_support::twoBoneMesh(0.5f, 1.0f));
        base.write("figure.skin", reinterpret_cast<const uint8_t*>(figure.data()), figure.size());
        vfs = new VFS::VFSManager();
        vfs->mount(base.folder, "filesystem");
        meshes = new MeshContainer();
        mesh = meshes->getSkinnedMesh("figure.skin", 2.0f);
        if (!mesh) {
            std::abort();
        }
    }

    FuzzEngine& base;
    VFS::VFSManager* vfs = nullptr;
    MeshContainer* meshes = nullptr;
    SharedPtr<SkinnedMesh> mesh;
};

Engine& engine()
{
    static Engine* made = new Engine();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Engine& e = engine();
    e.base.write("input.anim", data, size);
    e.vfs->rescanArchive(e.base.folder);
    {
        AnimationContainer animations;
        if (SharedPtr<CCurve> curve = animations.getCurve("input.anim")) {
            fuzz::reached();
            for (int32_t k = 0; k <= curve->getKeyCount(); ++k) {
                (void)curve->getKeyMatrix(k);
            }
        }
    }
    AnimationContainer animations;
    if (SharedPtr<CSkinnedMeshAnimation> animation
        = animations.getSkinnedMeshAnimation("input.anim", e.mesh)) {
        fuzz::reached();
        volatile float sum = 0.0f;
        for (int32_t f = 0; f <= animation->getFrameCount(); ++f) {
            if (const Matrix4* matrices = animation->getFrameMatrices(f)) {
                for (int32_t b = 0; b < animation->getBoneCount(); ++b) {
                    sum = sum + matrices[b].m[3][3];
                }
            }
            for (int32_t b = 0; b <= animation->getBoneCount(); ++b) {
                sum = sum + animation->getBoneTransform(b, f).m[0][0];
            }
        }
    }
    return 0;
}
