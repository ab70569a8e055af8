// CModalOverlay: the base of the game's dialogs. A dialog owns one overlay
// (given by the derived class), is shown plainly or modally, can centre its
// root elements on the screen, and closes when one of its close buttons
// fires an action; the closing command (the button's name) goes to its
// CDlgListener. The dialog lives as long as the screen that made it.
#pragma once

#include "gui_elements/events/EventListener.h"

#include <cstdint>
#include <map>
#include <string>

namespace gui_elements {

class GuiElement;
class Overlay;

class CDlgListener {
public:
    virtual ~CDlgListener() = default;
    // What the dialog's close returns; its meaning is the dialog's business.
    virtual bool onDialogClosed(const std::string& command) = 0;
};

class CModalOverlay : public ActionListener {
public:
    // With `centerOnShow` set, show centres the dialog on the viewport.
    explicit CModalOverlay(int32_t centerOnShow);
    // The close buttons stop sending actions to the dialog.
    ~CModalOverlay() override;

    // A close button's action closes the dialog with the button's name.
    void actionPerformed(ActionEvent* event) override;
    virtual Overlay* getOverlay() const = 0;
    // Keeps the listener; unless the overlay is shown already, shows it
    // (modally: remembering the modal overlay it replaces) and centres it.
    virtual void show(CDlgListener* listener, bool modal);
    // Drops the keyboard focus, hides the overlay (modality goes back to the
    // overlay it replaced) and tells the listener, which stays kept.
    virtual bool close(const std::string& command);

    // The named instance becomes a close button; unknown or registered names
    // change nothing.
    void addCloseButton(const std::string& elementName);
    // Puts each root element in the middle of a width x height screen (-1:
    // the viewport's size; 0 in pixel metrics: 1024 x 768), left and top aligned.
    void center(float width, float height);

    // Whether show centres the dialog (a dialog placed by its owner turns it off).
    void setCenterOnShow(int32_t centerOnShow) { m_centerOnShow = centerOnShow; }
    int32_t getCenterOnShow() const { return m_centerOnShow; }
    CDlgListener* getListener() const { return m_listener; }
    const std::map<std::string, GuiElement*>& getCloseButtons() const { return m_closeButtons; }

private:
    std::map<std::string, GuiElement*> m_closeButtons;
    CDlgListener* m_listener = nullptr;
    int32_t m_centerOnShow;
};

} // namespace gui_elements
