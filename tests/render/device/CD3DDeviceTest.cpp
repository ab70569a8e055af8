/*
 * Exercises the render device layer on the null D3D9 back end. The fixture starts the application
 * with the back end chosen through the environment and builds the shared render resources and a
 * texture container. It binds a CD3DDevice to the application's device and takes the back end's
 * DeviceControl, which counts device calls and forces device loss. Tests cover the window and
 * surfaces, scene bracketing across a loss and reset, the size-keyed depth-surface cache,
 * back-buffer clear and copy, gamma ramps, and default-pool textures after a mode change.
 * resetDevice repeats the application's order: lose resources, reset, afterReset, then recreate
 * textures.
 */
#include "render/device/CD3DDevice.h"
#include "render/device/CMyD3DApplication.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include "platform/d3d9/D3D9Backend.h"

#include <gtest/gtest.h>

#include <cmath>

using d3d9::Call;

namespace {

// The application opened on the null back end, as engine start-up opens it.
class RenderDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before create so the application picks the null back end when it makes the device;
        // the last argument overwrites any value already set.
        setenv("KELMO_RENDER_BACKEND", "null", 1);
        app = std::make_unique<CMyD3DApplication>();
        ASSERT_EQ(app->create(nullptr, nullptr, 101), S_OK);
        renderDevice = app->getDevice();
        renderDirect3D = app->getDirect3D();
        renderWindow = app->getWindow();
        createRenderResources();
        textures = std::make_unique<CTextureContainer>();
        device = std::make_unique<CD3DDevice>(1.0f, 0.0f);
        device->setDevice(renderDevice);
        control = d3d9::control(renderDevice);
    }
    void TearDown() override
    {
        // Released in reverse of SetUp: the device wrapper and textures go before the render
        // resources and the application that owns the device. The cache and sceneOpen are globals,
        // cleared so the next test starts without them.
        device.reset();
        textures.reset();
        destroyRenderResources();
        depthSurfaceCache.clear();
        sceneOpen = false;
        app.reset();
        renderDevice = nullptr;
        renderDirect3D = nullptr;
        renderWindow = nullptr;
    }
    // What the application does around a reset.
    void resetDevice()
    {
        // A D3D9 Reset fails while default-pool resources remain, so they are released first;
        // textures are recreated only after afterReset has run.
        loseRenderResources();
        ASSERT_EQ(app->resetDevice(), S_OK);
        app->afterReset();
        textures->onResetDevice();
    }
    std::unique_ptr<CMyD3DApplication> app;
    std::unique_ptr<CTextureContainer> textures;
    std::unique_ptr<CD3DDevice> device;
    d3d9::DeviceControl* control = nullptr;
};

} // namespace

TEST_F(RenderDeviceTest, TheWindowAndDeviceAreTheGames)
{
    EXPECT_EQ(app->getClientWidth(), 1024);
    EXPECT_EQ(app->getClientHeight(), 768);
    EXPECT_TRUE(app->isWindowed());
    D3DSURFACE_DESC desc {};
    ASSERT_NE(mainColorSurface, nullptr);
    mainColorSurface->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 1024u);
    ASSERT_NE(mainDepthSurface, nullptr);
    mainDepthSurface->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_D24S8);
    EXPECT_TRUE(deviceCaps.hardwareInstancing);
    EXPECT_EQ(deviceCaps.vertexShaderVersion, D3DVS_VERSION(3, 0));
    // The creation hooks filled the render-state cache.
    EXPECT_TRUE(CStateMgr::defaultsApplied());
    EXPECT_EQ(CStateMgr::cacheDevice(), renderDevice);
}

