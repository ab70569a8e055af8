/*
 * Builds a sliding panel of twelve script-configured command buttons and routes their presses to a
 * current state object. The constructor finds each button element by name and records each name's
 * slot in m_buttonIndex. It then runs the panel's Lua file and binds "set_button" to this panel.
 * States fill the slots through setButton and setButtonVisible. actionPerformed lets the sliding
 * base class see each event first, then passes button slots to the current state, and finally
 * calls the element-used hook. Until setState has been called, slot presses reach only the hook.
 */
#include "gamegui/panels/BaseScriptBtnPanel.h"

#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"

namespace {

std::function<void(const std::string&)>& elementUsedHook()
{
    // A function-local static, so one hook is shared by every panel and it starts empty.
    static std::function<void(const std::string&)> hook;
    return hook;
}

gui_elements::Overlay* findOverlay(const std::string& name)
{
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    // Null when there is no overlay manager.
    return overlays != nullptr ? overlays->getOverlay(name) : nullptr;
}

bool validIndex(int32_t index)
{
    // Valid slots are 0 to 11. Every slot accessor checks this, so script indices outside that
    // range are ignored.
    return index >= 0 && index < BaseScriptBtnPanel::kButtonCount;
}

} // namespace

SBPScriptState::SBPScriptState(
    const std::string& scriptFunction, SBPBaseState* previous, const std::string& extra)
    : m_scriptFunction(scriptFunction)
    , m_previous(previous)
    , m_extra(extra)
{
}

void SBPScriptState::enter(BaseScriptBtnPanel* owner)
{
    // An empty function name makes entering do nothing, so the buttons are not hidden either.
    if (m_scriptFunction.empty()) {
        return;
    }
    if (owner != nullptr) {
        // The buttons are hidden first, so any slot the function does not set stays hidden.
        owner->hideAllButtons();
    }
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        return;
    }
    // A failing state function leaves the buttons it set; the error itself
    // is of no further concern here.
    (void)scripts->getGlobal(m_scriptFunction).call(0);
}

void SBPScriptState::onButton(const std::string&, int32_t, const std::string& command)
{
    // Only "back" is handled, and only when a previous state exists and the panel pointer was set
    // by setState. Going through setState keeps the usual leave-then-enter order.
    if (m_previous != nullptr && panel != nullptr && command == "back") {
        panel->setState(m_previous);
    }
}

void BaseScriptBtnPanel::setElementUsedHook(std::function<void(const std::string&)> hook)
{
    // Replaces any earlier hook; an empty function unsets it.
    elementUsedHook() = std::move(hook);
}

BaseScriptBtnPanel::BaseScriptBtnPanel(const std::string& panelName, const std::string& collapsedName,
    const std::string& showButtonName, const std::string& hideButtonName, const std::string& overlayName,
    const std::string& scriptFile, const std::string& buttonPrefix)
    : CBaseHideShowPanel(panelName, collapsedName, showButtonName, hideButtonName, kSlideStep)
    , m_buttons(kButtonCount)
    , m_scriptFile(scriptFile)
    , m_overlayName(overlayName)
{
    gui_elements::GuiManager* manager = gui_elements::GuiManager::getInstance();
    for (int32_t i = 0; i < kButtonCount; ++i) {
        // Slot i is named prefix plus i + 1. For example, the prefix "btn" gives "btn1" to "btn12"
        // for slots 0 to 11.
        const std::string name = buttonPrefix + std::to_string(i + 1);
        gui_elements::GuiElement* element = manager != nullptr ? manager->findElement(name) : nullptr;
        if (element == nullptr) {
            logError("Button panel: the button \"%s\" does not exist; its slot does nothing", name.c_str());
        } else {
            element->addActionListener(this);
        }
        // A missing element is stored as null, and its name is still indexed. The slot therefore
        // exists and keeps its data, but no element changes.
        m_buttons[static_cast<size_t>(i)].element = element;
        m_buttonIndex[name] = i;
    }
    // Hidden at construction, so the overlay starts off.
    if (gui_elements::Overlay* overlay = findOverlay(m_overlayName)) {
        overlay->hide();
    }
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        logError("Button panel: no script manager; \"%s\" is not run and \"set_button\" is not bound",
            m_scriptFile.c_str());
        return;
    }
    // Errors of the file go to "_ALERT"; the panel is built all the same.
    scripts->doFile(m_scriptFile);
    // Registered only after the file has run, so the file's load-time code cannot reach this panel
    // through "set_button".
    m_scriptFunctions = std::make_unique<ScriptMgr::ScriptFunctionSet>();
    m_scriptFunctions->registerFunction("set_button", this, &BaseScriptBtnPanel::set_button);
}

