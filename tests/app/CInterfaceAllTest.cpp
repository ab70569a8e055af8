/*
 * Tests CInterfaceAll's start-up, its shut-down and its window repaint on the null render device.
 * EngineFacade writes three files before start-up: a mount list, an options file in the mounted
 * folder, and a config file in a folder whose mount has no type. It then passes the game's config
 * file names to startUp in an EngineStartUpRecord. The tests check which singletons and hooks
 * exist after start-up and are cleared by shutDown, and where the options end up. Repaint adds
 * three textured overlays and a message, then reads the device's draw records and call counts to
 * see what each RepaintWindows call drew and presented.
 */
#include "app/CInterfaceAll.h"

#include "FakeTextFont.h"
#include "app/messages/TMessage.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/vfs/VFSManager.h"
#include "gui_elements/containers/PanelGuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/materials/MaterialManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/device/CMyD3DApplication.h"
#include "render/mesh/MeshContainer.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using testing_support::readFileBytes;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

// Mount 01 has a type and maps the Settings folder. Mount 02 has only a path, so the tests expect
// it to be skipped and Ignored's file never read.
const char* const kMountList = R"(<?xml version="1.0" ?>
<root><object name="Resources"><object name="VFS">
  <object name="01"><string name="Type" value="filesystem" /><string name="Path" value="Settings" /></object>
  <object name="02"><string name="Path" value="Ignored" /></object>
</object></object></root>
)";

class EngineFacade : public ::testing::Test {
protected:
    EngineFacade()
        : m_folder(m_temp.path())
    {
        // The files exist before startUp runs, so the configuration can be read through the mount.
        writeFileBytes(m_temp.path() / "data" / "xmlFiles" / "Resources.xml", kMountList);
        writeFileBytes(
            m_temp.path() / "Settings" / "config.options", "wndModeScreen\ttrue\t\t// window screen mode\n");
        // Sets g_ticksBySec to 7. A value of 30 after start-up therefore shows that this file was
        // not read.
        writeFileBytes(m_temp.path() / "Ignored" / "config.cfg", "g_ticksBySec\t7\n");
        record.configFiles.assign(gameConfigFiles().begin(), gameConfigFiles().end());
    }
    // Shuts down even after a test already did, which ShutDownWithoutStartUpDoesNothing shows is
    // harmless. It also restores the two cvars these files could have changed.
    ~EngineFacade() override
    {
        CInterfaceAll::shutDown();
        cv_wndModeScreen->setBool(false);
        cv_g_ticksBySec->setInt(30);
    }

    TempDir m_temp;
    ScopedCurrentDirectory m_folder;
    EngineStartUpRecord record;
};

} // namespace

TEST_F(EngineFacade, StartsMountsReadsTheConfigurationAndStopsInOrder)
{
    ASSERT_TRUE(CInterfaceAll::startUp(record));
    EXPECT_NE(CInterfaceAll::getInstance(), nullptr);
    EXPECT_NE(TMessage::getInstance(), nullptr);
    EXPECT_NE(VFS::VFSManager::getInstance(), nullptr);
    EXPECT_NE(CTextureContainer::getInstance(), nullptr);
    EXPECT_NE(MeshContainer::getInstance(), nullptr);
    EXPECT_NE(gui_elements::OverlayManager::getInstance(), nullptr);
    EXPECT_NE(gui_elements::GuiManager::getInstance(), nullptr);
    EXPECT_NE(gui_elements::MaterialManager::getInstance(), nullptr);
    EXPECT_NE(repaintWindowsHook(), nullptr);
    ASSERT_NE(CD3DDevice::getInstance(), nullptr);
    // The device wrapper hands out the same device that the global renderDevice holds.
    EXPECT_EQ(CD3DDevice::getInstance()->getDevice(), renderDevice);
    ASSERT_NE(d3dApplication(), nullptr);
    EXPECT_TRUE(cv_wndModeScreen->boolValue()) << "read through the mount";
    EXPECT_EQ(cv_g_ticksBySec->intValue(), 30) << "a mount without a type is skipped";

    CInterfaceAll::shutDown();
    EXPECT_EQ(CInterfaceAll::getInstance(), nullptr);
    EXPECT_EQ(TMessage::getInstance(), nullptr);
    EXPECT_EQ(VFS::VFSManager::getInstance(), nullptr);
    EXPECT_EQ(CD3DDevice::getInstance(), nullptr);
    EXPECT_EQ(MeshContainer::getInstance(), nullptr);
    EXPECT_EQ(gui_elements::OverlayManager::getInstance(), nullptr);
    EXPECT_EQ(gui_elements::GuiManager::getInstance(), nullptr);
    EXPECT_EQ(repaintWindowsHook(), nullptr);
    EXPECT_EQ(d3dApplication(), nullptr);
    EXPECT_EQ(renderDevice, nullptr);
}

