// MainMenu: the main menu, the screen shown whenever no game runs. So far it
// shows and hides its overlay "MainMenu" (a placeholder layout in
// Data/Gui/Overlays/MainMenu.overlay), starts a new strategic campaign from
// its CAMPAIGN button (the profile's nation, Russia until one is chosen) and
// ends the game from its EXIT button; the campaign choice, options and
// credits come with the front end's own work.
#pragma once

#include "foundation/Singleton.h"
#include "gui_elements/events/EventListener.h"

class MainMenu : public QCC::Singleton<MainMenu>, public gui_elements::ActionListener {
public:
    MainMenu() = default;
    // Hides the overlay and stops listening to its buttons.
    ~MainMenu() override;
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    // Shows, respectively hides, the overlay "MainMenu" (nothing for it when
    // no such overlay is loaded; the menu still counts as visible).
    void show();
    void hide();
    bool isVisible() const { return m_visible; }

    // The EXIT button asks the main loop to end; the CAMPAIGN button starts
    // a new campaign.
    void actionPerformed(gui_elements::ActionEvent* event) override;
    // Hides the menu and switches to a new strategic game; false when the
    // strategic level cannot be made.
    bool startNewCampaign();

private:
    void listenToButtons(bool listen);

    bool m_visible = false;
};
