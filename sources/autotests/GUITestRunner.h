// The test browser's view of the scenario registry. Some scenario tests are
// only reached through the suites that contain them; their names are kept in
// a set beside the browser, which leaves them out of its top level.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace gui_elements {
class CListBoxGuiElement;
class GuiElement;
class Overlay;
} // namespace gui_elements

// An in-game test browser: a floating panel listing the scenario tests of
// the registry's top level. Every browser has its own unique name, the
// prefix of its overlay ("<name>/MainOverlay") and the name of its panel
// (made from the template "DebugTestPanel"). The object repository keeps
// it and deletes it through its base; the panel stays with the element
// manager. Walking into suites and running a test come with the browser's
// own controls.
class GUITestRunner {
public:
    static constexpr const char* kPanelTemplate = "DebugTestPanel";
    static constexpr const char* kPanelType = "FlyBorderPanel";
    static constexpr uint16_t kOverlayZOrder = 1000;

    explicit GUITestRunner(const std::string& name);
    virtual ~GUITestRunner();
    GUITestRunner(const GUITestRunner&) = delete;
    GUITestRunner& operator=(const GUITestRunner&) = delete;

    // Builds the overlay and the panel once and shows the overlay; nothing
    // when the browser has its overlay or another overlay has its name.
    void show();
    // Fills the list with the names of the top-level tests.
    void refreshList();

    const std::string& getName() const { return m_name; }
    gui_elements::Overlay* getOverlay() const { return m_overlay; }
    gui_elements::GuiElement* getPanel() const { return m_panel; }
    gui_elements::CListBoxGuiElement* getListBox() const { return m_listBox; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

private:
    std::string m_name;
    gui_elements::Overlay* m_overlay = nullptr;
    gui_elements::GuiElement* m_panel = nullptr;
    gui_elements::CListBoxGuiElement* m_listBox = nullptr;
    bool m_visible = false;
};

// Opens a new browser under a unique name: the object repository keeps it
// among its test runners without a name (so only in the keeper's list, the
// keeper's deleting cleaner linked and the keeper kept over ordinary
// clean-ups), then it is shown, its list filled and its visible flag set.
GUITestRunner* openGUITestRunner();

// Names of the scenario tests that other suites contain. Made on first use;
// filled by static registration.
std::set<std::string>& getNestedAutotestNames();

// Empties `names` and fills it with the scenario registry's names that belong
// at the top level (every name not in the nested set), in registry order.
void collectTopLevelAutotestNames(std::vector<std::string>& names);
