// Draggable panels: CFlyEngine makes a panel class draggable with the mouse
// (debug and test windows use it). The panel listens to its own presses,
// releases and drags; a press only reaches it when the panel itself is the
// element under the cursor. With "stay_on_screen" it never leaves the screen
// to the left or top, nor (in pixel metrics) to the right or bottom; in
// relative metrics it never passes the right or bottom edge either way.
// The type name stays the base's ("BorderPanel", "Panel"); the factories
// know them as "FlyBorderPanel" and "FlyPanel". Main thread.
#pragma once

#include "gui_elements/containers/PanelGuiElement.h"
#include "gui_elements/events/EventListener.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/widgets/BorderPanelGuiElement.h"

#include <cstdint>
#include <string>

namespace gui_elements {

template <class Base, class Final>
class CFlyEngine : public Base, public MouseMotionListener, public MouseListener {
public:
    class CmdStayOnScreen final : public ParamCommand {
    public:
        std::string doGet(const StringInterface* target) const override
        {
            return static_cast<const CFlyEngine*>(target)->stayOnScreen ? "true" : "false";
        }
        void doSet(StringInterface* target, const std::string& value) const override
        {
            static_cast<CFlyEngine*>(target)->stayOnScreen = value == "true" || value == "1";
        }
    };

    explicit CFlyEngine(const std::string& name)
        : Base(name)
    {
        if (this->createParamDictionary(std::string("CClass") + Final::TypeName)) {
            addFlyParameters();
        }
        this->addMouseListener(static_cast<MouseListener*>(this));
        this->addMouseMotionListener(static_cast<MouseMotionListener*>(this));
    }

    ~CFlyEngine() override
    {
        this->removeMouseListener(static_cast<MouseListener*>(this));
        this->removeMouseMotionListener(static_cast<MouseMotionListener*>(this));
    }

    void mousePressed(MouseEvent* event) override
    {
        eventPosition(*event, lastX, lastY);
        dragging = 1;
    }

    void mouseReleased(MouseEvent*) override
    {
        dragging = 0;
        refresh();
    }

    void mouseDragged(MouseEvent* event) override
    {
        float x = 0.0f;
        float y = 0.0f;
        eventPosition(*event, x, y);
        if (dragging == 1) {
            moveBy(x - lastX, y - lastY);
            lastX = x;
            lastY = y;
        }
        refresh();
    }

    void mouseClicked(MouseEvent*) override { }
    void mouseEntered(MouseEvent*) override { }
    void mouseExited(MouseEvent*) override { }
    void mouseMoved(MouseEvent*) override { }

    bool stayOnScreen = true;
    // The mouse at the previous press or drag step, in the panel's metrics.
    float lastX = 0.0f;
    float lastY = 0.0f;
    int32_t dragging = 0; // 0 idle, 1 moving

private:
    bool inPixels() const { return this->getMetricsMode() == GMM_PIXELS; }

    // The event's position (fractions of the viewport) in the panel's metrics.
    void eventPosition(const MouseEvent& event, float& x, float& y) const
    {
        x = event.x;
        y = event.y;
        if (inPixels()) {
            x *= static_cast<float>(GuiElement::viewportWidth());
            y *= static_cast<float>(GuiElement::viewportHeight());
        }
    }

    void moveBy(float dx, float dy)
    {
        float left = this->getLeft() + dx;
        float top = this->getTop() + dy;
        const float width = this->getWidth();
        const float height = this->getHeight();
        if (stayOnScreen) {
            left = left < 0.0f ? 0.0f : left;
            top = top < 0.0f ? 0.0f : top;
        }
        if (!inPixels()) {
            left = left + width > 1.0f ? 1.0f - width : left;
            top = top + height > 1.0f ? 1.0f - height : top;
        } else if (stayOnScreen) {
            const float screenWidth = static_cast<float>(GuiElement::viewportWidth());
            const float screenHeight = static_cast<float>(GuiElement::viewportHeight());
            left = left + width > screenWidth ? screenWidth - width : left;
            top = top + height > screenHeight ? screenHeight - height : top;
        }
        this->setPosition(left, top);
    }

    void refresh()
    {
        this->_positionsOutOfDate();
        this->_update();
    }

    void addFlyParameters()
    {
        static const CmdStayOnScreen cmdStayOnScreen;
        Base::addBaseParameters();
        if (ParamDictionary* dictionary = this->getParamDictionary()) {
            dictionary->addParameter(
                ParameterDef { "stay_on_screen", "Stay on screen while moving", PT_BOOL }, &cmdStayOnScreen);
        }
    }
};

class CFlyBorderPanelGuiElement : public CFlyEngine<BorderPanelGuiElement, CFlyBorderPanelGuiElement> {
public:
    static const char* const TypeName;
    using CFlyEngine::CFlyEngine;
};

class CFlyPanelGuiElement : public CFlyEngine<PanelGuiElement, CFlyPanelGuiElement> {
public:
    static const char* const TypeName;
    using CFlyEngine::CFlyEngine;
};

} // namespace gui_elements
