// The GL back end under a virtual display: the frame's demo scene drawn
// through its whole frame (shadow map, glow chain, GUI layers), read back
// from the back buffer; then the device is lost, reset at another size and
// the frame drawn again.
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/map/CBaseMiniMap.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include "support/FrameDemoScene.h"
#include "support/GLTestEnvironment.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace testing_support;

namespace {

constexpr UINT kWidth = 320;
constexpr UINT kHeight = 240;

uint32_t pixelAt(IDirect3DDevice9* device, const Vector3& screen)
{
    return backBufferPixel(device, static_cast<int>(screen.x), static_cast<int>(screen.y));
}

// The ground's colour under a light of that strength (its texture is 0x5A6E50).
uint32_t groundUnder(float light)
{
    auto lit = [light](int value) { return static_cast<uint32_t>(std::min(255.0f, value * light + 0.5f)); };
    return (lit(0x5A) << 16) | (lit(0x6E) << 8) | lit(0x50);
}

// Whether a pixel within `reach` of the point has the colour.
bool colourNear(IDirect3DDevice9* device, const Vector3& screen, int reach, uint32_t colour)
{
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const uint32_t seen
                = backBufferPixel(device, static_cast<int>(screen.x) + dx, static_cast<int>(screen.y) + dy);
            if (nearColour(seen, colour, 40)) {
                return true;
            }
        }
    }
    return false;
}

// The game's loss and reset of the device around a new back-buffer size.
void resetAtSize(FrameDemo& demo, GLRenderDevice& gl, UINT width, UINT height)
{
    demo.scene().onLostDevice();
    loseRenderResources();
    CStateMgr::detach();
    D3DPRESENT_PARAMETERS params = gl.params;
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    ASSERT_EQ(gl.device->Reset(&params), D3D_OK);
    resetRenderResources();
    CStateMgr::resetCache(gl.device);
    ASSERT_EQ(demo.scene().onResetDevice(gl.device), S_OK);
    CTextureContainer::getInstance()->onResetDevice();
    demo.resize(width, height);
}

class FrameGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GLTestEnvironment::ready()) {
            GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
        }
        gl = std::make_unique<GLRenderDevice>("frame", kWidth, kHeight);
        ASSERT_NE(gl->device, nullptr);
        device = std::make_unique<SceneDevice>(gl->direct3D, gl->device, gl->window);
        demo = std::make_unique<FrameDemo>(gl->device, kWidth, kHeight);
    }
    void TearDown() override
    {
        demo.reset();
        device.reset();
        gl.reset();
    }

    std::unique_ptr<GLRenderDevice> gl;
    std::unique_ptr<SceneDevice> device;
    std::unique_ptr<FrameDemo> demo;
};

} // namespace

TEST_F(FrameGL, DemoShowsTheShadowTheGlowAndTheMiniMap)
{
    IDirect3DDevice9* d3d = gl->device;
    demo->drawFrame();
    saveScreenshot(d3d, "frame_demo");

    // The crate's shadow: the ground there gets the ambient light and the
    // sun's in-shadow share only.
    const uint32_t sunny = pixelAt(d3d, demo->screenOf(FrameDemo::kSunPoint));
    const uint32_t shadowed = pixelAt(d3d, demo->screenOf(FrameDemo::kShadowPoint));
    const float facing = 1.0f / Vector3(0.35f, -1.0f, -0.45f).length();
    EXPECT_PRED3(nearColour, sunny, groundUnder(0.35f + 0.8f * facing), 12);
    EXPECT_PRED3(nearColour, shadowed, groundUnder(0.35f + 0.8f * facing * 0.3f), 12);

    // The mini-map's symbols sit where the crate and the lamp are on its
    // map, and its frame (blue) runs along the ground seen at the bottom
    // of the screen.
    EXPECT_PRED3(nearColour, pixelAt(d3d, demo->citySymbolCentre()), FrameDemo::kCitySymbol, 10);
    EXPECT_PRED3(nearColour, pixelAt(d3d, demo->armySymbolCentre()), FrameDemo::kArmySymbol, 10);
    Vector3 nearEdge = FrameDemo::kCentre + Vector3(0.0f, 0.0f, -13.2f);
    demo->miniMap()->worldToScreen(nearEdge);
    EXPECT_TRUE(colourNear(d3d, nearEdge, 3, 0x0000FF)) << nearEdge;

    // The lamp's top, facing the sun, is white; beside it the ground is lit
    // up by its glow, which a frame without post-processing does not have,
    // while ground far from it is the same in both.
    const Vector3 lampFace
        = demo->screenOf(FrameDemo::kLamp + Vector3(0.0f, 2.0f * FrameDemo::kLampHalf, 0.0f));
    EXPECT_PRED3(nearColour, pixelAt(d3d, lampFace), 0xFFFFFF, 8);
    demo->scene().postProcessAllowed = false;
    demo->drawFrame();
    int edge = static_cast<int>(lampFace.x);
    while (edge > 0 && brightness(backBufferPixel(d3d, edge, static_cast<int>(lampFace.y))) > 700) {
        --edge;
    }
    const Vector3 halo(static_cast<float>(edge - 3), lampFace.y, 0.0f);
    const uint32_t plain = pixelAt(d3d, halo);
    const uint32_t plainSunny = pixelAt(d3d, demo->screenOf(FrameDemo::kSunPoint));
    demo->scene().postProcessAllowed = true;
    demo->drawFrame();
    const uint32_t glowing = pixelAt(d3d, halo);
    EXPECT_GT(brightness(glowing), brightness(plain) + 30) << std::hex << glowing << " " << plain;
    EXPECT_PRED3(nearColour, pixelAt(d3d, demo->screenOf(FrameDemo::kSunPoint)), plainSunny, 6);
}

TEST_F(FrameGL, FrameIsDrawnAgainAtTheNewSizeAfterDeviceLoss)
{
    IDirect3DDevice9* d3d = gl->device;
    demo->drawFrame();
    d3d9::control(d3d)->loseDevice(true);
    demo->drawFrame();
    EXPECT_TRUE(demo->scene().deviceLost);

    resetAtSize(*demo, *gl, 400, 300);
    demo->drawFrame();
    EXPECT_FALSE(demo->scene().deviceLost);
    saveScreenshot(d3d, "frame_after_reset");

    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc {};
    back->GetDesc(&desc);
    back->Release();
    EXPECT_EQ(desc.Width, 400u);
    EXPECT_EQ(desc.Height, 300u);
    SharedPtr<CTexture> screen = CTextureContainer::getInstance()->GetTexture("fsRT0", D3DFMT_UNKNOWN);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->getWidth(), 400);
    EXPECT_EQ(screen->getHeight(), 300);
    // The mini-map follows the corner; the shadow is drawn again.
    EXPECT_PRED3(nearColour, pixelAt(d3d, demo->citySymbolCentre()), FrameDemo::kCitySymbol, 10);
    const uint32_t sunny = pixelAt(d3d, demo->screenOf(FrameDemo::kSunPoint));
    const uint32_t shadowed = pixelAt(d3d, demo->screenOf(FrameDemo::kShadowPoint));
    EXPECT_LT(brightness(shadowed) * 10, brightness(sunny) * 7);
}
