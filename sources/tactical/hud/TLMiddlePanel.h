// TLMiddlePanel: the battle screen's middle panel, a sliding panel; one
// exists during a battle (getInstance is null otherwise). The message boxes
// place themselves above it. Main thread only.
#pragma once

#include "gamegui/panels/CBaseHideShowPanel.h"

class TLMiddlePanel : public CBaseHideShowPanel {
public:
    TLMiddlePanel(const std::string& panelName, const std::string& collapsedName,
        const std::string& showButtonName, const std::string& hideButtonName, float step);
    ~TLMiddlePanel() override;

    // The panel of the battle, or null.
    static TLMiddlePanel* getInstance() { return s_instance; }

private:
    static TLMiddlePanel* s_instance;
};
