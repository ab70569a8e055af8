/*
 * Base behaviour for dialogs over one overlay supplied by the derived class through getOverlay.
 * addCloseButton hooks named GuiManager elements so that their actions reach actionPerformed. A
 * close button's action calls close with the element's name. close drops key focus, hides the
 * overlay and hands that name to the listener stored by show.
 */
#include "gui_elements/overlays/CModalOverlay.h"

#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/EventDispatcher.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"

namespace gui_elements {

CModalOverlay::CModalOverlay(int32_t centerOnShow)
    : m_centerOnShow(centerOnShow)
{
}

CModalOverlay::~CModalOverlay()
{
    const GuiManager* manager = GuiManager::getInstance();
    // The stored pointer is compared with a fresh lookup by name, so an element that replaced the
    // button under the same name is not unhooked either.
    for (auto it = m_closeButtons.rbegin(); it != m_closeButtons.rend(); ++it) {
        // A button destroyed before the dialog is not touched.
        if (manager != nullptr && manager->findElement(it->first) == it->second) {
            it->second->removeActionListener(this);
        }
    }
}

void CModalOverlay::actionPerformed(ActionEvent* event)
{
    if (event != nullptr && m_closeButtons.count(event->getActionCommand()) != 0) {
        close(event->getActionCommand());
    }
}

void CModalOverlay::show(CDlgListener* listener, bool modal)
{
    // The listener is stored before the early return, so a missing or already shown overlay still
    // gets the new listener for its next close.
    m_listener = listener;
    Overlay* overlay = getOverlay();
    if (overlay == nullptr || overlay->isShown()) {
        return;
    }
    if (modal) {
        overlay->showModal();
    } else {
        overlay->show();
    }
    if (m_centerOnShow != 0) {
        center(-1.0f, -1.0f);
    }
}

bool CModalOverlay::close(const std::string& command)
{
    const OverlayManager* overlays = OverlayManager::getInstance();
    if (overlays != nullptr && overlays->getDispatcher() != nullptr) {
        overlays->getDispatcher()->setKeyFocus(nullptr);
    }
    Overlay* overlay = getOverlay();
    if (overlay != nullptr && overlay->isShown()) {
        overlay->hide();
    }
    // False when no listener is set; otherwise the listener's own answer.
    return m_listener != nullptr && m_listener->onDialogClosed(command);
}

void CModalOverlay::addCloseButton(const std::string& elementName)
{
    const GuiManager* manager = GuiManager::getInstance();
    if (m_closeButtons.count(elementName) != 0 || manager == nullptr) {
        return;
    }
    GuiElement* element = manager->findElement(elementName);
    if (element == nullptr) {
        return;
    }
    // Removing before adding leaves exactly one registration even if the element already had this
    // dialog as a listener.
    element->removeActionListener(this);
    element->addActionListener(this);
    m_closeButtons[elementName] = element;
}

void CModalOverlay::center(float width, float height)
{
    const OverlayManager* overlays = OverlayManager::getInstance();
    Overlay* overlay = getOverlay();
    if (overlay == nullptr) {
        return;
    }
    if (width < 0.0f) {
        width = overlays != nullptr ? static_cast<float>(overlays->getViewportWidth()) : 0.0f;
    }
    if (height < 0.0f) {
        height = overlays != nullptr ? static_cast<float>(overlays->getViewportHeight()) : 0.0f;
    }
    for (GuiElement* root : overlay->getRootElements()) {
        root->setHorizontalAlignment(GHA_LEFT);
        root->setVerticalAlignment(GVA_TOP);
        // Non-pixel roots are centred in relative units whatever width and height say: a root 0.4
        // wide and 0.2 high goes to (0.3, 0.4).
        if (root->getMetricsMode() != GMM_PIXELS) {
            root->setPosition(0.5f - root->getWidth() / 2.0f, 0.5f - root->getHeight() / 2.0f);
            continue;
        }
        // Pixel example: an 800 x 600 viewport and a 200 x 100 root give (300, 250); with width
        // and height 0, the 1024 x 768 fallback gives (412, 334).
        const float w = width == 0.0f ? 1024.0f : width;
        const float h = height == 0.0f ? 768.0f : height;
        root->setPosition(w / 2.0f - root->getWidth() / 2.0f, h / 2.0f - root->getHeight() / 2.0f);
    }
}

} // namespace gui_elements
