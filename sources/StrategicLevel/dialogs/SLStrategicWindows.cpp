/*
 * Builds and tears down the strategic map's windows. create makes each window only when its
 * pointer is empty and records a note in SLStandInCalls. It always replaces the process-wide
 * message box, hides the person and fort info overlays, preloads the interface textures and
 * redraws the selection. destroy deletes the windows in its own order, recording each one, then
 * flushes pending GUI elements and clears the city info switch. The message box lives in a
 * file-level pointer, with an optional watcher that hears every message whether or not a box
 * exists. Empty windows only show and hide their named overlay.
 */
#include "StrategicLevel/dialogs/SLStrategicWindows.h"

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "StrategicLevel/control/SLConfirmations.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/hud/SLLeftPanel.h"
#include "StrategicLevel/hud/SLMiddlePanel.h"
#include "StrategicLevel/hud/SLPersonFastSelectionGUI.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "render/texture/CTexture.h"

#include <algorithm>
#include <utility>

namespace {

// The elements of the middle panel in "SL_Windows.overlay".
constexpr const char* kMiddlePanel = "sl_middle_panel";
constexpr const char* kMiddleCollapsed = "sl_middle_panel_min";
constexpr const char* kMiddleShow = "sl_middle/show";
constexpr const char* kMiddleHide = "sl_middle/hide";
// Passed unchanged to the middle panel's constructor together with its element and animation
// names.
constexpr float kMiddleSlideStep = 20.0f;
// The bit in g_infoPanelSwitches that stands for the city info panel.
constexpr uint8_t kCityInfoSwitch = 0x1;

// Bits of the floating info panels, read and written only through getInfoPanelSwitches and
// setInfoPanelSwitch.
uint8_t g_infoPanelSwitches = 0;
// Owns the one message box; SLMsgBox::create replaces it and showMessage fills whatever it holds.
std::unique_ptr<SLMsgBox> g_msgBox;
// Called by showMessage before the box is checked, so it still sees messages while no box exists.
std::function<void(const SLMsgBoxMessage&)> g_msgBoxWatcher;

// Makes the window when missing, noting it (a literal, for the journal).
template <typename T, typename... Args>
void makeMissing(std::unique_ptr<T>& window, const char* note, Args&&... args)
{
    // An existing window is kept as it is and no note is recorded, so calling create again only
    // adds what is missing.
    if (!window) {
        window = std::make_unique<T>(std::forward<Args>(args)...);
        SLStandInCalls::record(note);
    }
}

// Text areas do not wrap: the box's text is broken at blanks into lines of
// about as many characters as the area's width holds (a character
// of its small font, 7 pixels with room).
WString wrapBoxText(const WString& text, float pixelWidth)
{
    // Worked example: a 70-pixel area gives 10 characters per line, and "hello world again"
    // becomes "hello\nworld\nagain"; areas narrower than 56 pixels still get 8.
    const size_t perLine = std::max<size_t>(8, static_cast<size_t>(pixelWidth / 7.0f));
    WString out;
    size_t lineLength = 0;
    size_t lastBlank = WString::npos;
    for (const char16_t c : text) {
        if (c == u'\n') {
            out += c;
            lineLength = 0;
            lastBlank = WString::npos;
            continue;
        }
        if (c == u' ') {
            lastBlank = out.size();
        }
        out += c;
        ++lineLength;
        // Only the last blank seen can become a break, so a word longer than a line stays whole
        // and runs over.
        if (lineLength > perLine && lastBlank != WString::npos) {
            out[lastBlank] = u'\n';
            // The new line already holds the characters after the replaced blank; in the example,
            // "world" counts 5 at the break.
            lineLength = out.size() - lastBlank - 1;
            lastBlank = WString::npos;
        }
    }
    return out;
}

template <typename T> void drop(std::unique_ptr<T>& window, const char* note)
{
    // Records only when a window was actually deleted, so a second destroy records nothing for it.
    if (window) {
        window.reset();
        SLStandInCalls::record(note);
    }
}

void syncMiniMap(SLLeftPanel* panel)
{
    if (panel != nullptr) {
        panel->getMiniMapPanel()->syncWithCamera();
    }
}

} // namespace

