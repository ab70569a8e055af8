// Cursors by name on the GUI's cursor element, with the game's own cursor
// table, template and materials from Data.
#include "app/cursors/CMouseCursorFactory.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/log/Log.h"
#include "render/device/CD3DDevice.h"
#include "support/GuiTestSupport.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

using testing_support::GuiToolkitScope;

namespace {

// The XML file is parsed again on each call, so each factory is built from a fresh tree.
Attr::AttributeHandle gameParams()
{
    return Attr::loadFromXmlFile(std::string(KELMO_DATA_DIR) + "/XmlFiles/GameParams.xml");
}

// SetUp runs in a fixed order. It initialises the materials, parses the material sources, loads
// the overlay scripts, builds the factory, and finally fetches the cursor element. The asserting
// tests never check the log, so SetUp's check is the only place a data warning is caught.
class CMouseCursorFactoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        gui.materials()->initialise();
        // The capture collects log records only while it is in scope. Every record raised while
        // parsing `.mat` and `.overlay` sources becomes a test failure, so a warning in the data
        // fails the test.
        QCC::LogCapture log;
        gui_elements::MaterialManager::getInstance()->parseAllSources(".mat");
        gui.overlays()->loadScripts(".overlay");
        for (const auto& record : log.records()) {
            ADD_FAILURE() << record.text;
        }
        factory = std::make_unique<CMouseCursorFactory>(gameParams());
        element = gui.overlays()->getCursorElement();
        // If this fatal assertion fails, gtest skips the test body, so the tests may use `element`
        // without checking it.
        ASSERT_NE(element, nullptr);
    }

    // The game's interface folders, as the data folder's mount lists them.
    std::unique_ptr<VFS::VFSManager> vfs = [] {
        auto made = std::make_unique<VFS::VFSManager>();
        for (const char* folder : { "/Gui", "/Gui/Overlays", "/Gui/Cursors" }) {
            made->mount(std::string(KELMO_DATA_DIR) + folder, "filesystem");
        }
        return made;
    }();
    GuiToolkitScope gui { 1024, 768 };
    std::unique_ptr<CMouseCursorFactory> factory;
    gui_elements::GuiElement* element = nullptr;
};

// Before any switch, the cursor overlay must be shown, event-transparent and at z-order 999. The
// element must be the one named "KelmoCursor", and the factory must have no cursor name yet.
TEST_F(CMouseCursorFactoryTest, TheCursorElementStandsAloneInTheTopOverlay)
{
    gui_elements::Overlay* overlay = gui.overlays()->getCursorOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getZOrder(), 999);
    EXPECT_TRUE(overlay->isShown());
    EXPECT_TRUE(overlay->isEventTransparent());
    EXPECT_EQ(element, gui.elements()->findElement("KelmoCursor"));
    EXPECT_TRUE(element->isVisible());
    EXPECT_TRUE(gui.overlays()->isCursorReady());
    EXPECT_EQ(factory->getCursorName(), "") << "no cursor before the first switch";
}

TEST_F(CMouseCursorFactoryTest, EveryKindTheGameNamesHasAMaterial)
{
    for (const char* kind :
        { "default", "move", "attack", "attack_game", "skill", "hand", "go_to_house", "rotate", "patrol" }) {
        ASSERT_TRUE(factory->hasCursor(kind)) << kind;
        const std::string& material = factory->getCursorTable().at(kind);
        EXPECT_NE(gui_elements::MaterialManager::getInstance()->getMaterial(material), nullptr) << kind;
    }
}

// `setMousePosition` is called before any cursor exists, and the position is stored. The first
// `SetCursor` places the element at 300,200. After that, the position goes straight to the current
// cursor. The z of 5 has no effect on left and top.
TEST_F(CMouseCursorFactoryTest, SwitchingPutsTheMaterialOnAndFollowsTheMouse)
{
    factory->setMousePosition(Vector3(300.0f, 200.0f, 0.0f));
    ASSERT_TRUE(factory->SetCursor("default"));
    CMouseCursor_Bitmap* first = factory->getCursor();
    EXPECT_EQ(element->getMaterialName(), "Cursor_default");
    EXPECT_FLOAT_EQ(element->getLeft(), 300.0f) << "the new cursor takes the stored position";
    EXPECT_FLOAT_EQ(element->getTop(), 200.0f);

    EXPECT_TRUE(factory->SetCursor("default"));
    // Switching to the name already in use must return the same `CMouseCursor_Bitmap` object, not
    // a new one.
    EXPECT_EQ(factory->getCursor(), first) << "the same name keeps the same cursor";

    ASSERT_TRUE(factory->SetCursor("move"));
    EXPECT_EQ(factory->getCursorName(), "move");
    EXPECT_EQ(element->getMaterialName(), "Cursor_move");

    factory->setMousePosition(Vector3(17.0f, 600.0f, 5.0f));
    EXPECT_FLOAT_EQ(element->getLeft(), 17.0f);
    EXPECT_FLOAT_EQ(element->getTop(), 600.0f);
    EXPECT_TRUE(factory->getCursor()->update(12.0));
}

