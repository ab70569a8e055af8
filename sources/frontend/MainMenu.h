// MainMenu: the main menu, the screen shown whenever no game runs. So far it
// shows and hides its overlay "MainMenu" (a placeholder layout in
// Data/Gui/Overlays/MainMenu.overlay) and answers its EXIT button by ending
// the game; the other buttons, campaign choice, options and credits come
// with the front end's own work.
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

    // The EXIT button asks the main loop to end.
    void actionPerformed(gui_elements::ActionEvent* event) override;

private:
    void listenToButtons(bool listen);

    bool m_visible = false;
};
