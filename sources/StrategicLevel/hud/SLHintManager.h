// SLHintManager: the hover hint of the strategic map, one element made from
// a tooltip template inside the main bar's overlay. A text handed in during
// a frame is shown beside the mouse by that frame's update; a frame without
// one hides the hint. Owned by the strategic level; main thread only.
#pragma once

#include "platform/CodePage.h"

#include <string>

namespace gui_elements {
class GuiElement;
}

class SLHintManager {
public:
    // The element is made when the template and overlay are loaded; without
    // them the hints are only kept as text (null back end, tests).
    SLHintManager(const std::string& templateName, const std::string& overlayName);
    ~SLHintManager();
    SLHintManager(const SLHintManager&) = delete;
    SLHintManager& operator=(const SLHintManager&) = delete;

    // The hint of this frame.
    void showHint(const WString& text);
    // Shows the frame's hint at the mouse, or hides it; then forgets it.
    void update();
    // Forgets this frame's hint without hiding the element.
    void clearShown() { m_shown = false; }

    bool isShown() const { return m_shown; }
    // The text last handed in.
    const WString& getText() const { return m_text; }
    // Whether the element stands on screen after the last update.
    bool isVisible() const { return m_visible; }
    gui_elements::GuiElement* getElement() const { return m_element; }

private:
    // Below and right of the cursor, in the element's own metrics.
    void placeBesideCursor();

    gui_elements::GuiElement* m_element = nullptr;
    std::string m_elementName;
    WString m_text;
    bool m_shown = false;
    bool m_visible = false;
};
