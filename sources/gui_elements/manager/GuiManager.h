// GuiManager: the owner of every GUI element.
//
// It makes elements by type name through the registered factories, makes
// them from templates (copies named "Owner/Child", such as
// "MsgBox/BackPanel"), keeps two name maps (instances and templates; a name
// is in at most one), finds any element by its full name, and destroys
// elements with a deferred delete: a destroyed element stays in memory until
// destroyPendingElements, so callers drop their pointers when they destroy.
// Type and element names are case-sensitive. Failures are silent null
// results; callers test them. Main thread only.
#pragma once

#include "foundation/Singleton.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace gui_elements {

class GuiElement;
class GuiElementFactory;

enum class ElementMap { Instances, Templates };

// Told when an element goes: once when it is destroyed (destroyElement) and
// again just before its memory is freed. The element is whole both times.
class GuiElementObserver {
public:
    virtual void elementDestroyed(GuiElement* element) = 0;

protected:
    ~GuiElementObserver() = default;
};

class GuiManager : public QCC::Singleton<GuiManager> {
public:
    using NameMap = std::unordered_map<std::string, GuiElement*>;

    GuiManager();
    // Destroys every instance, then every template.
    ~GuiManager() override;

    // Stores the factory under its type name, replacing an earlier one. Not owned.
    void registerFactory(GuiElementFactory* factory);
    GuiElementFactory* getFactory(const std::string& typeName) const;

    // A new, initialised element registered nowhere; null for an unknown type
    // or a name an instance or a template has.
    GuiElement* createElement(const std::string& typeName, const std::string& name);
    // createElement, then registered in the map.
    GuiElement* createAndRegisterElement(
        const std::string& name, const std::string& typeName, ElementMap map);
    // A copy of the template (its type unless another is given) registered
    // as `name`; an empty template name makes a plain element of the type.
    // Null when the template is missing or the element cannot be made.
    GuiElement* createElementFromTemplate(const std::string& templateName, const std::string& typeName,
        const std::string& name, bool asTemplate);

    // The element registered under the full name, or null. One hash look-up.
    GuiElement* findElement(ElementMap map, const std::string& name) const;
    GuiElement* findElement(const std::string& name) const
    {
        return findElement(ElementMap::Instances, name);
    }
    bool isNameUsed(const std::string& name) const;

    // Detaches the element (from the dispatcher, its parent and the map),
    // destroys its children and queues it for deletion. Unknown names are ignored.
    void destroyElement(const std::string& name, ElementMap map);
    void destroyPendingElements();
    void destroyAllElements(ElementMap map);

    const NameMap& getElements(ElementMap map) const
    {
        return map == ElementMap::Instances ? m_instances : m_templates;
    }
    size_t getPendingCount() const { return m_pendingDestroy.size(); }

    // Observers are not owned; each is told once per event even when added twice.
    void addElementObserver(GuiElementObserver* observer);
    void removeElementObserver(GuiElementObserver* observer);

    // Deletes the element through the factory of its type (or directly when
    // the type has none); for parts a widget or template owns itself.
    static void deleteThroughFactory(GuiElement* element);

private:
    NameMap& mapOf(ElementMap map) { return map == ElementMap::Instances ? m_instances : m_templates; }
    void notifyDestroyed(GuiElement* element);

    std::set<GuiElement*> m_pendingDestroy;
    std::vector<GuiElementObserver*> m_observers;
    std::map<std::string, GuiElementFactory*> m_factories;
    NameMap m_instances;
    NameMap m_templates;
};

} // namespace gui_elements
