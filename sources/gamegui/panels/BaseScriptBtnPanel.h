// BaseScriptBtnPanel: the right panels' grid of twelve command buttons,
// a sliding panel whose buttons a state object handles. The panel runs a
// Lua file of its own; states configure the buttons, scripted states
// through the Lua function "set_button" (index, texture, tooltip key,
// command), which drives the panel built last and raises a script error
// once that panel is gone.
//
// A button configured with texture T uses the materials T + "_up",
// T + "_uphl", T + "_dnhl" and T + "_disabled". States belong to the
// derived panels; the panel only points at the current one. Slot indices
// outside 0 to 11 are ignored. Main thread only.
#pragma once

#include "gamegui/panels/CBaseHideShowPanel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ScriptMgr {
class ScriptFunctionSet;
}

class BaseScriptBtnPanel;

struct ScriptButton {
    std::string texture; // base name of the materials
    std::string tooltip; // key of "strings.st"
    std::string command; // handed to the state on a press
    gui_elements::GuiElement* element = nullptr; // not owned; null when missing
    bool visible = false;
};

// One mode of a button panel.
class SBPBaseState {
public:
    virtual void enter(BaseScriptBtnPanel* panel) = 0;
    // A button slot was pressed: its element name, index and command.
    virtual void onButton(const std::string& elementName, int32_t index, const std::string& command) = 0;
    virtual void leave(BaseScriptBtnPanel* panel) = 0;
    virtual ~SBPBaseState() = default;
    // Once per frame while current.
    virtual void update() { }

    BaseScriptBtnPanel* panel = nullptr; // set by BaseScriptBtnPanel::setState
};

// A state whose buttons a Lua function sets: entering hides every button and
// calls the function; "back" returns to the previous state.
class SBPScriptState : public SBPBaseState {
public:
    SBPScriptState(
        const std::string& scriptFunction, SBPBaseState* previous, const std::string& extra = std::string());

    void enter(BaseScriptBtnPanel* panel) override;
    void onButton(const std::string& elementName, int32_t index, const std::string& command) override;
    void leave(BaseScriptBtnPanel*) override { }
    void update() override { }

    const std::string& getScriptFunction() const { return m_scriptFunction; }
    SBPBaseState* getPrevious() const { return m_previous; }
    const std::string& getExtra() const { return m_extra; }

private:
    std::string m_scriptFunction;
    SBPBaseState* m_previous;
    std::string m_extra; // kept for derived states
};

class BaseScriptBtnPanel : public CBaseHideShowPanel {
public:
    static constexpr int32_t kButtonCount = 12;
    static constexpr float kSlideStep = 20.0f;

    // Told of every GUI element used on a panel (the tutorial's watch); unset
    // by default.
    static void setElementUsedHook(std::function<void(const std::string& elementName)> hook);

    // The buttons are the elements named buttonPrefix + "1" to "12". Hides
    // the overlay, runs the script file, then binds "set_button" to this panel.
    BaseScriptBtnPanel(const std::string& panelName, const std::string& collapsedName,
        const std::string& showButtonName, const std::string& hideButtonName, const std::string& overlayName,
        const std::string& scriptFile, const std::string& buttonPrefix);
    // Stops listening to the buttons and hides the overlay when it is shown;
    // "set_button" then raises a script error until another panel binds it.
    ~BaseScriptBtnPanel() override;

    // The sliding buttons first; then a button slot goes to the current
    // state; every event not consumed goes to the element-used hook.
    void actionPerformed(gui_elements::ActionEvent* event) override;
    // Leaves the current state, then enters the new one (null: none).
    void setState(SBPBaseState* state);
    SBPBaseState* getState() const { return m_state; }

    void setButton(
        int32_t index, const std::string& texture, const std::string& tooltip, const std::string& command);
    void setButtonVisible(int32_t index, bool visible);
    void hideAllButtons();
    void setButtonEnabled(int32_t index, bool enabled);
    // The lowest slot with the command, or null.
    ScriptButton* findButtonByCommand(const std::string& command);
    // The current state's update; derived panels call it once per frame.
    virtual void updateButtons();

    const ScriptButton* getButton(int32_t index) const;
    const std::string& getOverlayName() const { return m_overlayName; }
    const std::string& getScriptFile() const { return m_scriptFile; }

    // "set_button": setButton, then the slot shown.
    void set_button(int index, std::string texture, std::string tooltip, std::string command);

private:
    std::vector<ScriptButton> m_buttons;
    std::map<std::string, int32_t> m_buttonIndex;
    SBPBaseState* m_state = nullptr;
    std::string m_scriptFile;
    std::string m_overlayName;
    std::unique_ptr<ScriptMgr::ScriptFunctionSet> m_scriptFunctions;
};
