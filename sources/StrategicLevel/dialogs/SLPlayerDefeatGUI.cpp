/*
 * Shows a modal defeat message for one nation on its own overlay. The constructor finds the
 * overlay and subscribes to both close buttons. show fills in the nation's name and defeat picture
 * and raises the overlay. Either button ends in actionPerformed, which hides the overlay. Only
 * when the stored player is the local one does it also set the application's main-menu flag and
 * play the defeat video named in the media configuration. The destructor hides the overlay and
 * unsubscribes.
 */
#include "StrategicLevel/dialogs/SLPlayerDefeatGUI.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "app/CTorvane.h"
#include "app/media/MediaCenter.h"
#include "foundation/attr/AttributeTree.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"

namespace {

gui_elements::GuiElement* defeatElement(const char* name)
{
    gui_elements::GuiManager* gui = gui_elements::GuiManager::getInstance();
    return gui != nullptr ? gui->findElement(name) : nullptr;
}

} // namespace

SLPlayerDefeatGUI::SLPlayerDefeatGUI()
{
    if (const gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance()) {
        m_overlay = overlays->getOverlay(kOverlay);
    }
    for (const char* name : kCloseButtons) {
        if (gui_elements::GuiElement* button = defeatElement(name)) {
            button->addActionListener(this);
        }
    }
}

SLPlayerDefeatGUI::~SLPlayerDefeatGUI()
{
    close();
    for (const char* name : kCloseButtons) {
        if (gui_elements::GuiElement* button = defeatElement(name)) {
            button->removeActionListener(this);
        }
    }
}

bool SLPlayerDefeatGUI::isShown() const
{
    return m_overlay != nullptr && m_overlay->isShown();
}

void SLPlayerDefeatGUI::show(const SLPlayer* player)
{
    // Stored even when null, so a later close button only hides the overlay.
    m_player = player;
    if (player == nullptr) {
        return;
    }
    if (gui_elements::GuiElement* caption = defeatElement(kCaption)) {
        caption->setCaption(player->getNationW());
    }
    if (gui_elements::GuiElement* panel = defeatElement(kPanel)) {
        // The picture's material name is "sl_defeat_dead_" followed by the nation's name.
        panel->setMaterialName("sl_defeat_dead_" + player->getNation());
    }
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    if (m_overlay == nullptr || overlays == nullptr) {
        return;
    }
    // Shown again while open: only the name and the picture change.
    if (m_overlay->getPreviousModal() == nullptr && overlays->getModalOverlay() != m_overlay) {
        m_overlay->showModal();
    }
}

void SLPlayerDefeatGUI::close()
{
    if (m_overlay != nullptr && m_overlay->isShown()) {
        m_overlay->hide();
    }
}

void SLPlayerDefeatGUI::actionPerformed(gui_elements::ActionEvent*)
{
    close();
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // The local player is the one whose id equals getMyPlayerId; another nation's defeat only
    // closes the message.
    if (m_player == nullptr || players == nullptr || m_player->getId() != players->getMyPlayerId()) {
        return;
    }
    CTorvane* application = CTorvane::getInstance();
    if (application == nullptr) {
        return;
    }
    application->setFlag(APP_SHOW_MAIN_MENU, true);
    // The empty default leaves the video out when the configuration has no "OutroVideo.Defeat"
    // entry.
    const std::string video
        = Attr::getStringValue(Attr::findPath(application->mediaConfig, "OutroVideo.Defeat"), "");
    MediaCenter* media = MediaCenter::getInstance();
    if (!video.empty() && media != nullptr) {
        media->playVideo(video);
    }
}
