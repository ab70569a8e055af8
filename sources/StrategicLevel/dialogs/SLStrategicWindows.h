// The strategic map's windows other than the main bar, as the level makes
// them when it starts and deletes them when it lets its scenery go. Most are
// still empty panels (SLEmptyWindow): an overlay of their own in
// "SL_Windows.overlay" that they show and hide, nothing inside yet; their
// contents come with the strategic HUD and dialogs. SLStrategicWindows holds
// them all, makes each one only when missing and deletes them in a fixed
// order. Main thread only.
#pragma once

#include "StrategicLevel/dialogs/SLCaptivePersonsGUI.h"
#include "StrategicLevel/dialogs/SLPlayerDefeatGUI.h"
#include "foundation/Singleton.h"
#include "gui_elements/events/EventListener.h"
#include "platform/CodePage.h"

#include "platform/CodePage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SLArmy;
class SLSquad;
class SLLeftPanel;
class SLMiddlePanel;
class SLPersonFastSelectionGUI;
class SLPlayer;
class SLRightPanel;

// A window whose panel is its overlay, hidden until shown.
class SLEmptyWindow {
public:
    explicit SLEmptyWindow(std::string overlayName);
    // Hides the overlay.
    virtual ~SLEmptyWindow();
    SLEmptyWindow(const SLEmptyWindow&) = delete;
    SLEmptyWindow& operator=(const SLEmptyWindow&) = delete;

    void show();
    void hide();
    bool isShown() const { return m_shown; }
    const std::string& getOverlayName() const { return m_overlayName; }

private:
    std::string m_overlayName;
    bool m_shown = false;
};

// The exchange of squads between two armies: the other army (a commander
// met, a city's garrison or a fortification's army) above, the acting
// commander's below. Squads pass at once; there is no undo.
class CSLSwapArmiesDlg : public SLEmptyWindow {
public:
    CSLSwapArmiesDlg()
        : SLEmptyWindow("ST_ArmiesSwapOvl")
    {
    }
    // Shows the two armies side by side under their names.
    void open(SLArmy* other, const WString& otherName, SLArmy* own, const WString& ownName)
    {
        otherArmy = other;
        otherArmyName = otherName;
        ownArmy = own;
        ownArmyName = ownName;
        show();
    }
    // Passes the chosen squads of one side (the first squad when none is
    // chosen) to the other, as many as the receiver has free places; a
    // squad the receiver refuses goes back. A commander who may not empty
    // his army keeps all when all were chosen ("IDS_CanNotGiveAllSquads").
    // The number moved.
    int32_t passSquads(bool toOther, std::vector<SLSquad*> chosen);
    // A commander may hand over his whole army as a spy, or on the ground
    // of his own or an allied nation.
    static bool mayEmptyArmy(const SLArmy* army);
    // A garrison's free slots (its build queue counted), else the army's
    // limit (at most 50) less its squads.
    static int32_t freePlaces(const SLArmy* army);

    SLArmy* otherArmy = nullptr;
    WString otherArmyName;
    SLArmy* ownArmy = nullptr;
    WString ownArmyName;
};

class CSLCityBuildPanel : public SLEmptyWindow {
public:
    CSLCityBuildPanel()
        : SLEmptyWindow("SL_CityBuildOvl")
    {
    }
};

class SLSciencePanel : public SLEmptyWindow {
public:
    SLSciencePanel()
        : SLEmptyWindow("SL_ScienceOvl")
    {
    }
};

class SLStatisticsGUI : public SLEmptyWindow {
public:
    SLStatisticsGUI()
        : SLEmptyWindow("SL_StatisticsOvl")
    {
    }
};

// The diplomacy window, shown over the middle panel's page; Esc puts the
// page back.
class SLDiplomacyWindow : public SLEmptyWindow {
public:
    SLDiplomacyWindow()
        : SLEmptyWindow("SL_DiplomacyOvl")
    {
    }
};

class SLMyCountryGUI : public SLEmptyWindow {
public:
    SLMyCountryGUI()
        : SLEmptyWindow("SL_MyCountryOvl")
    {
    }
};

// The statistics of a battle just fought.
class SLBattleStatsDlg : public SLEmptyWindow {
public:
    SLBattleStatsDlg()
        : SLEmptyWindow("SL_BattleStatsOvl")
    {
    }
};

// What the strategic message box is asked to show.
struct SLMsgBoxMessage {
    WString caption1;
    WString caption2;
    WString text;
    WString textAttributes;
    std::string background;
};

// The strategic message box: each windows set-up makes a new one, held by
// its own singleton rather than by the level.
// A news box holds no clock: a click on it or Escape puts it away.
class SLMsgBox : public SLEmptyWindow, public QCC::Singleton<SLMsgBox>, public gui_elements::MouseListener {
public:
    // The box's elements in "SL_Windows.overlay".
    static constexpr const char* kCaption1 = "sl_msg_box_caption_1";
    static constexpr const char* kCaption2 = "sl_msg_box_caption_2";
    static constexpr const char* kText = "sl_msg_box_text";
    static constexpr const char* kBackground = "sl_msg_box_small_background";

