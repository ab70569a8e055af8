// The strategic save module: the game as the node "StrategLevelModule"
// under the save root "TorvaneSave", the named slots of the current profile
// and the description the save list shows.
//
// A save is read only over a game newGame has just built. Loading from a
// running game therefore reads and checks the file first, and only a good
// one makes the level build a new game and restore into it: a damaged save
// never costs the player the game on screen.
#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/SLBonusEventsManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLEventManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/dialogs/SLCaptivePersonsGUI.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/diplomacy/SLWorldPolicy.h"
#include "StrategicLevel/hud/SLMiniMap.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/map/SLZoneMap.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "StrategicLevel/visuals/SLCamera.h"
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/MsgBox.h"
#include "gamegui/texts/CStringTable.h"
#include "render/scene/CSceneManager.h"

#include <cerrno>
#include <cstdlib>

namespace {

const char* const kModuleName = "StrategLevelModule";
const char* const kQuickSave = "Quick save";

// The one text the description of a save is built in.
WString g_saveDescription;

// The days from the calendar's first to its last (1601 to 30827).
constexpr int32_t kLongestGameDays = 10'700'000;

// The decimal text of "Flags": false (logged) for anything but 0 to 255.
bool parseLevelFlags(const std::string& text, uint8_t& flags)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno != 0 || value < 0 || value > 255) {
        logWarning("strategic save: \"Flags\" \"%s\" is no flag byte; the flags stay", text.c_str());
        return false;
    }
    flags = static_cast<uint8_t>(value);
    return true;
}

// Squads point at their types, which a restore reads anew: the squads of
// the game built for the restore go first. Persons of that game have none.
void dropGarrisons(SLCityManager* cities)
{
    if (cities == nullptr) {
        return;
    }
    for (const auto& city : cities->getCities()) {
        if (SLArmy* army = city->getArmy()) {
            army->removeAllSquads();
        }
    }
    for (SLFortification* fortification : SLFortification::getAll()) {
        if (SLArmy* army = fortification->getArmy()) {
            army->removeAllSquads();
        }
    }
}
} // namespace

void CStrategicLevel::bindAttributes(bool load, const Attr::AttributeHandle& module)
{
    const int32_t days = m_dayCounter;
    const int32_t weeks = m_weekCounter;
    Attr::bindMember(module, "DayCounter", m_dayCounter, load);
    Attr::bindMember(module, "WeekCounter", m_weekCounter, load);
    // A game lasts no longer than the calendar (some ten million days); a
    // counter past that, or below 0, would only overflow on a coming day.
    if (load
        && (m_dayCounter < 0 || m_dayCounter > kLongestGameDays || m_weekCounter < 0
            || m_weekCounter > kLongestGameDays / 7)) {
        logWarning("strategic save: day counter %d and week counter %d are no game's; the counters stay",
            m_dayCounter, m_weekCounter);
        m_dayCounter = days;
        m_weekCounter = weeks;
    }
    Attr::bindMember(module, "LastDay", m_lastDay, load);
    Attr::bindMember(module, "FloatRandom", m_floatRandom, load);
}

bool CStrategicLevel::store(const Attr::AttributeHandle& root)
{
    MsgBox::show(3, CStringTable::instance().getText("IDS_StoreGame"), std::string());
    if (CTorvane* application = app();
        application != nullptr && application->strategicSceneManager != nullptr) {
        application->Render();
    }
    const Attr::AttributeHandle module = Attr::createChild(root, Attr::TYPE_OBJECT, kModuleName);
    Attr::createChild(module, Attr::TYPE_INTEGER, "SaveVersion")->setValueString("1");
    bindAttributes(false, module);
    Attr::createChild(module, Attr::TYPE_STRING, "Flags")->setValueString(std::to_string(getFlags()));
    storeDate(m_date, Attr::createChild(module, Attr::TYPE_STRING, "DateTime"));
    if (m_playersManager) {
        m_playersManager->store(module);
    }
    if (SLCityManager* cities = getCityManager()) {
        cities->store(module);
    }
    if (m_personManager) {
        m_personManager->store(module);
    }
    if (m_questManager) {
        m_questManager->save(module);
    }
    if (m_eventManager) {
        m_eventManager->store(module);
    }
    if (m_relationsManager) {
        m_relationsManager->store(module);
    }
    if (m_strategicMap && m_strategicMap->getZoneMap() != nullptr) {
        m_strategicMap->getZoneMap()->storeHistory(module);
    }
    const CTorvane* application = app();
    Attr::createChild(module, Attr::TYPE_INTEGER, "GameSpeed")
        ->setValueString(std::to_string(application != nullptr ? application->gameSpeed : 1));
    if (const SLCamera* camera = getCamera()) {
        camera->store(module);
    }
    if (m_bonusEventsManager) {
        m_bonusEventsManager->store(module);
    }
    if (m_messageManager) {
        m_messageManager->save(module);
    }
    if (const SLSquadManager* squads = SLSquadManager::getInstance()) {
        squads->store(module);
    }
    // The tree keeps no binding to the level once written.
    for (auto it = Attr::childrenBegin(module); it != Attr::childrenEnd(module); ++it) {
        it->second->detach();
    }
    MsgBox::hide();
    return true;
}

