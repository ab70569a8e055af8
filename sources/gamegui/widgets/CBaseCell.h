// Table cells: one "BorderPanel" element per cell, made from a template
// under a name unique while the cell lives (the template name followed by
// the cell's address), with a normal and a highlight material. The tables
// of the strategic screens are built from them. A cell owns its element and
// destroys it. A child the template lacks is logged and left out: the cell
// then works without it. Main thread only.
#pragma once

#include "platform/CodePage.h"

#include <string>

namespace gui_elements {
class GuiContainer;
class GuiElement;
} // namespace gui_elements

class CBaseCell {
public:
    // Made 100 by 25 pixels at (100, 100), added to the parent (when given),
    // shown, transparent to events.
    CBaseCell(const std::string& templateName, gui_elements::GuiContainer* parent,
        const std::string& highlightMaterial, const std::string& normalMaterial);
    virtual ~CBaseCell();
    CBaseCell(const CBaseCell&) = delete;
    CBaseCell& operator=(const CBaseCell&) = delete;

    virtual void setPosition(float left, float top);
    virtual void setSize(float width, float height);
    virtual void show();
    virtual void hide();
    // The highlight material when on, the normal one when off.
    virtual void setHighlighted(bool on);
    virtual void setToolTip(const WString& tooltip);

    // Null when the template could not be made.
    gui_elements::GuiElement* getElement() const { return m_element; }

protected:
    // The child template + "/" + name of the cell element, in pixel metrics
    // and transparent to events; null, with a log line, when missing.
    gui_elements::GuiElement* findChild(const std::string& childName) const;
    // Destroys a child the cell found, when it is registered on its own.
    static void destroyChild(gui_elements::GuiElement*& child);

    gui_elements::GuiElement* m_element = nullptr;
    std::string m_highlightMaterial;
    std::string m_normalMaterial;
};

class CPicCell : public CBaseCell {
public:
    CPicCell(const std::string& templateName, gui_elements::GuiContainer* parent,
        const std::string& highlightMaterial, const std::string& normalMaterial,
        const std::string& pictureName);
    ~CPicCell() override;

    // The picture in the middle of the cell on each axis where it is smaller.
    void centrePicture();
    gui_elements::GuiElement* getPicture() const { return m_picture; }

private:
    gui_elements::GuiElement* m_picture = nullptr;
};

class CTextCell : public CBaseCell {
public:
    static constexpr float kTextInset = 7.0f;

    CTextCell(const std::string& templateName, gui_elements::GuiContainer* parent,
        const std::string& highlightMaterial, const std::string& normalMaterial, const std::string& textName);
    ~CTextCell() override;

    // The text is inset 7 pixels from the cell's left edge.
    void setPosition(float left, float top) override;
    void setSize(float width, float height) override;
    gui_elements::GuiElement* getText() const { return m_text; }

private:
    gui_elements::GuiElement* m_text = nullptr;
};

class CPicTextCell : public CBaseCell {
public:
    CPicTextCell(const std::string& templateName, gui_elements::GuiContainer* parent,
        const std::string& highlightMaterial, const std::string& normalMaterial,
        const std::string& pictureName, const std::string& textName);
    ~CPicTextCell() override;

    // The cell's size, then layout.
    void setSize(float width, float height) override;
    // The picture 7 pixels in and centred upright (at the top when not
    // smaller than the cell), the text after it with a gap of 7.
    void layout();
    gui_elements::GuiElement* getPicture() const { return m_picture; }
    gui_elements::GuiElement* getText() const { return m_text; }

private:
    gui_elements::GuiElement* m_picture = nullptr;
    gui_elements::GuiElement* m_text = nullptr;
};
