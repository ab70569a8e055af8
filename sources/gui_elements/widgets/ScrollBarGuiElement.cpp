/*
 * Implements the scroll bar. The template setters build the up and down buttons and the thumb as
 * child parts, setMaterialName adds a transparent track panel, and layoutParts places them along
 * the bar's longer side. The position changes through button clicks (actionPerformed), held
 * buttons (the auto-repeat in _update), thumb drags and track presses (dragTo), or ensureVisible;
 * each path ends in fireScrollEvent, which hands the event to the scroll listener through
 * processEvent. The bar registers itself as a listener on each part, and every drop helper
 * unregisters before destroying the part. CScrollBarMotionListener turns wheel movement over a bar
 * into a scroll event without moving the bar.
 */
#include "gui_elements/widgets/ScrollBarGuiElement.h"

#include "foundation/text/ValueConversions.h"
#include "gui_elements/GuiClock.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/events/GuiPressable.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"

#include <algorithm>
#include <cmath>

namespace gui_elements {

const char* const ScrollBarGuiElement::TypeName = "ScrollBar";
float ScrollBarGuiElement::s_maxThumbLength = -1.0f;

namespace {

// Relative metrics take the buttons as square on a 4:3 screen when dragging.
constexpr float kRelativeDragFactor = 1.3333334f;

} // namespace

// Parameter command for "up_button": it reads and writes through the template getter and setter,
// so setting the parameter builds the button part at once.
class ScrollBarGuiElement::CmdUpButton final : public CCmdString<ScrollBarGuiElement> {
public:
    CmdUpButton()
        : CCmdString(&ScrollBarGuiElement::getUpButtonTemplate, &ScrollBarGuiElement::setUpButtonTemplate)
    {
    }
};

class ScrollBarGuiElement::CmdDownButton final : public CCmdString<ScrollBarGuiElement> {
public:
    CmdDownButton()
        : CCmdString(&ScrollBarGuiElement::getDownButtonTemplate, &ScrollBarGuiElement::setDownButtonTemplate)
    {
    }
};

class ScrollBarGuiElement::CmdScrollBit final : public CCmdString<ScrollBarGuiElement> {
public:
    CmdScrollBit()
        : CCmdString(&ScrollBarGuiElement::getScrollBitTemplate, &ScrollBarGuiElement::setScrollBitTemplate)
    {
    }
};

// Writing "scroll_bit_size" sets both axes through setScrollBitSize; reading it gives only the
// size along the bar's current orientation.
class ScrollBarGuiElement::CmdScrollBitSize final : public CCmdFloat<ScrollBarGuiElement> {
public:
    CmdScrollBitSize()
        : CCmdFloat(&ScrollBarGuiElement::getScrollBitSize, &ScrollBarGuiElement::setScrollBitSize)
    {
    }
};

class ScrollBarGuiElement::CmdScrollBitSizeX final : public CCmdFloat<ScrollBarGuiElement> {
public:
    CmdScrollBitSizeX()
        : CCmdFloat(&ScrollBarGuiElement::getScrollBitSizeX, &ScrollBarGuiElement::setScrollBitSizeX)
    {
    }
};

class ScrollBarGuiElement::CmdScrollBitSizeY final : public CCmdFloat<ScrollBarGuiElement> {
public:
    CmdScrollBitSizeY()
        : CCmdFloat(&ScrollBarGuiElement::getScrollBitSizeY, &ScrollBarGuiElement::setScrollBitSizeY)
    {
    }
};

ScrollBarGuiElement::ScrollBarGuiElement(const std::string& name)
    : BorderPanelGuiElement(name)
{
    m_typeName = TypeName;
    // Parameters are registered only when createParamDictionary returns true; the qualified call
    // names this class's version explicitly.
    if (createParamDictionary("ScrollBarGuiElement")) {
        ScrollBarGuiElement::addBaseParameters();
    }
}

ScrollBarGuiElement::~ScrollBarGuiElement()
{
    // The track is made unregistered; nobody else frees it.
    dropTrack();
    // setScrollBitTemplate registers the bar as its own mouse listener, so that entry is removed
    // here too.
    removeMouseListener(static_cast<MouseListener*>(this));
}

void ScrollBarGuiElement::addBaseParameters()
{
    // Function-local statics: one command object per parameter, shared by every scroll bar, and
    // the dictionary entries point at them.
    static const CmdUpButton cmdUp;
    static const CmdDownButton cmdDown;
    static const CmdScrollBit cmdBit;
    static const CmdScrollBitSize cmdSize;
    static const CmdScrollBitSizeX cmdSizeX;
    static const CmdScrollBitSizeY cmdSizeY;

    BorderPanelGuiElement::addBaseParameters();
    ParamDictionary* dictionary = getParamDictionary();
    // Without a dictionary there is nowhere to register, but the border panel's parameters were
    // still added above.
    if (dictionary == nullptr) {
        return;
    }
    dictionary->addParameters({
        { "up_button", "The template of Up Button.", PT_STRING, &cmdUp },
        { "down_button", "The template of Down Button.", PT_STRING, &cmdDown },
        { "scroll_bit", "The template of Scroll Bit.", PT_STRING, &cmdBit },
        { "scroll_bit_size", "Independent scroll bit size.", PT_REAL, &cmdSize },
        { "scroll_bit_size_x", "Independent scroll bit width.", PT_REAL, &cmdSizeX },
        { "scroll_bit_size_y", "Independent scroll bit height.", PT_REAL, &cmdSizeY },
    });
}

float ScrollBarGuiElement::getScrollBitSize() const
{
    // Example: a 200 x 20 bar is horizontal and returns m_scrollBitSizeX; a 20 x 200 bar or a
    // square one returns m_scrollBitSizeY.
    return isHorizontal() ? m_scrollBitSizeX : m_scrollBitSizeY;
}

void ScrollBarGuiElement::setScrollBitSize(float size)
{
    m_scrollBitSizeX = size;
    m_scrollBitSizeY = size;
}

// Unhooks and destroys the old part, then creates the new one named "<bar>/<partName>". The new
// button's width and height overwrite the shared m_buttonLength and m_buttonThickness, so
// whichever button was made last sets both values for the up and down buttons alike. If the
// template yields nothing, it returns null and leaves those two values unchanged.
GuiElement* ScrollBarGuiElement::makeButton(
    GuiElement* old, const std::string& templateName, const char* partName)
{
    if (old != nullptr) {
        old->removeActionListener(static_cast<ActionListener*>(this));
        destroyChild(old, this, this);
    }
    GuiElement* button = createChildFromTemplate(templateName, m_name + "/" + partName, this, this);
    if (button == nullptr) {
        return nullptr;
    }
    m_buttonLength = button->getWidth();
    m_buttonThickness = button->getHeight();
    button->setCloneable(false);
    button->addActionListener(static_cast<ActionListener*>(this));
    return button;
}

void ScrollBarGuiElement::setUpButtonTemplate(const std::string& name)
{
    m_upButtonTemplate = name;
    // The name is stored even for a template or an empty name, so the dictionary getter returns
    // it; parts are never built in a template.
    if (isTemplate() || name.empty()) {
        return;
    }
    GuiElement* old = m_upButton;
    // The member is cleared before the rebuild, so the bar never points at the destroyed part; if
    // creation fails it stays null.
    m_upButton = nullptr;
    m_upButton = makeButton(old, name, "UpButton");
}

void ScrollBarGuiElement::setDownButtonTemplate(const std::string& name)
{
    m_downButtonTemplate = name;
    if (isTemplate() || name.empty()) {
        return;
    }
    GuiElement* old = m_downButton;
    m_downButton = nullptr;
    m_downButton = makeButton(old, name, "DownButton");
}

void ScrollBarGuiElement::setScrollBitTemplate(const std::string& name)
{
    m_scrollBitTemplate = name;
    if (isTemplate() || name.empty()) {
        return;
    }
    dropScrollBit();
    // Removing the listener and adding it again after the rebuild keeps repeated template changes
    // from stacking registrations on the bar.
    removeMouseListener(static_cast<MouseListener*>(this));
    m_scrollBit = createChildFromTemplate(name, m_name + "/ScrollBit", this, this);
    if (m_scrollBit != nullptr) {
        m_scrollBit->setCloneable(false);
        // The thumb needs motion events for dragging and press and release events to start and end
        // a drag.
        m_scrollBit->addMouseMotionListener(static_cast<MouseMotionListener*>(this));
        m_scrollBit->addMouseListener(static_cast<MouseListener*>(this));
    }
    addMouseListener(static_cast<MouseListener*>(this));
}

// Takes the member by reference and nulls it before unhooking and destroying, so nothing reached
// during destruction sees the old pointer.
void ScrollBarGuiElement::dropButton(GuiElement*& button)
{
    if (button == nullptr) {
        return;
    }
    GuiElement* old = button;
    button = nullptr;
    old->removeActionListener(static_cast<ActionListener*>(this));
    destroyChild(old, this, this);
}

void ScrollBarGuiElement::dropScrollBit()
{
    if (m_scrollBit == nullptr) {
        return;
    }
    GuiElement* old = m_scrollBit;
    m_scrollBit = nullptr;
    old->removeMouseMotionListener(static_cast<MouseMotionListener*>(this));
    old->removeMouseListener(static_cast<MouseListener*>(this));
    destroyChild(old, this, this);
}

// The track comes from the manager and addChild rather than a template, so it is removed by name,
// its children are destroyed, and it is deleted through the factory instead of destroyChild.
void ScrollBarGuiElement::dropTrack()
{
    if (m_track == nullptr) {
        return;
    }
    GuiElement* track = m_track;
    m_track = nullptr;
    track->removeMouseListener(static_cast<MouseListener*>(this));
    removeChild(track->getName());
    track->destroyChildren();
    GuiManager::deleteThroughFactory(track);
}

void ScrollBarGuiElement::destroyChildren()
{
    // Parts go first, each unhooked from the bar, so the base class's pass over the remaining
    // children meets no part the bar still points to.
    dropButton(m_upButton);
    dropButton(m_downButton);
    dropTrack();
    dropScrollBit();
    removeMouseListener(static_cast<MouseListener*>(this));
    BorderPanelGuiElement::destroyChildren();
}

void ScrollBarGuiElement::setEnabled(bool enabled)
{
    if (isTemplate()) {
        return;
    }
    setFlag(GEF_ENABLED, enabled);
    if (!enabled) {
        // A disabled bar drops its hover state. The buttons follow the enabled flag, but the thumb
        // is hidden or shown rather than disabled.
        m_mouseOver = false;
    }
    if (m_upButton != nullptr) {
        m_upButton->setEnabled(enabled);
    }
    if (m_downButton != nullptr) {
        m_downButton->setEnabled(enabled);
    }
    if (m_scrollBit != nullptr) {
        if (enabled) {
            m_scrollBit->show();
        } else {
            m_scrollBit->hide();
        }
    }
}

void ScrollBarGuiElement::setMaterialName(const std::string& name)
{
    GuiElement::setMaterialName(name);
    // Texture geometry is refreshed both before and after the track is sized, because the track is
    // added and resized in between.
    updateTextureGeometry();
    if (!isTemplate() && m_track == nullptr) {
        GuiManager* gm = GuiManager::getInstance();
        m_track = gm != nullptr ? gm->createElement(PanelGuiElement::TypeName, m_name + "_scrollline_0")
                                : nullptr;
        if (m_track != nullptr) {
            m_track->addMouseListener(static_cast<MouseListener*>(this));
            m_track->setCloneable(false);
            m_track->setMetricsMode(m_metricsMode);
            addChild(m_track);
        }
    }
    if (m_track != nullptr) {
        // The track first covers the whole bar at (0, 0) and is transparent, so it only catches
        // presses; _update later narrows it to the span between the buttons.
        m_track->setDimensions(getWidth(), getHeight());
        m_track->setPosition(0.0f, 0.0f);
        static_cast<PanelGuiElement*>(m_track)->setTransparent(true);
    }
    updateTextureGeometry();
}

void ScrollBarGuiElement::updatePositionGeometry()
{
    BorderPanelGuiElement::updatePositionGeometry();
    // Without any part there is nothing to lay out.
    if (m_upButton != nullptr || m_downButton != nullptr || m_scrollBit != nullptr) {
        layoutParts();
    }
}

// Horizontal (w > h): the up button sits at the left edge and the down button at w -
// m_buttonLength, both stretched to full height, and the thumb starts after one button length
// inside the top and bottom borders. Vertical: both buttons span the inner width (e.g. w 20 with
// borders of 2 gives 16; the whole width when borders are off), with up at the top border and down
// ending at the bottom border. The thumb starts one button thickness down. Finally the thumb is
// placed for the current position.
void ScrollBarGuiElement::layoutParts()
{
    const float w = getWidth();
    const float h = getHeight();
    if (w > h) {
        if (m_upButton != nullptr) {
            m_upButton->setPosition(0.0f, 0.0f);
            m_upButton->setHeight(h);
        }
        if (m_downButton != nullptr) {
            m_downButton->setPosition(w - m_buttonLength, 0.0f);
            m_downButton->setHeight(h);
        }
        if (m_scrollBit != nullptr) {
            m_scrollBit->setPosition(m_buttonLength, getTopBorderSize());
            m_scrollBit->setHeight(h - getTopBorderSize() - getBottomBorderSize());
        }
        placeThumbHorizontal();
        return;
    }
    const float inner = isBorderEnabled() ? w - getLeftBorderSize() - getRightBorderSize() : w;
    if (m_upButton != nullptr) {
        m_upButton->setPosition(getLeftBorderSize(), getTopBorderSize());
        m_upButton->setDimensions(inner, m_buttonThickness);
    }
    if (m_downButton != nullptr) {
        m_downButton->setPosition(getLeftBorderSize(), h - m_buttonThickness - getBottomBorderSize());
        m_downButton->setDimensions(inner, m_buttonThickness);
    }
    if (m_scrollBit != nullptr) {
        m_scrollBit->setPosition(getLeftBorderSize(), m_buttonThickness);
        m_scrollBit->setWidth(inner);
    }
    placeThumbVertical();
}

// Negative means proportional and gives 0. Values below 1 are divided by the viewport, giving 0
// when the viewport is not positive. Values of 1 and above are returned as they are, e.g. 24 stays
// 24.
float ScrollBarGuiElement::fixedSize(float size, int32_t viewport) const
{
    if (size < 0.0f) {
        return 0.0f;
    }
    if (size < 1.0f) {
        return viewport > 0 ? size / static_cast<float>(viewport) : 0.0f;
    }
    return size;
}

void ScrollBarGuiElement::placeThumbHorizontal()
{
    if (isTemplate() || m_scrollBit == nullptr) {
        return;
    }
    // The track is the width minus both button lengths. Example: width 200 with buttons 20 gives a
    // track of 160. With range 11 and position 5, travel = 5 / 10 = 0.5. A proportional thumb (f =
    // 0) then gets left 20 + 160 * 0.5 = 100 and width 160 * page / 11, about 14.5 for page 1. A
    // fixed 24 gets left 20 + 136 * 0.5 = 88 and width 24.
    const float track = getWidth() - 2.0f * m_buttonLength;
    const float f = fixedSize(m_scrollBitSizeX, viewportWidth());
    if (m_range == 0) {
        m_scrollBit->setPosition(m_buttonLength, getTopBorderSize());
        m_scrollBit->setWidth(track);
        return;
    }
    // A range of one position has nowhere to move: the thumb stays at the start.
    const float travel
        = m_range > 1 ? static_cast<float>(m_position) / static_cast<float>(m_range - 1) : 0.0f;
    m_scrollBit->setPosition(m_buttonLength + (track - f) * travel, getTopBorderSize());
    m_scrollBit->setWidth(
        m_scrollBitSizeX >= 0.0f ? f : track * static_cast<float>(m_page) / static_cast<float>(m_range));
}

void ScrollBarGuiElement::placeThumbVertical()
{
    if (isTemplate() || m_scrollBit == nullptr) {
        return;
    }
    const float track = getHeight() - 2.0f * m_buttonThickness;
    const float d = fixedSize(m_scrollBitSizeY, viewportHeight());
    const float left = getLeftBorderSize();
    // An empty range puts the thumb at the track start; it is d long only for a positive size,
    // otherwise as long as the track.
    if (m_range == 0) {
        m_scrollBit->setPosition(left, m_buttonThickness + getTopBorderSize());
        m_scrollBit->setHeight(m_scrollBitSizeY > 0.0f ? d : track);
        return;
    }
    const auto position = static_cast<float>(m_position);
    const auto range = static_cast<float>(m_range);
    // Fixed thumb: the position is scaled over range - page. Example: height 200 and thickness 20
    // give a track of 160. With d 20, range 10, page 4 and position 3, span = 6 and top = 20 + 140
    // * 3 / 6 = 90.
    if (m_scrollBitSizeY >= 0.0f) {
        const float span = m_range > m_page ? static_cast<float>(m_range - m_page) : 1.0f;
        m_scrollBit->setPosition(left, m_buttonThickness + (track - d) * position / span);
        m_scrollBit->setHeight(d);
        return;
    }
    // Proportional length is track * page / range. Example: track 160, page 5, range 10 gives t =
    // 80.
    const float t = track * static_cast<float>(m_page) / range;
    const float g = s_maxThumbLength;
    // A set limit g shorter than t (while t is shorter than the track) caps the thumb and rescales
    // its top so the end still lines up. With t = 80 and g = 40, position 5 gives 20 + 160 * 0.5 *
    // 120 / 80 = 140, ending at 180 as the uncapped thumb would.
    if (g != -1.0f && g < t && t < track) {
        m_scrollBit->setPosition(
            left, m_buttonThickness + track * (position / range) * (track - g) / (track - t));
        m_scrollBit->setHeight(g);
        return;
    }
    m_scrollBit->setPosition(left, m_buttonThickness + track * position / range);
    m_scrollBit->setHeight(t);
}

void ScrollBarGuiElement::placeThumb()
{
    if (isHorizontal()) {
        placeThumbHorizontal();
    } else {
        placeThumbVertical();
    }
}

void ScrollBarGuiElement::setRange(uint32_t range, uint32_t position, uint32_t page)
{
    m_range = range;
    m_position = position;
    m_page = page;
    // Values are stored as given and only the layout follows; no scroll event is sent.
    layoutParts();
}

void ScrollBarGuiElement::ensureVisible(uint32_t index)
{
    // k is the page only when both sizes are fixed. Example with a fixed thumb, page 5 and
    // position 10: index 17 moves the position to 12, index 8 moves it to 8, and index 12 leaves
    // it. Otherwise any index at or past the position becomes the position.
    const bool fixed = m_scrollBitSizeX >= 0.0f && m_scrollBitSizeY >= 0.0f;
    const uint64_t k = fixed ? m_page : 0;
    // The sum is taken in 64 bits, so position + page cannot wrap.
    if (index >= static_cast<uint64_t>(m_position) + k) {
        m_position = fixed ? index - m_page : index;
    } else if (index < m_position) {
        m_position = index;
    }
    layoutParts();
    fireScrollEvent();
}

void ScrollBarGuiElement::fireScrollEvent()
{
    ScrollEvent event;
    event.source = static_cast<ScrollTarget*>(this);
    event.id = SE_SCROLLED;
    event.value = m_position;
    event.page = m_page;
    event.range = m_range;
    // The element's own processing runs first; if it consumes the event, the scroll listener is
    // skipped.
    processEvent(&event);
}

void ScrollBarGuiElement::processEvent(GuiEvent* event)
{
    if (event == nullptr) {
        return;
    }
    GuiElement::processEvent(event);
    if (!event->consumed && event->id == SE_SCROLLED && m_scrollListener != nullptr) {
        // Only real ScrollEvent objects reach the listener, even when another event carries the
        // same id.
        if (auto* scroll = dynamic_cast<ScrollEvent*>(event)) {
            m_scrollListener->scrollPerformed(scroll);
        }
    }
}

bool ScrollBarGuiElement::step(int direction)
{
    // Moving past either end returns false with no layout and no event. Example: range 10 and page
    // 4 give a last position of 6, so a down step from 6 is refused.
    if (direction < 0) {
        if (m_position == 0) {
            return false;
        }
        --m_position;
    } else {
        if (m_position >= getLastPosition()) {
            return false;
        }
        ++m_position;
    }
    placeThumb();
    fireScrollEvent();
    return true;
}

void ScrollBarGuiElement::actionPerformed(ActionEvent* event)
{
    if (event == nullptr) {
        return;
    }
    const std::string& command = event->getActionCommand();
    // The action command is compared with each button's element name to tell the two buttons
    // apart.
    if (m_upButton != nullptr && command == m_upButton->getName()) {
        step(-1);
    } else if (m_downButton != nullptr && command == m_downButton->getName()) {
        step(+1);
    }
}

bool ScrollBarGuiElement::isPressed(const GuiElement* button) const
{
    // A null part, or one that is not a GuiPressable, counts as not pressed.
    const auto* pressable = dynamic_cast<const GuiPressable*>(button);
    return pressable != nullptr && pressable->getPressed() != 0;
}

void ScrollBarGuiElement::_update()
{
    const GuiContainer* parent = getParent();
    // Nothing updates while the bar is hidden, its parent or overlay is hidden, or it is a
    // template; this includes the base panel's update.
    if ((parent != nullptr && !parent->isVisible()) || !testFlag(GEF_VISIBLE)
        || (m_overlay != nullptr && !m_overlay->isShown()) || isTemplate()) {
        return;
    }
    if (m_track != nullptr) {
        const float upLeft = m_upButton != nullptr ? m_upButton->getLeft() : 0.0f;
        const float upTop = m_upButton != nullptr ? m_upButton->getTop() : 0.0f;
        m_track->setMetricsMode(m_metricsMode);
        if (isHorizontal()) {
            // The track starts one button length past the up button, and the same margin is taken
            // off the far end. Example: width 200, up button at 0, length 20 gives a track at 20
            // that is 160 wide.
            const float start = upLeft + m_buttonLength;
            m_track->setPosition(start, 0.0f);
            m_track->setDimensions(getWidth() - 2.0f * start, getHeight());
        } else {
            const float start = upTop + m_buttonThickness;
            m_track->setPosition(0.0f, start);
            m_track->setDimensions(getWidth(), getHeight() - 2.0f * start);
        }
    }
    const uint32_t now = guiTickCount();
    const bool upHeld = isPressed(m_upButton);
    const bool downHeld = isPressed(m_downButton);
    if (upHeld || downHeld) {
        // While a button is held, it steps once per kRepeatMs; unsigned subtraction keeps this
        // working when the tick count wraps. If both buttons are held, the up step is followed by
        // the down step.
        if (now - m_lastRepeat > kRepeatMs) {
            if (upHeld) {
                step(-1);
            }
            if (downHeld) {
                step(+1);
            }
            m_lastRepeat = now;
        }
    } else {
        // Tracking the clock while nothing is held makes the first repeat come a full period after
        // the press.
        m_lastRepeat = now;
    }
    BorderPanelGuiElement::_update();
}

void ScrollBarGuiElement::mouseMoved(MouseEvent* event)
{
    // Only motion whose source is the thumb is forwarded; motion from the track or elsewhere is
    // dropped.
    if (event != nullptr && m_scrollBit != nullptr && event->source == m_scrollBit->asPositionTarget()) {
        deliverMotionEvent(event);
    }
}

void ScrollBarGuiElement::mouseDragged(MouseEvent* event)
{
    if (event == nullptr || !m_dragging) {
        return;
    }
    float dx = event->x - m_dragStartX;
    float dy = event->y - m_dragStartY;
    // In pixel metrics, the offsets from the press point are multiplied by the viewport's width
    // and height before they move the thumb.
    if (m_metricsMode == GMM_PIXELS) {
        dx *= static_cast<float>(viewportWidth());
        dy *= static_cast<float>(viewportHeight());
    }
    dragTo(dx, dy);
}

void ScrollBarGuiElement::mousePressed(MouseEvent* event)
{
    if (event == nullptr || m_scrollBit == nullptr) {
        return;
    }
    // A press on the thumb records the press point and the thumb's origin for mouseDragged.
    if (event->source == m_scrollBit->asPositionTarget()) {
        m_dragging = true;
        m_dragStartX = event->x;
        m_dragStartY = event->y;
        m_thumbStartX = m_scrollBit->getLeft();
        m_thumbStartY = m_scrollBit->getTop();
        return;
    }
    // A press on the track moves the thumb toward the press point, by its own width when
    // horizontal or twice its height when vertical; the sign is negative when the press lies
    // before the thumb.
    if (m_track != nullptr && event->source == m_track->asPositionTarget()) {
        float w = m_scrollBit->getWidth();
        float h = m_scrollBit->getHeight();
        if (m_scrollBit->_getDerivedLeft(false) > event->x) {
            w = -w;
        }
        if (m_scrollBit->_getDerivedTop(false) > event->y) {
            h = -h;
        }
        m_thumbStartX = m_scrollBit->getLeft();
        m_thumbStartY = m_scrollBit->getTop();
        dragTo(w, 2.0f * h);
    }
}

void ScrollBarGuiElement::mouseReleased(MouseEvent*)
{
    m_dragging = false;
}

void ScrollBarGuiElement::dragTo(float dx, float dy)
{
    if (m_scrollBit == nullptr) {
        return;
    }
    // s and e bound the thumb's leading edge. s skips the buttons, the track offset and the
    // border; e is the far end less the thumb's size. The clamped p maps linearly onto 0 ..
    // getLastPosition() and is truncated. Example (horizontal, pixels, no borders): height 20 with
    // buttons gives s = 20; width 200 with a 20 wide thumb gives e = 160. Then p = 90 with a last
    // position of 6 gives 70 * 6 / 140 = 3.
    const float c = m_metricsMode == GMM_PIXELS ? 1.0f : kRelativeDragFactor;
    const bool hasButton = m_upButton != nullptr || m_downButton != nullptr;
    float s = 0.0f;
    float e = 0.0f;
    float p = 0.0f;
    if (isHorizontal()) {
        s = (hasButton ? getHeight() / c : 0.0f) + m_trackOffset + getLeftBorderSize();
        e = getWidth() - s - getRightBorderSize()
            - (m_scrollBitSizeX < 0.0f ? m_scrollBit->getWidth() : m_scrollBitSizeX);
        p = m_thumbStartX + dx;
        p = p < s ? s : (p > e ? e : p);
        m_scrollBit->setPosition(p, getTopBorderSize());
    } else {
        s = (hasButton ? c * getWidth() : 0.0f) + c * m_trackOffset + getTopBorderSize();
        e = getHeight() - s - getBottomBorderSize()
            - (m_scrollBitSizeY < 0.0f ? m_scrollBit->getHeight() : m_scrollBitSizeY);
        p = m_thumbStartY + dy;
        p = p < s ? s : (p > e ? e : p);
        m_scrollBit->setPosition(getLeftBorderSize(), p);
    }
    // A zero-length travel leaves only position 0.
    if (e == s) {
        m_position = 0;
    } else {
        const double wanted
            = std::trunc(static_cast<double>(p - s) * getLastPosition() / static_cast<double>(e - s));
        // A track shorter than the thumb gives e < s; no position lies outside the list.
        m_position = static_cast<uint32_t>(std::clamp(wanted, 0.0, static_cast<double>(getLastPosition())));
    }
    fireScrollEvent();
}

CScrollBarMotionListener::~CScrollBarMotionListener()
{
    if (ScrollBarGuiElement* previous = findScrollBar()) {
        previous->removeMouseMotionListener(this);
    }
}

// The bar is looked up by name on every call; a name that belongs to another element type yields
// null through the dynamic_cast.
ScrollBarGuiElement* CScrollBarMotionListener::findScrollBar() const
{
    GuiManager* gm = GuiManager::getInstance();
    if (m_scrollBarName.empty() || gm == nullptr) {
        return nullptr;
    }
    return dynamic_cast<ScrollBarGuiElement*>(gm->findElement(m_scrollBarName));
}

void CScrollBarMotionListener::attachTo(ScrollBarGuiElement* scrollBar)
{
    if (ScrollBarGuiElement* previous = findScrollBar()) {
        previous->removeMouseMotionListener(this);
    }
    // The name is cleared before the null check, so attaching to null leaves the listener
    // detached.
    m_scrollBarName.clear();
    if (scrollBar == nullptr) {
        return;
    }
    scrollBar->addMouseMotionListener(this);
    m_scrollBarName = scrollBar->getName();
}

void CScrollBarMotionListener::mouseMoved(MouseEvent* event)
{
    ScrollBarGuiElement* scrollBar = findScrollBar();
    // Consumed events, hidden or missing bars and movement without wheel turn are ignored.
    if (event == nullptr || event->consumed || scrollBar == nullptr || !scrollBar->isVisible()
        || event->z2 == 0.0f) {
        return;
    }
    const uint32_t position = scrollBar->getPosition();
    // The wheel's turn is the z of the movement vector; z itself is where the wheel stands.
    int64_t n = event->z2 > 0.0f ? static_cast<int64_t>(position) - 1 : static_cast<int64_t>(position) + 1;
    // The 64-bit value lets position 0 minus one reach -1 before it is clamped. Example: position
    // 0 turned forward stays 0; with a last position of 6, position 6 turned backward stays 6.
    n = std::max<int64_t>(n, 0);
    n = std::min<int64_t>(n, scrollBar->getLastPosition());
    // Only the listener is told; the bar's own position is not changed here.
    if (ScrollListener* listener = scrollBar->getScrollListener()) {
        ScrollEvent scroll;
        scroll.source = static_cast<ScrollTarget*>(scrollBar);
        scroll.id = SE_SCROLLED;
        scroll.value = static_cast<uint32_t>(n);
        scroll.page = scrollBar->getPage();
        scroll.range = scrollBar->getRange();
        listener->scrollPerformed(&scroll);
    }
    // The wheel event is consumed even when the bar has no scroll listener.
    event->consumed = true;
}

} // namespace gui_elements
