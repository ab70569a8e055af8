// MainMenu: the main menu, the screen shown whenever no game runs. So far it
// shows and hides its overlay "MainMenu" (a placeholder layout in
// Data/Gui/MainMenu.overlay); its buttons, campaign choice, options and
// credits come with the front end's own work.
#pragma once

#include "foundation/Singleton.h"

class MainMenu : public QCC::Singleton<MainMenu> {
public:
    MainMenu() = default;
    // Hides the overlay.
    ~MainMenu() override;

    // Shows, respectively hides, the overlay "MainMenu" (nothing for it when
    // no such overlay is loaded; the menu still counts as visible).
    void show();
    void hide();
    bool isVisible() const { return m_visible; }

private:
    bool m_visible = false;
};