TEST_F(EngineFacade, ShutDownWritesOnlyTheOptionsWhereTheyWereFound)
{
    ASSERT_TRUE(CInterfaceAll::startUp(record));
    // Changed after start-up, so the saved options must carry false. They go back to the file they
    // were read from, with other options such as missionMenu but without g_ticksBySec. The
    // unmounted folder's file and the config folder stay untouched.
    cv_wndModeScreen->setBool(false);
    CInterfaceAll::shutDown();
    const std::string options = readFileBytes(m_temp.path() / "Settings" / "config.options");
    EXPECT_NE(options.find("wndModeScreen\tfalse"), std::string::npos) << options;
    EXPECT_NE(options.find("missionMenu"), std::string::npos);
    EXPECT_EQ(options.find("g_ticksBySec"), std::string::npos);
    EXPECT_EQ(readFileBytes(m_temp.path() / "Ignored" / "config.cfg"), "g_ticksBySec\t7\n");
    EXPECT_FALSE(std::filesystem::exists(m_temp.path() / "config"));
}

TEST_F(EngineFacade, OptionsNotFoundGoToTheConfigFolder)
{
    // With no options file to read, shutDown writes the options under a config folder in the
    // current directory.
    std::filesystem::remove(m_temp.path() / "Settings" / "config.options");
    ASSERT_TRUE(CInterfaceAll::startUp(record));
    CInterfaceAll::shutDown();
    EXPECT_NE(
        readFileBytes(m_temp.path() / "config" / "config.options").find("wndModeScreen"), std::string::npos);
}

TEST_F(EngineFacade, ShutDownWithoutStartUpDoesNothing)
{
    CInterfaceAll::shutDown();
    EXPECT_EQ(CInterfaceAll::getInstance(), nullptr);
}

namespace {

// The engine up on the null device with three shown overlays, each one
// panel of its own texture: "Screen", "Dialog" (modal) and "Other", and an
// on-screen message drawn with a font of the test's.
class Repaint : public EngineFacade {
protected:
    void SetUp() override
    {
        // The viewport is set to 1024 by 768 before the overlays are made. Dialog becomes modal
        // after all three are shown. The message starts with 60 frames, which messageFramesLeft
        // reads to tell whether a repaint drew the messages.
        ASSERT_TRUE(CInterfaceAll::startUp(record));
        // Over the GUI's fonts, which the engine's start-up makes the drawers use.
        fontLookup = std::make_unique<testing_support::ScopedFontLookup>(TMessage::kFont, font);
        // Every check reads draw records and call counts through control, so SetUp stops if there
        // is none.
        control = d3d9::control(renderDevice);
        ASSERT_NE(control, nullptr);
        overlays = gui_elements::OverlayManager::getInstance();
        overlays->setViewportSize(1024, 768);
        for (const char* name : { "Screen", "Dialog", "Other" }) {
            textures[name] = makeTexturedOverlay(name);
        }
        overlays->getOverlay("Dialog")->showModal();
        TMessage::getInstance()->AddMessage(30, 488, u"ready", 60, 0xFFFFFFFF, false, false);
    }

