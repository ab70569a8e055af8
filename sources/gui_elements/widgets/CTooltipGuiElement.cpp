/*
 * Shows a tooltip window once the mouse has rested over an element that has a tooltip. Every mouse
 * event calls reset, which restarts the delay and hides any window shown; the overlay manager,
 * with which initialise registers the element as a time listener, calls frameStarted, which waits
 * out m_delay, asks prepare for a window (this element or one from the element's ToolTipListener),
 * checks that the target still holds the mouse, and lets place show the window in the cursor
 * overlay. m_shown, m_shownFor and m_targetName carry this state between frames, and setCaption
 * sizes the window to its text.
 */
#include "gui_elements/widgets/CTooltipGuiElement.h"

#include "gui_elements/GuiClock.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/text/TextAreaGuiElement.h"
#include "gui_elements/text/TextLayout.h"

#include <algorithm>

namespace gui_elements {

const char* const CTooltipGuiElement::TypeName = "ToolTip";

namespace {

float nowSeconds()
{
    // Scaled by 0.001, so m_startTime is in seconds, the unit frameStarted compares against
    // m_delay.
    return static_cast<float>(guiTickCount()) * 0.001f;
}

} // namespace

CTooltipGuiElement::CTooltipGuiElement(const std::string& name)
    : CContainerHelper<BorderPanelGuiElement>(name)
{
    m_typeName = TypeName;
    if (createParamDictionary("CTooltipGuiElement")) {
        CTooltipGuiElement::addBaseParameters();
    }
    // With nothing shown yet, this only stamps the start time and clears both names.
    reset();
}

CTooltipGuiElement::~CTooltipGuiElement()
{
    if (OverlayManager* overlays = OverlayManager::getInstance()) {
        // Also for a template: the flag is set after initialise has run.
        overlays->removeTimeListener(this);
        // The shown window, which may be this element, is taken out of the cursor overlay, so the
        // overlay does not keep it after this element goes.
        if (Overlay* cursor = overlays->getCursorOverlay(); cursor != nullptr && m_shown != nullptr) {
            cursor->remove2D(m_shown);
        }
    }
}

void CTooltipGuiElement::addBaseParameters()
{
    // Static, so the command addresses handed to the dictionary stay valid for every instance.
    static const CCmdString<CTooltipGuiElement> cmdTextArea(
        &CTooltipGuiElement::getTextAreaTemplate, &CTooltipGuiElement::setTextAreaTemplate);
    static const CCmdFloat<CTooltipGuiElement> cmdDelay(
        &CTooltipGuiElement::getDelay, &CTooltipGuiElement::setDelay);
    static const CCmdBool<CTooltipGuiElement> cmdRecalc(
        &CTooltipGuiElement::getRecalcSize, &CTooltipGuiElement::setRecalcSize);

    BorderPanelGuiElement::addBaseParameters();
    ParamDictionary* dictionary = getParamDictionary();
    if (dictionary == nullptr) {
        return;
    }
    dictionary->addParameter(ParameterDef { "text_area", "", PT_STRING }, &cmdTextArea);
    dictionary->addParameter(ParameterDef { "tooltip_delay", "", PT_REAL }, &cmdDelay);
    dictionary->addParameter(ParameterDef { "recalc_size", "", PT_BOOL }, &cmdRecalc);
}

void CTooltipGuiElement::initialise()
{
    BorderPanelGuiElement::initialise();
    // Templates never join, and frameStarted also returns for a template, so only live instances
    // show tooltips.
    if (OverlayManager* overlays = OverlayManager::getInstance(); overlays != nullptr && !isTemplate()) {
        overlays->addTimeListener(this);
    }
}

void CTooltipGuiElement::setTextAreaTemplate(const std::string& name)
{
    // The old part goes before the new one is made; whatever createWidgetChild returns, null
    // included, becomes m_textPart.
    if (m_textPart != nullptr) {
        GuiElement* old = m_textPart;
        m_textPart = nullptr;
        destroyWidgetChild(old, this);
    }
    m_textAreaTemplate = name;
    m_textPart = createWidgetChild(this, name, "", "/TextArea", this);
}

float CTooltipGuiElement::horizontalInset() const
{
    // Borders are in the element's metrics, so in relative mode they are scaled to pixels; the
    // margins are already pixels. Example: borders 0.01 each in an 800-wide viewport give 8 + 8 +
    // 4 = 20 pixels.
    const float pixels = m_metricsMode == GMM_PIXELS ? 1.0f : static_cast<float>(viewportWidth());
    return (getLeftBorderSize() + getRightBorderSize()) * pixels + 2.0f * kTextMargin;
}

float CTooltipGuiElement::verticalInset() const
{
    const float pixels = m_metricsMode == GMM_PIXELS ? 1.0f : static_cast<float>(viewportHeight());
    return (getTopBorderSize() + getBottomBorderSize()) * pixels + 2.0f * kTextMargin;
}

void CTooltipGuiElement::layoutChildren()
{
    if (m_textPart == nullptr) {
        return;
    }
    // In the element's own metrics: pixels, or fractions of the viewport.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float left = getLeftBorderSize() + kTextMargin;
    float top = getTopBorderSize() + kTextMargin;
    // With an 800-wide viewport, scaleX is 0.00125, so the 2-pixel margin becomes 0.0025 and the
    // pixel inset is turned into a fraction before it is subtracted; sizes never go below zero.
    if (m_metricsMode != GMM_PIXELS && viewportWidth() > 0 && viewportHeight() > 0) {
        scaleX = 1.0f / static_cast<float>(viewportWidth());
        scaleY = 1.0f / static_cast<float>(viewportHeight());
        left = getLeftBorderSize() + kTextMargin * scaleX;
        top = getTopBorderSize() + kTextMargin * scaleY;
    }
    m_textPart->setPosition(left, top);
    m_textPart->setDimensions(std::max(0.0f, getWidth() - horizontalInset() * scaleX),
        std::max(0.0f, getHeight() - verticalInset() * scaleY));
}

void CTooltipGuiElement::destroyChildren()
{
    if (m_textPart != nullptr) {
        GuiElement* old = m_textPart;
        m_textPart = nullptr;
        destroyWidgetChild(old, this);
    }
    CContainerHelper<BorderPanelGuiElement>::destroyChildren();
}

void CTooltipGuiElement::setCaption(const WString& text)
{
    GuiElement::setCaption(text);
    if (m_textPart == nullptr || m_textPart->getTypeName() != TextAreaGuiElement::TypeName) {
        return;
    }
    auto* area = static_cast<TextAreaGuiElement*>(m_textPart);
    // A first layout without wrapping measures the text's natural one-line width and its height.
    area->setWordWrap(false);
    float w = 0.0f;
    float h = 0.0f;
    area->layoutText(text, w, h);
    // With recalc on, the text may take half the viewport; otherwise the smaller of 80% of the
    // current width and the room inside the insets. Example: 200 pixels wide with a 20-pixel inset
    // gives min(160, 180) = 160.
    const float limit = m_recalcSize ? static_cast<float>(viewportWidth()) * 0.5f
                                     : std::min(0.8f * getPixelWidth(), getPixelWidth() - horizontalInset());
    if (w > limit) {
        // Too wide: laid out again, wrapped at the limit, to get the wrapped height; the width
        // becomes the limit.
        area->setWordWrap(true);
        float wrapped = limit;
        area->layoutText(text, wrapped, h);
        w = limit;
    }
    area->setTextVerticalAlignment(TVA_MIDDLE);
    if (m_recalcSize) {
        // Example: text 150 by 14 with insets 20 and 20 gives 170 by 34 pixels; a relative window
        // in an 800 by 600 viewport gets 0.2125 by about 0.0567.
        float width = w + horizontalInset();
        float height = h + verticalInset();
        // The sizes are pixels; a relative window takes them as viewport fractions.
        if (m_metricsMode != GMM_PIXELS && viewportWidth() > 0 && viewportHeight() > 0) {
            width /= static_cast<float>(viewportWidth());
            height /= static_cast<float>(viewportHeight());
        }
        setDimensions(width, height);
    }
    // The text part takes its new size now: one laid out at the old size
    // shows only what fitted there.
    runLayout();
    area->setCaption(text);
    // Text at least two characters tall has wrapped and is left aligned; a single line is centred.
    area->setTextAlignment(h >= 2.0f * area->getCharHeight() ? TA_LEFT : TA_CENTER);
}

GuiElement* CTooltipGuiElement::findTooltipElement() const
{
    OverlayManager* overlays = OverlayManager::getInstance();
    // Picks at the last recorded mouse position, then walks up through the parents.
    GuiElement* element = overlays != nullptr ? overlays->pickElementAt(m_mouseX, m_mouseY) : nullptr;
    for (; element != nullptr; element = element->getParent()) {
        const WString tip = element->getToolTip();
        if (tip == u"|") {
            return nullptr; // no tooltips anywhere in this subtree
        }
        // An element with an empty tooltip still counts when it has a listener.
        if (!tip.empty() || element->getToolTipListener() != nullptr) {
            return element;
        }
    }
    return nullptr;
}

GuiElement* CTooltipGuiElement::getTarget() const
{
    GuiManager* gm = GuiManager::getInstance();
    if (m_targetName.empty() || gm == nullptr) {
        return nullptr;
    }
    return gm->findElement(m_targetName);
}

GuiElement* CTooltipGuiElement::prepare(bool force)
{
    GuiElement* s = findTooltipElement();
    // Returning null for the target already shown keeps frameStarted from building and placing it
    // again each frame.
    if (s == nullptr || !s->isVisible() || (m_shown != nullptr && !force && s == getTarget())) {
        return nullptr;
    }
    m_targetName = s->getName();
    // The element's text serves as the hotkey: tooltip "Save" and text "S" give "Save (S)".
    const WString hotkey = s->getText();
    const WString suffix = hotkey.empty() ? WString() : u" (" + hotkey + u")";
    if (ToolTipListener* listener = s->getToolTipListener()) {
        GuiElement* window = listener->createToolTip(s);
        // A listener that gives no window falls back to this element with the composed caption.
        if (window == nullptr) {
            window = this;
            setCaption(s->getToolTip() + suffix);
        }
        window->setFlag(GEF_EVENT_TRANSPARENT, true);
        return window;
    }
    setCaption(s->getToolTip() + suffix);
    return this;
}

void CTooltipGuiElement::reset()
{
    // The delay starts over from every reset.
    m_startTime = nowSeconds();
    if (m_shown != nullptr) {
        GuiElement* window = m_shown;
        m_shown = nullptr;
        window->hide();
        GuiManager* gm = GuiManager::getInstance();
        // The owner is looked up by name, so an owner that can no longer be found gets no release
        // call.
        GuiElement* owner = gm != nullptr && !m_shownFor.empty() ? gm->findElement(m_shownFor) : nullptr;
        if (owner != nullptr && owner->getToolTipListener() != nullptr) {
            owner->getToolTipListener()->releaseToolTip(owner, window);
        }
        // A hidden window left in the cursor overlay would stay there for good.
        OverlayManager* overlays = OverlayManager::getInstance();
        if (Overlay* cursor = overlays != nullptr ? overlays->getCursorOverlay() : nullptr) {
            cursor->remove2D(window);
        }
    }
    m_shownFor.clear();
    m_targetName.clear();
}

void CTooltipGuiElement::frameStarted(float timeSeconds)
{
    const OverlayManager* overlays = OverlayManager::getInstance();
    // Acts only for the overlay manager's current tooltip element and only after the delay.
    // Example: reset at 10.0 with a delay of 3 returns at 12.5 and goes on at 13.0.
    if (isTemplate() || overlays == nullptr || overlays->getToolTipElement() != this
        || timeSeconds - m_startTime < m_delay) {
        return;
    }
    // The window is hidden at once and only shown again by place; a non-null result also moved
    // m_targetName to the new element.
    GuiElement* window = prepare(false);
    if (window != nullptr) {
        window->hide();
    }
    GuiElement* s = getTarget();
    // Once the mouse leaves the target, or the target hides, the tooltip goes and the delay
    // restarts.
    if (s != nullptr && (!s->isVisible() || !s->contains(m_mouseX, m_mouseY))) {
        reset();
        return;
    }
    // Null here while the target still holds the mouse means its tooltip is already showing, so it
    // stays.
    if (window == nullptr) {
        return;
    }
    float a = m_mouseX;
    float b = m_mouseY;
    bool inPixels = false;
    // TT_RIGHT anchors at the target's top right corner in the target's own metrics; otherwise the
    // mouse position is passed as not in pixels, so place treats it as viewport fractions.
    if (s != nullptr && s->getToolTipType() == TT_RIGHT) {
        inPixels = s->getMetricsMode() == GMM_PIXELS;
        a = s->_getDerivedLeft(inPixels) + s->getWidth();
        b = s->_getDerivedTop(inPixels);
    }
    // Taken before reset, which clears the names; it is stored only when place really showed the
    // window.
    const std::string owner = s != nullptr ? s->getName() : std::string();
    reset();
    place(window, a, b, inPixels);
    if (m_shown != nullptr) {
        m_shownFor = owner;
    }
}

void CTooltipGuiElement::place(GuiElement* window, float a, float b, bool anchorInPixels)
{
    // While a button is held nothing shows and m_shown stays null.
    if (m_mouseDown) {
        return;
    }
    m_shown = window;
    const auto vw = static_cast<float>(viewportWidth());
    const auto vh = static_cast<float>(viewportHeight());
    const bool windowInPixels = window->getMetricsMode() == GMM_PIXELS;
    // The anchor is brought into the window's metrics. Example: a pixel window, anchor 0.5, 0.5
    // and an 800 by 600 viewport give 400, 300, then 432, 332 with the offset.
    if (!windowInPixels && anchorInPixels && vw > 0.0f && vh > 0.0f) {
        a /= vw;
        b /= vh;
    } else if (windowInPixels && !anchorInPixels) {
        a *= vw;
        b *= vh;
    }
    // The offset is pixels; a relative window gets it as viewport fractions.
    float x = a + (windowInPixels || vw <= 0.0f ? kOffset : kOffset / vw);
    float y = b + (windowInPixels || vh <= 0.0f ? kOffset : kOffset / vh);
    const float right = windowInPixels ? vw : 1.0f;
    const float bottom = windowInPixels ? vh : 1.0f;
    // Pulled back inside the viewport: a 200-wide window at x 700 in 800 pixels moves to 600; a
    // window larger than the viewport is then held at 0, keeping its top left visible.
    if (x + window->getWidth() > right) {
        x = right - window->getWidth();
    }
    if (y + window->getHeight() > bottom) {
        y = bottom - window->getHeight();
    }
    x = x < 0.0f ? 0.0f : x;
    y = y < 0.0f ? 0.0f : y;
    window->setPosition(x, y);
    window->show();
    OverlayManager* overlays = OverlayManager::getInstance();
    if (Overlay* cursor = overlays != nullptr ? overlays->getCursorOverlay() : nullptr) {
        // Removing first means a window already in the cursor overlay is not added a second time.
        cursor->remove2D(window);
        cursor->add2D(window);
    }
}

void CTooltipGuiElement::noteMovement(const MouseEvent* event)
{
    // An event with x2, y2 and z2 all zero neither moves the stored position nor restarts the
    // delay.
    if (event == nullptr || (event->x2 == 0.0f && event->y2 == 0.0f && event->z2 == 0.0f)) {
        return;
    }
    m_mouseX = event->x;
    m_mouseY = event->y;
    reset();
}

void CTooltipGuiElement::mouseMoved(MouseEvent* event)
{
    noteMovement(event);
}

void CTooltipGuiElement::mouseDragged(MouseEvent* event)
{
    noteMovement(event);
}

void CTooltipGuiElement::mouseClicked(MouseEvent*)
{
    reset();
}

void CTooltipGuiElement::mouseEntered(MouseEvent*)
{
    reset();
}

void CTooltipGuiElement::mouseExited(MouseEvent*)
{
    reset();
}

void CTooltipGuiElement::mousePressed(MouseEvent* event)
{
    reset();
    // Only a single-click press counts as held; a double-click press leaves the flag false.
    m_mouseDown = event != nullptr && event->clickCount == 1;
}

void CTooltipGuiElement::mouseReleased(MouseEvent*)
{
    reset();
    m_mouseDown = false;
}

} // namespace gui_elements
