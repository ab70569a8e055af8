/*
 * Fills the application's hook table with lambdas that create, delete, query and drive the
 * game-side managers, levels, front end, media, video, texts and message boxes, so the application
 * reaches them only through appHooks(). registerApplicationHooks runs the eight register functions
 * in turn on the same AppHooks object. They only assign hooks, plus a few services kept outside
 * it: the camera maker, the test browser opener, the media host and the message-box services. No
 * hook runs at registration. Most hooks find their object through its getInstance() and do
 * nothing, or answer false, nullptr or an empty string, when it is missing. Creators that discard
 * the pointer from new leave the object reachable only through getInstance(), which the matching
 * deleteInstance hook uses.
 */
#include "top/AppHookRegistration.h"

#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/control/SLMapInput.h"
#include "StrategicLevel/hud/SLMiddlePanel.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/visuals/SLCamera.h"
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/media/MediaCenter.h"
#include "app/media/MediaHost.h"
#include "app/media/SoundFXManager.h"
#include "autotests/AutoTestRunner.h"
#include "autotests/GUITestRunner.h"
#include "autotests/visualizers/DebugVisualizerManager.h"
#include "editor/CEditor.h"
#include "foundation/text/StringUtils.h"
#include "frontend/CGameMenu.h"
#include "frontend/MainMenu.h"
#include "frontend/ProfileManager.h"
#include "frontend/SaveLoadPanel.h"
#include "gamegui/GUIScriptManager.h"
#include "gamegui/MsgBox.h"
#include "gamegui/texts/ArgStringTable.h"
#include "gamegui/texts/LongTextTable.h"
#include "gui_elements/hypertext/HyperTextGuiElement.h"
#include "scenery/CStrategicSceneManager.h"
#include "scenery/landscape/CLandscape.h"
#include "tactical/hud/ScriptTimerManager.h"
#include "tactical/hud/TLMiddlePanel.h"
#include "tactical/level/CTacticLevel.h"
#include "tactical/units/CIndicatorManager.h"
#include "tactical/vehicles/GunsManager.h"
#include "world/CNationsManager.h"

