// MainMenu: the main menu. So far it is made, shown and hidden; its overlay,
// campaign choice, options and credits come with the front end's own work.
#pragma once

#include "foundation/Singleton.h"

class MainMenu : public QCC::Singleton<MainMenu> {
public:
    MainMenu() = default;

    void show() { m_visible = true; }
    void hide() { m_visible = false; }
    bool isVisible() const { return m_visible; }

private:
    bool m_visible = false;
};
