#include "StrategicLevel/hud/CSLMainBar.h"

#include "StrategicLevel/map/SLStandInCalls.h"
#include "app/CTorvane.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"

namespace {

gui_elements::GuiElement* mainBarElement(const std::string& name)
{
    gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();
    return elements != nullptr ? elements->findElement(name) : nullptr;
}

} // namespace

CSLMainBar::CSLMainBar()
{
    if (gui_elements::Overlay* overlay = findOverlay(kOverlayName)) {
        overlay->show();
    }
}

CSLMainBar::~CSLMainBar()
{
    if (gui_elements::Overlay* overlay = findOverlay(kOverlayName)) {
        overlay->hide();
    }
}

bool CSLMainBar::setCaption(const std::string& element, const WString& text)
{
    gui_elements::GuiElement* found = mainBarElement(element);
    if (found == nullptr) {
        return false;
    }
    // Set only on a change: the text is laid out anew on every set.
    if (found->getCaption() != text) {
        found->setCaption(text);
    }
    return true;
}

bool CSLMainBar::setToolTip(const std::string& element, const WString& text)
{
    gui_elements::GuiElement* found = mainBarElement(element);
    if (found == nullptr) {
        return false;
    }
    found->setToolTip(text);
    return true;
}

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
