// libFuzzer target for Lua text driving the GUI scripting: every input runs
// (as text from data, under small limits) against a test overlay of a
// panel, a list box and a check box, wiring the game's own handlers to
// mouse events, calling methods with arguments of any kind, keeping and
// forging object tables and destroying elements. Then a round of mouse
// events goes through the dispatcher, and the overlay is rebuilt. Wrong
// input must end in "bad argument" or nothing: a crash or a sanitizer
// report is a finding. Seeds: seeds/gui_script (make_seeds.py).
#include "FuzzReach.h"
#include "foundation/script/ScriptManager.h"
#include "gamegui/GUIScriptManager.h"
#include "gui_elements/containers/GuiContainer.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/manager/GuiToolkit.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "platform/lua/LuaState.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using gui_elements::ElementMap;

// The game's own handlers that inputs may wire to events by name.
constexpr const char* kGameHandlers = R"(
_ALERT = function() end
function h_destroy(e) ge_destroy('P') end
function h_disable(e) disable_events('P') end
function h_enable(e) enable_events('P') enable_events('L') end
function h_error(e) error('handler failed') end
function h_keep(e) kept = e end
function h_use(e) if kept then kept:get_x() end end
function h_create(e) local p = ge_create('Panel', 'Made') if p then ge_get('P'):add_child(p) end end
function h_list(e) local l = get_listbox('L') if l then l:set_items('a b c') l:select('b') end end
)";

ScriptMgr::ScriptManager& scripts()
{
    static ScriptMgr::ScriptManager* instance = [] {
        auto* created = new ScriptMgr::ScriptManager();
        LuaPlus::LuaState* state = created->getState();
        if (!state) {
            std::abort();
        }
        state->setMemoryLimit(size_t(256) << 20);
        LuaPlus::RestrictedLimits limits;
        limits.instructions = 200000;
        limits.seconds = 1.0;
        limits.memoryGrowth = size_t(16) << 20;
        state->setRestrictedLimits(limits);
        gui_elements::startUp();
        gui_elements::OverlayManager::getInstance()->setViewportSize(800, 600);
        new GUIScriptManager();
        if (created->doString(kGameHandlers) != 0) {
            std::abort();
        }
        return created;
    }();
    return *instance;
}

gui_elements::GuiElement* make(const char* type, const char* name, float left, float top)
{
    gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();
    gui_elements::GuiElement* element = elements->createAndRegisterElement(name, type, ElementMap::Instances);
    if (element != nullptr) {
        element->setPosition(left, top);
        element->setDimensions(0.2f, 0.2f);
    }
    return element;
}

// A fresh overlay: the panel P holding the list box L and the check box C.
void buildOverlay()
{
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    gui_elements::Overlay* overlay = overlays->getOverlay("FuzzScreen");
    if (overlay == nullptr) {
        overlay = overlays->create("FuzzScreen");
        overlay->show();
    }
    auto* panel = static_cast<gui_elements::GuiContainer*>(make("Panel", "P", 0.1f, 0.1f));
    panel->setDimensions(0.6f, 0.6f);
    overlay->add2D(panel);
    panel->addChild(make("ListBox", "L", 0.1f, 0.1f));
    panel->addChild(make("CheckBox", "C", 0.4f, 0.1f));
}

void clearOverlay()
{
    gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();
    elements->destroyAllElements(ElementMap::Instances);
    elements->destroyAllElements(ElementMap::Templates);
}

void mouse(int32_t id, float x, float y)
{
    gui_elements::MouseEvent e;
    e.id = id;
    e.x = x;
    e.y = y;
    e.clickCount = 1;
    e.modifiers = gui_elements::ME_BTN_SHIFT;
    gui_elements::OverlayManager::getInstance()->processEvent(&e);
}

} // namespace

// The interpreter lives for the whole run, and its live heap holds pointers
// the leak checker cannot follow.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptMgr::ScriptManager& manager = scripts();
    buildOverlay();
    manager.doString("enable_events('P') enable_events('L') enable_events('C')");
    if (manager.doStringRestricted(std::string(reinterpret_cast<const char*>(data), size), "fuzz input")
        == 0) {
        fuzz::reached();
    }
    // Every kind of event over the panel, the list and the box, and out again.
    for (float x : { 0.25f, 0.2f, 0.5f, 0.95f }) {
        mouse(gui_elements::ME_MOVED, x, 0.25f);
        mouse(gui_elements::ME_PRESSED, x, 0.25f);
        mouse(gui_elements::ME_MOVED, x + 0.01f, 0.26f);
        mouse(gui_elements::ME_RELEASED, x + 0.01f, 0.26f);
    }
    (void)manager.doString("if kept then pcall(kept.get_x, kept) end kept = nil");
    clearOverlay();
    return 0;
}
