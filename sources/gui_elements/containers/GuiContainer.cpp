/*
 * Keeps children in a front-first list whose index 0 is the front, a map by element name and a
 * list of child containers, plus, on templates, the children the container deletes itself. Adding
 * and removing keep these in step and renumber the overlay's z-orders. Template children are made
 * unregistered and deleted through the factory, while instance children are registered with the
 * manager and destroyed through it by name; the static helpers give widget parts the same two
 * paths.
 */
#include "gui_elements/containers/GuiContainer.h"

#include "foundation/log/Log.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"

#include <algorithm>
#include <unordered_set>

namespace gui_elements {

namespace {

const char* const kDefaultLightingMaterial = "default_lighting_mat";

GuiManager* manager()
{
    return GuiManager::getInstance();
}

} // namespace

GuiContainer::GuiContainer(const std::string& name)
    : GuiElement(name)
{
}

GuiContainer::~GuiContainer()
{
    if (m_overlay != nullptr) {
        m_overlay->remove2D(this);
    }
    if (m_lightingChild != nullptr) {
        // Cleared first; on a template removeChild also drops the panel from m_ownedChildren, so
        // it is not deleted twice.
        GuiElement* lighting = m_lightingChild;
        m_lightingChild = nullptr;
        removeChild(lighting->getName());
        GuiManager::deleteThroughFactory(lighting);
    }
    if (isTemplate()) {
        std::vector<GuiElement*> owned;
        owned.swap(m_ownedChildren);
        for (GuiElement* child : owned) {
            GuiManager::deleteThroughFactory(child);
        }
        return;
    }
    // Instance children are not deleted, only detached, each keeping its overlay.
    for (GuiElement* child : m_children) {
        child->_notifyParent(nullptr, child->getOverlay());
    }
}

// Only owned children are handled: template children and copies made by copyChildrenFromTemplate.
void GuiContainer::destroyChildren()
{
    std::vector<GuiElement*> owned;
    owned.swap(m_ownedChildren);
    for (GuiElement* child : owned) {
        if (isTemplate()) {
            // Gone at once: the container must not keep a pointer to it.
            removeChild(child->getName());
            child->destroyChildren();
            GuiManager::deleteThroughFactory(child);
        } else if (manager() != nullptr) {
            manager()->destroyElement(child->getName(), ElementMap::Instances);
        }
    }
}

bool GuiContainer::translateTexts()
{
    // Base text first, then each child; the result is true regardless.
    GuiElement::translateTexts();
    for (GuiElement* child : m_children) {
        child->translateTexts();
    }
    return true;
}

void GuiContainer::setLightingMaterial(const std::string& name)
{
    if (name == m_lightingMaterialName) {
        return;
    }
    // Traced: with no name yet, "" gives the default and "x" gives "x"; once "x" is set, "" or the
    // default keep it and "y" replaces it.
    if (m_lightingMaterialName.empty()) {
        m_lightingMaterialName = name.empty() ? kDefaultLightingMaterial : name;
    } else if (!name.empty() && name != kDefaultLightingMaterial) {
        m_lightingMaterialName = name;
    }
    // Made once, named after the container with "_lighting", covering it at its size at that
    // moment.
    if (m_lightingChild == nullptr && manager() != nullptr) {
        GuiElement* child = manager()->createElement("Panel", m_name + "_lighting");
        if (child == nullptr) {
            logWarning("GUI: %s cannot make its lighting panel", m_name.c_str());
            return;
        }
        child->setFlag(GEF_EVENT_TRANSPARENT, true);
        child->setMetricsMode(m_metricsMode);
        child->setPosition(0.0f, 0.0f);
        child->setDimensions(getWidth(), getHeight());
        m_lightingChild = child;
        addChild(child);
    }
    if (m_lightingChild != nullptr) {
        // Reapplied and hidden on each call that gets here.
        m_lightingChild->setMaterialName(m_lightingMaterialName);
        m_lightingChild->hide();
    }
}

void GuiContainer::_positionsOutOfDate()
{
    GuiElement::_positionsOutOfDate();
    for (GuiElement* child : m_children) {
        child->_positionsOutOfDate();
    }
}

void GuiContainer::_update()
{
    GuiElement::_update();
    for (GuiElement* child : m_children) {
        child->_update();
    }
}

void GuiContainer::_notifyParent(GuiContainer* parent, Overlay* overlay)
{
    GuiElement::_notifyParent(parent, overlay);
    for (GuiElement* child : m_children) {
        child->_notifyParent(this, overlay);
    }
}

void GuiContainer::_notifyZOrder(uint16_t& counter)
{
    GuiElement::_notifyZOrder(counter);
    // Back first, so the front child and its subtree get the highest numbers.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        (*it)->_notifyZOrder(counter);
    }
}

