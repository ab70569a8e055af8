/*
 * Keeps one hint element for the strategic map and shows it only in frames where text was handed
 * in. Without the GUI manager or the overlay, the element stays null and only the text and flags
 * are kept. showHint stores the text and sets the shown flag. update copies that flag to visible,
 * then places and shows the element or hides it, and then clears the flag. So showHint must be
 * called again every frame the hint should stay.
 */
#include "StrategicLevel/hud/SLHintManager.h"

#include "app/CTorvane.h"
#include "app/input/CDirectInput8.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"

#include <algorithm>

namespace {

// The hint stands a little below and right of the cursor's tip.
constexpr float kHintOffsetX = 0.015f;
constexpr float kHintOffsetY = 0.03f;

} // namespace

SLHintManager::SLHintManager(const std::string& templateName, const std::string& overlayName)
    : m_elementName(overlayName + "/GameHint")
{
    gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();
    gui_elements::Overlay* overlay = findOverlay(overlayName);
    if (elements == nullptr || overlay == nullptr) {
        return;
    }
    // A second manager on the same overlay reuses the element that already has this name, and does
    // not add it to the overlay again.
    if (elements->isNameUsed(m_elementName)) {
        m_element = elements->findElement(m_elementName);
        return;
    }
    m_element = elements->createElementFromTemplate(templateName, "", m_elementName, false);
    if (m_element == nullptr) {
        return;
    }
    overlay->add2D(m_element);
    m_element->hide();
}

SLHintManager::~SLHintManager()
{
    if (m_element != nullptr) {
        m_element->hide();
    }
}

void SLHintManager::showHint(const WString& text)
{
    m_text = text;
    m_shown = true;
}

void SLHintManager::update()
{
    m_visible = m_shown;
    if (m_element != nullptr) {
        if (m_shown) {
            m_element->setCaption(m_text);
            placeBesideCursor();
            m_element->show();
        } else {
            m_element->hide();
        }
    }
    m_shown = false;
}

void SLHintManager::placeBesideCursor()
{
    const CTorvane* app = CTorvane::getInstance();
    const CDirectInput8* input = CDirectInput8::getInstance();
    // With no application, no input or no usable screen size, the hint goes to the top-left
    // corner.
    if (app == nullptr || input == nullptr || app->screenSize[0] <= 0 || app->screenSize[1] <= 0) {
        m_element->setPosition(0.0f, 0.0f);
        return;
    }
    // Worked out in shares of the screen; a hint made in pixels takes the
    // result in pixels.
    const auto screenWidth = static_cast<float>(app->screenSize[0]);
    const auto screenHeight = static_cast<float>(app->screenSize[1]);
    const bool inPixels = m_element->getMetricsMode() == gui_elements::GMM_PIXELS;
    const float width = inPixels ? m_element->getWidth() / screenWidth : m_element->getWidth();
    const float x = input->mouse.CurPos.x / screenWidth;
    const float y = input->mouse.CurPos.y / screenHeight;
    // Kept on screen: a hint at the right or bottom edge opens the other way.
    const float left = std::max(0.0f, std::min(x + kHintOffsetX, 1.0f - width));
    // With y=0.88, y+0.03=0.91 is past 0.9, so top becomes 0.88-0.06=0.82, which puts the hint
    // above the cursor.
    const float top = std::max(0.0f, y + kHintOffsetY > 0.9f ? y - kHintOffsetY * 2.0f : y + kHintOffsetY);
    m_element->setPosition(inPixels ? left * screenWidth : left, inPixels ? top * screenHeight : top);
}
