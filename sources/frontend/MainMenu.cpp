#include "frontend/MainMenu.h"

#include "foundation/log/Log.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"

namespace {

const char* const kMainMenuOverlay = "MainMenu";

gui_elements::Overlay* menuOverlay()
{
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    return overlays != nullptr ? overlays->getOverlay(kMainMenuOverlay) : nullptr;
}

} // namespace

MainMenu::~MainMenu()
{
    hide();
}

void MainMenu::show()
{
    m_visible = true;
    gui_elements::Overlay* overlay = menuOverlay();
    if (overlay == nullptr) {
        logWarning("MainMenu: there is no overlay \"%s\" to show", kMainMenuOverlay);
        return;
    }
    overlay->show();
}

void MainMenu::hide()
{
    m_visible = false;
    if (gui_elements::Overlay* overlay = menuOverlay()) {
        overlay->hide();
    }
}