SLEmptyWindow::SLEmptyWindow(std::string overlayName)
    : m_overlayName(std::move(overlayName))
{
}

SLEmptyWindow::~SLEmptyWindow()
{
    hide();
}

void SLEmptyWindow::show()
{
    // m_shown follows the last call, not the overlay's real visibility.
    showOverlayByName(m_overlayName, true);
    m_shown = true;
}

void SLEmptyWindow::hide()
{
    showOverlayByName(m_overlayName, false);
    m_shown = false;
}

SLMsgBox::SLMsgBox()
    : SLEmptyWindow("SL_MsgBoxOvl")
{
    gui_elements::GuiManager* gui = gui_elements::GuiManager::getInstance();
    if (gui_elements::GuiElement* panel = gui != nullptr ? gui->findElement(kBackground) : nullptr) {
        panel->addMouseListener(this);
    }
}

SLMsgBox::~SLMsgBox()
{
    // Found anew: the interface may have gone first.
    gui_elements::GuiManager* gui = gui_elements::GuiManager::getInstance();
    if (gui_elements::GuiElement* panel = gui != nullptr ? gui->findElement(kBackground) : nullptr) {
        panel->removeMouseListener(this);
    }
}

void SLMsgBox::mouseClicked(gui_elements::MouseEvent* event)
{
    // Any click on the background panel closes the box; a null event is tolerated.
    hide();
    if (event != nullptr) {
        event->consumed = true;
    }
}

SLMsgBox* SLMsgBox::create()
{
    // The old box is deleted before the new one is built, so its destructor removes its listener
    // before the new box adds its own.
    g_msgBox.reset();
    g_msgBox = std::make_unique<SLMsgBox>();
    return g_msgBox.get();
}

void SLMsgBox::destroy()
{
    g_msgBox.reset();
}

void SLMsgBox::setWatcher(std::function<void(const SLMsgBoxMessage&)> watcher)
{
    g_msgBoxWatcher = std::move(watcher);
}

void SLMsgBox::showMessage(const WString& caption1, const WString& caption2, const WString& text,
    const WString& textAttributes, const std::string& background)
{
    SLMsgBoxMessage message { caption1, caption2, text, textAttributes, background };
    if (g_msgBoxWatcher) {
        g_msgBoxWatcher(message);
    }
    SLMsgBox* box = g_msgBox.get();
    if (box == nullptr) {
        return;
    }
    // The box keeps its own copy of the last message for getMessage; the watcher has already seen
    // it before the move.
    box->m_message = std::move(message);
    if (gui_elements::GuiManager* gui = gui_elements::GuiManager::getInstance()) {
        const std::pair<const char*, const WString*> captions[] = { { kCaption1, &box->m_message.caption1 },
            { kCaption2, &box->m_message.caption2 }, { kText, &box->m_message.text } };
        for (const auto& [name, value] : captions) {
            if (gui_elements::GuiElement* element = gui->findElement(name)) {
                // Only the main text is wrapped, to the width its element reports; both captions
                // are set as given.
                element->setCaption(name == kText ? wrapBoxText(*value, element->getPixelWidth()) : *value);
            }
        }
        if (gui_elements::GuiElement* element = gui->findElement(kBackground)) {
            element->setMaterialName(box->m_message.background);
        }
    }
    box->show();
}

const char* const SLStrategicWindows::kInterfaceTextures[11]
    = { "ST_Left.tga", "SL_MainBar.tga", "ST_Middle.tga", "ST_Middle2.tga", "ST_Right2.tga", "ST_Right.tga",
          "ST_Portrait.tga", "ST_Portrait_min.tga", "SL_CityInfo.tga", "sl_minimap.tga", "SL_MsgBar.tga" };