bool CStrategicLevel::saveToSlot(const WString& slotName)
{
    SLStandInCalls::record("CStrategicLevel::saveToSlot");
    const WString slot = slotName.empty() ? stringToWide(kQuickSave) : slotName;
    const Attr::AttributeHandle root = Attr::createAttribute("TorvaneSave", Attr::TYPE_OBJECT);
    store(root);
    if (!askHook(appHooks().saveGame, false, root, slot)) {
        logWarning("strategic save: the game was not saved into \"%s\"", wideToString(slot).c_str());
        return false;
    }
    return true;
}

void CStrategicLevel::quickSave()
{
    std::string key = "IDS_MSG_QuickSaveDone";
    if (isModalBlocking()) {
        key = "IDS_MSG_QuickSaveWhileBox";
    } else if (m_questManager && m_questManager->isTutorial()) {
        key = "IDS_MSG_QuickSaveInTutorial";
    } else if (!saveToSlot(WString())) {
        key = "IDS_MSG_QuickSaveFailed";
    }
    postGameMessage(SLMessage::General, key);
}

Attr::AttributeHandle CStrategicLevel::readSaveFile(const std::string& path)
{
    Attr::AttributeHandle root = Attr::loadFromXmlFile(path);
    if (!root) {
        logError("strategic save: \"%s\" cannot be read", path.c_str());
        return Attr::AttributeHandle();
    }
    const Attr::AttributeHandle& module = Attr::findChild(root, kModuleName);
    if (!module || module->getType() != Attr::TYPE_OBJECT) {
        logError("strategic save: \"%s\" holds no \"%s\"", path.c_str(), kModuleName);
        return Attr::AttributeHandle();
    }
    return root;
}

bool CStrategicLevel::loadFromSlot(const WString& slotName)
{
    const std::string path = askHook(appHooks().saveFilePath, std::string(), wideToString(slotName));
    if (path.empty()) {
        logWarning("strategic save: the profile has no game \"%s\"", wideToString(slotName).c_str());
        return false;
    }
    CTorvane* application = app();
    if (application != nullptr) {
        application->ShowLoadingScreen("IDS_RestoreGame", 1, cv_sl_SplashLoadingPercentage->text);
    }
    callHook(appHooks().loadingScreenStep, std::string("IDS_RestoreGame"));
    const Attr::AttributeHandle root = readSaveFile(path);
    bool restored = false;
    if (root) {
        // A game already played on is rebuilt before the save goes over it.
        if (!m_freshGame) {
            const bool hadWindows = getMainBar() != nullptr;
            newGame(m_gameParams);
            if (hadWindows) {
                createWindows();
            }
        }
        restored = restore(root);
    }
    callHook(appHooks().hideLoadingScreen);
    return restored;
}

void CStrategicLevel::quickLoad()
{
    loadFromSlot(stringToWide(kQuickSave));
}

