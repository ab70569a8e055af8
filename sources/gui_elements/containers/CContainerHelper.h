// CContainerHelper: the base composite widgets derive from, over a panel or
// a border panel. It adds a hook for the widget's own attributes and one to
// lay out the parts the widget builds, run after every geometry rebuild
// (never re-entered from itself).
#pragma once

#include "gui_elements/containers/PanelGuiElement.h"

#include <string>

namespace gui_elements {

template <class Base> class CContainerHelper : public Base {
public:
    explicit CContainerHelper(const std::string& name)
        : Base(name)
    {
    }

    // The widget's own attributes, registered after the base ones.
    virtual void addParameters(ParamDictionary&) { }
    virtual void layoutChildren() { }

    void updatePositionGeometry() override
    {
        Base::updatePositionGeometry();
        runLayout();
    }

    // Nothing while the element is (almost) flat.
    void _positionsOutOfDate() override
    {
        if (this->getHeight() < 0.0001f) {
            return;
        }
        Base::_positionsOutOfDate();
    }

protected:
    // layoutChildren, unless a layout is running already.
    void runLayout()
    {
        if (m_layingOut) {
            return;
        }
        m_layingOut = true;
        layoutChildren();
        m_layingOut = false;
    }
    bool isLayingOut() const { return m_layingOut; }
    // Raises the flag around a change that must not lay the parts out.
    void setLayingOut(bool on) { m_layingOut = on; }

    // Called from the widget's constructor with its class name: a new
    // dictionary is filled with the base's parameters and then the widget's.
    void createWidgetDictionary(const std::string& className)
    {
        if (this->createParamDictionary(className)) {
            Base::addBaseParameters();
            if (ParamDictionary* dictionary = this->getParamDictionary()) {
                addParameters(*dictionary);
            }
        }
    }

private:
    bool m_layingOut = false;
};

} // namespace gui_elements