SLStrategicWindows::SLStrategicWindows() = default;

SLStrategicWindows::~SLStrategicWindows()
{
    // destroy skips windows already gone, so destroying after an earlier destroy only repeats the
    // switch clearing and overlay hiding.
    destroy();
}

void SLStrategicWindows::create(bool battleReturn)
{
    // When the left panel survives from an earlier set-up, its mini-map is synced before the other
    // windows are made and again at the end.
    if (m_leftPanel) {
        syncMiniMap(m_leftPanel.get());
    }
    makeMissing(m_leftPanel, "new SLLeftPanel");
    makeMissing(m_middlePanel, "new SLMiddlePanel", kMiddlePanel, kMiddleCollapsed, kMiddleShow, kMiddleHide,
        kMiddleSlideStep);
    makeMissing(m_rightPanel, "new SLRightPanel");
    makeMissing(m_swapArmies, "new CSLSwapArmiesDlg");
    makeMissing(m_cityBuild, "new CSLCityBuildPanel");
    makeMissing(m_science, "new SLSciencePanel");
    makeMissing(m_statistics, "new SLStatisticsGUI");
    makeMissing(m_myCountry, "new SLMyCountryGUI");
    makeMissing(m_captives, "new SLCaptivePersonsGUI");
    makeMissing(m_defeat, "new SLPlayerDefeatGUI");
    // Made with the other dialogs, outside the recorded order of the windows.
    if (!m_diplomacy) {
        m_diplomacy = std::make_unique<SLDiplomacyWindow>();
    }
    // Always a fresh box, even when one exists.
    SLMsgBox::create();
    SLStandInCalls::record("new SLMsgBox");
    // After a battle the city info switch keeps whatever state it had.
    if (!battleReturn) {
        setInfoPanelSwitch(kCityInfoSwitch, true);
    }
    showOverlayByName(kPersonInfoOverlay, false);
    showOverlayByName(kFortInfoOverlay, false);
    makeMissing(m_battleStats, "new SLBattleStatsDlg");
    makeMissing(m_fastSelection, "new SLPersonFastSelectionGUI");
    // Loaded once so that they are resident before the first frame; the
    // container keeps them after the handles go.
    if (CTextureContainer* textures = CTextureContainer::getInstance()) {
        // The returned texture handles are dropped; only the container's loading matters.
        for (const char* name : kInterfaceTextures) {
            (void)textures->GetTexture(name, D3DFMT_UNKNOWN);
        }
    }
    if (CSLSelectHelper* selection = getMySelectHelper()) {
        selection->restoreSelectionDisplay();
    }
    syncMiniMap(m_leftPanel.get());
}

void SLStrategicWindows::destroy()
{
    // The deletion order differs from create: battle stats and fast selection go before captives,
    // statistics and my-country.
    drop(m_leftPanel, "delete SLLeftPanel");
    drop(m_middlePanel, "delete SLMiddlePanel");
    drop(m_rightPanel, "delete SLRightPanel");
    drop(m_swapArmies, "delete CSLSwapArmiesDlg");
    drop(m_cityBuild, "delete CSLCityBuildPanel");
    drop(m_science, "delete SLSciencePanel");
    drop(m_battleStats, "delete SLBattleStatsDlg");
    drop(m_fastSelection, "delete SLPersonFastSelectionGUI");
    drop(m_captives, "delete SLCaptivePersonsGUI");
    drop(m_statistics, "delete SLStatisticsGUI");
    drop(m_myCountry, "delete SLMyCountryGUI");
    drop(m_defeat, "delete SLPlayerDefeatGUI");
    m_diplomacy.reset();
    if (gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance()) {
        elements->destroyPendingElements();
    }
    setInfoPanelSwitch(kCityInfoSwitch, false);
    showOverlayByName(kPersonInfoOverlay, false);
    showOverlayByName(kFortInfoOverlay, false);
}

