/*
 * Holds the single research-done panel, created on first use.
 */
#include "StrategicLevel/hud/SLResearchDoneGUI.h"

SLResearchDoneGUI& SLResearchDoneGUI::instance()
{
    static SLResearchDoneGUI panel;
    return panel;
}

void SLResearchDoneGUI::show()
{
    if (!m_techs.empty()) {
        m_shown = true;
    }
}
