// CSLMainBar: the strategic main bar. A stand-in so far: it keeps which of
// the four speed buttons ("sl_mb/stop", "sl_mb/play", "sl_mb/ffwd",
// "sl_mb/fffwd") is selected, and the one it remembered over a pause, and
// notes each selection (SLStandInCalls); its overlay, captions and texts come
// with the strategic HUD.
#pragma once

#include <string>

class CSLMainBar {
public:
    CSLMainBar() = default;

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