GuiElement* GuiContainer::hitTest(float x, float y, bool pick, bool skipTransparent)
{
    if (!testFlag(GEF_VISIBLE)) {
        return nullptr;
    }
    // The container's own hit is the fallback when no child is hit, and the only result for a
    // plain lookup when children do not process events.
    GuiElement* result = GuiElement::findElementAt(x, y, skipTransparent);
    if (!pick && !m_childrenProcessEvents) {
        return result;
    }
    const bool shown = pick || isVisible();
    uint32_t best = 0;
    // Children are walked front first; a hit replaces the result when the child's z-order is at
    // least the best so far: after a hit at z 10, a child at z 5 is skipped and one at z 10 still
    // replaces it.
    for (GuiElement* child : m_children) {
        // Picking ignores visibility; a plain lookup skips hidden children, all children of a
        // container that is not visible, and children of an overlay that is not shown.
        if (!pick) {
            const Overlay* overlay = child->getOverlay();
            if (!shown || !child->testFlag(GEF_VISIBLE) || (overlay != nullptr && !overlay->isShown())) {
                continue;
            }
        }
        if (child->getZOrder() < best) {
            continue;
        }
        GuiElement* hit = pick ? child->pickElementAt(x, y, skipTransparent)
                               : child->findElementAt(x, y, skipTransparent);
        if (hit != nullptr) {
            result = hit;
            best = child->getZOrder();
        }
    }
    return result;
}

GuiElement* GuiContainer::findElementAt(float x, float y, bool skipTransparent)
{
    return hitTest(x, y, false, skipTransparent);
}

GuiElement* GuiContainer::pickElementAt(float x, float y, bool skipTransparent)
{
    return hitTest(x, y, true, skipTransparent);
}

void GuiContainer::_updateRenderQueue(GuiRenderQueue& queue)
{
    // An invisible container queues neither itself nor a child; otherwise it goes before its
    // children.
    if (!testFlag(GEF_VISIBLE)) {
        return;
    }
    GuiElement::_updateRenderQueue(queue);
    for (GuiElement* child : m_children) {
        child->_updateRenderQueue(queue);
    }
}

// Z-orders follow the child lists, so list changes renumber the overlay; without one nothing
// happens.
void GuiContainer::renumberOverlay()
{
    if (m_overlay != nullptr) {
        m_overlay->renumberZOrders();
    }
}

void GuiContainer::addChild(GuiElement* element)
{
    if (element == nullptr) {
        return;
    }
    if (element->isContainer()) {
        addChildContainer(static_cast<GuiContainer*>(element));
    } else {
        addChildElement(element);
    }
    renumberOverlay();
}

void GuiContainer::addChildElement(GuiElement* element)
{
    // A name already present is ignored: the first child of that name stays, and the new element
    // learns no parent.
    if (m_childrenByName.count(element->getName()) != 0) {
        return;
    }
    m_childrenByName[element->getName()] = element;
    m_children.push_front(element);
    element->_notifyParent(this, m_overlay);
    // The check keeps a child already listed as owned, such as a copy, from being listed twice.
    if (isTemplate()
        && std::find(m_ownedChildren.begin(), m_ownedChildren.end(), element) == m_ownedChildren.end()) {
        m_ownedChildren.push_back(element);
    }
}

void GuiContainer::addChildContainer(GuiContainer* container)
{
    addChildElement(container);
    auto entry = m_childrenByName.find(container->getName());
    // A taken name leaves the container out of every list.
    if (entry == m_childrenByName.end() || entry->second != container) {
        return;
    }
    container->_notifyParent(this, m_overlay);
    for (GuiElement* child : container->m_children) {
        child->_notifyParent(container, m_overlay);
    }
    m_childContainers.push_back(container);
}

