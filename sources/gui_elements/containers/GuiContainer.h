// GuiContainer: an element with named children in z-order.
//
// The front of the child list is the topmost child; a new child goes to the
// front. Children are found by full name, or by the container's name, "/"
// and a short name. A container passes layout, update, translation and
// render-queue calls down its subtree, picks the topmost child under a
// point, copies its cloneable children from a template, and makes the
// blinking lighting child. It owns only the children it must destroy itself:
// those made when it was copied from a template and every child added while
// it is a template. Main thread only.
#pragma once

#include "gui_elements/elements/GuiElement.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace gui_elements {

class GuiContainer : public GuiElement {
public:
    using ChildList = std::deque<GuiElement*>;
    using ChildContainerList = std::vector<GuiContainer*>;

    explicit GuiContainer(const std::string& name);
    // Leaves its overlay's root list and drops its lighting child; a template
    // destroys the children it owns, any other container detaches its children.
    ~GuiContainer() override;

    void destroyChildren() override;
    bool translateTexts() override;
    void setLightingMaterial(const std::string& name) override;
    void _positionsOutOfDate() override;
    void _update() override;
    void _notifyParent(GuiContainer* parent, Overlay* overlay) override;
    void _notifyZOrder(uint16_t& counter) override;
    // The deepest, topmost element under the point, else the container, else
    // null. A hidden container finds nothing; when not picking, hidden
    // children are skipped and, with children process events off, the
    // container does not look into its children.
    GuiElement* findElementAt(float x, float y, bool skipTransparent) override;
    GuiElement* pickElementAt(float x, float y, bool skipTransparent) override;
    bool isContainer() const override { return true; }
    // Nothing while the container is hidden; else the animation tick and then
    // the children, front first.
    void _updateRenderQueue(GuiRenderQueue& queue) override;

    // Adds a child (to the front) and renumbers the overlay; a child whose
    // name is taken already is ignored.
    virtual void addChild(GuiElement* element);
    virtual void addChildContainer(GuiContainer* container);
    virtual void addChildElement(GuiElement* element);
    // Forgets the child (by full or short name); it is neither told nor destroyed.
    virtual void removeChild(const std::string& name);
    // Forgets every listed child in one pass and renumbers the overlay once,
    // for widgets that drop thousands of parts at a time. Elements that are
    // no children are ignored.
    void removeChildren(const std::vector<GuiElement*>& elements);
    virtual GuiElement* getChild(const std::string& name) const;
    // Front (topmost) first.
    virtual const ChildList& getChildIterator() const { return m_children; }
    virtual const ChildContainerList& getChildContainerIterator() const { return m_childContainers; }
    // Moves the child to the front; false when it is no child or there already.
    virtual bool bringChildToFront(GuiElement* element);
    virtual bool acceptsChildren() const { return true; }
    virtual void setChildrenProcessEvents(bool on) { m_childrenProcessEvents = on; }

    // The n-th child counted from the front, or null.
    GuiElement* getChildAt(size_t n) const;
    size_t getChildCount() const { return m_children.size(); }
    bool getChildrenProcessEvents() const { return m_childrenProcessEvents; }
    const std::vector<GuiElement*>& getOwnedChildren() const { return m_ownedChildren; }
    // Removes and destroys every child through the GuiManager.
    void destroyAllChildren();
    // The cloneable children of the template, copied and added (the copy of
    // the template's front child ends up at the back); named as
    // copyFromTemplate says.
    void copyChildrenFromTemplate(GuiContainer* source, bool namedAfterThis = false);

    // Widget helpers. A sub-element named owner name + "/" + child name, made
    // as a template part for a template owner and as a registered instance
    // otherwise, made not cloneable and added to the parent when one is given.
    static GuiElement* createWidgetChild(GuiElement* owner, const std::string& templateName,
        const std::string& typeName, const std::string& childName, GuiContainer* parent);
    static void destroyWidgetChild(GuiElement* element, GuiElement* owner);
    // As createWidgetChild with the full name given and a template required;
    // the element keeps its cloneable flag.
    static GuiElement* createChildFromTemplate(const std::string& templateName, const std::string& fullName,
        GuiContainer* parent, GuiElement* owner);
    static void destroyChild(GuiElement* element, GuiContainer* parent, GuiElement* owner);

protected:
    std::vector<GuiElement*> m_ownedChildren;
    ChildList m_children;
    ChildContainerList m_childContainers;
    std::map<std::string, GuiElement*> m_childrenByName;
    bool m_childrenProcessEvents = true;

private:
    GuiElement* hitTest(float x, float y, bool pick, bool skipTransparent);
    // The map entry of a child by full name or by this name + "/" + name.
    std::map<std::string, GuiElement*>::const_iterator findChildEntry(const std::string& name) const;
    void renumberOverlay();
};

} // namespace gui_elements
