/*
 * Makes a panel that also carries one extra render operation, m_textRenderOp, holding laid-out
 * text lines with their positions and colours. Script parameters reach the element through static
 * command objects that call its getters and setters. Most setters store the value, mark the text
 * dirty and call updateText, which syncs pixel and relative sizes against the viewport and, once a
 * font is set, runs layoutText to refill m_textRenderOp through layoutTextLines.
 * _updateRenderQueue then queues that operation after the panel's own. Sizes live in two forms,
 * fractions of the viewport and 16-bit pixel counts, and m_metricsMode decides which form the
 * setters write and the getters return.
 */
#include "gui_elements/text/TextAreaGuiElement.h"

#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "gui_elements/fonts/Font.h"
#include "gui_elements/fonts/FontManager.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gui_elements {

const char* const TextAreaGuiElement::TypeName = "TextArea";

namespace {

// ParameterDef's type code of a signed integer.
constexpr int32_t kIntegerParameter = 2;

// static_cast does no check; these commands assume their target is a TextAreaGuiElement.
TextAreaGuiElement* area(StringInterface* target)
{
    return static_cast<TextAreaGuiElement*>(target);
}

const TextAreaGuiElement* area(const StringInterface* target)
{
    return static_cast<const TextAreaGuiElement*>(target);
}

// A pixel count as the 16-bit fields keep it.
uint16_t pixelCount(float value)
{
    // NaN and infinities give 0; other values are clamped and truncated: 70000 gives 65535, -3
    // gives 0, 12.7 gives 12.
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<uint16_t>(std::clamp(value, 0.0f, 65535.0f));
}

float roundHalfAway(float value)
{
    // Halves round away from zero: 2.5 gives 3, -2.5 gives -3, 2.4 gives 2.
    return std::trunc(value + (value >= 0.0f ? 0.5f : -0.5f));
}

} // namespace

// Goes through the getter and setter, so the number is a pixel count or a viewport fraction
// depending on the element's metrics mode.
class TextAreaGuiElement::CmdCharHeight final : public CCmdFloat<TextAreaGuiElement> {
public:
    CmdCharHeight()
        : CCmdFloat(&TextAreaGuiElement::getCharHeight, &TextAreaGuiElement::setCharHeight)
    {
    }
};

class TextAreaGuiElement::CmdSpaceWidth final : public CCmdFloat<TextAreaGuiElement> {
public:
    CmdSpaceWidth()
        : CCmdFloat(&TextAreaGuiElement::getSpaceWidth, &TextAreaGuiElement::setSpaceWidth)
    {
    }
};

class TextAreaGuiElement::CmdFontName final : public CCmdString<TextAreaGuiElement> {
public:
    CmdFontName()
        : CCmdString(&TextAreaGuiElement::getFontName, &TextAreaGuiElement::setFontName)
    {
    }
};

// The top colour when read; both colours and the element's when written.
class TextAreaGuiElement::CmdColour final : public CCmdColour<TextAreaGuiElement, Color> {
public:
    CmdColour()
        : CCmdColour(&TextAreaGuiElement::getColour, &TextAreaGuiElement::setColour)
    {
    }
};

class TextAreaGuiElement::CmdColourBottom final : public CCmdColour<TextAreaGuiElement> {
public:
    CmdColourBottom()
        : CCmdColour(&TextAreaGuiElement::getBottomColour, &TextAreaGuiElement::setBottomColour)
    {
    }
};

class TextAreaGuiElement::CmdColourTop final : public CCmdColour<TextAreaGuiElement> {
public:
    CmdColourTop()
        : CCmdColour(&TextAreaGuiElement::getTopColour, &TextAreaGuiElement::setTopColour)
    {
    }
};

class TextAreaGuiElement::CmdAlign final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        // Any value that is not left or right reads back as "center".
        switch (area(target)->getTextAlignment()) {
        case TA_LEFT:
            return "left";
        case TA_RIGHT:
            return "right";
        default:
            return "center";
        }
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        // Matching is case-sensitive, and anything unknown, "Right" included, becomes left.
        const int32_t alignment = value == "right"   ? TA_RIGHT
            : value == "center" || value == "middle" ? TA_CENTER
                                                     : TA_LEFT;
        area(target)->setTextAlignment(alignment);
    }
};

