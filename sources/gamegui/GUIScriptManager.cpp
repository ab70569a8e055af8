/*
 * Lets Lua scripts attach mouse handlers to named GUI elements and create, find and destroy
 * elements and templates. Each hooked element gets one GUIScriptInterface, kept in m_hooks by
 * element under a shared handle. The hook listens to the element's mouse and motion events and
 * calls the Lua function captured for each event, plus stored code on clicks. The manager observes
 * element destruction to drop hooks, and holdHook keeps a hook alive while its handler runs, so a
 * handler may disable events or destroy its own element. Script names are bound once at
 * construction.
 */
#include "gamegui/GUIScriptManager.h"

#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "gamegui/script/GUIScriptClasses.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/widgets/CCheckBoxGuiElement.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"

using gui_elements::ElementMap;
using gui_elements::GuiElement;
using gui_elements::GuiManager;
using gui_elements::MouseEvent;

namespace {

// Null when no GUI manager exists or the map has no element of that name; callers treat both
// alike.
GuiElement* findGuiElement(ElementMap map, const std::string& name)
{
    GuiManager* manager = GuiManager::getInstance();
    return manager ? manager->findElement(map, name) : nullptr;
}

// A nil to hand back to Lua; without a script manager, a default LuaObject instead.
LuaPlus::LuaObject nilValue()
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    return scripts ? scripts->newNil() : LuaPlus::LuaObject();
}

} // namespace

// Hooks ----------------------------------------------------------------------

const char* const GUIScriptManager::GUIScriptInterface::kSuffixes[HandlerCount] = {
    "_on_click",
    "_on_enter",
    "_on_exit",
    "_on_press",
    "_on_release",
    "_on_move",
    "_on_drag",
    "_on_dragmove",
};

// The element must be non-null, since it is dereferenced at once; the hook listens to both plain
// mouse and motion events.
GUIScriptManager::GUIScriptInterface::GUIScriptInterface(GuiElement* element)
    : m_element(element)
{
    element->addMouseListener(this);
    element->addMouseMotionListener(this);
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (!scripts) {
        return;
    }
    // Captured now: redefining a global later changes nothing until the
    // hook is made again.
    for (int i = 0; i < HandlerCount; ++i) {
        // Slot i reads the element's name followed by suffix i, so for an element "Quit" one slot
        // reads the global "Quit_on_enter".
        m_handlers[i] = scripts->getGlobal(element->getName() + kSuffixes[i]);
    }
}

GUIScriptManager::GUIScriptInterface::~GUIScriptInterface()
{
    // Detaching here keeps the element from calling a freed listener.
    detach();
}

void GUIScriptManager::GUIScriptInterface::detach()
{
    // A second call, or one after the hook was dropped, does nothing.
    if (m_element == nullptr) {
        return;
    }
    m_element->removeMouseListener(this);
    m_element->removeMouseMotionListener(this);
    // Clearing the element also stops pending click code in deliver.
    m_element = nullptr;
}

// Drops the Lua references; releaseScriptValues calls this during teardown.
void GUIScriptManager::GUIScriptInterface::releaseHandlers()
{
    for (LuaPlus::LuaObject& handler : m_handlers) {
        handler = LuaPlus::LuaObject();
    }
}

void GUIScriptManager::GUIScriptInterface::setHandler(int handler, const std::string& globalName)
{
    // Out-of-range slots are ignored; without a script manager the slot is cleared.
    if (handler < 0 || handler >= HandlerCount) {
        return;
    }
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    m_handlers[handler] = scripts ? scripts->getGlobal(globalName) : LuaPlus::LuaObject();
}

void GUIScriptManager::GUIScriptInterface::deliver(int handler, MouseEvent* event)
{
    const bool hasHandler = !m_handlers[handler].isNil();
    // A click with stored code runs even without a Lua handler; every other event needs one.
    if (!hasHandler && (handler != Click || m_clickCode.empty())) {
        return;
    }
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    GUIScriptManager* manager = GUIScriptManager::getInstance();
    // Both singletons are needed: the script manager to make the call, the GUI script manager to
    // hold the hook.
    if (!scripts || !manager) {
        return;
    }
    // The handler may disable this hook or destroy its element: the hook
    // lives until the call is over.
    const SharedPtr<GUIScriptInterface> keep = manager->holdHook(this);
    // A hook that is no longer registered gets an empty handle, and delivery goes on without
    // holding it.
    if (hasHandler) {
        // Copied: the handler may replace itself.
        const LuaPlus::LuaObject function = m_handlers[handler];
        // The event reaches Lua as a script object, or as nil when the mouse event class is gone.
        scripts->callHandler(function,
            MouseEventScriptClass::getInstance()
                ? MouseEventScriptClass::getInstance()->createScriptObject(event)
                : scripts->newNil());
    }
    // The click code of a hook its handler dropped does not run.
    if (handler == Click && !m_clickCode.empty() && m_element != nullptr) {
        // Copied as well, since the running code may call set_on_mouse_click and replace it.
        const std::string code = m_clickCode;
        scripts->doString(code);
    }
}

