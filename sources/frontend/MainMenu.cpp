/*
 * Drives the main menu's overlay: showing it reveals the "MainMenu" overlay, subscribes this
 * object to the CAMPAIGN and EXIT buttons and starts the menu playlist, while hiding unsubscribes
 * and hides the overlay. Button clicks arrive through actionPerformed, which either starts a
 * campaign or raises the application's quit flag. Every lookup goes through a singleton, and each
 * path returns quietly when one of them is absent.
 */
#include "frontend/MainMenu.h"

#include "app/CTorvane.h"
#include "app/media/BackgroundMusic.h"
#include "app/media/MediaCenter.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "frontend/ProfileManager.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/EventTargets.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"

namespace {

const char* const kMainMenuOverlay = "MainMenu";
const char* const kExitButton = "MainMenu/Exit";
const char* const kNewCampaignButton = "MainMenu/NewCampaign";

// Null when there is no overlay manager or it holds no overlay of that name.
gui_elements::Overlay* menuOverlay()
{
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    return overlays != nullptr ? overlays->getOverlay(kMainMenuOverlay) : nullptr;
}

// The menu's playlist; the music playing before fades out into its first track.
void startMenuMusic()
{
    MediaCenter* media = MediaCenter::getInstance();
    CTorvane* application = CTorvane::getInstance();
    // Does nothing unless the media center, its music player and the application all exist.
    if (media == nullptr || media->getMusic() == nullptr || application == nullptr) {
        return;
    }
    BackgroundMusic* music = media->getMusic();
    music->setFlag(BackgroundMusic::kFadeInNextTrack, true);
    media->setPlaylist(Attr::findPath(application->mediaConfig, "BackgroundMusic.Tracks.Menu"));
    music->setFlag(BackgroundMusic::kFadeOut, true);
    music->playTrack(0);
}

} // namespace

MainMenu::~MainMenu()
{
    // Unsubscribing here means the buttons keep no listener pointing at a destroyed menu.
    hide();
}

void MainMenu::listenToButtons(bool listen)
{
    gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();
    for (const char* name : { kNewCampaignButton, kExitButton }) {
        gui_elements::GuiElement* element = elements != nullptr ? elements->findElement(name) : nullptr;
        // An element that is missing or is no action target is skipped; the warning is logged only
        // while subscribing, so hiding stays quiet.
        auto* button = dynamic_cast<gui_elements::ActionTarget*>(element);
        if (button == nullptr) {
            if (listen) {
                logWarning("MainMenu: there is no button \"%s\"", name);
            }
            continue;
        }
        // Never twice: a second listener would hear every click twice.
        button->removeActionListener(this);
        if (listen) {
            button->addActionListener(this);
        }
    }
}

void MainMenu::actionPerformed(gui_elements::ActionEvent* event)
{
    if (event == nullptr) {
        return;
    }
    // Only the two button commands are marked consumed; any other command is left untouched for
    // other listeners.
    if (event->getActionCommand() == kNewCampaignButton) {
        event->consumed = true;
        startNewCampaign();
        return;
    }
    if (event->getActionCommand() != kExitButton) {
        return;
    }
    event->consumed = true;
    // Quitting only raises the flag; nothing is torn down here.
    if (CTorvane* application = CTorvane::getInstance()) {
        application->quitRequested = true;
    }
}

bool MainMenu::startNewCampaign()
{
    CTorvane* application = CTorvane::getInstance();
    if (application == nullptr) {
        return false;
    }
    // Until the campaign choice exists the player leads Russia.
    if (application->profile != nullptr && application->profile->options.count("Nation") == 0) {
        // setOption also writes the profile file, so the default nation persists.
        ProfileManager::setOption(*application->profile, "Nation", u"Russia");
    }
    // The menu is hidden and the mode set before the switch is tried, so a failed switch still
    // leaves the menu hidden.
    hide();
    application->gameMode = GAME_MODE_CAMPAIGN;
    // An empty name is passed, and the result is the switch's own.
    return application->SwitchToStrategicLevel(WString());
}

void MainMenu::show()
{
    // When the overlay is missing, no buttons are subscribed and no music starts.
    m_visible = true;
    gui_elements::Overlay* overlay = menuOverlay();
    if (overlay == nullptr) {
        logWarning("MainMenu: there is no overlay \"%s\" to show", kMainMenuOverlay);
        return;
    }
    overlay->show();
    listenToButtons(true);
    startMenuMusic();
}

void MainMenu::hide()
{
    m_visible = false;
    listenToButtons(false);
    if (gui_elements::Overlay* overlay = menuOverlay()) {
        overlay->hide();
    }
}
