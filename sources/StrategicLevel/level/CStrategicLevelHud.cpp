// What the strategic level shows and hears each frame without a click (the
// main bar's figures, the hover hint, the wind), the end of the game, and
// the keys the level answers itself.
#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/ai/SLWarAI.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "StrategicLevel/control/SLMapInput.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/hud/CSLMainBar.h"
#include "StrategicLevel/hud/SLHintManager.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/map/SLZoneMap.h"
#include "StrategicLevel/visuals/SLCamera.h"
#include "StrategicLevel/visuals/WeatherManager.h"
#include "app/CTorvane.h"
#include "app/input/CDirectInput8.h"
#include "app/media/MediaCenter.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/MsgBox.h"
#include "gamegui/texts/CStringTable.h"
#include "gamegui/texts/LongTextTable.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "platform/SystemTime.h"

#include <cstring>
#include <string>

namespace {

// Key codes compared with KeyEvent::keyCode in onKeyEvent, and only for released keys that the
// map's own key handling passed on.
constexpr int32_t kKeyF5 = 63;
constexpr int32_t kKeyF9 = 67;
// Its length of 10 characters is the shortest text readEndDate accepts, so the default "0" of one
// character means no end date.
const char* const kEndDatePattern = "dd.mm.yyyy";

WString decimalText(float value)
{
    return stringToWide(std::to_string(static_cast<int64_t>(value)));
}

// "\nScience: " ... "\nFort: " with the shares of one resource.
WString budgetBreakdown(const SLBudget& budget, int32_t resource)
{
    // Budget items 1 to 6 take labels 0 to 5 in this order; item 0, the one the main bar shows,
    // gets no line here.
    static const char* const kLabels[6]
        = { "\nScience: ", "\nBuildings: ", "\nSquads: ", "\nPersons: ", "\nSkills: ", "\nFort: " };
    WString text;
    for (int32_t item = 1; item <= 6; ++item) {
        text += stringToWide(kLabels[item - 1]);
        text += decimalText(budget.getResource(item, resource));
    }
    return text;
}

// Turns a date into one integer, so checkEndGame can order two days with a plain <.
uint64_t dateCount(const SYSTEMTIME& date)
{
    FILETIME fileTime {};
    SystemTimeToFileTime(&date, &fileTime);
    return platform::fileTimeToCount(fileTime);
}

// The end date of "sl_globalEndGameDate" at its midnight; false when the
// text is shorter than the pattern (the default "0": no end date) or names
// no day of the calendar.
bool readEndDate(SYSTEMTIME& endDate)
{
    const std::string& text = cv_sl_globalEndGameDate->text;
    if (text.size() < std::strlen(kEndDatePattern)) {
        return false;
    }
    // The year starts at 0 and is refused below, so a date counts only once the parse has set a
    // year; month and day start at 1, so any the parse leaves alone still name a day.
    endDate = SYSTEMTIME {};
    endDate.wYear = 0;
    endDate.wMonth = 1;
    endDate.wDay = 1;
    parseDateByPattern(text, endDate, kEndDatePattern);
    FILETIME check {};
    // The conversion's result is thrown away; only its success matters, and it fails for a day the
    // calendar lacks, such as 31.02.
    return endDate.wYear > 0 && SystemTimeToFileTime(&endDate, &check) != FALSE;
}

// The nation that leads the world: the living one, not the rebels nor the
// neutral countries, with the highest strength above 0; the first on a tie.
SLPlayer* leadingPlayer(const SLPlayersManager& players)
{
    SLPlayer* leader = nullptr;
    // Because best starts at 0, a rating must be above 0 to lead, and the strict > keeps the first
    // on a tie: with ratings 5, 8, 8 the player at index 1 leads, and with all ratings 0 nobody
    // does.
    int32_t best = 0;
    for (int32_t id = 0; id < players.getPlayersCount(); ++id) {
        SLPlayer* player = players.getPlayer(id);
        if (player == nullptr || !player->IsAlive || player->isRebel() || player->isNeutral()) {
            continue;
        }
        if (player->getRating() > best) {
            best = player->getRating();
            leader = player;
        }
    }
    return leader;
}

// The debug lines of a person's hint: the force its army stands for in
// its own nation's reckoning and, while it has one, its war task.
void appendPersonAIValues(const SLPerson& person, WString& text)
{
    float power = 0.0f;
    if (const SLArmy* army = person.getArmy()) {
        // The army is valued as its own nation sees it; only the power written through the pointer
        // is used, and it stays 0 without an army.
        army->getApparentCountAndCost(army->getPlayerId(), &power);
    }
    text += stringToWide("\nPower: " + std::to_string(static_cast<int64_t>(power)));
    if (const SLWarAITask* task = person.getTaskAI()) {
        text += stringToWide(std::string("\nTask: ") + SLWarAI::taskTypeName(task->type) + " ");
        text += stringToWide(task->name);
    }
}

// The hint of the person, city or fortification under the cursor; empty
// with none. A person's own name comes with the persons' table.
WString objectHintUnderCursor()
{
    CStringTable& texts = CStringTable::instance();
    // A person is checked before a city, and a city before a fortification, so when they overlap
    // under the cursor the person's hint wins.
    if (const SLPerson* person = CSLSelectHelper::getPersonUnderCursor(nullptr, false)) {
        WString text = person->getNameText(false);
        text += u", ";
        text += texts.getText("IDS_Person_" + CPoliticSystem::getFactionName(person->getPoliticType()));
        const SLPlayersManager* players = SLPlayersManager::getInstance();
        const SLPlayer* owner = players != nullptr ? players->getPlayer(person->getPlayerId()) : nullptr;
        // Rebels get no nation in their hint, even when their player is found.
        if (owner != nullptr && person->getNation() != "Rebel") {
            text += u", ";
            text += owner->getNationW();
        }
        const CTorvane* application = CTorvane::getInstance();
        if (application != nullptr && application->debugMode) {
            appendPersonAIValues(*person, text);
        }
        return text;
    }
    if (const SLCity* city = CSLSelectHelper::getCityUnderCursor(false)) {
        WString text = texts.getText("IDS_" + city->getName());
        text += u", ";
        if (city->hasResidence()) {
            text += texts.getText("IDS_Capital");
            text += u", ";
        }
        if (const SLPlayer* owner = city->getPlayer()) {
            text += owner->getNationW();
        }
        return text;
    }
    if (CSLSelectHelper::getFortUnderCursor(false) != nullptr) {
        return texts.getText("IDS_Fortification");
    }
    return WString();
}

} // namespace

