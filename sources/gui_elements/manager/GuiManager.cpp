/*
 * Makes elements through factories chosen by type name and keeps them in two name maps.
 * Destruction has two stages: destroyElement tells observers, detaches the element from the
 * dispatcher, its children and its parent, and queues it; destroyPendingElements later frees the
 * queue through the factories and tells observers again. Between the two calls the element stays
 * allocated, so the pointers observers were given stay usable until the flush.
 */
#include "gui_elements/manager/GuiManager.h"

#include "gui_elements/containers/GuiContainer.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/EventDispatcher.h"
#include "gui_elements/manager/GuiElementFactory.h"
#include "gui_elements/overlays/OverlayManager.h"

#include <algorithm>
#include <vector>

namespace gui_elements {

namespace {

// Removes the element from the dispatcher's targets; does nothing when there is no overlay manager
// or no dispatcher.
void forgetInDispatcher(const GuiElement* element)
{
    const OverlayManager* overlays = OverlayManager::getInstance();
    if (overlays != nullptr && overlays->getDispatcher() != nullptr) {
        overlays->getDispatcher()->forgetTarget(element->asPositionTarget());
    }
}

} // namespace

GuiManager::GuiManager() = default;

// Each call also flushes the pending queue, so nothing queued outlives the manager.
GuiManager::~GuiManager()
{
    destroyAllElements(ElementMap::Instances);
    destroyAllElements(ElementMap::Templates);
}

void GuiManager::registerFactory(GuiElementFactory* factory)
{
    if (factory != nullptr) {
        m_factories[factory->getTypeName()] = factory;
    }
}

GuiElementFactory* GuiManager::getFactory(const std::string& typeName) const
{
    auto it = m_factories.find(typeName);
    return it != m_factories.end() ? it->second : nullptr;
}

bool GuiManager::isNameUsed(const std::string& name) const
{
    return m_instances.count(name) != 0 || m_templates.count(name) != 0;
}

GuiElement* GuiManager::createElement(const std::string& typeName, const std::string& name)
{
    GuiElementFactory* factory = getFactory(typeName);
    // The name is checked against both maps here, although the new element is registered in
    // neither.
    if (factory == nullptr || isNameUsed(name)) {
        return nullptr;
    }
    GuiElement* element = factory->createElement(name);
    if (element != nullptr) {
        element->initialise();
    }
    return element;
}

GuiElement* GuiManager::createAndRegisterElement(
    const std::string& name, const std::string& typeName, ElementMap map)
{
    GuiElement* element = createElement(typeName, name);
    if (element != nullptr) {
        mapOf(map)[name] = element;
    }
    return element;
}

GuiElement* GuiManager::createElementFromTemplate(
    const std::string& templateName, const std::string& typeName, const std::string& name, bool asTemplate)
{
    const ElementMap map = asTemplate ? ElementMap::Templates : ElementMap::Instances;
    if (templateName.empty()) {
        return createAndRegisterElement(name, typeName, map);
    }
    // Templates come only from the template map, whichever map receives the copy; a missing
    // template makes nothing.
    GuiElement* source = findElement(ElementMap::Templates, templateName);
    if (source == nullptr) {
        return nullptr;
    }
    // An empty typeName takes the template's type: a template of type "Panel" gives a "Panel".
    GuiElement* element
        = createAndRegisterElement(name, typeName.empty() ? source->getTypeName() : typeName, map);
    if (element == nullptr) {
        return nullptr;
    }
    element->setFlag(GEF_TEMPLATE, asTemplate);
    element->copyFromTemplate(source, asTemplate);
    const OverlayManager* overlays = OverlayManager::getInstance();
    if (!asTemplate && overlays != nullptr && overlays->isTranslateOnCreate()) {
        element->translateTexts();
    }
    return element;
}

GuiElement* GuiManager::findElement(ElementMap map, const std::string& name) const
{
    const NameMap& names = getElements(map);
    auto it = names.find(name);
    return it != names.end() ? it->second : nullptr;
}

void GuiManager::destroyElement(const std::string& name, ElementMap map)
{
    NameMap& names = mapOf(map);
    auto it = names.find(name);
    if (it == names.end()) {
        return;
    }
    GuiElement* element = it->second;
    // Observers hear first, while the element is still registered and parented.
    notifyDestroyed(element);
    forgetInDispatcher(element);
    element->destroyChildren();
    // Registered children that the container does not own go with it too,
    // so that no part of a destroyed screen stays findable by name.
    if (element->isContainer()) {
        const GuiContainer::ChildList children = static_cast<GuiContainer*>(element)->getChildIterator();
        for (GuiElement* child : children) {
            auto entry = names.find(child->getName());
            // The pointer check skips a child whose name is registered for a different element.
            if (entry != names.end() && entry->second == child) {
                destroyElement(child->getName(), map);
            }
        }
    }
    if (element->getParent() != nullptr) {
        element->getParent()->removeChild(element->getName());
    }
    // Queued, not deleted: the element stays allocated until destroyPendingElements runs.
    m_pendingDestroy.insert(element);
    names.erase(name);
}

void GuiManager::destroyPendingElements()
{
    std::set<GuiElement*> pending;
    // Swapping empties the member set first, so elements queued during these deletions wait for
    // the next call instead of altering the set being walked.
    pending.swap(m_pendingDestroy);
    for (GuiElement* element : pending) {
        // It may have been found under the cursor again since it was destroyed.
        forgetInDispatcher(element);
        deleteThroughFactory(element);
    }
}

void GuiManager::destroyAllElements(ElementMap map)
{
    NameMap& names = mapOf(map);
    // Repeats until the map stays empty, catching elements registered while others are being
    // destroyed.
    while (!names.empty()) {
        // In name order, as the old ordered map had it.
        std::vector<std::string> ordered;
        ordered.reserve(names.size());
        for (const auto& [name, element] : names) {
            ordered.push_back(name);
        }
        // Byte-wise order puts "MsgBox" before "MsgBox/BackPanel", so when the child sits in the
        // parent's container, the parent's call removes it and the child's own call finds nothing
        // and returns.
        std::sort(ordered.begin(), ordered.end());
        for (const std::string& name : ordered) {
            destroyElement(name, map);
        }
    }
    destroyPendingElements();
}

void GuiManager::addElementObserver(GuiElementObserver* observer)
{
    if (observer != nullptr
        && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) {
        m_observers.push_back(observer);
    }
}

void GuiManager::removeElementObserver(GuiElementObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void GuiManager::notifyDestroyed(GuiElement* element)
{
    if (m_observers.empty()) {
        return;
    }
    // An observer may come or go while the others are told.
    const std::vector<GuiElementObserver*> observers = m_observers;
    for (GuiElementObserver* observer : observers) {
        // Checked against the live list: an observer removed by an earlier callback is skipped,
        // and one added during the walk misses this event.
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) {
            observer->elementDestroyed(element);
        }
    }
}

void GuiManager::deleteThroughFactory(GuiElement* element)
{
    if (element == nullptr) {
        return;
    }
    GuiManager* manager = getInstance();
    if (manager != nullptr) {
        manager->notifyDestroyed(element);
    }
    // The factory is found by type name at deletion time; with no manager or no factory for the
    // type, plain delete runs.
    GuiElementFactory* factory = manager != nullptr ? manager->getFactory(element->getTypeName()) : nullptr;
    if (factory != nullptr) {
        factory->destroyElement(element);
    } else {
        delete element;
    }
}

} // namespace gui_elements
