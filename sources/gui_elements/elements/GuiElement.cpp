/*
 * Base of every GUI element. It keeps its position and size both as fractions of the viewport and
 * as pixels, together with alignment and metrics mode, and it finds its absolute place by reading
 * its parent's derived position. Setters only store values and raise the position or geometry
 * dirty flag. The per-frame _update then resolves position, rebuilds geometry through the virtual
 * updatePositionGeometry and steps the blinking lighting child. Events are filtered by visibility,
 * transparency and the enabled state before they reach the listeners, which may play sounds looked
 * up in the element's sound table. The file also registers the shared parameter entries and
 * animates multi-frame textures.
 */
#include "gui_elements/elements/GuiElement.h"

#include "gui_elements/GuiClock.h"
#include "gui_elements/GuiTypes.h"
#include "gui_elements/containers/GuiContainer.h"
#include "gui_elements/elements/GuiElementCommands.h"
#include "gui_elements/events/EventListener.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/materials/Material.h"
#include "gui_elements/materials/MaterialManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"

#include <cmath>

namespace gui_elements {

// Rounds half away from zero, then wraps into the signed 16-bit range: 2.5 gives 3, -2.5 gives -3,
// 40000 gives -25536, and NaN or infinity gives 0.
float roundToPixel(float value)
{
    if (!std::isfinite(value)) {
        return 0.0f;
    }
    double whole
        = std::trunc(value >= 0.0f ? static_cast<double>(value) + 0.5 : static_cast<double>(value) - 0.5);
    // The pixel values are 16-bit on disk and in the old code: wrap as they did.
    double wrapped = std::fmod(whole, 65536.0);
    if (wrapped >= 32768.0) {
        wrapped -= 65536.0;
    } else if (wrapped < -32768.0) {
        wrapped += 65536.0;
    }
    return static_cast<float>(wrapped);
}

GuiElement::GuiElement(const std::string& name)
    : QCC::FlagObject<uint32_t>(kNewElementFlags)
    , m_name(name)
{
}

GuiElement::~GuiElement() = default;

// Returns 0 when there is no overlay manager, so callers test for a positive size before dividing.
int32_t GuiElement::viewportWidth()
{
    const OverlayManager* manager = OverlayManager::getInstance();
    return manager != nullptr ? manager->getViewportWidth() : 0;
}

int32_t GuiElement::viewportHeight()
{
    const OverlayManager* manager = OverlayManager::getInstance();
    return manager != nullptr ? manager->getViewportHeight() : 0;
}

void GuiElement::addBaseParameters()
{
    // One shared command object per parameter, living as long as the program, since the dictionary
    // keeps pointers to them.
    static const GuiElementCommands::CmdLeft cmdLeft;
    static const GuiElementCommands::CmdTop cmdTop;
    static const GuiElementCommands::CmdWidth cmdWidth;
    static const GuiElementCommands::CmdHeight cmdHeight;
    static const GuiElementCommands::CmdMaterial cmdMaterial;
    static const GuiElementCommands::CmdCaption cmdCaption;
    static const GuiElementCommands::CmdMetricsMode cmdMetricsMode;
    static const GuiElementCommands::CmdHorizontalAlign cmdHorizontalAlign;
    static const GuiElementCommands::CmdVerticalAlign cmdVerticalAlign;
    static const GuiElementCommands::CmdToolTip cmdToolTip;
    static const GuiElementCommands::CmdVisible cmdVisible;
    static const GuiElementCommands::CmdEvTransparent cmdEvTransparent;
    static const GuiElementCommands::CmdEnable cmdEnable;
    static const GuiElementCommands::CmdToolTipType cmdToolTipType;
    static const GuiElementCommands::CmdContainsRadius cmdContainsRadius;
    static const GuiElementCommands::CmdOffsByPress cmdOffsByPress;
    static const GuiElementCommands::CmdSndFx cmdSndFx;

    ParamDictionary* dictionary = getParamDictionary();
    if (dictionary == nullptr) {
        return;
    }
    dictionary->addParameters({
        { "left", "The position of the left border of the gui element.", PT_REAL, &cmdLeft },
        { "top", "The position of the top border of the gui element.", PT_REAL, &cmdTop },
        { "width", "The width of the element.", PT_REAL, &cmdWidth },
        { "height", "The height of the element.", PT_REAL, &cmdHeight },
        { "material", "The name of the material to use.", PT_STRING, &cmdMaterial },
        { "caption", "The element caption, if supported.", PT_STRING, &cmdCaption },
        { "metrics_mode", "The type of metrics to use, either 'relative' to the screen, or 'pixels'.",
            PT_STRING, &cmdMetricsMode },
        { "horz_align", "The horizontal alignment, 'left', 'right' or 'center'.", PT_STRING,
            &cmdHorizontalAlign },
        { "vert_align", "The vertical alignment, 'top', 'bottom' or 'center'.", PT_STRING,
            &cmdVerticalAlign },
        { "tooltip", "Tooltip text of the element.", PT_STRING, &cmdToolTip },
        { "visible", "Initial visibility of element, either 'true' or 'false' (default true).", PT_STRING,
            &cmdVisible },
        { "event_transparent", "Event transparent for element.", PT_STRING, &cmdEvTransparent },
        { "enable", "Enable element.", PT_STRING, &cmdEnable },
        { "tooltip_type", "", PT_STRING, &cmdToolTipType },
        { "contain_radius", "", PT_REAL, &cmdContainsRadius },
        { "offset_by_press", "", PT_BOOL, &cmdOffsByPress },
        { "sound", "", PT_STRING, &cmdSndFx },
    });
}

void GuiElement::updateLighting()
{
    const uint32_t now = guiTickCount();
    // Unsigned subtraction keeps elapsed times right across a tick-counter wrap. A duration of 0
    // means the blink never ends; once the duration is over, the child is hidden and clearing the
    // flag stops _update from calling here.
    if (m_blinkDuration != 0 && now - m_blinkStart >= m_blinkDuration) {
        if (m_lightingChild != nullptr) {
            m_lightingChild->hide();
        }
        setFlag(GEF_LIGHTING, false);
        return;
    }
    // With a 500 ms interval, the lighting child flips between shown and hidden at most once every
    // 500 ms; the toggle time moves on even when there is no child.
    if (now - m_lastBlinkToggle >= m_blinkInterval) {
        m_lastBlinkToggle = now;
        if (m_lightingChild == nullptr) {
            return;
        }
        if (m_lightingChild->isVisible()) {
            m_lightingChild->hide();
        } else {
            m_lightingChild->show();
        }
    }
}

bool GuiElement::translateTexts()
{
    const OverlayManager* manager = OverlayManager::getInstance();
    // Nothing changes and false is returned unless a translator exists and translate-on-create is
    // set.
    if (manager == nullptr || manager->getTextTranslator() == nullptr || !manager->isTranslateOnCreate()) {
        return false;
    }
    gui_types::StringInterface* translator = manager->getTextTranslator();
    m_toolTip = translator->getTextW(m_toolTip);
    // The caption is read through getCaption, so a subclass's caption is the one that gets
    // translated.
    m_caption = translator->getTextW(getCaption());
    return true;
}

void GuiElement::show()
{
    setFlag(GEF_VISIBLE, true);
}

void GuiElement::hide()
{
    // Hover is cleared here because processEvent drops every event for a hidden element, so no
    // exit event would ever arrive.
    m_mouseOver = false;
    setFlag(GEF_VISIBLE, false);
}

void GuiElement::setEnabled(bool enabled)
{
    setFlag(GEF_ENABLED, enabled);
    // A disabled element gets no mouse events, so the exit event that would clear hover cannot
    // come either.
    if (!enabled) {
        m_mouseOver = false;
    }
}

float GuiElement::_getDerivedLeft(bool inPixels)
{
    if (testFlag(GEF_POSITION_DIRTY)) {
        _updateFromParent();
    }
    // Pixels are returned only for elements in pixel mode; a relative element returns its fraction
    // even when pixels are asked for. A derived left of 0.25 in an 800-pixel viewport gives 200.
    if (inPixels && m_metricsMode == GMM_PIXELS) {
        return m_derivedLeft * static_cast<float>(viewportWidth());
    }
    return m_derivedLeft;
}

float GuiElement::_getDerivedTop(bool inPixels)
{
    if (testFlag(GEF_POSITION_DIRTY)) {
        _updateFromParent();
    }
    if (inPixels && m_metricsMode == GMM_PIXELS) {
        return m_derivedTop * static_cast<float>(viewportHeight());
    }
    return m_derivedTop;
}

void GuiElement::setMaterialName(const std::string& name)
{
    m_materialName = name;
    m_firstTextureUnit = nullptr;
    MaterialManager* materials = MaterialManager::getInstance();
    // With no manager or an unknown name, both material and texture unit stay null, which turns
    // off frame animation here and texturing in panels.
    m_material = materials != nullptr ? materials->getMaterial(name) : nullptr;
    if (m_material == nullptr) {
        return;
    }
    // The GUI draws without depth; the material is the element's look only.
    m_material->disableDepthCheck();
    m_firstTextureUnit = m_material->getFirstTextureUnit();
}

void GuiElement::_positionsOutOfDate()
{
    setFlag(GEF_GEOMETRY_DIRTY, true);
}

void GuiElement::_update()
{
    // Position is resolved first, so updatePositionGeometry works from fresh derived values; the
    // geometry flag is cleared only after the rebuild.
    _updateFromParent();
    if (testFlag(GEF_GEOMETRY_DIRTY)) {
        updatePositionGeometry();
        setFlag(GEF_GEOMETRY_DIRTY, false);
    }
    if (testFlag(GEF_LIGHTING)) {
        updateLighting();
    }
}

void GuiElement::_updateFromParent()
{
    const OverlayManager* manager = OverlayManager::getInstance();
    const bool viewportChanged = manager != nullptr && manager->isViewportChanged();
    // Pixel values become fractions when they changed or the viewport changed: a pixel left of 200
    // in an 800-pixel viewport gives 0.25. With no viewport, the raw pixel numbers are copied as
    // they are.
    if (m_metricsMode == GMM_PIXELS && (testFlag(GEF_POSITION_DIRTY) || viewportChanged)) {
        const int32_t width = viewportWidth();
        const int32_t height = viewportHeight();
        if (width > 0 && height > 0) {
            const auto w = static_cast<float>(width);
            const auto h = static_cast<float>(height);
            m_relativeLeft = m_pixelLeft / w;
            m_relativeWidth = m_pixelWidth / w;
            m_relativeTop = m_pixelTop / h;
            m_relativeHeight = m_pixelHeight / h;
        } else {
            m_relativeLeft = m_pixelLeft;
            m_relativeWidth = m_pixelWidth;
            m_relativeTop = m_pixelTop;
            m_relativeHeight = m_pixelHeight;
        }
        setFlag(GEF_GEOMETRY_DIRTY, true);
    }

    float leftEdge = 0.0f;
    float topEdge = 0.0f;
    float rightEdge = 1.0f;
    float bottomEdge = 1.0f;
    if (m_parent != nullptr) {
        // The parent's derived values are read through its getters, which refresh the parent first
        // when it is dirty, so a whole chain of dirty ancestors resolves top-down.
        leftEdge = m_parent->_getDerivedLeft(false);
        topEdge = m_parent->_getDerivedTop(false);
        rightEdge = leftEdge + m_parent->getRelativeWidth();
        bottomEdge = topEdge + m_parent->getRelativeHeight();
    }
    switch (m_horizontalAlignment) {
    case GHA_LEFT:
        m_derivedLeft = leftEdge + m_relativeLeft;
        break;
    case GHA_CENTER:
        // The offset counts from the parent's midpoint: a parent spanning 0.2 to 0.6 with
        // relativeLeft -0.1 places the element at 0.3.
        m_derivedLeft = m_relativeLeft + 0.5f * (leftEdge + rightEdge);
        break;
    case GHA_RIGHT:
        // Right alignment counts from the parent's right edge, so a negative offset puts the
        // element inside the parent.
        m_derivedLeft = rightEdge + m_relativeLeft;
        break;
    // An unknown alignment value keeps the derived position from before.
    default:
        break;
    }
    switch (m_verticalAlignment) {
    case GVA_TOP:
        m_derivedTop = topEdge + m_relativeTop;
        break;
    case GVA_CENTER:
        m_derivedTop = m_relativeTop + 0.5f * (topEdge + bottomEdge);
        break;
    case GVA_BOTTOM:
        m_derivedTop = bottomEdge + m_relativeTop;
        break;
    default:
        break;
    }
    setFlag(GEF_POSITION_DIRTY, false);
}

void GuiElement::_notifyParent(GuiContainer* parent, Overlay* overlay)
{
    m_parent = parent;
    m_overlay = overlay;
    // A new parent makes the derived position stale, so the next read recomputes it.
    setFlag(GEF_POSITION_DIRTY, true);
}

void GuiElement::_notifyZOrder(uint16_t& counter)
{
    const uint32_t overlayZ = m_overlay != nullptr ? m_overlay->getZOrder() : 0;
    // The overlay's z goes in the high 16 bits and the running counter in the low bits: overlay 3
    // with counter 5 gives 196613. The counter is shared across the subtree walk, so later
    // elements sort above earlier ones.
    m_zOrder = (overlayZ << 16) + counter;
    ++counter;
}

void GuiElement::setCaption(const WString& caption)
{
    // An unchanged caption skips the geometry rebuild.
    if (caption == m_caption) {
        return;
    }
    m_caption = caption;
    _positionsOutOfDate();
}

void GuiElement::setMetricsMode(int32_t mode)
{
    if (mode == m_metricsMode) {
        return;
    }
    m_metricsMode = mode;
    // Entering pixel mode turns the current relative values into pixel values through
    // roundToPixel; going back to relative keeps the relative fields as they are.
    if (mode == GMM_PIXELS) {
        m_pixelLeft = roundToPixel(m_relativeLeft);
        m_pixelTop = roundToPixel(m_relativeTop);
        m_pixelWidth = roundToPixel(m_relativeWidth);
        m_pixelHeight = roundToPixel(m_relativeHeight);
    }
    markPositionChanged();
}

void GuiElement::setHorizontalAlignment(int32_t alignment)
{
    m_horizontalAlignment = alignment;
    _positionsOutOfDate();
}

void GuiElement::setVerticalAlignment(int32_t alignment)
{
    m_verticalAlignment = alignment;
    _positionsOutOfDate();
}

bool GuiElement::contains(float x, float y) const
{
    // The rectangle is half-open: its left and top edges count as inside, its right and bottom
    // edges do not.
    const bool inside = m_derivedLeft <= x && x < m_derivedLeft + m_relativeWidth && m_derivedTop <= y
        && y < m_derivedTop + m_relativeHeight;
    // Any positive contain radius switches to a circle test; the circle's radius is half the
    // element's width.
    if (m_containRadius <= 0.0f || !inside) {
        return inside;
    }
    // A circle as wide as the element, measured in pixels.
    const int32_t width = viewportWidth();
    const int32_t height = viewportHeight();
    // Vertical distance is scaled by viewport height over width (0.75 for 800 by 600), so the
    // shape is round in pixels rather than in fractions.
    const float aspect
        = width > 0 && height > 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.0f;
    const float radius = 0.5f * m_relativeWidth;
    const float dx = std::fabs(x - m_derivedLeft - radius);
    const float dy = std::fabs(y - m_derivedTop - 0.5f * m_relativeHeight) * aspect;
    return dx * dx + dy * dy < radius * radius;
}

GuiElement* GuiElement::findElementAt(float x, float y, bool skipTransparent)
{
    // Event-transparent elements are hidden from hit tests only when the caller asks to skip them.
    if (skipTransparent && isEventTransparent()) {
        return nullptr;
    }
    return contains(x, y) ? this : nullptr;
}

GuiElement* GuiElement::pickElementAt(float x, float y, bool skipTransparent)
{
    return findElementAt(x, y, skipTransparent);
}

void GuiElement::_updateRenderQueue(GuiRenderQueue&)
{
    // Only textures with two or more frames animate, and the queue goes unused here.
    if (m_firstTextureUnit == nullptr || m_firstTextureUnit->getFrameCount() <= 1) {
        return;
    }
    const uint32_t now = guiTickCount();
    // A frame advances once more time than the unit's frame time has passed, then wraps: with 3
    // frames it steps 0, 1, 2, 0.
    if (m_firstTextureUnit->getFrameTime() < static_cast<float>(now - m_lastFrameChange)) {
        m_animationFrame
            = m_animationFrame + 1 >= m_firstTextureUnit->getFrameCount() ? 0 : m_animationFrame + 1;
        m_lastFrameChange = now;
    }
}

void GuiElement::processEvent(GuiEvent* event)
{
    // Null, hidden, already consumed and event-transparent events stop here, before any listener
    // sees them.
    if (event == nullptr || !testFlag(GEF_VISIBLE) || event->consumed || isEventTransparent()) {
        return;
    }
    switch (event->id) {
    case ME_CLICKED:
    case ME_PRESSED:
    case ME_RELEASED:
    case ME_ENTERED:
    case ME_EXITED:
    case ME_DRAG_ENTERED:
    case ME_DRAG_EXITED:
    case ME_DRAG_DROPPED:
        // Button and enter/exit events reach the listener only while enabled and only when the
        // event really is a MouseEvent.
        if (isEnabled()) {
            if (auto* mouse = dynamic_cast<MouseEvent*>(event)) {
                fireMouseEvent(mouse);
            }
        }
        break;
    case ME_MOVED:
    case ME_WHEEL:
    case ME_DRAGGED:
    case ME_DRAG_MOVED:
        // Motion, wheel and drag-motion events are passed on whether or not the element is
        // enabled.
        deliverMotionEvent(event);
        break;
    case AE_PERFORMED:
        if (isEnabled() && m_actionListener != nullptr) {
            // The event is down-cast with dynamic_cast, so the listener gets null when the event
            // is not an ActionEvent.
            m_actionListener->actionPerformed(dynamic_cast<ActionEvent*>(event));
        }
        break;
    default:
        break;
    }
}

void GuiElement::fireMouseEvent(MouseEvent* event)
{
    if (m_mouseListener == nullptr) {
        return;
    }
    const OverlayManager* manager = OverlayManager::getInstance();
    // Sounds are optional; without a player, only the listeners run.
    gui_types::MediaCenter* sounds = manager != nullptr ? manager->getSoundPlayer() : nullptr;
    switch (event->id) {
    case ME_CLICKED:
        m_mouseListener->mouseClicked(event);
        break;
    case ME_PRESSED:
        m_mouseListener->mousePressed(event);
        if (sounds != nullptr) {
            // The press sound plays even when the table has no "press" entry, in which case
            // getSound yields an empty key.
            sounds->playGuiSound(getSound("press"), false, 1.0f);
        }
        break;
    case ME_RELEASED:
        m_mouseListener->mouseReleased(event);
        break;
    case ME_ENTERED:
        // Hover is set before the listener runs, so the listener already sees the element as
        // hovered.
        m_mouseOver = true;
        m_mouseListener->mouseEntered(event);
        if (sounds != nullptr && !m_sounds.empty()) {
            sounds->playGuiSound(getSound("enter"), false, 1.0f);
        }
        break;
    case ME_EXITED:
        m_mouseOver = false;
        m_mouseListener->mouseExited(event);
        break;
    case ME_DRAG_ENTERED:
        m_mouseOver = true;
        m_mouseListener->mouseDragEntered(event);
        break;
    case ME_DRAG_EXITED:
        m_mouseOver = false;
        m_mouseListener->mouseDragExited(event);
        break;
    case ME_DRAG_DROPPED:
        m_mouseListener->mouseDragDropped(event);
        break;
    default:
        break;
    }
}

float GuiElement::getLeft() const
{
    // Each getter returns the value kept for the current metrics mode: pixels in pixel mode,
    // fractions otherwise.
    return m_metricsMode == GMM_PIXELS ? m_pixelLeft : m_relativeLeft;
}

float GuiElement::getTop() const
{
    return m_metricsMode == GMM_PIXELS ? m_pixelTop : m_relativeTop;
}

float GuiElement::getWidth() const
{
    return m_metricsMode == GMM_PIXELS ? m_pixelWidth : m_relativeWidth;
}

float GuiElement::getHeight() const
{
    return m_metricsMode == GMM_PIXELS ? m_pixelHeight : m_relativeHeight;
}

PositionTarget* GuiElement::getPositionTargetParent() const
{
    return m_parent != nullptr ? static_cast<GuiElement*>(m_parent)->asPositionTarget() : nullptr;
}

void GuiElement::markPositionChanged()
{
    // Both flags are needed: the position flag refreshes the derived values and the geometry flag
    // rebuilds the vertices in _update.
    setFlag(GEF_POSITION_DIRTY, true);
    _positionsOutOfDate();
}

bool GuiElement::storeCoordinate(float value, float& pixel, float& relative)
{
    // Only the field for the current mode is written, and the result tells whether anything
    // changed. In pixel mode the value is rounded first, so after 10.2 a later 10.4 also rounds to
    // 10 and reports no change.
    if (m_metricsMode == GMM_PIXELS) {
        const float rounded = roundToPixel(value);
        if (rounded == pixel) {
            return false;
        }
        pixel = rounded;
        return true;
    }
    if (value == relative) {
        return false;
    }
    relative = value;
    return true;
}

void GuiElement::setLeft(float left)
{
    if (storeCoordinate(left, m_pixelLeft, m_relativeLeft)) {
        markPositionChanged();
    }
}

void GuiElement::setTop(float top)
{
    if (storeCoordinate(top, m_pixelTop, m_relativeTop)) {
        markPositionChanged();
    }
}

void GuiElement::setWidth(float width)
{
    if (storeCoordinate(width, m_pixelWidth, m_relativeWidth)) {
        markPositionChanged();
    }
}

void GuiElement::setHeight(float height)
{
    if (storeCoordinate(height, m_pixelHeight, m_relativeHeight)) {
        markPositionChanged();
    }
}

void GuiElement::setPosition(float left, float top)
{
    // Both coordinates are stored before one combined mark, so a move marks the element only once.
    const bool leftChanged = storeCoordinate(left, m_pixelLeft, m_relativeLeft);
    const bool topChanged = storeCoordinate(top, m_pixelTop, m_relativeTop);
    if (leftChanged || topChanged) {
        markPositionChanged();
    }
}

void GuiElement::setDimensions(float width, float height)
{
    const bool widthChanged = storeCoordinate(width, m_pixelWidth, m_relativeWidth);
    const bool heightChanged = storeCoordinate(height, m_pixelHeight, m_relativeHeight);
    if (widthChanged || heightChanged) {
        markPositionChanged();
    }
}

bool GuiElement::isVisible() const
{
    if (!testFlag(GEF_VISIBLE)) {
        return false;
    }
    // Visible means the element's own flag is set, every ancestor is visible and the overlay is
    // shown; an element with no overlay counts as shown.
    if (m_parent != nullptr && !static_cast<const GuiElement*>(m_parent)->isVisible()) {
        return false;
    }
    return m_overlay == nullptr || m_overlay->isShown();
}

void GuiElement::setLighting(bool on)
{
    if (on) {
        m_blinkStart = guiTickCount();
        m_lastBlinkToggle = m_blinkStart;
        if (m_lightingChild != nullptr) {
            m_lightingChild->show();
        }
    } else if (m_lightingChild != nullptr) {
        m_lightingChild->hide();
    }
    // The flag is raised only when a lighting child exists, so without one _update never runs the
    // blink; switching on also restarts both blink timers.
    setFlag(GEF_LIGHTING, on && m_lightingChild != nullptr);
}

// New timings take effect at the next updateLighting call, and a duration of 0 means the blink
// never ends.
void GuiElement::setBlinkTiming(uint32_t intervalMs, uint32_t durationMs)
{
    m_blinkInterval = intervalMs;
    m_blinkDuration = durationMs;
}

bool GuiElement::bringToFront()
{
    // A child is reordered inside its parent; a root element is reordered in its overlay; an
    // element with neither returns false.
    if (m_parent != nullptr) {
        return m_parent->bringChildToFront(this);
    }
    if (m_overlay != nullptr) {
        return m_overlay->bringToFront(this);
    }
    return false;
}

void GuiElement::copyFromTemplate(GuiElement* source, bool namedAfterThis)
{
    if (source == nullptr) {
        return;
    }
    // Parameters are copied first; children are copied only when both the source and this element
    // are containers.
    source->copyParametersTo(this);
    if (source->isContainer() && isContainer()) {
        static_cast<GuiContainer*>(this)->copyChildrenFromTemplate(
            static_cast<GuiContainer*>(source), namedAfterThis);
    }
}

const std::string& GuiElement::getSound(const std::string& eventName) const
{
    // Missing events yield a reference to one static empty string, which stays valid for the
    // caller.
    static const std::string none;
    auto it = m_sounds.find(eventName);
    return it != m_sounds.end() ? it->second : none;
}

void GuiElement::setSound(const std::string& eventName, const std::string& soundKey)
{
    m_sounds[eventName] = soundKey;
}

std::string GuiElement::getSoundTableText() const
{
    std::string text;
    for (const auto& [name, key] : m_sounds) {
        // Each entry is written as "name|key|", so enter with key a gives "enter|a|".
        text += name + "|" + key + "|";
    }
    return text;
}

} // namespace gui_elements