// One valid switch comes first, so there is a current state to compare against. The empty name, a
// name that differs only in case, and an unknown name each return false. None of them changes the
// current name or the element's material.
TEST_F(CMouseCursorFactoryTest, AnUnknownNameChangesNothing)
{
    ASSERT_TRUE(factory->SetCursor("attack"));
    for (const char* name : { "", "Attack", "no such cursor" }) {
        EXPECT_FALSE(factory->SetCursor(name)) << name;
        EXPECT_EQ(factory->getCursorName(), "attack");
        EXPECT_EQ(element->getMaterialName(), "Cursor_attack");
    }
}

// The global `renderDevice` is swapped for a null device for this test. Each round first shows the
// device's cursor, then switches, then calls `ShowCursor(TRUE)` again. That call returns the
// previous visibility, so FALSE shows that the switch hid the cursor. The sequence is "default",
// "move", "default", so a repeated name must hide it too.
TEST_F(CMouseCursorFactoryTest, EverySwitchHidesTheDevicesOwnCursorAgain)
{
    testing_support::NullRenderDevice device;
    ASSERT_NE(device.device, nullptr);
    IDirect3DDevice9* previous = renderDevice;
    renderDevice = device.device;
    for (const char* name : { "default", "move", "default" }) {
        renderDevice->ShowCursor(TRUE);
        ASSERT_TRUE(factory->SetCursor(name));
        EXPECT_EQ(renderDevice->ShowCursor(TRUE), FALSE) << name;
    }
    renderDevice = previous;
}

// Traced: "a" maps default to First, and "b" replaces it with Second. "c" has no Material, "d" has
// no Type, and "e" has an empty Type. None of those three is stored, so the table is exactly one
// entry. The factory here is built without any GUI scope.
TEST(CMouseCursorTable, EntriesNeedTypeAndMaterialAndALaterTypeWins)
{
    const Attr::AttributeHandle params = Attr::parseAttributeXml(R"(<root><object name="GameParams">
        <object name="Cursors">
            <object name="a"><string name="Type" value="default" /><string name="Material" value="First" /></object>
            <object name="b"><string name="Type" value="default" /><string name="Material" value="Second" /></object>
            <object name="c"><string name="Type" value="move" /></object>
            <object name="d"><string name="Material" value="Loose" /></object>
            <object name="e"><string name="Type" value="" /><string name="Material" value="Empty" /></object>
        </object></object></root>)");
    CMouseCursorFactory factory(params);
    EXPECT_EQ(factory.getCursorTable(), (std::map<std::string, std::string> { { "default", "Second" } }));
    EXPECT_TRUE(factory.SetCursor("default")) << "works without a GUI";
    EXPECT_EQ(factory.getCursorName(), "default");
}

// A GameParams object with no Cursors child gives an empty table. With an empty table, every name
// is unknown to `SetCursor`.
TEST(CMouseCursorTable, WithoutACursorsSectionNoCursorCanBeSet)
{
    CMouseCursorFactory factory(Attr::createAttribute("GameParams", Attr::TYPE_OBJECT));
    EXPECT_TRUE(factory.getCursorTable().empty());
    EXPECT_FALSE(factory.SetCursor("default"));
}

// Every `CMouseCursor` asks for the object name "DefaultCursor", whatever its kind. The second one
// gets a different name because the first already holds it. The kind passed to the constructor is
// kept apart and returned by `getCursorName`.
TEST(CMouseCursorNames, ACursorIsANamedObjectCalledDefaultCursor)
{
    CMouseCursor first("default");
    CMouseCursor second("move");
    EXPECT_EQ(first.getName(), "DefaultCursor");
    EXPECT_NE(second.getName(), "DefaultCursor") << "a taken name is made unique";
    EXPECT_EQ(second.getCursorName(), "move");
}

} // namespace