    // An overlay holding one panel whose material shows a texture of its own.
    IDirect3DBaseTexture9* makeTexturedOverlay(const std::string& name)
    {
        // A 4 by 4 texture named after the overlay. The device texture returned at the end is what
        // drawnTextures compares against, so each overlay's draws can be told apart.
        SharedPtr<CTexture> texture = CTextureContainer::getInstance()->CreateTexture(
            name + ".tga", 4, 4, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
        texture->load(nullptr, 0);
        gui_elements::Material* material = gui_elements::MaterialManager::getInstance()->create(name);
        material->getFirstPass()->createTextureUnit()->setTextureName(name + ".tga");
        auto* panel = static_cast<gui_elements::PanelGuiElement*>(
            gui_elements::GuiManager::getInstance()->createAndRegisterElement(
                name + "Panel", "Panel", gui_elements::ElementMap::Instances));
        panel->setDimensions(0.5f, 0.5f);
        panel->setMaterialName(name);
        gui_elements::Overlay* overlay = overlays->create(name);
        overlay->add2D(panel);
        overlay->updateZOrderIndex();
        overlay->show();
        return texture->getTexture();
    }

    // The textures the GUI drew with since the last call.
    std::set<IDirect3DBaseTexture9*> drawnTextures()
    {
        // Keeps only the first texture stage of each draw and then clears the records, so
        // consecutive calls each see only their own repaint.
        std::set<IDirect3DBaseTexture9*> drawn;
        for (const d3d9::DrawRecord& draw : control->draws()) {
            if (draw.texture0 != nullptr) {
                drawn.insert(draw.texture0);
            }
        }
        control->clearDraws();
        return drawn;
    }

    // The first message's remaining frames. Each repaint that draws the messages lowers it by one.
    int32_t messageFramesLeft() { return TMessage::getInstance()->getMessage(0).remaining; }

    d3d9::DeviceControl* control = nullptr;
    gui_elements::OverlayManager* overlays = nullptr;
    std::map<std::string, IDirect3DBaseTexture9*> textures;
    testing_support::FakeTextFont font { 8.0f, 12.0f };
    std::unique_ptr<testing_support::ScopedFontLookup> fontLookup;
};

} // namespace

TEST_F(Repaint, AGivenOverlayIsDrawnAloneWithoutTheMessages)
{
    // Counts and records are reset after SetUp, so only this repaint is measured.
    control->resetCallCounts();
    control->clearDraws();
    // Passing an overlay draws that overlay alone, whatever the modal state.
    CInterfaceAll::RepaintWindows(nullptr, false, overlays->getOverlay("Other"));
    EXPECT_EQ(drawnTextures(), (std::set<IDirect3DBaseTexture9*> { textures["Other"] }));
    EXPECT_EQ(messageFramesLeft(), 60) << "the messages were not drawn";
    EXPECT_EQ(control->callCount(d3d9::Call::Present), 1u) << "without a scene the repaint presents";
    EXPECT_EQ(control->callCount(d3d9::Call::Clear), 1u);
}

TEST_F(Repaint, ModalOnlyDrawsTheModalOverlayAndEveryOverlayDrawsAllWithTheMessages)
{
    control->clearDraws();
    // With modal true only the modal Dialog is drawn, and the messages are left alone as in the
    // single-overlay case.
    CInterfaceAll::RepaintWindows(nullptr, true, nullptr);
    EXPECT_EQ(drawnTextures(), (std::set<IDirect3DBaseTexture9*> { textures["Dialog"] }));
    EXPECT_EQ(messageFramesLeft(), 60);

    CInterfaceAll::RepaintWindows(nullptr, false, nullptr);
    EXPECT_EQ(drawnTextures(),
        (std::set<IDirect3DBaseTexture9*> { textures["Screen"], textures["Dialog"], textures["Other"] }));
    EXPECT_EQ(messageFramesLeft(), 59) << "the messages were drawn once";
}

TEST_F(Repaint, NothingQueuedDrawsAndPresentsNothing)
{
    // With every overlay hidden nothing is queued. The repaint then neither draws nor presents,
    // and the messages are not drawn either.
    for (const char* name : { "Screen", "Dialog", "Other" }) {
        overlays->getOverlay(name)->hide();
    }
    control->resetCallCounts();
    CInterfaceAll::RepaintWindows(nullptr, false, nullptr);
    EXPECT_EQ(control->callCount(d3d9::Call::Present), 0u);
    EXPECT_EQ(control->callCount(d3d9::Call::DrawPrimitiveUP), 0u);
    EXPECT_EQ(messageFramesLeft(), 60) << "no GUI, no messages";
}

TEST_F(Repaint, WithoutASceneTheSizeIsTheOverlayViewportsAndTexturesLoadFullSize)
{
    overlays->setViewportSize(800, 600);
    // Set away from 1 so the test can see the repaint force both values to 1 while drawing and put
    // them back afterwards.
    textureSizeDivisor = 4;
    textureMinSize = 16;
    int32_t divisorSeen = 0;
    int32_t minSizeSeen = 0;
    // The messages are drawn inside the repaint: the font sees the values then.
    font.onPrepare = [&] {
        divisorSeen = textureSizeDivisor;
        minSizeSeen = textureMinSize;
    };
    CInterfaceAll::RepaintWindows(nullptr, false, nullptr);
    EXPECT_EQ(overlays->getViewportWidth(), 800);
    EXPECT_EQ(overlays->getViewportHeight(), 600);
    EXPECT_EQ(divisorSeen, 1);
    EXPECT_EQ(minSizeSeen, 1);
    EXPECT_EQ(textureSizeDivisor, 4) << "put back after the repaint";
    EXPECT_EQ(textureMinSize, 16);
    // These are globals that later tests share, so they are reset by hand.
    textureSizeDivisor = 1;
    textureMinSize = 1;
}

TEST_F(Repaint, AScenesRepaintHookDrawsAtItsViewportAndLeavesPresentingToTheScene)
{
    // A scene on the same device. The hook takes its size from the device viewport, which is set
    // next to 640 by 480.
    CSceneManager scene(renderDevice);
    D3DVIEWPORT9 viewport { 0, 0, 640, 480, 0.0f, 1.0f };
    renderDevice->SetViewport(&viewport);
    control->resetCallCounts();
    control->clearDraws();
    // The hook draws all three overlays at the scene's viewport, adds their triangles to the
    // scene's count, and leaves Present to the scene.
    repaintWindowsHook()(&scene, false);
    EXPECT_EQ(overlays->getViewportWidth(), 640);
    EXPECT_EQ(overlays->getViewportHeight(), 480);
    EXPECT_EQ(drawnTextures().size(), 3u);
    EXPECT_EQ(control->callCount(d3d9::Call::Present), 0u);
    EXPECT_EQ(scene.trianglesThisFrame, 6) << "two triangles a panel";

    repaintWindowsHook()(&scene, true);
    EXPECT_TRUE(drawnTextures().empty()) << "no cursor overlay yet";
}
