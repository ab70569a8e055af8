// CGameMenu: the in-game menu. Made at start-up with its overlay hidden.
#pragma once

#include "foundation/Singleton.h"

class CGameMenu : public QCC::Singleton<CGameMenu> {
public:
    CGameMenu() = default;

    // True opens the menu, false hides it.
    void show(bool on) { m_shown = on; }
    bool isShown() const { return m_shown; }

private:
    bool m_shown = false;
};