void CStrategicLevel::UpdateMainBar()
{
    PROFILE_SCOPE("CStrategicLevel UpdateMainBar");
    if (!m_mainBar) {
        return;
    }
    // The date is set before the human player is checked, so it updates even when there is no
    // human player; the other figures need one.
    m_mainBar->setCaption("sl_mb/datetime", convertDateToWString(m_date, true));
    const SLPlayer* me = getMyPlayer();
    if (me == nullptr) {
        return;
    }
    const SLBudget* budget = me->getBudget();
    if (budget != nullptr) {
        m_mainBar->setCaption("sl_mb/industry_text", decimalText(budget->getResource(0, 0)));
        m_mainBar->setCaption("sl_mb/science_text", decimalText(budget->getResource(0, 1)));
    }
    m_mainBar->setCaption("sl_mb/population_text", stringToWide(std::to_string(me->sumCityValue())));
    m_mainBar->setCaption("sl_mb/unions_text", stringToWide(std::to_string(me->getSquadsCount())));
    const CTorvane* application = app();
    // The breakdown tooltips are set only in debug mode; outside it they are left as they were,
    // not cleared.
    if (application != nullptr && application->debugMode && budget != nullptr) {
        m_mainBar->setToolTip("sl_mb/industry_text", budgetBreakdown(*budget, 0));
        m_mainBar->setToolTip("sl_mb/science_text", budgetBreakdown(*budget, 1));
    }
}

