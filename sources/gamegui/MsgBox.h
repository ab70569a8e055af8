// The game's two modal message boxes. MsgBox: a text, one to three buttons
// and for each button an optional line of Lua ("MsgBox/Yes|exit_from_game()")
// run when it is pressed. MsgBoxHT: a caption, a hypertext text and buttons
// with Lua actions; boxes asked for while one is open wait in a queue and
// appear one after another. Both are laid out by GUI scripts: the overlays
// "MsgBox", "MsgBoxBig" (elements prefix + "/MultiString", "/BackPanel",
// "/OK", "/Yes", "/No", "/Button1".."/Button3") and "MsgBoxHT" with the
// templates "MsgBoxHTTemplate" and "BigMsgBoxHTTemplate" (children
// "HyperText", "Caption" and the buttons). Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "gui_elements/events/EventListener.h"
#include "gui_elements/overlays/CModalOverlay.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace gui_elements {
class GuiElement;
class HyperTextGuiElement;
class Overlay;
} // namespace gui_elements

// Set while a plain box is on screen (automatic tests wait on it).
extern bool g_msgBoxOpen;
// Set by a caller before MsgBox::show to force the big layout; cleared
// when a box closes.
extern bool g_msgBoxBig;

class CBaseHideShowPanel;

// The game's hooks into the boxes: the players' automatic mode (no one-button
// boxes then), the "MessageBox" sound and the strategic and tactical middle
// panels the boxes stay above. Unset: never automatic, silent, no panels.
struct MsgBoxServices {
    std::function<bool()> automaticMode;
    std::function<void()> playSound;
    std::function<const CBaseHideShowPanel*()> strategicMiddlePanel;
    std::function<const CBaseHideShowPanel*()> tacticalMiddlePanel;
};
void setMsgBoxServices(MsgBoxServices services);

class MsgBox : public gui_elements::CModalOverlay {
public:
    class MsgBoxListener : public gui_elements::CDlgListener,
                           public std::enable_shared_from_this<MsgBoxListener> {
    public:
        MsgBoxListener(const WString& text, int32_t kind, const std::string& actions,
            const std::string& caption1, const std::string& caption2, const std::string& caption3);
        // Runs the action written for the pressed button, if any.
        bool onDialogClosed(const std::string& command) override;
        MsgBox* getBox() const { return m_box.get(); }

    private:
        std::shared_ptr<MsgBox> m_box;
        std::string m_actions;
    };

    // Kind 0 one button ("OK"), 1 yes and no, 2 three buttons, any other
    // none (a box that only tells, closed from code); the caption
    // keys name the buttons' texts (empty: the standard ones). A kind 0 box
    // is not shown while the players run in automatic mode.
    static void show(int32_t kind, const WString& text, const std::string& actions,
        const std::string& caption1 = std::string(), const std::string& caption2 = std::string(),
        const std::string& caption3 = std::string());
    // Hides the box without running an action.
    static void hide();
    // Hides the box, then presses the named button from code.
    static void closeWith(const std::string& command);
    // The text of the box on screen.
    static WString getText();
    static void setCurrentListener(std::shared_ptr<MsgBoxListener> listener);
    static const std::shared_ptr<MsgBoxListener>& getCurrentListener();
    // "MsgBox" or "MsgBoxBig", as the last box chose.
    static const std::string& getPrefix();

    MsgBox(const WString& text, int32_t kind, const std::string& caption1, const std::string& caption2,
        const std::string& caption3);
    ~MsgBox() override;
    gui_elements::Overlay* getOverlay() const override;
};

class MsgBoxHT : public QCC::Singleton<MsgBoxHT>, public gui_elements::ActionListener {
public:
    // One box: its panel (a template copy), the Lua actions keyed by short
    // button names ("OK|f()|Cancel|g()") and its template kind.
    struct Box {
        gui_elements::GuiElement* panel = nullptr;
        std::string actions;
        int32_t templateKind = 1;
    };

    // The process's box queue, made on first use.
    static MsgBoxHT& instance();

    MsgBoxHT();
    ~MsgBoxHT() override;

    // Template kind 1 "MsgBoxHTTemplate", 2 "BigMsgBoxHTTemplate" (any other
    // is refused with a log line); button kind 0 "OK", 1 "Yes"/"No", 2
    // "Button1".."Button3"; caption keys separated by ",". Shown at once, or
    // queued behind the box on screen.
    void show(const WString& text, const WString& style, int32_t templateKind, int32_t buttonKind,
        const WString& caption, const std::string& actions, const std::string& captionKeys);
    // The text element of the box built last (the newest queued, else the
    // one on screen), or null.
    gui_elements::HyperTextGuiElement* getHyperText() const;
    // The panel name of that same box ("" when none).
    std::string getLastBoxName() const;
    void setChildEnabled(const std::string& child, bool enabled);
    static gui_elements::HyperTextGuiElement* findHyperTextElement(const Box& box);
    // A button of the box on screen: its action runs, then the next box shows.
    void actionPerformed(gui_elements::ActionEvent* event) override;
    void showNext();
    static gui_elements::Overlay* getOverlay();
    // Destroys every box and hides the overlay (shutdown).
    void releaseAll();

    bool isShown() const { return m_shown; }
    const Box* getCurrent() const { return m_current.get(); }
    size_t getQueueSize() const { return m_queue.size(); }

private:
    void destroyBox(Box& box);
    void placeAndShow(Box& box);
    void showOverlay();

    std::deque<std::unique_ptr<Box>> m_queue;
    std::unique_ptr<Box> m_current;
    bool m_shown = false;
};