std::map<std::string, GuiElement*>::const_iterator GuiContainer::findChildEntry(const std::string& name) const
{
    // Exact name first, then under this container: in "Menu", "Ok" finds "Menu/Ok".
    auto it = m_childrenByName.find(name);
    if (it == m_childrenByName.end()) {
        it = m_childrenByName.find(m_name + "/" + name);
    }
    return it;
}

void GuiContainer::removeChild(const std::string& name)
{
    auto entry = findChildEntry(name);
    if (entry == m_childrenByName.end()) {
        return;
    }
    GuiElement* child = entry->second;
    // Only the lists change: the child is neither told nor deleted and keeps its parent and
    // overlay pointers.
    if (isTemplate()) {
        std::erase(m_ownedChildren, child);
    }
    m_childrenByName.erase(entry);
    std::erase(m_children, child);
    std::erase_if(m_childContainers, [child](const GuiContainer* c) { return c == child; });
    renumberOverlay();
}

void GuiContainer::removeChildren(const std::vector<GuiElement*>& elements)
{
    std::unordered_set<const GuiElement*> gone;
    gone.reserve(elements.size());
    // Matched by own name and pointer, without the short-name lookup; null and foreign elements
    // are skipped, and nothing is renumbered when none matched.
    for (GuiElement* element : elements) {
        auto entry = element != nullptr ? m_childrenByName.find(element->getName()) : m_childrenByName.end();
        if (entry != m_childrenByName.end() && entry->second == element) {
            m_childrenByName.erase(entry);
            gone.insert(element);
        }
    }
    if (gone.empty()) {
        return;
    }
    const auto isGone = [&gone](const GuiElement* child) { return gone.count(child) != 0; };
    if (isTemplate()) {
        std::erase_if(m_ownedChildren, isGone);
    }
    std::erase_if(m_children, isGone);
    std::erase_if(m_childContainers, isGone);
    renumberOverlay();
}

GuiElement* GuiContainer::getChild(const std::string& name) const
{
    auto entry = findChildEntry(name);
    return entry != m_childrenByName.end() ? entry->second : nullptr;
}

GuiElement* GuiContainer::getChildAt(size_t n) const
{
    return n < m_children.size() ? m_children[n] : nullptr;
}

bool GuiContainer::bringChildToFront(GuiElement* element)
{
    if (element == nullptr) {
        return false;
    }
    // Matched by name, not pointer; a missing child or one already at the front gives false.
    auto it = std::find_if(m_children.begin(), m_children.end(),
        [&](const GuiElement* child) { return child->getName() == element->getName(); });
    if (it == m_children.end() || it == m_children.begin()) {
        return false;
    }
    GuiElement* child = *it;
    m_children.erase(it);
    m_children.push_front(child);
    if (!bringToFront()) {
        // Renumber the subtree from the container's own number, so that
        // repeated calls do not walk its numbers down into its siblings'.
        auto counter = static_cast<uint16_t>(m_zOrder & 0xFFFFu);
        _notifyZOrder(counter);
    }
    return true;
}

void GuiContainer::destroyAllChildren()
{
    while (!m_children.empty()) {
        GuiElement* child = m_children.front();
        // Copied first, since the manager call needs the name after the child has left the lists.
        const std::string name = child->getName();
        removeChild(name);
        if (manager() != nullptr) {
            manager()->destroyElement(name, ElementMap::Instances);
        }
    }
}