void CStrategicLevel::updateGameObjectsHints()
{
    PROFILE_SCOPE("CStrategicLevel updateGameObjectsHints");
    CTorvane* application = app();
    const CDirectInput8* input = CDirectInput8::getInstance();
    if (application == nullptr || input == nullptr || !m_hintManager || !m_strategicMap) {
        return;
    }
    application->GetMousePos();
    const float width = static_cast<float>(application->screenSize[0]);
    const float height = static_cast<float>(application->screenSize[1]);
    // Guards the division below against a screen size of 0.
    if (width <= 0.0f || height <= 0.0f) {
        return;
    }
    const float x = input->mouse.CurPos.x;
    const float y = input->mouse.CurPos.y;
    if (gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance()) {
        // The overlay test takes screen fractions: x 640 on a 1280-wide screen is 0.5. Any overlay
        // under the cursor suppresses every map hint.
        if (overlays->getPositionTargetAt(x / width, y / height, false) != nullptr) {
            return;
        }
    }
    // The map controls picked the objects under the cursor this frame.
    if (const WString text = objectHintUnderCursor(); !text.empty()) {
        m_hintManager->showHint(text);
        return;
    }
    // The ray through the map's mesh is the costly part: it is cast again
    // only when the mouse or the camera moved.
    const SLCamera* camera = getCamera();
    const Vector3 eye = camera != nullptr ? camera->getPosition() : Vector3();
    const Vector3 look = camera != nullptr ? camera->getDirection() : Vector3();
    // The cached pick is reused only when the mouse position and the camera's position and
    // direction all match the last cast exactly.
    if (!m_hintPick.valid || m_hintPick.x != x || m_hintPick.y != y || !(m_hintPick.eye == eye)
        || !(m_hintPick.look == look)) {
        m_hintPick.hit = m_strategicMap->pickMapPoint(x, y, m_hintPick.point);
        // pickMapPoint has already written the point into m_hintPick; this records the position
        // and camera it was cast from, along with that point and the hit result.
        m_hintPick = { true, x, y, eye, look, m_hintPick.point, m_hintPick.hit };
    }
    // A miss is cached as well, so no new ray is cast until the mouse or the camera moves.
    if (!m_hintPick.hit) {
        return;
    }
    const Vector3 point = m_hintPick.point;
    // Updated on every frame that has a hit, including frames that reuse the cached pick.
    g_lastPickedMapPoint = point;
    const SLPlayer* owner = m_strategicMap->getPlayerOfTerritory(point);
    // Ground owned by no player gets no hint.
    if (owner == nullptr) {
        return;
    }
    const std::string zone = getPickedZoneId();
    WString text = CStringTable::instance().getText(zone + "_zone");
    text += u", ";
    text += owner->getNationW();
    if (const SLZoneMap* zones = m_strategicMap->getZoneMap()) {
        zones->appendZoneHistoryHint(zone, text);
    }
    m_hintManager->showHint(text);
}

void CStrategicLevel::updateSnds()
{
    PROFILE_SCOPE("CStrategicLevel updateSnds");
    if (m_weatherManager) {
        m_weatherManager->update();
    }
}

void CStrategicLevel::updateCitySelectionSound(bool modal)
{
    SLPlayer* me = getMyPlayer();
    const CSLSelectHelper* selection = me != nullptr ? me->getSelectHelper() : nullptr;
    // Only a selected city of the human player has a sound to start or stop.
    if (selection == nullptr || selection->getSelectedCity() == nullptr) {
        return;
    }
    if (modal) {
        SLCity::stopSelectSound();
    } else {
        SLCity::playSelectSound();
    }
}

