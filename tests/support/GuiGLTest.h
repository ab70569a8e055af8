// The fixture of the GUI programs drawn by the GL back end: one virtual
// display and window for each suite, the device made the engine's for each
// case (skipped when there is none), a texture container, the toolkit with
// the game's own fonts and materials when asked, and a frame drawn as the
// engine draws the overlays, read back and written to KELMO_SCREENSHOT_DIR.
//
// A suite opens its window in SetUpTestSuite (openWindow) and closes it in
// TearDownTestSuite (closeWindow).
#pragma once

#include "foundation/vfs/VFSManager.h"
#include "gui_elements/fonts/FontManager.h"
#include "gui_elements/render/GuiRenderer.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"

#include "support/FontTestSupport.h"
#include "support/GuiTestSupport.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class GuiGLTest : public ::testing::Test {
protected:
    static void openWindow(const char* title, int width, int height)
    {
        s_display = new VirtualDisplay();
        s_width = width;
        s_height = height;
        if (useGLBackendOn(*s_display)) {
            s_gl = new GLRenderDevice(title, static_cast<UINT>(width), static_cast<UINT>(height));
        }
    }
    static void closeWindow()
    {
        delete s_gl;
        s_gl = nullptr;
        delete s_display;
        s_display = nullptr;
    }

    void SetUp() override
    {
        if (s_gl == nullptr || s_gl->device == nullptr) {
            GTEST_SKIP() << "no virtual display or GL device";
        }
        device = s_gl->device;
        ASSERT_EQ(d3d9::control(device)->backend(), d3d9::BackendKind::GL);
        renderDevice = device;
        renderWindow = s_gl->window;
        textures = std::make_unique<CTextureContainer>();
    }
    void TearDown() override
    {
        gui.reset();
        textures.reset();
        renderDevice = nullptr;
        renderWindow = nullptr;
    }

    // The game's interface: Data mounted (then the folder, when given) into
    // the case's file system, the toolkit at the window's size with the
    // game's fonts and materials.
    void startGameGui(const char* folder = nullptr)
    {
        ASSERT_NE(VFS::VFSManager::getInstance(), nullptr);
        ASSERT_GT(VFS::mountFolderTree(KELMO_DATA_DIR, ".svn"), 1u);
        if (folder != nullptr) {
            ASSERT_TRUE(VFS::VFSManager::getInstance()->mount(folder, "filesystem")) << folder;
        }
        gui = std::make_unique<GuiToolkitScope>(s_width, s_height);
        gui_elements::FontManager::getInstance()->loadScripts(".font");
        GuiToolkitScope::materials()->initialise();
    }

    // One frame as the engine draws it: the queued overlays (then the
    // cursor layer, with drawsCursor), their texts (unless drawsText is
    // off), read back into `frame` and saved under the screenshot's name.
    gui_elements::GuiDrawStats repaint(uint32_t background, const std::string& screenshot)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | background, 1.0f, 0);
        device->BeginScene();
        gui_elements::OverlayManager* overlays = GuiToolkitScope::overlays();
        overlays->_queueOverlaysForRendering(s_width, s_height);
        if (drawsCursor) {
            overlays->getCursorOverlay()->_findVisibleObjects(&overlays->getRenderQueue());
        }
        gui_elements::GuiTextLineDrawer text;
        if (drawsText) {
            text = [this](const std::string& font, float x, float y, const WString& line, uint32_t argb) {
                drawTextLine(device, font, x, y, line, argb);
            };
        }
        const gui_elements::GuiDrawStats stats
            = renderer.drawRenderQueue(device, overlays->getRenderQueue(), text);
        device->EndScene();
        frame = readBackBuffer(device, frameWidth, frameHeight);
        EXPECT_EQ(frameWidth, s_width);
        saveScreenshot(device, screenshot);
        return stats;
    }

    uint32_t pixel(int x, int y) const { return frame[static_cast<size_t>(y * frameWidth + x)]; }
    // Pixels of the last frame near the colour inside the rectangle.
    int count(uint32_t colour, int x0, int y0, int x1, int y1, int tolerance = 40) const
    {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, frameHeight); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, frameWidth); ++x) {
                n += nearColour(pixel(x, y), colour, tolerance) ? 1 : 0;
            }
        }
        return n;
    }

    bool drawsText = true;
    bool drawsCursor = false;
    IDirect3DDevice9* device = nullptr;
    std::unique_ptr<CTextureContainer> textures;
    std::unique_ptr<GuiToolkitScope> gui;
    gui_elements::GuiRenderer renderer;
    std::vector<uint32_t> frame;
    int frameWidth = 0;
    int frameHeight = 0;

private:
    inline static VirtualDisplay* s_display = nullptr;
    inline static GLRenderDevice* s_gl = nullptr;
    inline static int s_width = 0;
    inline static int s_height = 0;
};

} // namespace testing_support
