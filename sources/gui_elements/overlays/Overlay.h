// Overlay: a named layer of root elements with a 16-bit z-order, a shown
// flag and an event-transparent flag. Every screen of the game is one. It
// numbers its elements (overlay z-order in the high 16 bits, a running
// index in the low ones; later roots on top), finds the element under a
// point, and queues its visible elements for drawing each frame. The
// elements are the GuiManager's; the overlay only points at them.
#pragma once

#include "foundation/resources/Resource.h"
#include "gui_elements/elements/GuiRenderOp.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gui_elements {

class GuiElement;

class Overlay : public Resource {
public:
    static constexpr uint16_t kDefaultZOrder = 100;

    explicit Overlay(const std::string& name);
    ~Overlay() override;

    // Only sets the loaded flag.
    void load(const void* data, uint32_t size) override;

    // Null when nothing is found; transparent elements and overlays are
    // skipped when transparency is respected. Later roots win ties.
    virtual GuiElement* findElementAt(float x, float y, bool respectTransparency);
    GuiElement* pickElementAt(float x, float y, bool respectTransparency);
    // Moves a root element to the first place of the list (under the other
    // roots) and renumbers; false for an element that is not a root.
    virtual bool bringToFront(GuiElement* element);

    void show();
    // Shown and made the modal overlay, remembering the modal one it
    // replaces; nothing when it was shown modally already.
    void showModal();
    // Hides it; a modal overlay gives modality back to the one it replaced,
    // when that one is still shown. Returns the overlay modality left, or null.
    Overlay* hide();
    bool isShown() const { return m_shown; }

    // Appends a root element and tells it its overlay.
    void add2D(GuiElement* element);
    // Forgets a root element (the first occurrence); it is not told.
    void remove2D(GuiElement* element);
    const std::vector<GuiElement*>& getRootElements() const { return m_rootElements; }

    uint16_t getZOrder() const { return m_zOrder; }
    // Stores the z-order and renumbers; the manager's draw index is not touched.
    void setZOrder(uint16_t zOrder);
    // Files the overlay in the manager's draw index under its current z-order;
    // overlays made by code must call it to be drawn.
    void updateZOrderIndex();
    void renumberZOrders();

    bool isEventTransparent() const { return m_eventTransparent; }
    void setEventTransparent(bool transparent) { m_eventTransparent = transparent; }
    Overlay* getPreviousModal() const { return m_previousModal; }

    // The frame's update and queueing of the visible roots (all of them,
    // and no queueing, when the queue is null).
    void _findVisibleObjects(GuiRenderQueue* queue);

private:
    GuiElement* hitTest(float x, float y, bool pick, bool respectTransparency);

    Overlay* m_previousModal = nullptr;
    uint16_t m_zOrder = kDefaultZOrder;
    bool m_shown = false;
    bool m_eventTransparent = false;
    std::vector<GuiElement*> m_rootElements;
};

} // namespace gui_elements