    // Listens to clicks on its background panel.
    SLMsgBox();
    ~SLMsgBox() override;

    void mouseClicked(gui_elements::MouseEvent* event) override;
    void mouseEntered(gui_elements::MouseEvent*) override { }
    void mouseExited(gui_elements::MouseEvent*) override { }
    void mousePressed(gui_elements::MouseEvent*) override { }
    void mouseReleased(gui_elements::MouseEvent*) override { }
    // Replaces the box of the process (the old one goes first); the new box.
    static SLMsgBox* create();
    // Deletes the box of the process.
    static void destroy();

    // Fills the box of the process (its captions, text and background
    // material, each element when present) and shows it; without a box
    // only the watcher hears of it.
    static void showMessage(const WString& caption1, const WString& caption2, const WString& text,
        const WString& textAttributes, const std::string& background);
    // Told of every message before it is shown (tests, automatic runs);
    // an empty function removes the watcher.
    static void setWatcher(std::function<void(const SLMsgBoxMessage&)> watcher);
    const SLMsgBoxMessage& getMessage() const { return m_message; }

private:
    SLMsgBoxMessage m_message;
};

class SLStrategicWindows {
public:
    // The overlays of the fish info panels the set-up and tear-down hide,
    // and the army info panel.
    static constexpr const char* kArmyInfoOverlay = "ST_ArmyInfoPanelOvl";
    static constexpr const char* kPersonInfoOverlay = "SLPersonInfo";
    static constexpr const char* kFortInfoOverlay = "SLFortInfo";

    SLStrategicWindows();
    // Deletes what is left in the tear-down's order.
    ~SLStrategicWindows();
    SLStrategicWindows(const SLStrategicWindows&) = delete;
    SLStrategicWindows& operator=(const SLStrategicWindows&) = delete;

    // The set-up after the main bar: the left panel (or, when it exists,
    // its mini-map put after the camera), the other windows each when
    // missing, a new message box, the info-panel switch for cities unless
    // the level comes back from a battle, the interface textures made
    // resident, and the selection drawn again.
    void create(bool battleReturn);
    // The tear-down after the main bar, in its order.
    void destroy();

    SLLeftPanel* getLeftPanel() const { return m_leftPanel.get(); }
    SLMiddlePanel* getMiddlePanel() const { return m_middlePanel.get(); }
    SLRightPanel* getRightPanel() const { return m_rightPanel.get(); }
    CSLSwapArmiesDlg* getSwapArmiesDlg() const { return m_swapArmies.get(); }
    CSLCityBuildPanel* getCityBuildPanel() const { return m_cityBuild.get(); }
    SLSciencePanel* getSciencePanel() const { return m_science.get(); }
    SLStatisticsGUI* getStatistics() const { return m_statistics.get(); }
    SLMyCountryGUI* getMyCountry() const { return m_myCountry.get(); }
    SLCaptivePersonsGUI* getCaptivePersons() const { return m_captives.get(); }
    SLPlayerDefeatGUI* getDefeatPanel() const { return m_defeat.get(); }
    SLBattleStatsDlg* getBattleStats() const { return m_battleStats.get(); }
    SLPersonFastSelectionGUI* getPersonFastSelection() const { return m_fastSelection.get(); }
    SLDiplomacyWindow* getDiplomacy() const { return m_diplomacy.get(); }

    // The interface textures loaded by the set-up, in its order.
    static const char* const kInterfaceTextures[11];

private:
    std::unique_ptr<SLLeftPanel> m_leftPanel;
    std::unique_ptr<SLMiddlePanel> m_middlePanel;
    std::unique_ptr<SLRightPanel> m_rightPanel;
    std::unique_ptr<CSLSwapArmiesDlg> m_swapArmies;
    std::unique_ptr<CSLCityBuildPanel> m_cityBuild;
    std::unique_ptr<SLSciencePanel> m_science;
    std::unique_ptr<SLStatisticsGUI> m_statistics;
    std::unique_ptr<SLMyCountryGUI> m_myCountry;
    std::unique_ptr<SLCaptivePersonsGUI> m_captives;
    std::unique_ptr<SLPlayerDefeatGUI> m_defeat;
    std::unique_ptr<SLBattleStatsDlg> m_battleStats;
    std::unique_ptr<SLPersonFastSelectionGUI> m_fastSelection;
    std::unique_ptr<SLDiplomacyWindow> m_diplomacy;
};

// The switches of the floating info panels (bit 1 city info, 2 and 8 the
// others of the info keys), kept here until the info panels keep them.
uint8_t getInfoPanelSwitches();
void setInfoPanelSwitch(uint8_t bit, bool on);