void GuiContainer::copyChildrenFromTemplate(GuiContainer* source, bool namedAfterThis)
{
    if (source == nullptr || source == this || manager() == nullptr) {
        return;
    }
    // Copying adds to our list; never walk a list that may grow.
    const std::vector<GuiElement*> children(source->m_children.begin(), source->m_children.end());
    for (GuiElement* child : children) {
        // Parts marked not cloneable, as createWidgetChild marks them, are skipped.
        if (!child->isCloneable()) {
            continue;
        }
        // An instance's parts, and a derived template's, are named after the
        // copy: a template child registered under its own name keeps it.
        const bool afterThis = namedAfterThis || !isTemplate();
        // Into the instance "Dialog", the child "Ok" becomes "Dialog/Ok"; into a template with
        // namedAfterThis false it stays "Ok".
        const std::string copyName = afterThis ? m_name + "/" + child->getName() : child->getName();
        GuiElement* copy = nullptr;
        // Template copies are made unregistered and flagged as templates; instance copies are
        // registered in the instance map.
        if (isTemplate()) {
            copy = manager()->createElement(child->getTypeName(), copyName);
            if (copy != nullptr) {
                copy->setFlag(GEF_TEMPLATE, true);
            }
        } else {
            copy = manager()->createAndRegisterElement(copyName, child->getTypeName(), ElementMap::Instances);
        }
        if (copy == nullptr) {
            logWarning(
                "GUI: %s cannot copy the template child %s as %s (type %s; name taken or no such type)",
                m_name.c_str(), child->getName().c_str(), copyName.c_str(), child->getTypeName().c_str());
            continue;
        }
        // Owned in both modes, so destroyChildren reaches instance copies too; addChild on a
        // template sees it listed already.
        m_ownedChildren.push_back(copy);
        copy->copyFromTemplate(child, namedAfterThis);
        addChild(copy);
    }
}

GuiElement* GuiContainer::createWidgetChild(GuiElement* owner, const std::string& templateName,
    const std::string& typeName, const std::string& childName, GuiContainer* parent)
{
    GuiManager* gm = manager();
    if (owner == nullptr || gm == nullptr) {
        return nullptr;
    }
    // Owner "List" and child "Scroll" give "List/Scroll".
    const std::string fullName = owner->getName() + "/" + childName;
    GuiElement* element = nullptr;
    // In a template the part is unregistered and flagged as a template, typed after the named
    // template when found, else by typeName.
    if (owner->isTemplate()) {
        GuiElement* source
            = templateName.empty() ? nullptr : gm->findElement(ElementMap::Templates, templateName);
        element = gm->createElement(source != nullptr ? source->getTypeName() : typeName, fullName);
        if (element != nullptr) {
            element->setFlag(GEF_TEMPLATE, true);
            element->copyFromTemplate(source);
        }
    } else if (!templateName.empty()) {
        element = gm->createElementFromTemplate(templateName, "", fullName, false);
    } else {
        element = gm->createAndRegisterElement(fullName, typeName, ElementMap::Instances);
    }
    if (element == nullptr) {
        return nullptr;
    }
    // The widget builds these parts itself; a copy of the widget must not duplicate them.
    element->setCloneable(false);
    if (parent != nullptr) {
        parent->addChild(element);
    }
    return element;
}

void GuiContainer::destroyWidgetChild(GuiElement* element, GuiElement* owner)
{
    if (element != nullptr) {
        destroyChild(element, element->getParent(), owner);
    }
}

GuiElement* GuiContainer::createChildFromTemplate(
    const std::string& templateName, const std::string& fullName, GuiContainer* parent, GuiElement* owner)
{
    GuiManager* gm = manager();
    if (owner == nullptr || gm == nullptr) {
        return nullptr;
    }
    GuiElement* element = nullptr;
    // Unlike createWidgetChild: fullName as given, null for a missing template here, and the
    // result stays cloneable.
    if (owner->isTemplate()) {
        GuiElement* source = gm->findElement(ElementMap::Templates, templateName);
        if (source == nullptr) {
            return nullptr;
        }
        element = gm->createElement(source->getTypeName(), fullName);
        if (element != nullptr) {
            element->setFlag(GEF_TEMPLATE, true);
            element->copyFromTemplate(source);
        }
    } else {
        element = gm->createElementFromTemplate(templateName, "", fullName, false);
    }
    if (element != nullptr && parent != nullptr) {
        parent->addChild(element);
    }
    return element;
}

void GuiContainer::destroyChild(GuiElement* element, GuiContainer* parent, GuiElement* owner)
{
    if (element == nullptr) {
        return;
    }
    // Detached from the given parent, which need not be the element's actual one.
    if (parent != nullptr) {
        parent->removeChild(element->getName());
    }
    // The owner picks the path: a template owner deletes the subtree directly; any other or null
    // owner goes through the manager.
    if (owner != nullptr && owner->isTemplate()) {
        element->destroyChildren();
        GuiManager::deleteThroughFactory(element);
    } else if (manager() != nullptr) {
        manager()->destroyElement(element->getName(), ElementMap::Instances);
    }
}

} // namespace gui_elements
