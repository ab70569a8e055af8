// Element factories: one per type name ("Panel", "Button", ...), through
// which the GuiManager makes and deletes elements. Widget families add a
// row for their type to the toolkit's factory table (GuiToolkit.cpp).
#pragma once

#include <string>

namespace gui_elements {

class GuiElement;

class GuiElementFactory {
public:
    virtual ~GuiElementFactory() = default;
    // A new element of the factory's class under that name.
    virtual GuiElement* createElement(const std::string& name) = 0;
    // Deletes the element through its virtual destructor; null is ignored.
    virtual void destroyElement(GuiElement* element);
    virtual const std::string& getTypeName() const = 0;
};

// The factory of an element class that has a static TypeName.
template <class Element> class ElementFactory : public GuiElementFactory {
public:
    GuiElement* createElement(const std::string& name) override { return new Element(name); }
    const std::string& getTypeName() const override
    {
        static const std::string typeName = Element::TypeName;
        return typeName;
    }
};

} // namespace gui_elements
