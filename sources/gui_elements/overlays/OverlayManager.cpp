/*
 * Registry and hub for overlays: overlays live as resources in the name map, while drawing walks a
 * separate z-order index of lower-cased names. Point queries scan the name map, filtered by
 * visibility, modality and transparency. processEvent feeds the tooltip, then the dispatcher, then
 * the global key listeners. Each frame _queueOverlaysForRendering applies the viewport size,
 * collects the indexed overlays in ascending z-order and then tells the time listeners.
 */
#include "gui_elements/overlays/OverlayManager.h"

#include "foundation/profiler/Profiler.h"
#include "gui_elements/GuiClock.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/EventDispatcher.h"
#include "gui_elements/events/EventListener.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/overlays/Overlay.h"

#include <algorithm>

namespace gui_elements {

namespace {

// The z-order the modal overlay had before it became modal; one memory for
// the whole process.
int32_t savedModalZOrder = -1;

const char* const kCursorOverlayName = "CursorLevelOverlay";

} // namespace

OverlayManager::OverlayManager()
    : m_dispatcher(std::make_unique<EventDispatcher>(this))
{
    m_renderQueue.reserve(256);
}

OverlayManager::~OverlayManager()
{
    // The dispatcher, built with a pointer to this manager, is deleted first, while the rest of
    // the manager is still whole.
    m_dispatcher.reset();
    m_parsedScripts.clear();
    m_keyListeners.clear();
    m_timeListeners.clear();
    m_zOrderIndex.clear();
}

Overlay* OverlayManager::create(const std::string& name)
{
    if (findByName(name)) {
        return nullptr;
    }
    SharedPtr<Resource> handle(new Overlay(name));
    if (addResource(handle, name) == 0) {
        return nullptr;
    }
    handle->load(nullptr, 0);
    return static_cast<Overlay*>(handle.get());
}

Overlay* OverlayManager::getOverlay(const std::string& name) const
{
    return static_cast<Overlay*>(findByName(name).get());
}

Overlay* OverlayManager::overlayByKey(const std::string& lowerCaseName) const
{
    auto it = getNameMap().find(lowerCaseName);
    return it != getNameMap().end() ? static_cast<Overlay*>(it->second.get()) : nullptr;
}

GuiElement* OverlayManager::getElementAt(float x, float y, bool pick, bool respectModality)
{
    PROFILE_SCOPE("OverlayManager::getElementAt");
    // bestZ starts at -1 so that an overlay at z-order 0 can still answer. Only overlays above the
    // best hit are searched: with hits at z-orders 100 and 200, the 200 one wins in any order.
    int32_t bestZ = -1;
    GuiElement* result = nullptr;
    for (const auto& [name, resource] : getNameMap()) {
        auto* overlay = static_cast<Overlay*>(resource.get());
        if ((respectModality && overlay->isEventTransparent()) || overlay == m_cursorOverlay) {
            continue;
        }
        if (bestZ >= static_cast<int32_t>(overlay->getZOrder()) || !overlay->isShown()) {
            continue;
        }
        // While a modal overlay is set and modality is respected, every other overlay is skipped,
        // so a hidden modal overlay yields null.
        if (m_modalOverlay != nullptr && overlay != m_modalOverlay && respectModality) {
            continue;
        }
        GuiElement* hit = pick ? overlay->pickElementAt(x, y, respectModality)
                               : overlay->findElementAt(x, y, respectModality);
        if (hit != nullptr) {
            result = hit;
            bestZ = overlay->getZOrder();
        }
    }
    return result;
}

GuiElement* OverlayManager::pickElementAt(float x, float y)
{
    PROFILE_SCOPE("OverlayManager::pickElementAt");
    // Picking ignores modality and transparency, so it reaches any shown overlay except the cursor
    // overlay.
    return getElementAt(x, y, true, false);
}

PositionTarget* OverlayManager::getPositionTargetAt(float x, float y, bool respectModality)
{
    GuiElement* element = getElementAt(x, y, false, respectModality);
    return element != nullptr ? element->asPositionTarget() : nullptr;
}

void OverlayManager::processEvent(GuiEvent* event)
{
    if (event == nullptr) {
        return;
    }
    auto* mouse = dynamic_cast<MouseEvent*>(event);
    // Tooltip listeners see mouse events before the dispatcher and cannot consume them.
    if (m_toolTipMotionListener != nullptr && mouse != nullptr
        && (event->id == ME_MOVED || event->id == ME_DRAGGED)) {
        m_toolTipMotionListener->mouseMoved(mouse);
    }
    if (m_toolTipMouseListener != nullptr && mouse != nullptr) {
        if (event->id == ME_CLICKED) {
            m_toolTipMouseListener->mouseClicked(mouse);
        } else if (event->id == ME_PRESSED) {
            m_toolTipMouseListener->mousePressed(mouse);
        } else if (event->id == ME_RELEASED) {
            m_toolTipMouseListener->mouseReleased(mouse);
        }
    }
    if (m_dispatcher->dispatchEvent(event)) {
        return;
    }
    // Only released or held key events that the dispatcher did not consume reach the global key
    // listeners.
    auto* key = dynamic_cast<KeyEvent*>(event);
    if (key == nullptr || (event->id != KE_RELEASED && event->id != KE_HELD)) {
        return;
    }
    // A listener may remove itself while it is told.
    const std::vector<KeyListener*> listeners = m_keyListeners;
    for (KeyListener* listener : listeners) {
        if (event->id == KE_RELEASED) {
            listener->keyPressed(key);
        } else {
            listener->keyReleased(key);
        }
    }
}

void OverlayManager::addKeyListener(KeyListener* listener)
{
    if (listener == nullptr) {
        return;
    }
    // There is no duplicate check. addTarget lets the listener know this manager, and
    // removeKeyListener undoes only the first occurrence.
    m_keyListeners.push_back(listener);
    listener->addTarget(this);
}

void OverlayManager::removeKeyListener(KeyListener* listener)
{
    auto it = std::find(m_keyListeners.begin(), m_keyListeners.end(), listener);
    if (it == m_keyListeners.end()) {
        return;
    }
    m_keyListeners.erase(it);
    listener->eraseTarget(this);
}

void OverlayManager::addTimeListener(FrameListener* listener)
{
    m_timeListeners.push_back(listener);
}

void OverlayManager::removeTimeListener(FrameListener* listener)
{
    auto it = std::find(m_timeListeners.begin(), m_timeListeners.end(), listener);
    if (it != m_timeListeners.end()) {
        m_timeListeners.erase(it);
    }
}

Overlay* OverlayManager::setModalOverlay(Overlay* overlay)
{
    // The overlay losing modality gets back the z-order it had before it became modal; the single
    // saved value covers only the current modal overlay.
    if (m_modalOverlay != nullptr && savedModalZOrder >= 0) {
        m_modalOverlay->setZOrder(static_cast<uint16_t>(savedModalZOrder));
    }
    Overlay* previous = m_modalOverlay;
    m_modalOverlay = overlay;
    if (overlay != nullptr) {
        // Example: an overlay at z-order 120 is saved as 120 and raised to 50000; replacing it
        // later puts it back at 120.
        savedModalZOrder = overlay->getZOrder();
        overlay->setZOrder(kModalZOrder);
    }
    return previous;
}

bool OverlayManager::isModalOpen() const
{
    return m_modalOverlay != nullptr && m_modalOverlay->isShown();
}

void OverlayManager::createCursorOverlay()
{
    // create refuses a taken name, so a second call returns here and changes nothing.
    Overlay* overlay = create(kCursorOverlayName);
    if (overlay == nullptr) {
        return;
    }
    m_cursorOverlay = overlay;
    overlay->setZOrder(kCursorZOrder);
    overlay->show();
    overlay->setEventTransparent(true);
    if (m_cursorElement != nullptr) {
        overlay->add2D(m_cursorElement);
        m_cursorElement->show();
    }
}

void OverlayManager::setToolTip(GuiElement* element, MouseMotionListener* motionListener)
{
    m_toolTipElement = element;
    m_toolTipMotionListener = motionListener;
    // This is null when the element is not a MouseListener, and processEvent then sends it no
    // clicks.
    m_toolTipMouseListener = dynamic_cast<MouseListener*>(element);
}

void OverlayManager::setViewportSize(int32_t width, int32_t height)
{
    // This runs every frame from _queueOverlaysForRendering, so the changed flag stays set for
    // exactly one frame after a new size.
    if (width == m_viewportWidth && height == m_viewportHeight) {
        m_viewportChanged = false;
        return;
    }
    m_viewportWidth = width;
    m_viewportHeight = height;
    m_viewportChanged = true;
    // Example: 1920 x 1080 gives 1.777..., and a zero height gives 1.
    m_viewportAspect = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    for (const auto& [zOrder, key] : m_zOrderIndex) {
        if (Overlay* overlay = overlayByKey(key)) {
            // A null queue makes each indexed overlay lay out every root without queueing; names
            // missing from the registry are skipped.
            overlay->_findVisibleObjects(nullptr);
        }
    }
}

void OverlayManager::_queueOverlaysForRendering(int32_t width, int32_t height)
{
    PROFILE_SCOPE("OverlayManager::_queueOverlaysForRendering");
    m_renderQueue.clear();
    setViewportSize(width, height);
    for (const auto& [zOrder, key] : m_zOrderIndex) {
        if (Overlay* overlay = overlayByKey(key)) {
            overlay->_findVisibleObjects(&m_renderQueue);
        }
    }
    const float seconds = static_cast<float>(guiTickCount()) * 0.001f;
    // The size is read on every pass, so a listener appended during the loop is told in the same
    // frame.
    for (size_t i = 0; i < m_timeListeners.size(); ++i) {
        m_timeListeners[i]->frameStarted(seconds);
    }
}

} // namespace gui_elements
