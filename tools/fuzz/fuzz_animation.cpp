// libFuzzer target for the animation readers: every input is written to a
// folder and loaded through the animation container once as a curve and
// once as a skinned-mesh animation of a two-bone mesh (made by the test
// writer on a device of the null back end), and every frame is read.
#include "FuzzSupport.h"

#include "foundation/vfs/VFSManager.h"
#include "platform/Window.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/animation/AnimationContainer.h"
#include "render/animation/CCurve.h"
#include "render/animation/CSkinnedMeshAnimation.h"
#include "render/device/CD3DDevice.h"
#include "render/mesh/MeshContainer.h"
#include "render/mesh/SkinnedMesh.h"
#include "render/texture/CTexture.h"

#include "support/MeshFileWriter.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Engine {
    Engine()
    {
        platform::WindowSettings settings;
        settings.headless = true;
        window = platform::createWindow(settings, nullptr);
        direct3D = d3d9::createDirect3D(d3d9::BackendKind::Null);
        D3DPRESENT_PARAMETERS params {};
        params.Windowed = TRUE;
        params.hDeviceWindow = window;
        if (window == nullptr || direct3D == nullptr
            || FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &params, &renderDevice))) {
            std::abort();
        }
        textures = new CTextureContainer();
        const std::string figure = testing_support::skinnedMeshFileBytes(testing_support::twoBoneMesh(0.5f, 1.0f));
        fuzz::writeScratchFile("figure.skin", reinterpret_cast<const uint8_t*>(figure.data()), figure.size());
        vfs = new VFS::VFSManager();
        vfs->mount(fuzz::scratchFolder(), "filesystem");
        meshes = new MeshContainer();
        mesh = meshes->getSkinnedMesh("figure.skin", 2.0f);
        if (!mesh) {
            std::abort();
        }
    }

    HWND window = nullptr;
    IDirect3D9* direct3D = nullptr;
    CTextureContainer* textures = nullptr;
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
    fuzz::writeScratchFile("input.anim", data, size);
    e.vfs->rescanArchive(fuzz::scratchFolder());
    {
        AnimationContainer animations;
        if (SharedPtr<CCurve> curve = animations.getCurve("input.anim")) {
            for (int32_t k = 0; k <= curve->getKeyCount(); ++k) {
                (void)curve->getKeyMatrix(k);
            }
        }
    }
    AnimationContainer animations;
    if (SharedPtr<CSkinnedMeshAnimation> animation = animations.getSkinnedMeshAnimation("input.anim", e.mesh)) {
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
