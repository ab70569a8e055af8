// Bars over existing elements (found by name, not owned). SpecProgressBar
// shows a percentage by cutting its element and its material's texture
// window together, so the picture is cut, not squeezed; ThermometerBar
// remembers an element's geometry and gives it back. Both restore what they
// changed when they go. A missing element or material is logged and the bar
// does nothing. Main thread only.
#pragma once

#include "gui_elements/materials/Material.h"

#include <string>

namespace gui_elements {
class GuiElement;
} // namespace gui_elements

class SpecProgressBar {
public:
    // Places and sizes the element (in its own metrics), gives it the
    // material; that size stands for 100 percent.
    SpecProgressBar(const std::string& elementName, const std::string& materialName, int left, int top,
        int width, int height);
    // The element's current size stands for 100 percent.
    SpecProgressBar(const std::string& materialName, const std::string& elementName);
    // As above on a copy of the material under its own name, so that the
    // bar's cuts leave the material's other users alone.
    SpecProgressBar(
        const std::string& materialName, const std::string& elementName, const std::string& ownMaterial);
    // Gives back the full size and the material's window.
    virtual ~SpecProgressBar();
    SpecProgressBar(const SpecProgressBar&) = delete;
    SpecProgressBar& operator=(const SpecProgressBar&) = delete;

    // Clamped to 0 to 100.
    void setValue(float percent);
    // The old material gets its window back; the new one takes the stored window.
    void setMaterial(const std::string& materialName);

    bool isHorizontal() const { return m_horizontal; }
    const gui_elements::TextureRect& getTextureWindow() const { return m_window; }
    float getFullWidth() const { return m_fullWidth; }
    float getFullHeight() const { return m_fullHeight; }
    gui_elements::GuiElement* getElement() const { return m_element; }

private:
    void findElement(const std::string& elementName);
    void readWindow();
    // The element's material's first texture unit, or null.
    gui_elements::TextureUnit* textureUnit() const;

    bool m_horizontal = true;
    gui_elements::TextureRect m_window;
    float m_fullWidth = 0.0f;
    float m_fullHeight = 0.0f;
    gui_elements::GuiElement* m_element = nullptr;
};

class ThermometerBar {
public:
    explicit ThermometerBar(const std::string& elementName);
    // The element's left, top, width and height as found.
    virtual ~ThermometerBar();
    ThermometerBar(const ThermometerBar&) = delete;
    ThermometerBar& operator=(const ThermometerBar&) = delete;

    gui_elements::GuiElement* getElement() const { return m_element; }
    float getBottom() const { return m_bottom; }

private:
    gui_elements::GuiElement* m_element = nullptr;
    float m_bottom = 0.0f;
    float m_height = 0.0f;
    float m_left = 0.0f;
    float m_top = 0.0f;
    float m_width = 0.0f;
};