bool CStrategicLevel::checkEndGame(bool newDay)
{
    PROFILE_SCOPE("CStrategicLevel::checkEndGame");
    SLPlayer* me = getMyPlayer();
    // Without a city on the map no nation can hold one: nothing to decide.
    const SLCityManager* cities = getCityManager();
    // Every path returns true, whatever was decided.
    if (!m_playersManager || me == nullptr || cities == nullptr || cities->getCitiesCount() == 0) {
        return true;
    }
    int32_t living = 0;
    for (int32_t id = 0; id < m_playersManager->getPlayersCount(); ++id) {
        SLPlayer* player = m_playersManager->getPlayer(id);
        if (player == nullptr || !player->IsAlive) {
            continue;
        }
        // A nation lives while it holds a city.
        if (player->getCityIds().empty()) {
            // A nation that lost its last city is marked dead in the same pass that counts the
            // living ones, so a loss this step already counts.
            player->IsAlive = false;
            player->makeDead();
            continue;
        }
        ++living;
    }
    // The human player's own death is checked after that pass, so losing the last city this step
    // fades the map at once, with no message.
    if (!me->IsAlive) {
        m_fadedOut = true;
        return true;
    }
    // Since the human player is alive here, a single living nation can only be the human one.
    if (living == 1) {
        MsgBox::show(0, g_longTextTable.getText("IDS_MSG_OnMyPlayerTotalVictory"),
            "MsgBox/OK|sl_exit_with_my_player_victory()");
        return true;
    }
    // The end date is checked only when a new day starts, and only until it has decided the game
    // once in the session.
    if (!newDay || m_endDateDecided) {
        return true;
    }
    SYSTEMTIME endDate {};
    if (!readEndDate(endDate)) {
        return true;
    }
    // Steps seldom land on the end date's midnight: its first day decides.
    SYSTEMTIME today = m_date;
    today.wHour = 0;
    today.wMinute = 0;
    today.wSecond = 0;
    today.wMilliseconds = 0;
    // For example, a step at 14:00 on the end day has the same midnight as the end date, so that
    // day decides the game.
    if (dateCount(today) < dateCount(endDate)) {
        return true;
    }
    // Set before either box is shown, so a later day never decides the game a second time.
    m_endDateDecided = true;
    // If no nation has a rating above 0, leadingPlayer returns null, which is never the human
    // player, so the date counts as a defeat.
    if (leadingPlayer(*m_playersManager) == me) {
        MsgBox::show(1, g_longTextTable.getText("IDS_MSG_OnMyPlayerVictoryForDate"),
            "MsgBox/Yes|sl_exit_with_my_player_victory()");
        return true;
    }
    // With the human player marked dead, the next checkEndGame fades the map out through the
    // IsAlive test above.
    me->IsAlive = false;
    me->makeDead();
    MsgBox::show(0, g_longTextTable.getText("IDS_MSG_OnMyPlayerDefeatForDate"), std::string());
    return true;
}

void CStrategicLevel::exitWithVictory()
{
    // Set before the application check, so the map freezes even when there is no application.
    m_fadedOut = true;
    CTorvane* application = app();
    if (application == nullptr) {
        return;
    }
    application->setFlag(APP_SHOW_MAIN_MENU, true);
    const SLPlayer* me = getMyPlayer();
    const std::string key = "OutroVideo.Victory_" + (me != nullptr ? me->getNation() : std::string());
    // The video path is looked up under "OutroVideo.Victory_" plus the nation's name in the media
    // configuration, and is empty when that key is missing.
    const std::string path = Attr::getStringValue(Attr::findPath(application->mediaConfig, key), "");
    if (MediaCenter* media = MediaCenter::getInstance()) {
        media->playVideo(path);
    }
}

void CStrategicLevel::showStartingMessage()
{
    const SLPlayer* me = getMyPlayer();
    WString text = CStringTable::instance().getText("IDS_SLStartingMsgTitle");
    text += u"\n";
    // The title and the nation's start description appear in one box, separated by a line break.
    text += g_longTextTable.getText("IDS_Startdesc_" + (me != nullptr ? me->getNation() : std::string()));
    MsgBox::show(0, text, std::string());
}

void CStrategicLevel::onKeyEvent(gui_elements::KeyEvent* event)
{
    // Map key handling gets the event first; only what it does not consume reaches the level's own
    // keys.
    if (dispatchMapKeyEvent(this, event)) {
        return;
    }
    if (event == nullptr || event->id != gui_elements::KE_RELEASED) {
        return;
    }
    // Under an open box F5 still answers, to say why it does not save.
    if (event->keyCode == kKeyF5) {
        quickSave();
        return;
    }
    if (isModalBlocking()) {
        return;
    }
    switch (event->keyCode) {
    case kKeyF9:
        MsgBox::show(
            1, CStringTable::instance().getText("IDS_LoadingConfirmation"), "MsgBox/Yes|SL:quick_load()");
        return;
    default:
        return;
    }
}
