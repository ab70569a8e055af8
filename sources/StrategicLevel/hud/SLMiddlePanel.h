// SLMiddlePanel: the strategic screen's middle panel, a sliding panel; one
// exists while the strategic interface does (getInstance is null
// otherwise). The message boxes place themselves above it and the main
// bar's "sl_mb_panel". Main thread only.
#pragma once

#include "gamegui/panels/CBaseHideShowPanel.h"

class SLMiddlePanel : public CBaseHideShowPanel {
public:
    // The main bar's element whose height the message boxes leave free.
    static constexpr const char* kMainBarPanel = "sl_mb_panel";

    SLMiddlePanel(const std::string& panelName, const std::string& collapsedName,
        const std::string& showButtonName, const std::string& hideButtonName, float step);
    ~SLMiddlePanel() override;

    // The panel of the strategic interface, or null.
    static SLMiddlePanel* getInstance() { return s_instance; }

private:
    static SLMiddlePanel* s_instance;
};
