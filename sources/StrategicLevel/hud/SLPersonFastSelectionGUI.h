// SLPersonFastSelectionGUI: the column of portrait buttons of the human
// nation's first ten commanders, refreshed once per rendered frame. A
// portrait follows its commander and shows a selection frame while he is
// the first one selected; a portrait can flash (its flash frame blinking)
// to call the player's eye, as when a commander rose to a level that gives
// a new skill, and the commander's figure on the map then glows for a few
// seconds. The elements come from the panel's overlay; a missing element
// is left out. One panel at a time (getInstance is null without one);
// main thread only.
#pragma once

#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "foundation/Singleton.h"

#include <array>
#include <memory>
#include <string>

class SLPerson;

namespace gui_elements {
class GuiElement;
}

class SLPortraitButton {
public:
    static constexpr const char* kSelectionFrame = "/sl_battle_main_panel_pers_selection";
    static constexpr const char* kFlashFrame = "/sl_battle_main_panel_pers_flash";
    // The flash steps as if the frames came 30 a second.
    static constexpr float kFrameStep = 1.0f / 30.0f;
    static constexpr float kIdleInterval = 5.0f;
    static constexpr float kFlashInterval = 0.3f;
    static constexpr float kFlashStartPhase = 1.3f;

    // Finds the portrait and its two frames and hides the frames.
    explicit SLPortraitButton(const std::string& portraitName);

    // Follows the selection; a new person takes the button.
    void setPerson(SLPerson* person);
    // An endless flash whose first phase change comes at the next step.
    void startFlash();
    void stopFlash();
    // One frame of a running flash.
    void tick();
    void showPortrait(bool on);

    SLPerson* getPerson() const { return m_person; }
    bool isSelected() const { return m_selected; }
    bool isFlashing() const { return m_flashing; }
    bool isEndless() const { return m_endless; }
    bool isFlashPhase() const { return m_flashPhase; }
    float getInterval() const { return m_interval; }
    gui_elements::GuiElement* getPortrait() const { return m_portrait; }
    gui_elements::GuiElement* getSelectionFrame() const { return m_selectionFrame; }
    gui_elements::GuiElement* getFlashFrame() const { return m_flashFrame; }

private:
    gui_elements::GuiElement* m_portrait;
    gui_elements::GuiElement* m_selectionFrame;
    gui_elements::GuiElement* m_flashFrame;
    bool m_selected = false;
    bool m_flashPhase = false;
    bool m_flashing = false;
    bool m_endless = false;
    float m_duration = 0.0f;
    float m_elapsed = 0.0f;
    float m_interval = kIdleInterval;
    float m_phaseTime = 0.0f;
    SLPerson* m_person = nullptr;
};

class SLPersonFastSelectionGUI : public SLEmptyWindow, public QCC::Singleton<SLPersonFastSelectionGUI> {
public:
    static constexpr const char* kOverlay = "SL_PersonFastSelectionOvl";
    static constexpr const char* kPortraitPrefix = "sl_person_fastselection_panel_pers";
    static constexpr size_t kButtons = 10;

    // Shows the overlay with its portraits hidden.
    SLPersonFastSelectionGUI();
    ~SLPersonFastSelectionGUI() override;

    // Once per rendered frame.
    void update() { refresh(); }
    // The human nation's first ten persons on the buttons, the rest hidden;
    // the running flashes step.
    void refresh();
    // The person's button flashes, and unless it shows it already the
    // person's figure takes the level-up look for a few seconds.
    void startPersonFlash(SLPerson* person);
    void stopPersonFlash(const SLPerson* person);
    void stopAllFlashes();

    // The button showing the person, or null.
    SLPortraitButton* findButton(const SLPerson* person) const;
    SLPortraitButton* getButton(size_t index) const { return m_buttons[index].get(); }

private:
    std::array<std::unique_ptr<SLPortraitButton>, kButtons> m_buttons;
};