namespace {

// Deletes whatever T::getInstance() returns; deleting a null pointer does nothing in C++, so the
// delete hooks built on it are harmless when no instance exists.
template <class T> void deleteInstance()
{
    delete T::getInstance();
}

// Every profile hook goes through this, so they all read and write the single profile named
// "default"; without a profile manager the answer is nullptr and those hooks fall back to false,
// an empty string or nothing.
UserProfile* defaultProfile()
{
    ProfileManager* profiles = ProfileManager::getInstance();
    return profiles != nullptr ? profiles->getProfile("default") : nullptr;
}

void registerManagers(AppHooks& hooks)
{
    // The guns and nations managers are built from the attribute tree the caller passes and handed
    // back; the caller keeps the pointer until it passes it to the matching delete hook.
    hooks.createGunsManager = [](const Attr::AttributeHandle& params) { return new GunsManager(params); };
    hooks.deleteGunsManager = [](GunsManager* manager) { delete manager; };
    hooks.createNationsManager
        = [](const Attr::AttributeHandle& nations) { return new CNationsManager(nations); };
    hooks.deleteNationsManager = [](CNationsManager* manager) { delete manager; };
    // A landscape whose grid has zero width counts as no grid, so callers get nullptr both before
    // a landscape exists and while its grid is still empty.
    hooks.tacticalLandscapeGrid = []() -> const CLandscapeGrid* {
        const CLandscape* land = CLandscape::getInstance();
        return land != nullptr && land->grid->width != 0 ? land->grid.get() : nullptr;
    };
    hooks.createIndicatorManager = [] { return new CIndicatorManager(); };
    hooks.deleteIndicatorManager = [](CIndicatorManager* manager) { delete manager; };
    // Clearing and updating indicators need an existing indicator manager; without one both hooks
    // return at once.
    hooks.removeAllIndicators = [] {
        if (CIndicatorManager* indicators = CIndicatorManager::getInstance()) {
            indicators->removeAll();
        }
    };
    hooks.updateIndicators = [] {
        if (CIndicatorManager* indicators = CIndicatorManager::getInstance()) {
            indicators->update();
        }
    };
    hooks.createScriptTimerManager = [] { return new ScriptTimerManager(); };
    hooks.deleteScriptTimerManager = [](ScriptTimerManager* manager) { delete manager; };
    hooks.removeAllScriptTimers = [] {
        if (ScriptTimerManager* timers = ScriptTimerManager::getInstance()) {
            timers->removeAll();
        }
    };
    hooks.createArgStringTable = [] { return new ArgStringTable(); };
    hooks.deleteArgStringTable = [](ArgStringTable* table) { delete table; };
    // Unlike the creators above, this one returns nothing; the script manager is found later
    // through GUIScriptManager::getInstance(), which is what the delete and release hooks use.
    hooks.createGuiScriptManager = [] { new GUIScriptManager(); };
    hooks.deleteGuiScriptManager = deleteInstance<GUIScriptManager>;
    hooks.releaseGuiScriptValues = [] {
        if (GUIScriptManager* manager = GUIScriptManager::getInstance()) {
            manager->releaseScriptValues();
        }
    };
    // The squad types are loaded as part of creation, straight after construction, so no separate
    // load step has to follow this hook.
    hooks.createSquadManager = [] { (new SLSquadManager())->loadSquadTypes(); };
    hooks.deleteSquadManager = deleteInstance<SLSquadManager>;
    hooks.createStrategicSceneManager
        = [](IDirect3DDevice9* device) { return new CStrategicSceneManager(device); };
    // This is not a hook but the scene manager's camera maker, set at registration: a camera made
    // through it is an SLCamera with the name passed in.
    CStrategicSceneManager::cameraMaker() = [](const std::string& name) { return new SLCamera(name); };
    hooks.deleteSceneManager = [](CSceneManager* scene) { delete scene; };
}

void registerLevels(AppHooks& hooks)
{
    // The level hooks hand out the concrete levels through their base types StrategicLevelBase and
    // TacticLevelBase.
    hooks.strategicLevel = []() -> StrategicLevelBase* { return CStrategicLevel::getInstance(); };
    hooks.createStrategicLevel = []() -> StrategicLevelBase* { return new CStrategicLevel(); };
    hooks.deleteStrategicLevel = deleteInstance<CStrategicLevel>;
    hooks.tacticLevel = []() -> TacticLevelBase* { return CTacticLevel::getInstance(); };
    hooks.createTacticLevel
        = [](const std::string& map) -> TacticLevelBase* { return new CTacticLevel(map); };
    // Unlike createTacticLevel, the map is not a constructor argument: the editor is made with the
    // name "Editor" and gets the map name assigned afterwards.
    hooks.createEditor = [](const std::string& map) -> TacticLevelBase* {
        auto* editor = new CEditor("Editor");
        editor->mapName = map;
        return editor;
    };
    hooks.deleteTacticLevel = deleteInstance<CTacticLevel>;
    // Without a running battle it answers false and leaves facts untouched; otherwise the battle
    // fills them and it answers true.
    hooks.tacticalDebugFacts = [](TacticalDebugFacts& facts) {
        const CTacticLevel* battle = CTacticLevel::getInstance();
        if (battle == nullptr) {
            return false;
        }
        battle->fillDebugFacts(facts);
        return true;
    };
}

void registerDeveloperTools(AppHooks& hooks)
{
    hooks.runAutoTests = runRegisteredAutoTests;
    // The test browser opener is kept outside AppHooks, so it is set through its own setter rather
    // than assigned as a hook.
    setTestBrowserOpener([] { openGUITestRunner(); });
    // Makes the visualizer manager only when none exists and reuses an existing one, then starts
    // its pipe server; stopDebugPipeServer deletes the manager outright rather than only stopping
    // the server.
    hooks.startDebugPipeServer = [] {
        DebugVisualizerManager* manager = DebugVisualizerManager::getInstance();
        if (manager == nullptr) {
            manager = new DebugVisualizerManager();
        }
        manager->startPipeServer();
    };
    hooks.stopDebugPipeServer = deleteInstance<DebugVisualizerManager>;
    // Gives an empty string when no visualizer manager exists.
    hooks.takeDebugPipeText = [] {
        DebugVisualizerManager* manager = DebugVisualizerManager::getInstance();
        return manager != nullptr ? manager->takePipeText() : std::string();
    };
    hooks.updateDebugVisualizers = [] {
        if (DebugVisualizerManager* manager = DebugVisualizerManager::getInstance()) {
            manager->update();
        }
    };
}

void registerFrontEnd(AppHooks& hooks)
{
    // The game menu is created hidden (show(false)); gameMenuVisible is false both without a menu
    // and while it is hidden, and gameMenuExists tells the two cases apart.
    hooks.createGameMenu = [] { (new CGameMenu())->show(false); };
    hooks.deleteGameMenu = deleteInstance<CGameMenu>;
    hooks.gameMenuExists = [] { return CGameMenu::getInstance() != nullptr; };
    hooks.gameMenuVisible = [] {
        CGameMenu* menu = CGameMenu::getInstance();
        return menu != nullptr && menu->isShown();
    };
    hooks.showGameMenu = [](bool show) {
        if (CGameMenu* menu = CGameMenu::getInstance()) {
            menu->show(show);
        }
    };
    hooks.createSaveLoadPanel = [] { new SaveLoadPanel(); };
    hooks.deleteSaveLoadPanel = deleteInstance<SaveLoadPanel>;
    // After the manager exists, the application's profile is pointed at the default profile; when
    // the application does not exist yet, the manager is still created.
    hooks.createProfileManager = [](const std::string& folder) {
        new ProfileManager(folder);
        if (CTorvane* application = CTorvane::getInstance()) {
            application->profile = defaultProfile();
        }
    };
    // Clears the application's profile pointer before the manager is deleted, the reverse of the
    // order used on creation.
    hooks.deleteProfileManager = [] {
        if (CTorvane* application = CTorvane::getInstance()) {
            application->profile = nullptr;
        }
        deleteInstance<ProfileManager>();
    };
    // False without a default profile; otherwise whatever readVideoMode answers, with width,
    // height and refresh rate written into mode.
    hooks.readProfileVideoMode = [](ProfileVideoMode& mode) {
        const UserProfile* profile = defaultProfile();
        return profile != nullptr
            && ProfileManager::readVideoMode(*profile, mode.width, mode.height, mode.refreshRate);
    };
    // The text is stored as given under kVideoModeOption; without a default profile nothing is
    // stored and the caller is not told.
    hooks.storeProfileVideoMode = [](const WString& text) {
        if (UserProfile* profile = defaultProfile()) {
            ProfileManager::setOption(*profile, ProfileManager::kVideoModeOption, text);
        }
    };
    // The count check comes first so that at() is never reached for an absent name; on false,
    // value keeps whatever it held.
    hooks.readProfileOption = [](const std::string& name, WString& value) {
        const UserProfile* profile = defaultProfile();
        if (profile == nullptr || profile->options.count(name) == 0) {
            return false;
        }
        value = profile->options.at(name);
        return true;
    };
    hooks.writeProfileOption = [](const std::string& name, const WString& value) {
        if (UserProfile* profile = defaultProfile()) {
            ProfileManager::setOption(*profile, name, value);
        }
    };
    // The save name is widened with stringToWide before the lookup; without a default profile the
    // path is an empty string.
    hooks.saveFilePath = [](const std::string& saveName) {
        const UserProfile* profile = defaultProfile();
        return profile != nullptr ? ProfileManager::getSavePath(*profile, stringToWide(saveName))
                                  : std::string();
    };
    hooks.saveGame = [](const Attr::AttributeHandle& game, const WString& saveName) {
        UserProfile* profile = defaultProfile();
        return profile != nullptr && ProfileManager::saveGame(*profile, game, saveName);
    };
    hooks.mainMenuExists = [] { return MainMenu::getInstance() != nullptr; };
    // False both when no main menu exists and when it exists but is not visible.
    hooks.mainMenuVisible = [] {
        MainMenu* menu = MainMenu::getInstance();
        return menu != nullptr && menu->isVisible();
    };
    // Without the options dialog the menu map stays as it is.
    hooks.createMainMenu = [](bool menuMapActive) {
        new MainMenu();
        return menuMapActive;
    };
    hooks.showMainMenu = [] {
        if (MainMenu* menu = MainMenu::getInstance()) {
            menu->show();
        }
    };
    hooks.deleteMainMenu = deleteInstance<MainMenu>;
}

// Used by every sound hook; it gives nullptr when there is no media centre and otherwise whatever
// getSoundFX returns, which the callers check again.
SoundFXManager* soundPlayer()
{
    MediaCenter* media = MediaCenter::getInstance();
    return media != nullptr ? media->getSoundFX() : nullptr;
}

void registerMedia(AppHooks& hooks)
{
    // The media host is set before the centre is constructed; without an application the host
    // keeps whatever it held. A second call keeps the existing centre instead of making another.
    hooks.createMediaCenter = [] {
        // The media centre reads its trees and resolves sound keys through the application.
        if (CTorvane* application = CTorvane::getInstance()) {
            // The sound-path callback looks the application up again on each call rather than
            // holding the pointer found here.
            setMediaHost({ application->mediaConfig, application->gameParams,
                [](const std::string& key) { return CTorvane::getInstance()->GetSoundFXPath(key); } });
        }
        if (MediaCenter::getInstance() == nullptr) {
            new MediaCenter();
        }
    };
    hooks.guiSoundPlayer = []() -> gui_types::MediaCenter* { return MediaCenter::getInstance(); };
    // Deletes the centre first and only then clears the host, the reverse of the creation order.
    hooks.deleteMediaCenter = [] {
        deleteInstance<MediaCenter>();
        setMediaHost({});
    };
    hooks.updateMedia = [] {
        if (MediaCenter* media = MediaCenter::getInstance()) {
            media->update();
        }
    };
    hooks.resumeAllSounds = [] {
        if (SoundFXManager* sounds = soundPlayer()) {
            sounds->resumeAll();
        }
    };
    // pauseAllSounds(false) resumes, just as resumeAllSounds does.
    hooks.pauseAllSounds = [](bool paused) {
        if (SoundFXManager* sounds = soundPlayer()) {
            if (paused) {
                sounds->pauseAll();
            } else {
                sounds->resumeAll();
            }
        }
    };
    hooks.soundPlayerExists = [] { return soundPlayer() != nullptr; };
    // Sets the position first and then the orientation; both are skipped without a sound player.
    hooks.setSoundListener = [](const Vector3& position, const Vector3& up, const Vector3& forward) {
        if (SoundFXManager* sounds = soundPlayer()) {
            sounds->setListenerPosition(position);
            sounds->setListenerOrientation(up, forward);
        }
    };
}

// The video hooks reach the player through the media centre; without one
// nothing plays and nothing is skipped.
void registerVideo(AppHooks& hooks)
{
    hooks.isVideoPlaying = [] {
        MediaCenter* media = MediaCenter::getInstance();
        return media != nullptr && media->isVideoPlaying();
    };
    hooks.skipVideo = [] {
        if (MediaCenter* media = MediaCenter::getInstance()) {
            media->skipVideo();
        }
    };
    hooks.playVideoClips = [](const Attr::AttributeHandle& clips) {
        if (MediaCenter* media = MediaCenter::getInstance()) {
            media->playVideoClips(clips);
        }
    };
}

// The long texts of "texts.stt", for scripts.
void registerTexts(AppHooks& hooks)
{
    // title picks the entry's title, otherwise its text, both from the global long-text table.
    hooks.longText = [](const std::string& key, bool title) {
        return title ? g_longTextTable.getTitle(key) : g_longTextTable.getText(key);
    };
}

// The game GUI's message boxes; the hypertext box's text comes from the
// argument-string record of a key.
void registerMessageBoxes(AppHooks& hooks)
{
    // The message boxes get four callbacks: the players' automatic mode, asked through askHook
    // with false as its fallback; the box sound; and the strategic and tactical middle panels,
    // both cast to CBaseHideShowPanel.
    setMsgBoxServices({ [] { return askHook(appHooks().playersAutomaticMode, false); },
        [] {
            // Looked up once: the box's sound does not change while the game runs.
            static const std::string path = CTorvane::getInstance() != nullptr
                ? CTorvane::getInstance()->GetSoundFXPath("MessageBox")
                : "";
            MediaCenter* media = MediaCenter::getInstance();
            // soundPlayer() is non-null only when a media centre exists, and && stops at the first
            // false test, so media is never dereferenced while null.
            if (!path.empty() && soundPlayer() != nullptr && media->areEffectsOn()) {
                media->playSound(path, false, 1, 1.0f);
            }
        },
        [] { return static_cast<const CBaseHideShowPanel*>(SLMiddlePanel::getInstance()); },
        [] { return static_cast<const CBaseHideShowPanel*>(TLMiddlePanel::getInstance()); } });
    hooks.showMsgBox = [](int32_t kind, const WString& text, const std::string& action) {
        MsgBox::show(kind, text, action);
    };
    hooks.showMsgBoxHT = [](int32_t kind, const WString& title, const std::string& actions,
                             const std::string& argKey, const std::string& captionKeys) {
        // The box is shown with empty text and caption. Success is judged by whether the last box
        // name changed: if it is still the name read before the call, or there is no hypertext
        // element, the answer is false and nothing is filled.
        MsgBoxHT& boxes = MsgBoxHT::instance();
        const std::string before = boxes.getLastBoxName();
        boxes.show(WString(), WString(), 1, kind, title, actions, captionKeys);
        gui_elements::HyperTextGuiElement* text = boxes.getHyperText();
        if (boxes.getLastBoxName() == before || text == nullptr) {
            return false;
        }
        // The hypertext is filled from argKey's record only when the table exists; the answer is
        // true even when it does not.
        if (const ArgStringTable* table = ArgStringTable::getInstance()) {
            table->fillHyperText(argKey, text);
        }
        return true;
    };
    // Both widget-text and layout go to the hypertext element of the current box and are skipped
    // when it has none.
    hooks.setMsgBoxHTWidgetText = [](const std::string& widget, const WString& text) {
        if (gui_elements::HyperTextGuiElement* element = MsgBoxHT::instance().getHyperText()) {
            element->setWidgetText(std::string(), widget, text, false);
        }
    };
    hooks.layoutMsgBoxHT = [] {
        if (gui_elements::HyperTextGuiElement* element = MsgBoxHT::instance().getHyperText()) {
            element->updateLayout(true);
        }
    };
    hooks.msgBoxHTVisible = [] { return MsgBoxHT::instance().isShown(); };
    hooks.msgBoxHTName = [] { return MsgBoxHT::instance().getLastBoxName(); };
    // Unlike the other MsgBoxHT hooks, which use instance(), this one goes through getInstance()
    // and checks for null before releasing the boxes.
    hooks.clearHyperTextMessageBoxes = [] {
        if (MsgBoxHT* boxes = MsgBoxHT::getInstance()) {
            boxes->releaseAll();
        }
    };
}

} // namespace

// Every register function below only assigns, so their order decides no creation order; it matters
// only to a hook or service that two of them set, in which case the later one wins.
void registerApplicationHooks()
{
    AppHooks& hooks = appHooks();
    registerManagers(hooks);
    registerLevels(hooks);
    registerDeveloperTools(hooks);
    registerFrontEnd(hooks);
    registerMedia(hooks);
    registerVideo(hooks);
    registerTexts(hooks);
    registerMessageBoxes(hooks);
}