bool CStrategicLevel::restore(const Attr::AttributeHandle& root)
{
    const Attr::AttributeHandle& module = Attr::findChild(root, kModuleName);
    if (!root || !module) {
        return false;
    }
    restoring = true;
    callHook(appHooks().loadingScreenStep, std::string("IDS_RestoreGame"));
    clearForLoad();
    ensurePlayersManager();
    CTorvane* application = app();
    if (application != nullptr) {
        application->loadedSaveVersion = Attr::getIntegerValue(Attr::findChild(module, "SaveVersion"), 0);
    }
    bindAttributes(true, module);
    if (m_messageManager) {
        m_messageManager->clear();
    }
    const std::string flags = Attr::getStringValue(Attr::findChild(module, "Flags"), "");
    uint8_t flagByte = getFlags();
    if (!flags.empty() && parseLevelFlags(flags, flagByte)) {
        setFlag(0xFF, false);
        setFlag(flagByte, true);
    }
    restoreDate(m_date, Attr::findChild(module, "DateTime"));
    restoreManagers(module);
    // A saved game comes back paused, its speed kept for the return from pause.
    const int32_t speed = Attr::getIntegerValue(Attr::findChild(module, "GameSpeed"), 2);
    m_savedGameSpeed = speed;
    if (application != nullptr) {
        application->SetGameSpeed(speed);
        application->set_pause(true);
    }
    setPause(true);
    m_savedGameSpeed = speed;
    if (SLCamera* camera = getCamera()) {
        camera->restore(module);
    }
    if (m_strategicMap && m_strategicMap->getZoneMap() != nullptr) {
        m_strategicMap->getZoneMap()->restoreHistory(module);
    }
    if (m_messageManager) {
        m_messageManager->load(module);
    }
    callHook(appHooks().loadingScreenStep, std::string("IDS_RestoreGame"));
    UpdateMainBar();
    if (const SLPlayer* me = getMyPlayer()) {
        callHook(appHooks().writeProfileOption, std::string("Nation"), stringToWide(me->getNation()));
    }
    restoring = false;
    m_floatRandomDay = m_dayCounter;
    m_freshGame = false;
    if (m_strategicMap) {
        m_strategicMap->setFlag(SLMAP_POLITIC_CHANGED | SLMAP_DIPLOMACY_CHANGED, true);
        if (SLMiniMap* miniMap = m_strategicMap->getMiniMap()) {
            miniMap->onMapChanged();
        }
    }
    // The module's nodes keep no binding to the level.
    for (auto it = Attr::childrenBegin(module); it != Attr::childrenEnd(module); ++it) {
        it->second->detach();
    }
    return true;
}

void CStrategicLevel::restoreManagers(const Attr::AttributeHandle& module)
{
    // Squad types first: the armies the others restore name them.
    dropGarrisons(getCityManager());
    if (SLSquadManager* squads = SLSquadManager::getInstance()) {
        squads->restore(module);
    }
    if (m_playersManager) {
        m_playersManager->restore(module);
    }
    if (m_relationsManager) {
        m_relationsManager->restore(module);
    }
    // After the nations: a city's owner is set as saved, without a change of
    // owner; the nations' city lists come from their own save.
    if (SLCityManager* cities = getCityManager()) {
        cities->restore(module);
    }
    // After the nations and cities: orders name both.
    if (m_personManager) {
        m_personManager->restore(module);
    }
    callHook(appHooks().loadingScreenStep, std::string("IDS_RestoreGame"));
    if (m_questManager) {
        m_questManager->load(module);
        if (CTorvane* application = app(); application != nullptr && m_questManager->isTutorial()) {
            application->gameMode = GAME_MODE_TRAINING;
        }
    }
    if (m_eventManager) {
        m_eventManager->restore(module);
    }
    if (m_bonusEventsManager) {
        m_bonusEventsManager->restore(module);
    }
    if (m_worldPolicy) {
        m_worldPolicy->dailyUpdate();
    }
    if (m_playersManager) {
        m_playersManager->initPlayers(true);
    }
    // Once the persons know their nations again: a paused loaded game shows
    // only what the human nation sees.
    if (m_personManager) {
        m_personManager->updateVisibilityForMyPlayer();
    }
}

void CStrategicLevel::clearForLoad()
{
    // The prisoners window shows captives of nations about to go.
    if (SLCaptivePersonsGUI* prisoners = SLCaptivePersonsGUI::getInstance()) {
        prisoners->hide();
    }
    m_playersManager.reset();
    if (m_messageManager) {
        m_messageManager->clear();
    }
    MsgBox::hide();
}

void CStrategicLevel::ensurePlayersManager()
{
    if (!m_playersManager) {
        m_playersManager = std::make_unique<SLPlayersManager>("CampaignDefault", m_gameParams);
    }
}

void CStrategicLevel::writeSaveDescription(const Attr::AttributeHandle& node) const
{
    if (!node) {
        return;
    }
    const SLPlayer* me = getMyPlayer();
    Attr::getOrCreateChild(node, "MyPlayerNation", Attr::TYPE_STRING)
        ->setValueString(me != nullptr ? me->getNation() : std::string());
    const Attr::AttributeHandle date = Attr::getOrCreateChild(node, "GameDate", Attr::TYPE_WIDESTRING);
    setAttributeWString(date, convertDateToWString(m_date, true));
}

WString CStrategicLevel::getSaveDescription(const Attr::AttributeHandle& node)
{
    g_saveDescription.clear();
    if (!node) {
        return g_saveDescription;
    }
    g_saveDescription = getNationNameW(Attr::getStringValue(Attr::findChild(node, "MyPlayerNation"), ""));
    const WString date = getAttributeWString(Attr::findChild(node, "GameDate"), WString());
    if (!date.empty()) {
        g_saveDescription += u' ';
        g_saveDescription += date;
    }
    return g_saveDescription;
}
