#include "StrategicLevel/hud/SLMiddlePanel.h"

SLMiddlePanel* SLMiddlePanel::s_instance = nullptr;

SLMiddlePanel::SLMiddlePanel(const std::string& panelName, const std::string& collapsedName,
    const std::string& showButtonName, const std::string& hideButtonName, float step)
    : CBaseHideShowPanel(panelName, collapsedName, showButtonName, hideButtonName, step)
{
    s_instance = this;
}

SLMiddlePanel::~SLMiddlePanel()
{
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