// Each listener callback forwards to deliver with its own slot.
void GUIScriptManager::GUIScriptInterface::mouseClicked(MouseEvent* event)
{
    deliver(Click, event);
}

void GUIScriptManager::GUIScriptInterface::mouseEntered(MouseEvent* event)
{
    deliver(Enter, event);
}

void GUIScriptManager::GUIScriptInterface::mouseExited(MouseEvent* event)
{
    deliver(Exit, event);
}

void GUIScriptManager::GUIScriptInterface::mousePressed(MouseEvent* event)
{
    deliver(Press, event);
}

void GUIScriptManager::GUIScriptInterface::mouseReleased(MouseEvent* event)
{
    deliver(Release, event);
}

void GUIScriptManager::GUIScriptInterface::mouseMoved(MouseEvent* event)
{
    deliver(Move, event);
}

void GUIScriptManager::GUIScriptInterface::mouseDragged(MouseEvent* event)
{
    deliver(Drag, event);
}

void GUIScriptManager::GUIScriptInterface::mouseDragMoved(MouseEvent* event)
{
    deliver(DragMove, event);
}

// The manager ----------------------------------------------------------------

GUIScriptManager::GUIScriptManager()
    : m_mouseEventClass(new MouseEventScriptClass())
    , m_listBoxClass(std::make_unique<ListBoxScriptClass>())
    , m_checkBoxClass(std::make_unique<CheckBoxScriptClass>())
    , m_elementClass(std::make_unique<GUIElementScriptClass>())
    , m_containerClass(std::make_unique<GUIContainerScriptClass>())
{
    // Script names are bound once, after the script classes above exist.
    registerFunctions();
}

GUIScriptManager::~GUIScriptManager()
{
    // Script classes go first, then the hooks' Lua values, then the shared mouse event class;
    // observing elements stops last.
    m_listBoxClass.reset();
    m_checkBoxClass.reset();
    m_elementClass.reset();
    m_containerClass.reset();
    releaseScriptValues();
    m_mouseEventClass = SharedPtr<MouseEventScriptClass>();
    watchElements(false);
}

void GUIScriptManager::registerFunctions()
{
    auto add = [this](const char* name, auto member) { m_functions.registerFunction(name, this, member); };
    add("enable_events", &GUIScriptManager::enableEvents);
    add("disable_events", &GUIScriptManager::disableEvents);
    add("get_listbox", &GUIScriptManager::getListBox);
    add("get_checkbox", &GUIScriptManager::getCheckBox);
    add("set_on_mouse_click", &GUIScriptManager::setOnMouseClick);
    add("set_on_mouse_clicked", &GUIScriptManager::setOnMouseClicked);
    add("set_on_mouse_entered", &GUIScriptManager::setOnMouseEntered);
    add("set_on_mouse_exited", &GUIScriptManager::setOnMouseExited);
    add("set_on_mouse_pressed", &GUIScriptManager::setOnMousePressed);
    add("set_on_mouse_released", &GUIScriptManager::setOnMouseReleased);
    add("set_on_mouse_moved", &GUIScriptManager::setOnMouseMoved);
    add("set_on_mouse_dragged", &GUIScriptManager::setOnMouseDragged);
    add("set_on_mouse_dragmoved", &GUIScriptManager::setOnMouseDragMoved);
    add("ge_create", &GUIScriptManager::createElement);
    add("ge_create_from_template", &GUIScriptManager::createFromTemplate);
    add("ge_create_template", &GUIScriptManager::createTemplate);
    add("ge_derive_template", &GUIScriptManager::deriveTemplate);
    add("ge_get", &GUIScriptManager::getElement);
    add("ge_get_template", &GUIScriptManager::getTemplate);
    add("ge_destroy", &GUIScriptManager::destroyElement);
    add("ge_destroy_template", &GUIScriptManager::destroyTemplate);
}