BaseScriptBtnPanel::~BaseScriptBtnPanel()
{
    // Reset first, so scripts stop reaching this panel through "set_button" before the rest of the
    // teardown runs.
    m_scriptFunctions.reset();
    gui_elements::GuiManager* manager = gui_elements::GuiManager::getInstance();
    // Buttons are removed by name rather than through the stored pointers, which may be stale.
    for (const auto& [name, index] : m_buttonIndex) {
        // Found again: the GUI may have destroyed the buttons first.
        if (gui_elements::GuiElement* element = manager != nullptr ? manager->findElement(name) : nullptr) {
            element->removeActionListener(this);
        }
    }
    gui_elements::Overlay* overlay = findOverlay(m_overlayName);
    if (overlay != nullptr && overlay->isShown()) {
        overlay->hide();
    }
}

void BaseScriptBtnPanel::actionPerformed(gui_elements::ActionEvent* event)
{
    if (event == nullptr) {
        return;
    }
    // The base class may start a slide and consume the event. A consumed event goes no further,
    // not even to the hook.
    CBaseHideShowPanel::actionPerformed(event);
    if (event->consumed) {
        return;
    }
    const std::string& command = event->getActionCommand();
    const auto slot = m_buttonIndex.find(command);
    // Events from elements that are not slots, or arriving while there is no state, skip the
    // state. The third argument is the slot's stored command, not the event's command.
    if (slot != m_buttonIndex.end() && m_state != nullptr) {
        m_state->onButton(command, slot->second, m_buttons[static_cast<size_t>(slot->second)].command);
    }
    // The state may consume the event, which then keeps it from the hook.
    if (!event->consumed && elementUsedHook()) {
        elementUsedHook()(command);
    }
}

void BaseScriptBtnPanel::setState(SBPBaseState* state)
{
    // leave runs on the old state before the pointer changes. Setting the same state again leaves
    // it and then re-enters it.
    if (m_state != nullptr) {
        m_state->leave(this);
    }
    m_state = state;
    if (m_state != nullptr) {
        // The panel pointer is set before enter, so both enter and later onButton calls can reach
        // the panel.
        m_state->panel = this;
        m_state->enter(this);
    }
}

void BaseScriptBtnPanel::setButton(
    int32_t index, const std::string& texture, const std::string& tooltip, const std::string& command)
{
    if (!validIndex(index)) {
        return;
    }
    ScriptButton& button = m_buttons[static_cast<size_t>(index)];
    // Marked visible in the data although the element is not shown here; set_button shows it
    // afterwards.
    button.visible = true;
    button.texture = texture;
    button.tooltip = tooltip;
    button.command = command;
    gui_elements::GuiElement* element = button.element;
    if (element == nullptr) {
        return;
    }
    element->setParameter("button_up_material", texture + "_up");
    element->setParameter("button_hilite_up_material", texture + "_uphl");
    element->setParameter("button_down_material", texture + "_dnhl");
    element->setParameter("button_disabled_material", texture + "_disabled");
    // The tooltip is used as a string table key, not shown as given.
    element->setToolTip(CStringTable::instance().getText(tooltip));
    // The element is enabled first and then disabled again when the command is empty, so a slot
    // without a command is left disabled.
    element->setEnabled(true);
    if (command.empty()) {
        element->setEnabled(false);
    }
}

void BaseScriptBtnPanel::setButtonVisible(int32_t index, bool visible)
{
    if (!validIndex(index)) {
        return;
    }
    ScriptButton& button = m_buttons[static_cast<size_t>(index)];
    // The flag is stored even when the element is missing.
    button.visible = visible;
    if (button.element == nullptr) {
        return;
    }
    if (visible) {
        button.element->show();
    } else {
        button.element->hide();
    }
}

void BaseScriptBtnPanel::hideAllButtons()
{
    for (int32_t i = 0; i < kButtonCount; ++i) {
        // Goes through setButtonVisible, so each slot's stored flag is cleared as well.
        setButtonVisible(i, false);
    }
}

void BaseScriptBtnPanel::setButtonEnabled(int32_t index, bool enabled)
{
    if (!validIndex(index)) {
        return;
    }
    // The enabled state is not recorded in ScriptButton; it lives only on the element.
    if (gui_elements::GuiElement* element = m_buttons[static_cast<size_t>(index)].element) {
        element->setEnabled(enabled);
    }
}

ScriptButton* BaseScriptBtnPanel::findButtonByCommand(const std::string& command)
{
    for (ScriptButton& button : m_buttons) {
        // Slots are searched in index order, so the lowest match wins. An empty command matches
        // the first slot never given a command.
        if (button.command == command) {
            return &button;
        }
    }
    return nullptr;
}

void BaseScriptBtnPanel::updateButtons()
{
    PROFILE_SCOPE("BaseScriptBtnPanel::updateButtons");
    // With no current state nothing happens.
    if (m_state != nullptr) {
        m_state->update();
    }
}

const ScriptButton* BaseScriptBtnPanel::getButton(int32_t index) const
{
    // Null for any index outside 0 to 11.
    return validIndex(index) ? &m_buttons[static_cast<size_t>(index)] : nullptr;
}

void BaseScriptBtnPanel::set_button(int index, std::string texture, std::string tooltip, std::string command)
{
    // An invalid index makes both calls do nothing.
    setButton(index, texture, tooltip, command);
    setButtonVisible(index, true);
}