TEST_F(RenderDeviceTest, PresentSceneBracketsFramesAndStopsOnLoss)
{
    // With no scene open, the first call only begins one, so nothing is presented yet; the second
    // ends that scene and presents it.
    EXPECT_TRUE(presentScene());
    EXPECT_EQ(control->callCount(Call::Present), 0u);
    EXPECT_EQ(control->callCount(Call::BeginScene), 1u);
    EXPECT_TRUE(presentScene());
    EXPECT_EQ(control->callCount(Call::Present), 1u);
    EXPECT_EQ(control->callCount(Call::EndScene), 1u);

    control->loseDevice(true);
    EXPECT_FALSE(presentScene());
    EXPECT_FALSE(sceneOpen);
    EXPECT_EQ(renderDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    resetDevice();
    // The loss cleared sceneOpen, so the first frame after the reset begins a scene without ending
    // one.
    uint64_t ends = control->callCount(Call::EndScene);
    EXPECT_TRUE(presentScene());
    EXPECT_EQ(control->callCount(Call::EndScene), ends); // a fresh scene, nothing to end
    EXPECT_TRUE(sceneOpen);
}

TEST_F(RenderDeviceTest, DepthSurfacesAreCachedBySize)
{
    SharedPtr<CTexture> a = textures->CreateTexture(
        "rtA", 512, 512, 1, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    SharedPtr<CTexture> b = textures->CreateTexture(
        "rtB", 512, 512, 1, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    // Both targets are 512 by 512, so the second lookup finds the first one's entry instead of
    // adding another.
    ASSERT_TRUE(ensureDepthSurfaceFor(a.get()));
    ASSERT_TRUE(ensureDepthSurfaceFor(b.get()));
    ASSERT_EQ(depthSurfaceCache.size(), 1u);
    IDirect3DSurface9* cached = depthSurfaceCache[0].surface;
    ASSERT_NE(cached, nullptr);

    ASSERT_TRUE(setRenderTarget(a.get()));
    // Passing nullTexture makes the depth surface follow the bound target, here the cached
    // 512-size surface.
    ASSERT_TRUE(setDepthStencil(&nullTexture));
    IDirect3DSurface9* bound = nullptr;
    renderDevice->GetDepthStencilSurface(&bound);
    EXPECT_EQ(bound, cached);
    // GetDepthStencilSurface adds a reference that the caller releases.
    bound->Release();
    EXPECT_TRUE(setRenderTarget(mainSurfaceTexture));
    EXPECT_TRUE(setDepthStencil(mainSurfaceTexture));
    EXPECT_FALSE(setRenderTarget(nullptr)); // target 0 cannot be none
    EXPECT_FALSE(ensureDepthSurfaceFor(nullptr));

    // The sizes outlive a reset; the surfaces are new.
    a.reset();
    b.reset();
    resetDevice();
    ASSERT_EQ(depthSurfaceCache.size(), 1u);
    EXPECT_EQ(depthSurfaceCache[0].width, 512);
    EXPECT_NE(depthSurfaceCache[0].surface, nullptr);

    // Sixteen sizes at most.
    for (int i = 1; i < 20; ++i) {
        IDirect3DSurface9* surface = nullptr;
        renderDevice->CreateRenderTarget(
            8 * i, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr);
        IDirect3DSurface9* depth = getDepthSurfaceFor(surface);
        EXPECT_EQ(depth != nullptr, i < 16) << i;
        surface->Release();
    }
    EXPECT_EQ(depthSurfaceCache.size(), kDepthSurfaceCacheSize);
}

TEST_F(RenderDeviceTest, ClearAndCopyOfTheBackBuffer)
{
    clearTargets(0xFF204060, 7);
    SharedPtr<CTexture> copy
        = textures->CreateTexture("copy", 64, 64, 1, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    copyBackBufferToTexture(copy.get());
    IDirect3DSurface9* top = nullptr;
    copy->getTexture2D()->GetSurfaceLevel(0, &top);
    IDirect3DSurface9* memory = nullptr;
    // A default-pool render target cannot be locked, so its top level is copied to a system-memory
    // surface and read there. Element 33 lies in the first row of the 64-wide copy.
    renderDevice->CreateOffscreenPlainSurface(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr);
    ASSERT_EQ(renderDevice->GetRenderTargetData(top, memory), D3D_OK);
    D3DLOCKED_RECT locked {};
    memory->LockRect(&locked, nullptr, 0);
    EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[33], 0xFF204060u);
    memory->UnlockRect();
    memory->Release();
    top->Release();
    EXPECT_EQ(control->callCount(Call::StretchRect), 1u);
}

TEST(GammaRamp, FollowsGammaAndBrightness)
{
    struct Case {
        float gamma;
        float brightness;
    };
    for (const Case& c :
        { Case { 1.0f, 0.0f }, Case { 0.0f, 0.0f }, Case { 1.0f, 1.0f }, Case { 1.5f, -0.2f } }) {
        D3DGAMMARAMP ramp {};
        buildGammaRamp(c.gamma, c.brightness, ramp);
        for (int i = 0; i < 256; ++i) {
            float x = static_cast<float>(i) * 0.003921569f;
            // Mean of a brightness-shifted x and of x scaled by gamma about 0.5, clamped to 0..1;
            // 0.003921569 is 1/255. For gamma 1.5 and brightness -0.2, x = 0 gives -0.225, clamped
            // to 0, and x = 1 gives 1.025, clamped to 1.
            float v = std::clamp(0.5f * ((x + c.brightness) + ((x - 0.5f) * c.gamma + 0.5f)), 0.0f, 1.0f);
            // The product is truncated, not rounded: 0.5 × 65535 = 32767.5 becomes 32767.
            ASSERT_EQ(ramp.red[i], static_cast<WORD>(static_cast<uint32_t>(v * 65535.0f)))
                << c.gamma << " " << i;
            ASSERT_EQ(ramp.green[i], ramp.red[i]);
            ASSERT_EQ(ramp.blue[i], ramp.red[i]);
        }
    }
    D3DGAMMARAMP identity {};
    buildGammaRamp(1.0f, 0.0f, identity);
    EXPECT_EQ(identity.red[0], 0);
    EXPECT_NEAR(identity.red[128], 65535 * 128 / 255, 1);
    EXPECT_EQ(identity.red[255], 65535);
    D3DGAMMARAMP bright {};
    buildGammaRamp(1.0f, 1.0f, bright);
    EXPECT_EQ(bright.red[0], 32767); // 0.5 * (1 + 0): saturates from the middle up
    EXPECT_EQ(bright.red[128], 65535);
}

TEST_F(RenderDeviceTest, GammaRampReachesTheDeviceAndIsRestored)
{
    // With gamma 0 the test expects a first entry of 0.25 × 65535, truncated to 16383.
    device->gammaLevel = 0.0f;
    EXPECT_EQ(device->updateGammaRamp(), D3D_OK);
    D3DGAMMARAMP ramp {};
    renderDevice->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.red[0], static_cast<WORD>(0.25f * 65535.0f));
    // restoreGammaRamp puts back an identity ramp: 0 at the bottom and 65535 at the top.
    device->restoreGammaRamp();
    renderDevice->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.red[255], 65535);
    EXPECT_EQ(ramp.red[0], 0);
}

TEST_F(RenderDeviceTest, ModeChangeResizesAndRestoresDefaultPoolTextures)
{
    SharedPtr<CTexture> target = textures->CreateTexture(
        "glow", 128, 64, 1, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    // Losing resources drops the default-pool target's D3D texture and marks it unloaded before
    // changeMode resets the device.
    loseRenderResources();
    EXPECT_EQ(target->getTexture(), nullptr);
    EXPECT_FALSE(target->isLoaded());
    ASSERT_EQ(app->changeMode(800, 600, 0, false, true), S_OK);
    app->afterReset();
    textures->onResetDevice();
    EXPECT_EQ(app->getClientWidth(), 800);
    ASSERT_NE(target->getTexture(), nullptr);
    D3DSURFACE_DESC desc {};
    target->getTexture2D()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 128u);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    mainColorSurface->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 800u);
}

TEST_F(RenderDeviceTest, SetTextureBindsTheHandlesTexture)
{
    SharedPtr<CTexture> texture = textures->CreateTexture("t", 4, 4, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    EXPECT_EQ(device->SetTexture(0, texture), D3D_OK);
    IDirect3DBaseTexture9* bound = nullptr;
    renderDevice->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture->getTexture());
    // GetTexture adds a reference. After the empty handle unbinds the stage, it returns null, so
    // nothing is released there.
    bound->Release();
    EXPECT_EQ(device->SetTexture(0, SharedPtr<CTexture>()), D3D_OK);
    renderDevice->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
}