class TextAreaGuiElement::CmdVAlign final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        switch (area(target)->getTextVerticalAlignment()) {
        case TVA_TOP:
            return "top";
        case TVA_BOTTOM:
            return "bottom";
        default:
            return "middle";
        }
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        // Anything unknown becomes top; "center" is accepted as "middle".
        const int32_t alignment = value == "bottom"  ? TVA_BOTTOM
            : value == "middle" || value == "center" ? TVA_MIDDLE
                                                     : TVA_TOP;
        area(target)->setTextVerticalAlignment(alignment);
    }
};

class TextAreaGuiElement::CmdWordWrap final : public CCmdBool<TextAreaGuiElement> {
public:
    CmdWordWrap()
        : CCmdBool(&TextAreaGuiElement::getWordWrap, &TextAreaGuiElement::setWordWrap)
    {
    }
};

// "on*r g b a*x y z"; parts left out keep their values.
class TextAreaGuiElement::CmdShadow final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        const TextAreaGuiElement* text = area(target);
        return boolToString(text->hasShadow()) + "*" + colorToString(text->getShadowColour()) + "*"
            + vector3ToString(text->getShadowOffset());
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        TextAreaGuiElement* text = area(target);
        // An empty value leaves parts empty, which turns the shadow off while its colour and
        // offset are kept.
        const std::vector<std::string> parts = split(value, "*");
        const bool on = !parts.empty() && stringToBool(parts[0]);
        const Color colour = parts.size() > 1 ? stringToColor(parts[1]) : text->getShadowColour();
        // Only x and y of the offset reach the layout.
        const Vector3 offset = parts.size() > 2 ? stringToVector3(parts[2]) : text->getShadowOffset();
        text->setShadow(colour, offset, on);
    }
};

class TextAreaGuiElement::CmdParagraphTab final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        return intToStr(area(target)->getParagraphTab());
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        // The count is bounded in setParagraphTab.
        area(target)->setParagraphTab(stringToInt(value));
    }
};

TextAreaGuiElement::TextAreaGuiElement(const std::string& name)
    : PanelGuiElement(name)
{
    m_typeName = TypeName;
    // The parameters are added only when createParamDictionary reports true.
    if (createParamDictionary("TextAreaGuiElement")) {
        TextAreaGuiElement::addBaseParameters();
    }
}

TextAreaGuiElement::~TextAreaGuiElement() = default;

void TextAreaGuiElement::addBaseParameters()
{
    // One command object per parameter, shared by all text areas; being static, each lives as long
    // as the program, beyond the dictionary that points to it.
    static const CmdCharHeight cmdCharHeight;
    static const CmdSpaceWidth cmdSpaceWidth;
    static const CmdFontName cmdFontName;
    static const CmdColour cmdColour;
    static const CmdColourBottom cmdColourBottom;
    static const CmdColourTop cmdColourTop;
    static const CmdAlign cmdAlign;
    static const CmdVAlign cmdVAlign;
    static const CmdWordWrap cmdWordWrap;
    static const CmdShadow cmdShadow;
    static const CmdParagraphTab cmdParagraphTab;

    // The panel's parameters are added first, then this class's on top.
    PanelGuiElement::addBaseParameters();
    ParamDictionary* dictionary = getParamDictionary();
    if (dictionary == nullptr) {
        return;
    }
    dictionary->addParameters({
        { "char_height", "Sets the height of the characters in relation to the screen.", PT_REAL,
            &cmdCharHeight },
        { "space_width", "Sets the width of a space in relation to the screen.", PT_REAL, &cmdSpaceWidth },
        { "font_name", "Sets the name of the font to use.", PT_STRING, &cmdFontName },
        { "colour", "Sets the colour of the font (a solid colour).", PT_STRING, &cmdColour },
        { "colour_bottom", "Sets the colour of the font at the bottom (a gradient colour).", PT_STRING,
            &cmdColourBottom },
        { "colour_top", "Sets the colour of the font at the top (a gradient colour).", PT_STRING,
            &cmdColourTop },
        { "text_align", "Sets the align of the text. (left, center, right)", PT_STRING, &cmdAlign },
        { "text_valign", "Sets the vertical align of the text.(top, middle, bottom)", PT_STRING, &cmdVAlign },
        { "wordwrap", "Sets word wrap mode", PT_BOOL, &cmdWordWrap },
        { "text_shadow", "Sets shadow for text", PT_STRING, &cmdShadow },
        { "paragraph_tab", "Sets paragraph indention", kIntegerParameter, &cmdParagraphTab },
    });
}

