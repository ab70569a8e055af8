// CSLMainBar: the strategic main bar, the overlay "SL_MainBarOvl" along the
// top of the screen: the date, the two resources, population and squads as
// captions of its elements, and the four speed buttons ("sl_mb/stop",
// "sl_mb/play", "sl_mb/ffwd", "sl_mb/fffwd"), of which it keeps the selected
// one and the one it remembered over a pause, noting each selection
// (SLStandInCalls). Its buttons' actions come with the strategic HUD.
#pragma once

#include "platform/CodePage.h"

#include <string>

class CSLMainBar {
public:
    static constexpr const char* kOverlayName = "SL_MainBarOvl";

    // Shows the overlay when it is loaded (nothing to show without a GUI).
    CSLMainBar();
    // Hides the overlay.
    ~CSLMainBar();
    CSLMainBar(const CSLMainBar&) = delete;
    CSLMainBar& operator=(const CSLMainBar&) = delete;

    // The caption, or the tooltip, of the bar's element of that name;
    // false when there is no such element.
    bool setCaption(const std::string& element, const WString& text);
    bool setToolTip(const std::string& element, const WString& text);

    // Selects the speed button of that name, unchecking the others.
    void selectSpeedButton(const std::string& name);
    // Empty while no button is selected.
    const std::string& getSelectedSpeedButton() const { return m_selected; }

    // Remembers the selected button and selects "sl_mb/stop".
    void pause();
    // Selects the remembered button, remembering the one that was selected.
    void resume();
    const std::string& getRememberedSpeedButton() const { return m_remembered; }

    // The resource-balance alert on "sl_mb/balance".
    void showBalanceAlert(bool on) { m_balanceAlert = on; }
    bool isBalanceAlertShown() const { return m_balanceAlert; }

private:
    std::string m_selected = "sl_mb/play";
    std::string m_remembered;
    bool m_balanceAlert = false;
};
