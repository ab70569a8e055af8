// TextAreaGuiElement: the toolkit's text primitive. It shows its caption
// with a GUI font: broken into lines (TextLayout), the visible window of
// them aligned in the element, cut at its right edge, optionally doubled by
// a shadow, and handed to the GUI renderer as (line, pixel position,
// colour) entries with the font's name. Every widget that shows text holds
// text areas. Type name "TextArea", dictionary "TextAreaGuiElement".
//
// Layout is lazy: setting the caption, showing and the colour setters lay
// the text out at once when a font is set; size, font and style changes
// wait for the next layout, which the geometry-dirty flag brings about at
// the next update. The char height and the space width are kept in pixels
// (the master in pixel metrics) and relative to the viewport (the master in
// relative metrics). Main thread only.
#pragma once

#include "foundation/math/Color.h"
#include "foundation/math/Vector3.h"
#include "gui_elements/containers/PanelGuiElement.h"

#include <cstdint>
#include <string>

namespace gui_elements {

class Font;

class TextAreaGuiElement : public PanelGuiElement {
public:
    static const char* const TypeName;
    // Longest paragraph tab, in characters.
    static constexpr int32_t kMaxParagraphTab = 256;

    class CmdCharHeight;
    class CmdSpaceWidth;
    class CmdFontName;
    class CmdColour;
    class CmdColourBottom;
    class CmdColourTop;
    class CmdAlign;
    class CmdVAlign;
    class CmdWordWrap;
    class CmdShadow;
    class CmdParagraphTab;

    explicit TextAreaGuiElement(const std::string& name);
    ~TextAreaGuiElement() override;

    void updatePositionGeometry() override;
    void addBaseParameters() override;
    // Sets the visible flag and lays out a pending text.
    void show() override;
    void _update() override;
    // Stores the caption (the caret kept within it) and lays it out.
    void setCaption(const WString& caption) override;
    // The element colour and both text colours.
    void setColour(const Color& colour) override;
    // The top colour, which every line is drawn in.
    Color getColour() const override;
    // Switching to pixels takes the char height and space width in pixels.
    void setMetricsMode(int32_t mode) override;
    // The panel's operation, then the text operation.
    void _updateRenderQueue(GuiRenderQueue& queue) override;
    void getRenderOperation(GuiRenderOp& operation) const override { operation = m_textRenderOp; }

    // Requests a layout for new colours.
    virtual void updateColours();

    // The font of that name; an unknown name leaves the area without font
    // (it then draws nothing). A font sets the char height and the space
    // width from its "A" and grows the area to the char height.
    void setFontName(const std::string& name);
    const std::string& getFontName() const;
    Font* getFont() const { return m_font; }
    // In pixels (rounded) in pixel metrics, else relative to the viewport.
    void setCharHeight(float value);
    void setSpaceWidth(float value);
    float getCharHeight() const;
    float getSpaceWidth() const;
    // Indents the first line and every line after a line feed by n blanks
    // (none for n <= 0, at most kMaxParagraphTab).
    void setParagraphTab(int32_t characters);
    int32_t getParagraphTab() const { return static_cast<int32_t>(m_paragraphTab.size()); }
    void setShadow(const Color& colour, const Vector3& offset, bool on);
    bool hasShadow() const { return m_shadow; }
    const Color& getShadowColour() const { return m_shadowColour; }
    const Vector3& getShadowOffset() const { return m_shadowOffset; }
    void setTopColour(const Color& colour);
    void setBottomColour(const Color& colour);
    const Color& getTopColour() const { return m_topColour; }
    const Color& getBottomColour() const { return m_bottomColour; }
    // TA_LEFT, TA_RIGHT, TA_CENTER and TVA_TOP, TVA_BOTTOM, TVA_MIDDLE; a
    // pending layout runs at once, else the next update lays out.
    void setTextAlignment(int32_t alignment);
    void setTextVerticalAlignment(int32_t alignment);
    int32_t getTextAlignment() const { return m_textAlignment; }
    int32_t getTextVerticalAlignment() const { return m_textVerticalAlignment; }
    // Lays out at once.
    void setWordWrap(bool on);
    bool getWordWrap() const { return m_wordWrap; }

    // Caption and colour together, laid out at once; width and height get
    // the laid-out text's size in pixels.
    void setTextAndColour(const WString& text, const Color& colour, float& width, float& height);
    // Lays the caption out when a layout is pending and the area can.
    void updateText();
    // Marks the text for a new layout and lays it out (after the owner
    // changed the caret or the first visible line).
    void refreshText()
    {
        m_textDirty = true;
        updateText();
    }
    // Lays the text out into the text operation. On entry width is a wrap
    // width in pixels (0: the area's own; it counts only with word wrap); on
    // return width holds the widest line and height every line's height.
    void layoutText(const WString& text, float& width, float& height);

    // Set directly by the widgets that own text areas.
    int32_t indention = 0;
    int32_t caretPosition = -1;
    bool caretShown = false;
    int32_t firstVisibleLine = 0;

    int32_t getScrollRange() const { return m_scrollRange; }
    int32_t getTotalLines() const { return m_totalLines; }
    bool isTextDirty() const { return m_textDirty; }
    const GuiRenderOp& textRenderOperation() const { return m_textRenderOp; }

private:
    WString m_paragraphTab;
    int32_t m_textAlignment = 0;
    int32_t m_textVerticalAlignment = 0;
    GuiRenderOp m_textRenderOp;
    Font* m_font = nullptr;
    float m_charHeight = 0.02f;
    uint16_t m_pixelCharHeight = 12;
    float m_spaceWidth = 0.0f;
    uint16_t m_pixelSpaceWidth = 0;
    bool m_shadow = false;
    Vector3 m_shadowOffset { 3.0f, 3.0f, 0.0f };
    Color m_shadowColour { 0.0f, 0.0f, 0.0f, 0.7f };
    Color m_bottomColour { 1.0f, 1.0f, 1.0f, 1.0f };
    Color m_topColour { 1.0f, 1.0f, 1.0f, 1.0f };
    bool m_textDirty = false;
    bool m_wordWrap = false;
    int32_t m_scrollRange = 0;
    int32_t m_totalLines = 0;
};

} // namespace gui_elements