uint8_t getInfoPanelSwitches()
{
    return g_infoPanelSwitches;
}

void setInfoPanelSwitch(uint8_t bit, bool on)
{
    // Example: switches 0b1001 with bit 0x1 cleared become 0b1000, and setting it again gives
    // 0b1001.
    g_infoPanelSwitches = on ? static_cast<uint8_t>(g_infoPanelSwitches | bit)
                             : static_cast<uint8_t>(g_infoPanelSwitches & ~bit);
}

// --- CSLSwapArmiesDlg ---

bool CSLSwapArmiesDlg::mayEmptyArmy(const SLArmy* army)
{
    // Decision order: no commander, or a commander with the spy ability, may always empty the
    // army; otherwise the owner of the ground under the commander decides.
    const SLPerson* commander = army != nullptr ? army->getOwnerPerson() : nullptr;
    if (commander == nullptr) {
        return true;
    }
    if (commander->getAbilities() != nullptr && commander->getAbilities()->hasSpyAbility()) {
        return true;
    }
    CStrategicMap* map = CStrategicMap::getInstance();
    const SLPlayer* owner
        = map != nullptr ? map->getPlayerOfTerritory(const_cast<SLPerson*>(commander)->getPos()) : nullptr;
    if (owner == nullptr) {
        // Ground with no owning player counts against emptying.
        return false;
    }
    if (owner->getId() == commander->getPlayerId()) {
        return true;
    }
    const CRelationsManager* relations = CRelationsManager::getInstance();
    const SLRelation* relation
        = relations != nullptr ? relations->getRelation(owner->getId(), commander->getPlayerId()) : nullptr;
    // Any relation other than rtAllies, or none at all, refuses.
    return relation != nullptr && relation->type == rtAllies;
}

int32_t CSLSwapArmiesDlg::freePlaces(const SLArmy* army)
{
    if (army == nullptr) {
        return 0;
    }
    if (const SLCity* city = army->getOwnerCity()) {
        // A city's garrison answers with the city's own count and ignores the army's room.
        return city->getFreeGarrisonSlots();
    }
    // Worked example: room 10 and 45 squads with a cap of 50 give min(55, 50) - 45 = 5 places, so
    // the cap holds even when the room is larger.
    return std::min(army->getRoom() + army->getCount(), kArmyMaxSquads) - army->getCount();
}

int32_t CSLSwapArmiesDlg::passSquads(bool toOther, std::vector<SLSquad*> chosen)
{
    // toOther true sends from ownArmy to otherArmy; false sends the other way.
    SLArmy* source = toOther ? ownArmy : otherArmy;
    SLArmy* target = toOther ? otherArmy : ownArmy;
    if (source == nullptr || target == nullptr || source == target) {
        return 0;
    }
    // Only squads the source holds; none chosen means its first.
    std::erase_if(
        chosen, [source](const SLSquad* squad) { return !source->getSquadLists().contains(squad); });
    if (chosen.empty() && !source->getSquads().empty()) {
        chosen.push_back(source->getSquads().front());
    }
    // Only an army with an owner person is checked; an army without one may give all its squads.
    if (source->getOwnerPerson() != nullptr && !mayEmptyArmy(source)
        && static_cast<int32_t>(chosen.size()) == source->getCount()) {
        showControlRefusal("IDS_CanNotGiveAllSquads");
        return 0;
    }
    // Example: with 5 chosen and 3 free places, only the first 3 in chosen's order are tried.
    const int32_t count = std::min(freePlaces(target), static_cast<int32_t>(chosen.size()));
    int32_t moved = 0;
    for (int32_t i = 0; i < count; ++i) {
        SLSquad* squad = chosen[static_cast<size_t>(i)];
        source->getSquadLists().remove(squad);
        // A squad the target refuses is added back to the source and not counted.
        if (target->addSquad(squad)) {
            ++moved;
        } else {
            source->addSquad(squad);
        }
    }
    return moved;
}
