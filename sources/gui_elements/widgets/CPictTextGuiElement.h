// CPictTextGuiElement: a panel made of two optional parts built from
// templates, a text part ("TextPart", normally a text area) and a picture
// part ("PicturePart", a panel showing a material), side by side or over
// each other by a mode and a picture rectangle. Caption, colour and
// listeners pass through to the parts, so to its users it behaves like one
// element with a caption and a picture. Check boxes derive from it; list
// boxes take it as a row template. Type name "PictText", dictionary
// "CPictTextGuiElement". Main thread only.
#pragma once

#include "gui_elements/containers/CContainerHelper.h"

#include <string>
#include <vector>

namespace gui_elements {

class CPictTextGuiElement : public CContainerHelper<PanelGuiElement> {
public:
    static const char* const TypeName;
    // A picture coordinate that was not given.
    static constexpr float kUnset = -4096.0f;

    class CmdTextElement;
    class CmdPictureElement;
    class CmdPictureMaterial;

    explicit CPictTextGuiElement(const std::string& name);
    ~CPictTextGuiElement() override;

    void addBaseParameters() override;
    void destroyChildren() override;
    // Through the text part; nothing without one.
    void setCaption(const WString& caption) override;
    WString getCaption() const override;
    // The text part's colour; the element keeps it as its own too.
    void setColour(const Color& colour) override;
    Color getColour() const override;
    void layoutChildren() override;

    // Also on the parts, except for a template.
    void addMouseListener(MouseListener* listener) override;
    void removeMouseListener(MouseListener* listener) override;
    void addActionListener(ActionListener* listener) override;
    void removeActionListener(ActionListener* listener) override;

    // A template name, optionally followed by blanks and the caption.
    void setTextTemplate(const std::string& value);
    // An empty value keeps the existing part.
    void setPictureTemplate(const std::string& value);
    void setPictureMaterial(const std::string& name);
    // The picture part's material, else the stored name.
    const std::string& getPictureMaterial() const;
    std::string getTextElementText() const;
    const std::string& getTextTemplate() const { return m_textTemplate; }
    const std::string& getPictureTemplate() const { return m_pictureTemplate; }

    // 0 text beside the picture, 1 text over it, else picture at the right.
    float getPictureMode() const { return m_pictureMode; }
    void setPictureMode(float mode);
    float getPictureLeft() const { return m_pictureLeft; }
    void setPictureLeft(float value);
    float getPictureTop() const { return m_pictureTop; }
    void setPictureTop(float value);
    float getPictureWidth() const { return m_pictureWidth; }
    void setPictureWidth(float value);
    float getPictureHeight() const { return m_pictureHeight; }
    void setPictureHeight(float value);

    GuiElement* getTextPart() const { return m_textPart; }
    GuiElement* getPicturePart() const { return m_picturePart; }

private:
    void attachListeners(GuiElement* part);
    void detachListeners(GuiElement* part);
    void dropPart(GuiElement*& part);

    std::string m_textTemplate;
    GuiElement* m_textPart = nullptr;
    std::string m_pictureTemplate;
    GuiElement* m_picturePart = nullptr;
    float m_pictureMode = 0.0f;
    float m_pictureLeft = kUnset;
    float m_pictureTop = kUnset;
    float m_pictureWidth = kUnset;
    float m_pictureHeight = kUnset;
    std::string m_pictureMaterialName;
    // The listeners the element passes on to each new part.
    std::vector<MouseListener*> m_mouseListeners;
    std::vector<ActionListener*> m_actionListeners;
};

} // namespace gui_elements
