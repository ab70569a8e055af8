/*
 * Tracks the live panel in a static: each new panel takes it over, and a destroyed panel clears it
 * only while it still holds it.
 */
#include "tactical/hud/TLMiddlePanel.h"

TLMiddlePanel* TLMiddlePanel::s_instance = nullptr;

TLMiddlePanel::TLMiddlePanel(const std::string& panelName, const std::string& collapsedName,
    const std::string& showButtonName, const std::string& hideButtonName, float step)
    : CBaseHideShowPanel(panelName, collapsedName, showButtonName, hideButtonName, step)
{
    s_instance = this;
}

TLMiddlePanel::~TLMiddlePanel()
{
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
