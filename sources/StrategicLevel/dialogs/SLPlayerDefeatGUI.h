// SLPlayerDefeatGUI: the modal message that a nation has lost the campaign,
// on its own overlay "SLDefeatMsgOverlay": the nation's name, a picture of
// the nation's defeat and two close buttons. Closing it after the human
// nation's defeat opens the main menu and plays the defeat video. Made and
// deleted with the strategic windows; main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "gui_elements/events/EventListener.h"

#include <string>

class SLPlayer;

namespace gui_elements {
class Overlay;
}

class SLPlayerDefeatGUI : public QCC::Singleton<SLPlayerDefeatGUI>, public gui_elements::ActionListener {
public:
    static constexpr const char* kOverlay = "SLDefeatMsgOverlay";
    static constexpr const char* kCaption = "sl_defeat_panel_caption_2";
    static constexpr const char* kPanel = "sl_defeat_panel";
    static constexpr const char* kCloseButtons[2]
        = { "sl_defeat_panel_close_btn_1", "sl_defeat_panel_close_btn_2" };

    // Finds the overlay and listens to both close buttons.
    SLPlayerDefeatGUI();
    // Closes the overlay and stops listening.
    ~SLPlayerDefeatGUI() override;

    // The nation's name and picture; the overlay made modal and shown
    // unless it is already.
    void show(const SLPlayer* player);
    // Either close button.
    void actionPerformed(gui_elements::ActionEvent* event) override;

    const SLPlayer* getPlayer() const { return m_player; }
    bool isShown() const;

private:
    void close();

    gui_elements::Overlay* m_overlay = nullptr;
    const SLPlayer* m_player = nullptr;
};