void GUIScriptManager::watchElements(bool on)
{
    // Asked of the manager now there: a test or a restart may have made a
    // new one. Adding twice is harmless.
    if (GuiManager* manager = GuiManager::getInstance()) {
        if (on) {
            manager->addElementObserver(this);
        } else {
            manager->removeElementObserver(this);
        }
    }
}

// Observer callback: only a hooked element is affected, and its hook leaves the table before it
// detaches.
void GUIScriptManager::elementDestroyed(GuiElement* element)
{
    auto it = m_hooks.find(element);
    if (it != m_hooks.end()) {
        dropHook(it);
    }
}

void GUIScriptManager::releaseScriptValues()
{
    // Swapped out first so the table is already empty while each hook detaches.
    HookTable hooks;
    hooks.swap(m_hooks);
    for (auto& [element, hook] : hooks) {
        hook->detach();
        hook->releaseHandlers();
    }
}

GUIScriptManager::GUIScriptInterface* GUIScriptManager::getHook(const GuiElement* element) const
{
    // The cast only forms the lookup key; nothing is changed.
    auto it = m_hooks.find(const_cast<GuiElement*>(element));
    return it != m_hooks.end() ? it->second.get() : nullptr;
}

SharedPtr<GUIScriptManager::GUIScriptInterface> GUIScriptManager::holdHook(
    const GUIScriptInterface* hook) const
{
    auto it = m_hooks.find(hook->getElement());
    // Identity is checked too, so a hook replaced by hookElement or already dropped gets an empty
    // handle rather than the entry that now stands in its place.
    if (it != m_hooks.end() && it->second.get() == hook) {
        return it->second;
    }
    return SharedPtr<GUIScriptInterface>();
}

void GUIScriptManager::dropHook(HookTable::iterator it)
{
    // Off the element at once; the memory goes with the last handle, which
    // a delivery in progress may hold.
    const SharedPtr<GUIScriptInterface> hook = it->second;
    // Erased before detach, so code reached from detach finds no entry for the element.
    m_hooks.erase(it);
    hook->detach();
}

GUIScriptManager::GUIScriptInterface* GUIScriptManager::hookElement(GuiElement* element)
{
    // Every hook creation makes sure the GUI manager reports destroyed elements.
    watchElements(true);
    // The new hook joins the element before the old one leaves it.
    SharedPtr<GUIScriptInterface> hook(new GUIScriptInterface(element));
    // A repeated enable_events builds a fresh hook from the globals, so handlers set through
    // set_on_mouse_* and the old hook's click code are not carried over.
    auto it = m_hooks.find(element);
    if (it != m_hooks.end()) {
        const SharedPtr<GUIScriptInterface> old = it->second;
        it->second = hook;
        // The old hook is detached but lives on while a delivery holds it.
        old->detach();
    } else {
        m_hooks.emplace(element, hook);
    }
    return hook.get();
}

GUIScriptManager::GUIScriptInterface* GUIScriptManager::hookOf(const std::string& name, bool create)
{
    GuiElement* element = findGuiElement(ElementMap::Instances, name);
    if (element == nullptr) {
        return nullptr;
    }
    // With create false, an unhooked element gives null, as does an unknown name.
    if (GUIScriptInterface* hook = getHook(element)) {
        return hook;
    }
    return create ? hookElement(element) : nullptr;
}

void GUIScriptManager::enableEvents(std::string name)
{
    // Unknown names do nothing; a known element is hooked again even when it already has a hook.
    if (GuiElement* element = findGuiElement(ElementMap::Instances, name)) {
        hookElement(element);
    }
}

void GUIScriptManager::disableEvents(std::string name)
{
    // Unknown names and unhooked elements do nothing.
    GuiElement* element = findGuiElement(ElementMap::Instances, name);
    auto it = element ? m_hooks.find(element) : m_hooks.end();
    if (it != m_hooks.end()) {
        dropHook(it);
    }
}

LuaPlus::LuaObject GUIScriptManager::getListBox(std::string name)
{
    // Only a list box gets the list-box methods.
    auto* box = dynamic_cast<gui_elements::CListBoxGuiElement*>(findGuiElement(ElementMap::Instances, name));
    // Nil for unknown names and for elements of another type; check boxes below follow the same
    // rule.
    return box ? m_listBoxClass->createScriptObject(box) : nilValue();
}

LuaPlus::LuaObject GUIScriptManager::getCheckBox(std::string name)
{
    auto* box = dynamic_cast<gui_elements::CCheckBoxGuiElement*>(findGuiElement(ElementMap::Instances, name));
    return box ? m_checkBoxClass->createScriptObject(box) : nilValue();
}

