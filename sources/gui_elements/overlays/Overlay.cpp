/*
 * A layer of root GuiElement pointers with shown, modal and event-transparency state. hitTest
 * answers OverlayManager's point queries, and show, showModal and hide share the manager's modal
 * slot through m_previousModal. Each frame the manager calls _findVisibleObjects on the overlays
 * in its draw index, and updateZOrderIndex is what files an overlay there.
 */
#include "gui_elements/overlays/Overlay.h"

#include "foundation/text/StringUtils.h"
#include "gui_elements/containers/GuiContainer.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/overlays/OverlayManager.h"

#include <algorithm>

namespace gui_elements {

Overlay::Overlay(const std::string& name)
    : Resource(name)
{
}

Overlay::~Overlay() = default;

void Overlay::load(const void*, uint32_t)
{
    setLoaded(true);
}

GuiElement* Overlay::hitTest(float x, float y, bool pick, bool respectTransparency)
{
    if (respectTransparency && m_eventTransparent) {
        return nullptr;
    }
    // best holds the z-order of the last accepted hit, and roots below it are skipped. A later
    // root with an equal or higher z-order replaces the result, so later roots win ties.
    uint32_t best = 0;
    GuiElement* result = nullptr;
    for (GuiElement* root : m_rootElements) {
        if (root->getZOrder() < best) {
            continue;
        }
        GuiElement* hit = pick ? root->pickElementAt(x, y, respectTransparency)
                               : root->findElementAt(x, y, respectTransparency);
        // A transparent hit is dropped only when transparency is respected, and the earlier result
        // is kept.
        if (hit != nullptr && (!respectTransparency || !hit->isEventTransparent())) {
            best = hit->getZOrder();
            result = hit;
        }
    }
    return result;
}

GuiElement* Overlay::findElementAt(float x, float y, bool respectTransparency)
{
    return hitTest(x, y, false, respectTransparency);
}

GuiElement* Overlay::pickElementAt(float x, float y, bool respectTransparency)
{
    return hitTest(x, y, true, respectTransparency);
}

bool Overlay::bringToFront(GuiElement* element)
{
    auto it = std::find(m_rootElements.begin(), m_rootElements.end(), element);
    if (it == m_rootElements.end()) {
        return false;
    }
    m_rootElements.erase(it);
    m_rootElements.insert(m_rootElements.begin(), element);
    renumberZOrders();
    return true;
}

void Overlay::show()
{
    if (m_shown) {
        return;
    }
    m_shown = true;
    for (GuiElement* root : m_rootElements) {
        root->_notifyParent(root->getParent(), this);
    }
}

void Overlay::showModal()
{
    OverlayManager* manager = OverlayManager::getInstance();
    // Already having a predecessor, or already being the manager's modal overlay, stops a second
    // call from recording this overlay as its own predecessor.
    if (m_previousModal != nullptr || manager == nullptr || manager->getModalOverlay() == this) {
        return;
    }
    m_previousModal = manager->setModalOverlay(this);
    show();
}

Overlay* Overlay::hide()
{
    if (!m_shown) {
        return nullptr;
    }
    Overlay* result = nullptr;
    OverlayManager* manager = OverlayManager::getInstance();
    // Only the current modal overlay touches the manager; a predecessor hidden meanwhile is not
    // restored, leaving no modal overlay.
    if (manager != nullptr && manager->getModalOverlay() == this) {
        Overlay* restore
            = m_previousModal != nullptr && m_previousModal->isShown() ? m_previousModal : nullptr;
        result = manager->setModalOverlay(restore);
    }
    m_shown = false;
    // Cleared so that a later showModal is not blocked by its guard.
    m_previousModal = nullptr;
    return result;
}

void Overlay::add2D(GuiElement* element)
{
    if (element == nullptr) {
        return;
    }
    m_rootElements.push_back(element);
    element->_notifyParent(nullptr, this);
    renumberZOrders();
    element->_notifyViewport();
}

void Overlay::remove2D(GuiElement* element)
{
    auto it = std::find(m_rootElements.begin(), m_rootElements.end(), element);
    if (it == m_rootElements.end()) {
        return;
    }
    m_rootElements.erase(it);
    renumberZOrders();
}

void Overlay::setZOrder(uint16_t zOrder)
{
    m_zOrder = zOrder;
    renumberZOrders();
}

void Overlay::updateZOrderIndex()
{
    OverlayManager* manager = OverlayManager::getInstance();
    if (manager == nullptr) {
        return;
    }
    const std::string key = toLower(getName());
    std::multimap<uint16_t, std::string>& index = manager->zOrderIndex();
    auto it
        = std::find_if(index.begin(), index.end(), [&](const auto& entry) { return entry.second == key; });
    if (it != index.end()) {
        index.erase(it);
    }
    index.emplace(m_zOrder, key);
}

void Overlay::renumberZOrders()
{
    uint16_t counter = 0;
    for (GuiElement* root : m_rootElements) {
        root->_notifyZOrder(counter);
    }
}

void Overlay::_findVisibleObjects(GuiRenderQueue* queue)
{
    if (!m_shown) {
        return;
    }
    const OverlayManager* manager = OverlayManager::getInstance();
    // With a new viewport every root is told first, then each is marked out of date just before
    // its update, so positions are recomputed for the new size.
    const bool viewportChanged = manager != nullptr && manager->isViewportChanged();
    if (viewportChanged) {
        for (GuiElement* root : m_rootElements) {
            root->_notifyViewport();
        }
    }
    for (size_t i = 0; i < m_rootElements.size(); ++i) {
        GuiElement* root = m_rootElements[i];
        // Hidden roots are skipped only when queueing; the null-queue layout pass from
        // setViewportSize updates them too.
        if (queue != nullptr && !root->isVisible()) {
            continue;
        }
        if (viewportChanged) {
            root->_positionsOutOfDate();
        }
        root->_update();
        if (queue != nullptr) {
            root->_updateRenderQueue(*queue);
        }
    }
}

} // namespace gui_elements
