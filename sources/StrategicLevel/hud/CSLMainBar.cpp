#include "StrategicLevel/hud/CSLMainBar.h"

#include "StrategicLevel/core/SLStandInCalls.h"

void CSLMainBar::selectSpeedButton(const std::string& name)
{
    SLStandInCalls::record("CSLMainBar::selectSpeedButton");
    m_selected = name;
}

void CSLMainBar::pause()
{
    // The application pauses and then sets speed 0, which pauses again: the
    // second pause must not forget the button of the running game.
    if (m_selected != "sl_mb/stop") {
        m_remembered = m_selected;
    }
    selectSpeedButton("sl_mb/stop");
}

void CSLMainBar::resume()
{
    const std::string selected = m_selected;
    selectSpeedButton(m_remembered);
    m_remembered = selected;
}
