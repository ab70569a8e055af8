// GUI toolkit tests: the toolkit started for a test with a viewport, a clock
// the test moves by hand, a leaf element class, and listeners that write
// what they hear into one shared journal ("A:501", "B:1001", ...).
#pragma once

#include "foundation/vfs/VFSManager.h"
#include "gui_elements/GuiClock.h"
#include "gui_elements/containers/PanelGuiElement.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/EventListener.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/manager/GuiToolkit.h"
#include "gui_elements/materials/MaterialManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The toolkit's clock, moved by the test.
class ManualGuiClock {
public:
    ManualGuiClock() { gui_elements::setGuiTickSource(&ManualGuiClock::read); }
    ~ManualGuiClock() { gui_elements::setGuiTickSource(nullptr); }
    ManualGuiClock(const ManualGuiClock&) = delete;
    ManualGuiClock& operator=(const ManualGuiClock&) = delete;

    void set(uint32_t ms) { now() = ms; }
    void advance(uint32_t ms) { now() += ms; }
    static uint32_t read() { return now(); }

private:
    static uint32_t& now()
    {
        static uint32_t value = 0;
        return value;
    }
};

// gui_elements::startUp for the test's life, with a viewport and, when a
// folder is given, a virtual file system mounting it.
// The screen the widget tests lay their overlays out on.
constexpr int32_t kGuiWidth = 1000;
constexpr int32_t kGuiHeight = 500;

class GuiToolkitScope {
public:
    explicit GuiToolkitScope(
        int32_t width = kGuiWidth, int32_t height = kGuiHeight, const std::string& folder = "")
    {
        if (!folder.empty()) {
            vfs = std::make_unique<VFS::VFSManager>();
            vfs->mount(folder, "filesystem");
        }
        gui_elements::startUp();
        overlays()->setViewportSize(width, height);
    }
    ~GuiToolkitScope()
    {
        gui_elements::shutDown();
        vfs.reset();
    }
    GuiToolkitScope(const GuiToolkitScope&) = delete;
    GuiToolkitScope& operator=(const GuiToolkitScope&) = delete;

    static gui_elements::GuiManager* elements() { return gui_elements::GuiManager::getInstance(); }
    static gui_elements::OverlayManager* overlays() { return gui_elements::OverlayManager::getInstance(); }
    static gui_elements::MaterialManager* materials() { return gui_elements::MaterialManager::getInstance(); }

    // A registered panel at (left, top) of that size in relative units.
    static gui_elements::PanelGuiElement* panel(
        const std::string& name, float left = 0.0f, float top = 0.0f, float width = 0.0f, float height = 0.0f)
    {
        auto* p = static_cast<gui_elements::PanelGuiElement*>(
            elements()->createAndRegisterElement(name, "Panel", gui_elements::ElementMap::Instances));
        if (p != nullptr) {
            p->setPosition(left, top);
            p->setDimensions(width, height);
        }
        return p;
    }

    // A shown overlay filed in the draw index.
    static gui_elements::Overlay* overlay(const std::string& name, uint16_t zOrder = 100)
    {
        gui_elements::Overlay* o = overlays()->create(name);
        if (o != nullptr) {
            o->setZOrder(zOrder);
            o->updateZOrderIndex();
            o->show();
        }
        return o;
    }

    std::unique_ptr<VFS::VFSManager> vfs;
};

// A leaf element: what the base class does, with no drawing of its own.
class TestElement : public gui_elements::GuiElement {
public:
    explicit TestElement(const std::string& name)
        : GuiElement(name)
    {
    }
    void updatePositionGeometry() override { ++geometryUpdates; }
    void initialise() override { }
    void getRenderOperation(gui_elements::GuiRenderOp&) const override { }
    int geometryUpdates = 0;
};

using Journal = std::vector<std::string>;

// Writes "<name>:<event id>" for every call, in order, into the journal.
class RecordingListener : public gui_elements::MouseListener,
                          public gui_elements::MouseMotionListener,
                          public gui_elements::ActionListener,
                          public gui_elements::KeyListener {
public:
    RecordingListener(std::string name, Journal& journal)
        : m_name(std::move(name))
        , m_journal(journal)
    {
    }

    void mouseClicked(gui_elements::MouseEvent* e) override { note(e); }
    void mouseEntered(gui_elements::MouseEvent* e) override { note(e); }
    void mouseExited(gui_elements::MouseEvent* e) override { note(e); }
    void mousePressed(gui_elements::MouseEvent* e) override { note(e); }
    void mouseReleased(gui_elements::MouseEvent* e) override { note(e); }
    void mouseDragEntered(gui_elements::MouseEvent* e) override { note(e); }
    void mouseDragExited(gui_elements::MouseEvent* e) override { note(e); }
    void mouseDragDropped(gui_elements::MouseEvent* e) override { note(e); }
    void mouseMoved(gui_elements::MouseEvent* e) override { note(e); }
    void mouseDragged(gui_elements::MouseEvent* e) override
    {
        note(e);
        lastDragModifiers = e->modifiers;
    }
    void mouseDragMoved(gui_elements::MouseEvent* e) override { note(e); }
    void actionPerformed(gui_elements::ActionEvent* e) override
    {
        note(e);
        lastCommand = e != nullptr ? e->getActionCommand() : std::string();
    }
    void keyPressed(gui_elements::KeyEvent* e) override { note(e); }
    void keyReleased(gui_elements::KeyEvent* e) override { note(e); }
    void keyClicked(gui_elements::KeyEvent* e) override { note(e); }

    std::string lastCommand;
    uint32_t lastDragModifiers = 0;

private:
    void note(const gui_elements::GuiEvent* e)
    {
        m_journal.push_back(m_name + ":" + (e != nullptr ? std::to_string(e->id) : std::string("null")));
    }

    std::string m_name;
    Journal& m_journal;
};

// A mouse event as input makes it, at (x, y) in relative units.
inline gui_elements::MouseEvent mouseEvent(
    int32_t id, float x, float y, int32_t clicks = 1, int32_t button = 0)
{
    gui_elements::MouseEvent e;
    e.id = id;
    e.x = x;
    e.y = y;
    e.clickCount = clicks;
    e.button = button;
    return e;
}

inline gui_elements::KeyEvent keyEvent(int32_t id, int32_t code)
{
    gui_elements::KeyEvent e;
    e.id = id;
    e.keyCode = code;
    e.clickCount = 1;
    return e;
}

} // namespace testing_support