void TextAreaGuiElement::setCaption(const WString& caption)
{
    m_caption = caption;
    // Compared in 64 bits so a negative caret never meets an unsigned size; example: a caption cut
    // to 4 characters moves caret 7 to 4, while caret -1 stays.
    if (static_cast<int64_t>(m_caption.size()) < caretPosition) {
        caretPosition = static_cast<int32_t>(m_caption.size());
    }
    m_textDirty = true;
    // With a font set this lays the text out at once.
    updateText();
}

void TextAreaGuiElement::show()
{
    setFlag(GEF_VISIBLE, true);
    updateText();
}

void TextAreaGuiElement::updatePositionGeometry()
{
    PanelGuiElement::updatePositionGeometry();
    // Only a clean text is re-laid here; a text already dirty is left for the update already
    // pending.
    if (!m_textDirty) {
        m_textDirty = true;
        updateText();
    }
}

void TextAreaGuiElement::_update()
{
    const int32_t w = viewportWidth();
    const int32_t h = viewportHeight();
    const OverlayManager* overlays = OverlayManager::getInstance();
    const bool viewportChanged = overlays != nullptr && overlays->isViewportChanged();
    // In pixel mode the fractions follow the pixel counts: 20 px on a 600-pixel-high viewport
    // gives 0.0333.
    if (m_metricsMode == GMM_PIXELS && (viewportChanged || testFlag(GEF_GEOMETRY_DIRTY)) && w > 0 && h > 0) {
        m_charHeight = static_cast<float>(m_pixelCharHeight) / static_cast<float>(h);
        m_spaceWidth = static_cast<float>(m_pixelSpaceWidth) / static_cast<float>(w);
    }
    // Without a font, geometry stays dirty every frame while the text is never laid out.
    if (m_font == nullptr) {
        setFlag(GEF_GEOMETRY_DIRTY, true);
        m_textDirty = false;
    }
    GuiElement::_update();
}

void TextAreaGuiElement::setMetricsMode(int32_t mode)
{
    if (mode == m_metricsMode) {
        return;
    }
    PanelGuiElement::setMetricsMode(mode);
    if (mode == GMM_PIXELS) {
        // Switching to pixels converts the current fractions: 0.05 on a 600-pixel-high viewport
        // gives 30 px.
        m_pixelCharHeight = pixelCount(m_charHeight * static_cast<float>(viewportHeight()));
        m_pixelSpaceWidth = pixelCount(m_spaceWidth * static_cast<float>(viewportWidth()));
    }
}

void TextAreaGuiElement::setColour(const Color& colour)
{
    m_colour = colour;
    // All three colours move together; getColour returns the top one.
    m_topColour = colour;
    m_bottomColour = colour;
    updateColours();
}

Color TextAreaGuiElement::getColour() const
{
    return m_topColour;
}

void TextAreaGuiElement::setTopColour(const Color& colour)
{
    m_topColour = colour;
    updateColours();
}

void TextAreaGuiElement::setBottomColour(const Color& colour)
{
    m_bottomColour = colour;
    updateColours();
}

void TextAreaGuiElement::updateColours()
{
    m_textDirty = true;
    updateText();
}

void TextAreaGuiElement::_updateRenderQueue(GuiRenderQueue& queue)
{
    PanelGuiElement::_updateRenderQueue(queue);
    if (testFlag(GEF_VISIBLE)) {
        // Carries the current frame and z-order and is queued after the panel's operations, so at
        // equal z-order the renderer's stable sort draws the text after its panel.
        m_textRenderOp.frame = m_animationFrame;
        m_textRenderOp.zOrder = m_zOrder;
        queue.push_back(&m_textRenderOp);
    }
}