void GUIScriptManager::setOnMouseClick(std::string name, std::string code)
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts && scripts->isRestrictedRunning()) {
        // Click code runs later with the full libraries: text from saves
        // and maps must not leave any behind.
        logWarning("GUIScriptManager: refused click code for \"%s\" from Lua text of data", name.c_str());
        return;
    }
    // Only an already hooked element takes click code; this call never creates a hook.
    if (GUIScriptInterface* hook = hookOf(name, false)) {
        hook->setClickCode(code);
    }
}

void GUIScriptManager::setHandlerOf(const std::string& name, int handler, const std::string& function)
{
    // Unlike click code, a handler creates the hook on demand.
    if (GUIScriptInterface* hook = hookOf(name, true)) {
        hook->setHandler(handler, function);
    }
}

// These set_on_mouse_* wrappers differ only in the slot they fill; the function is looked up by
// global name now, not when the event fires.
void GUIScriptManager::setOnMouseClicked(std::string name, std::string function)
{
    setHandlerOf(name, GUIScriptInterface::Click, function);
}

void GUIScriptManager::setOnMouseEntered(std::string name, std::string function)
{
    setHandlerOf(name, GUIScriptInterface::Enter, function);
}

void GUIScriptManager::setOnMouseExited(std::string name, std::string function)
{
    setHandlerOf(name, GUIScriptInterface::Exit, function);
}

void GUIScriptManager::setOnMousePressed(std::string name, std::string function)
{
    setHandlerOf(name, GUIScriptInterface::Press, function);
}

void GUIScriptManager::setOnMouseReleased(std::string name, std::string function)
{
    setHandlerOf(name, GUIScriptInterface::Release, function);
}

void GUIScriptManager::setOnMouseMoved(std::string name, std::string function)
{
    setHandlerOf(name, GUIScriptInterface::Move, function);
}

void GUIScriptManager::setOnMouseDragged(std::string name, std::string function)
{
    setHandlerOf(name, GUIScriptInterface::Drag, function);
}

void GUIScriptManager::setOnMouseDragMoved(std::string name, std::string function)
{
    setHandlerOf(name, GUIScriptInterface::DragMove, function);
}

// Registered in the instance map; handOut gets null when there is no GUI manager.
LuaPlus::LuaObject GUIScriptManager::createElement(std::string typeName, std::string name)
{
    GuiManager* manager = GuiManager::getInstance();
    return SCGUIElement::handOut(
        manager ? manager->createAndRegisterElement(name, typeName, ElementMap::Instances) : nullptr);
}

// Same call as ge_derive_template except for its last argument, false here.
LuaPlus::LuaObject GUIScriptManager::createFromTemplate(
    std::string templateName, std::string typeName, std::string name)
{
    GuiManager* manager = GuiManager::getInstance();
    return SCGUIElement::handOut(
        manager ? manager->createElementFromTemplate(templateName, typeName, name, false) : nullptr);
}

// Like ge_create, but the element goes into the template map.
LuaPlus::LuaObject GUIScriptManager::createTemplate(std::string typeName, std::string name)
{
    GuiManager* manager = GuiManager::getInstance();
    return SCGUIElement::handOut(
        manager ? manager->createAndRegisterElement(name, typeName, ElementMap::Templates) : nullptr);
}

LuaPlus::LuaObject GUIScriptManager::deriveTemplate(
    std::string templateName, std::string typeName, std::string name)
{
    GuiManager* manager = GuiManager::getInstance();
    return SCGUIElement::handOut(
        manager ? manager->createElementFromTemplate(templateName, typeName, name, true) : nullptr);
}

// Instances only; templates are reached through ge_get_template.
LuaPlus::LuaObject GUIScriptManager::getElement(std::string name)
{
    return SCGUIElement::handOut(findGuiElement(ElementMap::Instances, name));
}

LuaPlus::LuaObject GUIScriptManager::getTemplate(std::string name)
{
    return SCGUIElement::handOut(findGuiElement(ElementMap::Templates, name));
}

// Nothing happens when the GUI manager is absent.
void GUIScriptManager::destroyElement(std::string name)
{
    if (GuiManager* manager = GuiManager::getInstance()) {
        manager->destroyElement(name, ElementMap::Instances);
    }
}

void GUIScriptManager::destroyTemplate(std::string name)
{
    if (GuiManager* manager = GuiManager::getInstance()) {
        manager->destroyElement(name, ElementMap::Templates);
    }
}
