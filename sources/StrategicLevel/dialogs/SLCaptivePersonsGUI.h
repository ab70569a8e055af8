// SLCaptivePersonsGUI: the prisoners panel. It shows the human nation's
// captives two at a time (name, nation and faction, professions, skills)
// with four choices each, execution, pardon, watch and hire, and one button
// that carries out every choice (execution for the captives left alone).
// Hire is offered by a chance that grows with the captor's liking of the
// captive's politics and shrinks with the captive's levels; watch only while
// the captive's nation still holds a city. Made and deleted with the
// strategic windows; main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "gui_elements/events/EventListener.h"

#include <cstdint>
#include <map>
#include <string>

class SLPerson;
class SLPlayer;

namespace gui_elements {
class GuiElement;
class ScrollBarGuiElement;
} // namespace gui_elements

class SLCaptivePersonsGUI : public QCC::Singleton<SLCaptivePersonsGUI>, public gui_elements::ActionListener {
public:
    static constexpr const char* kOverlay = "SLFateOfPOW";
    static constexpr const char* kPanel = "sl_fate_of_pow_main_panel";
    static constexpr const char* kScrollBar = "sl_fate_of_pow_scroll_bar";
    static constexpr const char* kButton = "sl_fate_of_pow_btn";
    static constexpr const char* kPersonPanel = "sl_fate_of_pow_person_panel_";
    static constexpr const char* kChoices[4]
        = { "execution_chbox", "pardon_chbox", "watch_chbox", "hire_chbox" };
    static constexpr int32_t kPersonPanels = 2;

    // Finds the panel and its scroll bar and listens to the button, the
    // check boxes and the scroll bar.
    SLCaptivePersonsGUI();
    ~SLCaptivePersonsGUI() override;

    // The nation's captives from the first; nothing while quests are
    // enabled, without a nation or without captives.
    void open(SLPlayer* player);
    void hide();
    bool isShown() const;
    // The two person panels from the first shown captive (while shown).
    void Update();
    // Person panel k shows the captive (hidden without one).
    void fillPersonPanel(int32_t k, SLPerson* captive);
    // A person panel's check box by its full name ("..._0/pardon_chbox").
    void selectChoice(const std::string& box);
    // The button carries out the choices; a check box is chosen.
    void actionPerformed(gui_elements::ActionEvent* event) override;
    // The scroll bar's new first shown captive.
    void scrolled(uint32_t position);

    SLPlayer* getPlayer() const { return m_player; }
    int32_t getFirstShown() const { return m_firstShown; }
    // The stored choice; "execution_chbox" when none.
    std::string getChoice(int32_t personId) const;
    int32_t getHireOffers() const { return m_hireOffers; }
    // True when the captive may be offered hire by the nation: v x f > r with
    // v = "ai_slPersonMaxLevel" - its levels + 1 and f by the captive's
    // politics (own system 0.06, conformist 0.04, opportunist 0.02, else 0).
    static bool hireChanceSucceeds(const SLPlayer* captor, const SLPerson* captive, float draw);

private:
    class ScrollReceiver : public gui_elements::ScrollListener {
    public:
        explicit ScrollReceiver(SLCaptivePersonsGUI& owner)
            : m_owner(owner)
        {
        }
        void scrollPerformed(gui_elements::ScrollEvent* event) override;

    private:
        SLCaptivePersonsGUI& m_owner;
    };

    void setScrollRange();
    SLPerson* captiveAt(int32_t index) const;
    // The listeners on or off every element they listen to.
    void listen(bool on);

    SLPlayer* m_player = nullptr;
    int32_t m_firstShown = -1;
    std::map<int32_t, std::string> m_choices;
    ScrollReceiver m_scrollReceiver { *this };
    gui_elements::ScrollBarGuiElement* m_scrollBar = nullptr;
    std::map<int32_t, float> m_draws; // by person id
    bool m_drawn = false;
    int32_t m_hireOffers = 0;
};