void TextAreaGuiElement::setFontName(const std::string& name)
{
    FontManager* fonts = FontManager::getInstance();
    m_font = fonts != nullptr ? fonts->getFont(name) : nullptr;
    if (m_font == nullptr) {
        return;
    }
    int32_t w = 0;
    int32_t h = 0;
    // Sizes come from the measured "A": with h = 16 and w = 10 on an 800 by 600 viewport, relative
    // mode gives 16 / 600 ≈ 0.0267 and 10 / 800 = 0.0125.
    m_font->measureText(u"A", w, h);
    float charHeight = static_cast<float>(h);
    float spaceWidth = static_cast<float>(w);
    float areaHeight = m_pixelHeight;
    const int32_t viewportW = viewportWidth();
    const int32_t viewportH = viewportHeight();
    if (m_metricsMode != GMM_PIXELS && viewportW > 0 && viewportH > 0) {
        // Relative sizes are fractions of the viewport, not pixel counts.
        charHeight /= static_cast<float>(viewportH);
        spaceWidth /= static_cast<float>(viewportW);
        areaHeight = m_relativeHeight;
    }
    setCharHeight(charHeight);
    setSpaceWidth(spaceWidth);
    // The area grows to one line's height when the character height reaches it.
    if (charHeight >= areaHeight) {
        setHeight(charHeight);
    }
    // The text is only marked dirty here; the layout waits for the next updateText.
    m_textDirty = true;
}

const std::string& TextAreaGuiElement::getFontName() const
{
    return m_font != nullptr ? m_font->getName() : emptyString();
}

void TextAreaGuiElement::setCharHeight(float value)
{
    if (m_metricsMode == GMM_PIXELS) {
        // Pixel values are rounded first: 15.6 gives 16.
        m_pixelCharHeight = pixelCount(roundHalfAway(value));
    } else {
        m_charHeight = value;
    }
    setFlag(GEF_GEOMETRY_DIRTY, true);
}

void TextAreaGuiElement::setSpaceWidth(float value)
{
    if (m_metricsMode == GMM_PIXELS) {
        m_pixelSpaceWidth = pixelCount(roundHalfAway(value));
    } else {
        m_spaceWidth = value;
    }
    setFlag(GEF_GEOMETRY_DIRTY, true);
}

float TextAreaGuiElement::getCharHeight() const
{
    return m_metricsMode == GMM_PIXELS ? static_cast<float>(m_pixelCharHeight) : m_charHeight;
}

float TextAreaGuiElement::getSpaceWidth() const
{
    return m_metricsMode == GMM_PIXELS ? static_cast<float>(m_pixelSpaceWidth) : m_spaceWidth;
}

void TextAreaGuiElement::setParagraphTab(int32_t characters)
{
    // Too large a count is logged and cut; a negative one silently becomes no indent.
    if (characters > kMaxParagraphTab) {
        logWarning("text area \"%s\": a paragraph tab of %d characters is cut to %d", m_name.c_str(),
            characters, kMaxParagraphTab);
        characters = kMaxParagraphTab;
    }
    m_paragraphTab.assign(static_cast<size_t>(std::max(characters, 0)), u' ');
}

// Nothing is marked dirty here; the shadow shows at the next layout.
void TextAreaGuiElement::setShadow(const Color& colour, const Vector3& offset, bool on)
{
    m_shadowColour = colour;
    m_shadowOffset = offset;
    m_shadow = on;
}

void TextAreaGuiElement::setTextAlignment(int32_t alignment)
{
    m_textAlignment = alignment;
    updateText();
}

void TextAreaGuiElement::setTextVerticalAlignment(int32_t alignment)
{
    m_textVerticalAlignment = alignment;
    updateText();
}

void TextAreaGuiElement::setWordWrap(bool on)
{
    m_wordWrap = on;
    m_textDirty = true;
    updateText();
}

// Lays the text out at once whatever the dirty flag, and returns the measured width and height.
void TextAreaGuiElement::setTextAndColour(
    const WString& text, const Color& colour, float& width, float& height)
{
    m_caption = text;
    m_colour = colour;
    m_topColour = colour;
    m_bottomColour = colour;
    width = 0.0f;
    // The zero width in goes into the layout as its wrap width.
    height = 0.0f;
    layoutText(m_caption, width, height);
}

void TextAreaGuiElement::updateText()
{
    const int32_t w = viewportWidth();
    const int32_t h = viewportHeight();
    const bool pixels = m_metricsMode == GMM_PIXELS;
    // Lays out only with a font, a dirty text and, in pixel mode, a viewport with height.
    if (m_font != nullptr && m_textDirty && !(pixels && h == 0)) {
        if (pixels) {
            // Pixel sizes become fractions: 200 px on an 800-pixel-wide viewport gives 0.25; with
            // no width the pixel value is kept as it stands.
            m_relativeWidth = w > 0 ? m_pixelWidth / static_cast<float>(w) : m_pixelWidth;
            m_relativeHeight = m_pixelHeight / static_cast<float>(h);
        } else {
            // Fractions become pixels: 0.25 on 800 gives 200 px.
            m_pixelWidth = static_cast<float>(w) * m_relativeWidth;
            m_pixelHeight = static_cast<float>(h) * m_relativeHeight;
        }
        float width = 0.0f;
        float height = 0.0f;
        layoutText(m_caption, width, height);
        m_textDirty = false;
        return;
    }
    if (pixels && h == 0) {
        // No viewport yet: nothing to lay out against; try again next frame.
        m_textDirty = false;
    }
    // Every path that does not lay out marks the geometry dirty so _update comes back to it.
    setFlag(GEF_GEOMETRY_DIRTY, true);
}

void TextAreaGuiElement::layoutText(const WString& text, float& width, float& height)
{
    const auto w = static_cast<float>(viewportWidth());
    const auto h = static_cast<float>(viewportHeight());
    const bool pixels = m_metricsMode == GMM_PIXELS;
    // In pixel mode the fractions are refreshed from the pixel counts before use.
    if (pixels && h != 0.0f && w != 0.0f) {
        m_charHeight = static_cast<float>(m_pixelCharHeight) / h;
        m_spaceWidth = static_cast<float>(m_pixelSpaceWidth) / w;
        m_relativeWidth = m_pixelWidth / w;
    }
    // The space width always follows the char height.
    const float aspect = OverlayManager::getInstance() != nullptr && w > 0.0f && h != 0.0f ? h / w : 0.75f;
    m_spaceWidth = m_charHeight * aspect;
    m_pixelSpaceWidth = pixelCount(std::trunc(m_spaceWidth * w));

    int32_t visibleLines = std::numeric_limits<int32_t>::max();
    if (m_charHeight > 0.0f) {
        // Adding 0.3 counts a last line that fits by at least 70 %: 0.11 / 0.04 + 0.3 = 3.05 gives
        // 3 lines, while 0.1 / 0.04 + 0.3 = 2.8 gives 2.
        const float lines = m_relativeHeight / m_charHeight + 0.3f;
        // Clamped so the float to int conversion stays in range; a char height of 0 leaves the
        // line count unlimited.
        visibleLines = static_cast<int32_t>(std::clamp(lines, -1.0e9f, 1.0e9f));
    }

    TextLayoutRequest request;
    request.font = m_font;
    request.viewportWidth = w;
    // The layout always works in pixels, whatever the metrics mode.
    request.areaWidth = pixels ? m_pixelWidth : m_relativeWidth * w;
    request.areaHeight = pixels ? m_pixelHeight : m_relativeHeight * h;
    // Derived left and top are viewport fractions, scaled here to pixels.
    request.left = _getDerivedLeft(false) * w;
    request.top = _getDerivedTop(false) * h;
    request.wrapWidth = width;
    request.wordWrap = m_wordWrap;
    request.indention = indention;
    request.paragraphTab = m_paragraphTab;
    request.visibleLines = visibleLines;
    request.firstVisibleLine = firstVisibleLine;
    request.charHeight = m_charHeight * h;
    request.caretShown = caretShown;
    request.caretPosition = caretPosition;
    request.shadow = m_shadow;
    request.shadowColour = m_shadowColour;
    request.shadowOffsetX = m_shadowOffset.x;
    request.shadowOffsetY = m_shadowOffset.y;
    request.colour = m_topColour;
    request.horizontalAlignment = m_textAlignment;
    request.verticalAlignment = m_textVerticalAlignment;

    // layoutTextLines writes the lines, positions and colours straight into the text operation.
    const TextLayoutResult result = layoutTextLines(
        text, request, { m_textRenderOp.lines, m_textRenderOp.positions, m_textRenderOp.colours });
    m_scrollRange = result.scrollRange;
    m_totalLines = result.totalLines;
    width = result.width;
    height = result.height;
    // Refreshed each layout so the renderer's text drawer gets the current font.
    m_textRenderOp.fontName = getFontName();
}

} // namespace gui_elements
