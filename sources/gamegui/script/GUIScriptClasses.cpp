/*
 * Exposes mouse events, list boxes, check boxes, GUI elements and GUI containers to Lua as script
 * classes. Each class's constructor registers its methods under script names. Each method receives
 * the calling table as ScriptSelf, resolves it to the native object through getObject or
 * elementOf, and forwards the call. Element and container classes share one set of element
 * methods, and containers add child methods on top. handOut picks the container class for
 * container elements so scripts get the extra methods. Destructors remove the method globals their
 * registrations made.
 */
#include "gamegui/script/GUIScriptClasses.h"

#include "foundation/script/ScriptColors.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"
#include "gui_elements/containers/GuiContainer.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/widgets/CCheckBoxGuiElement.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"

#include <map>
#include <vector>

using gui_elements::GuiContainer;
using gui_elements::GuiElement;

namespace {

ScriptMgr::ScriptManager* guiClassScripts()
{
    return ScriptMgr::ScriptManager::getInstance();
}

LuaPlus::LuaObject newScriptTable()
{
    ScriptMgr::ScriptManager* manager = guiClassScripts();
    // With no script manager, an empty object is returned instead of a table.
    return manager ? manager->newTable() : LuaPlus::LuaObject();
}

// The caption a script value stands for: a string widened, a wide string as
// it is; false for anything else.
bool scriptCaption(const LuaPlus::LuaObject& value, WString& caption)
{
    // Narrow strings are checked first and widened. Any other type, such as a number or nil,
    // returns false and leaves caption untouched.
    if (value.isString()) {
        caption = stringToWide(value.getString());
        return true;
    }
    if (value.isWString()) {
        caption = value.getWString();
        return true;
    }
    return false;
}

} // namespace

// Mouse events ---------------------------------------------------------------

MouseEventScriptClass::MouseEventScriptClass()
{
    // The modifier constants are published as globals so scripts can pass them to
    // "is_button_down". Without a script manager they are skipped, but the methods below are still
    // registered.
    if (ScriptMgr::ScriptManager* manager = guiClassScripts()) {
        LuaPlus::LuaObject& globals = manager->getGlobals();
        globals.setNumber("ME_BTN_SHIFT", gui_elements::ME_BTN_SHIFT);
        globals.setNumber("ME_BTN_CTRL", gui_elements::ME_BTN_CTRL);
        globals.setNumber("ME_BTN_ALT", gui_elements::ME_BTN_ALT);
    }
    // Each script name maps to the member beside it, and scripts call it with the event table as
    // self.
    registerMethod("get_x", this, &MouseEventScriptClass::getX);
    registerMethod("get_y", this, &MouseEventScriptClass::getY);
    registerMethod("get_z", this, &MouseEventScriptClass::getZ);
    registerMethod("is_alt_down", this, &MouseEventScriptClass::isAltDown);
    registerMethod("is_control_down", this, &MouseEventScriptClass::isControlDown);
    registerMethod("is_shift_down", this, &MouseEventScriptClass::isShiftDown);
    registerMethod("is_button_down", this, &MouseEventScriptClass::isButtonDown);
}

MouseEventScriptClass::~MouseEventScriptClass()
{
    removeMethodGlobals();
}

float MouseEventScriptClass::getX(ScriptSelf self)
{
    // getObject resolves the calling table to the native mouse event.
    return getObject(self)->x;
}

float MouseEventScriptClass::getY(ScriptSelf self)
{
    return getObject(self)->y;
}

float MouseEventScriptClass::getZ(ScriptSelf self)
{
    return getObject(self)->z;
}

bool MouseEventScriptClass::isAltDown(ScriptSelf self)
{
    // The modifiers form a bit mask; each of these three tests checks one bit.
    return (getObject(self)->modifiers & gui_elements::ME_BTN_ALT) != 0;
}

bool MouseEventScriptClass::isControlDown(ScriptSelf self)
{
    return (getObject(self)->modifiers & gui_elements::ME_BTN_CTRL) != 0;
}

bool MouseEventScriptClass::isShiftDown(ScriptSelf self)
{
    return (getObject(self)->modifiers & gui_elements::ME_BTN_SHIFT) != 0;
}

bool MouseEventScriptClass::isButtonDown(ScriptSelf self, int mask)
{
    // True when at least one bit of the mask is set. For example, a mask holding both the shift
    // and control bits tests true with either key down.
    return (getObject(self)->modifiers & static_cast<uint32_t>(mask)) != 0;
}

// List boxes -----------------------------------------------------------------

ListBoxScriptClass::ListBoxScriptClass()
{
    // Scripts call these with the list box table as self. Each name is forwarded to the member
    // beside it.
    registerMethod("get_selected_index", this, &ListBoxScriptClass::getSelectedIndex);
    registerMethod("get_selected_indexes", this, &ListBoxScriptClass::getSelectedIndexes);
    registerMethod("get_item_caption", this, &ListBoxScriptClass::getItemCaption);
    registerMethod("set_item_caption", this, &ListBoxScriptClass::setItemCaption);
    registerMethod("get_selected_caption", this, &ListBoxScriptClass::getSelectedCaption);
    registerMethod("clear", this, &ListBoxScriptClass::clear);
    registerMethod("set_items", this, &ListBoxScriptClass::setItems);
    registerMethod("add_item", this, &ListBoxScriptClass::addItem);
    registerMethod("select", this, &ListBoxScriptClass::select);
    registerMethod("unselect", this, &ListBoxScriptClass::unselect);
}

ListBoxScriptClass::~ListBoxScriptClass()
{
    // Removes the globals that the constructor's registrations made.
    removeMethodGlobals();
}

int ListBoxScriptClass::getSelectedIndex(ScriptSelf self)
{
    return getObject(self)->getSelectedIndex();
}

LuaPlus::LuaObject ListBoxScriptClass::getSelectedIndexes(ScriptSelf self)
{
    std::vector<int32_t> indexes;
    // Indices are copied into a table under Lua's 1-based keys. For example, selections 2 and 5
    // are stored under keys 1 and 2, while the index values stay as the list box gives them.
    getObject(self)->getSelectedIndices(indexes);
    LuaPlus::LuaObject table = newScriptTable();
    for (size_t i = 0; i < indexes.size(); ++i) {
        table.setObject(static_cast<int>(i + 1), guiClassScripts()->newNumber(indexes[i]));
    }
    return table;
}

std::string ListBoxScriptClass::getItemCaption(ScriptSelf self, int index)
{
    return wideToString(getObject(self)->getItemCaption(index));
}

void ListBoxScriptClass::setItemCaption(ScriptSelf self, int index, LuaPlus::LuaObject caption)
{
    WString text;
    // Empty captions and values that are neither strings nor wide strings leave the item
    // unchanged.
    if (scriptCaption(caption, text) && !text.empty()) {
        getObject(self)->setItemCaption(index, text);
    }
}

std::string ListBoxScriptClass::getSelectedCaption(ScriptSelf self)
{
    return wideToString(getObject(self)->getSelectedCaption());
}

void ListBoxScriptClass::clear(ScriptSelf self)
{
    getObject(self)->clear();
}

void ListBoxScriptClass::setItems(ScriptSelf self, std::string text)
{
    getObject(self)->setItemList(text);
}

void ListBoxScriptClass::addItem(ScriptSelf self, std::string text)
{
    getObject(self)->insertItem(stringToWide(text), -1, WString());
}

void ListBoxScriptClass::select(ScriptSelf self, LuaPlus::LuaObject item)
{
    gui_elements::CListBoxGuiElement* box = getObject(self);
    int32_t index = -1;
    if (item.isNumber()) {
        // A number is taken directly as the index, converted through clampToInt. A string is
        // matched against the item captions instead.
        index = ScriptMgr::detail::clampToInt(item.getNumber());
    } else if (item.isString()) {
        const WString caption = stringToWide(item.getString());
        for (int32_t i = 0; i < box->getItemCount(); ++i) {
            // The script string is widened once and compared with each caption, and the first
            // match wins.
            if (box->getItemCaption(i) == caption) {
                index = i;
                break;
            }
        }
    }
    // A string with no match, a numeric -1 or any other type selects nothing and keeps the current
    // selection.
    if (index != -1) {
        box->setSelectedIndex(index);
    }
}

void ListBoxScriptClass::unselect(ScriptSelf self)
{
    getObject(self)->deselectAll();
}

// Check boxes ----------------------------------------------------------------

CheckBoxScriptClass::CheckBoxScriptClass()
{
    // Scripts call these with the check box table as self.
    registerMethod("get_state", this, &CheckBoxScriptClass::getState);
    registerMethod("set_state", this, &CheckBoxScriptClass::setState);
}

CheckBoxScriptClass::~CheckBoxScriptClass()
{
    removeMethodGlobals();
}

bool CheckBoxScriptClass::getState(ScriptSelf self)
{
    return getObject(self)->isChecked();
}

void CheckBoxScriptClass::setState(ScriptSelf self, bool state)
{
    // Told as a click tells it, even when the state stays.
    getObject(self)->setState(state, true, nullptr);
}

// Elements -------------------------------------------------------------------

SCGUIElement::SCGUIElement(const void* typeKey)
    : ScriptClassBase(typeKey)
{
}

SCGUIElement::~SCGUIElement()
{
    removeMethodGlobals();
}

// Shared by the element and container classes, so both expose the same element methods.
void SCGUIElement::registerElementMethods()
{
    // Registers each script name against a member of this class.
    auto add = [this](const char* name, auto member) { registerMethod(name, this, this, member); };
    add("get_name", &SCGUIElement::getName);
    add("get_type_name", &SCGUIElement::getTypeName);
    add("show", &SCGUIElement::show);
    add("hide", &SCGUIElement::hide);
    add("is_visible", &SCGUIElement::isVisible);
    add("is_enabled", &SCGUIElement::isEnabled);
    add("set_enabled", &SCGUIElement::setEnabled);
    add("set_dimensions", &SCGUIElement::setDimensions);
    add("set_position", &SCGUIElement::setPosition);
    add("set_width", &SCGUIElement::setWidth);
    add("get_width", &SCGUIElement::getWidth);
    add("set_height", &SCGUIElement::setHeight);
    add("get_height", &SCGUIElement::getHeight);
    add("set_left", &SCGUIElement::setLeft);
    add("get_left", &SCGUIElement::getLeft);
    add("set_top", &SCGUIElement::setTop);
    add("get_top", &SCGUIElement::getTop);
    add("set_material", &SCGUIElement::setMaterial);
    add("get_material", &SCGUIElement::getMaterial);
    add("set_caption", &SCGUIElement::setCaption);
    add("get_caption", &SCGUIElement::getCaption);
    add("set", &SCGUIElement::set);
    add("get", &SCGUIElement::get);
    add("is_container", &SCGUIElement::isContainer);
    add("get_parent", &SCGUIElement::getParent);
    add("get_colour", &SCGUIElement::getColour);
    add("set_colour", &SCGUIElement::setColour);
    add("set_lighting", &SCGUIElement::setLighting);
    add("is_lighting", &SCGUIElement::isLighting);
    add("set_lighting_material", &SCGUIElement::setLightingMaterial);
}

LuaPlus::LuaObject SCGUIElement::handOut(GuiElement* element)
{
    // Checks both the element's flag and its dynamic type, so only real GuiContainer objects get
    // the container class. A null element goes to the element class.
    if (element != nullptr && element->isContainer() && dynamic_cast<GuiContainer*>(element) != nullptr) {
        return createScriptObject(element, GUIContainerScriptClass::getInstance());
    }
    return createScriptObject(element, GUIElementScriptClass::getInstance());
}

GuiElement* SCGUIElement::elementOf(ScriptSelf self)
{
    // The dispatcher has checked the table (a live one of this class) and
    // noted its object: the common case needs no call.
    const ScriptMgr::detail::ReceiverCache& receiver = ScriptMgr::detail::g_receiver;
    // Fast path: the cached receiver is used only when it belongs to this very table and no
    // invalidation has happened since it was cached.
    if (receiver.table != nullptr && self.getPointer() == receiver.table
        && receiver.invalidations == ScriptMgr::detail::g_receiverInvalidations) {
        return static_cast<GuiElement*>(receiver.object);
    }
    // Otherwise the object is looked up in full through the script manager.
    return static_cast<GuiElement*>(ScriptMgr::getObjectPtr(self));
}

std::string SCGUIElement::getName(ScriptSelf self)
{
    return elementOf(self)->getName();
}

std::string SCGUIElement::getTypeName(ScriptSelf self)
{
    return elementOf(self)->getTypeName();
}

void SCGUIElement::show(ScriptSelf self)
{
    elementOf(self)->show();
}

void SCGUIElement::hide(ScriptSelf self)
{
    elementOf(self)->hide();
}

bool SCGUIElement::isVisible(ScriptSelf self)
{
    return elementOf(self)->isVisible();
}

bool SCGUIElement::isEnabled(ScriptSelf self)
{
    return elementOf(self)->isEnabled();
}

void SCGUIElement::setEnabled(ScriptSelf self, bool enabled)
{
    elementOf(self)->setEnabled(enabled);
}

void SCGUIElement::setDimensions(ScriptSelf self, float width, float height)
{
    elementOf(self)->setDimensions(width, height);
}

void SCGUIElement::setPosition(ScriptSelf self, float left, float top)
{
    elementOf(self)->setPosition(left, top);
}

void SCGUIElement::setWidth(ScriptSelf self, float width)
{
    elementOf(self)->setWidth(width);
}

float SCGUIElement::getWidth(ScriptSelf self)
{
    const GuiElement* element = elementOf(self);
    // The size is read in the unit of the element's metrics mode, in pixels or relative.
    return element->getMetricsMode() == gui_elements::GMM_PIXELS ? element->getPixelWidth()
                                                                 : element->getRelativeWidth();
}

void SCGUIElement::setHeight(ScriptSelf self, float height)
{
    elementOf(self)->setHeight(height);
}

float SCGUIElement::getHeight(ScriptSelf self)
{
    const GuiElement* element = elementOf(self);
    // Uses the same choice of unit as get_width, so width and height always come back in matching
    // units.
    return element->getMetricsMode() == gui_elements::GMM_PIXELS ? element->getPixelHeight()
                                                                 : element->getRelativeHeight();
}

void SCGUIElement::setLeft(ScriptSelf self, float left)
{
    elementOf(self)->setLeft(left);
}

float SCGUIElement::getLeft(ScriptSelf self)
{
    return elementOf(self)->getLeft();
}

void SCGUIElement::setTop(ScriptSelf self, float top)
{
    elementOf(self)->setTop(top);
}

float SCGUIElement::getTop(ScriptSelf self)
{
    return elementOf(self)->getTop();
}

void SCGUIElement::setMaterial(ScriptSelf self, std::string name)
{
    elementOf(self)->setMaterialName(name);
}

std::string SCGUIElement::getMaterial(ScriptSelf self)
{
    return elementOf(self)->getMaterialName();
}

void SCGUIElement::setCaption(ScriptSelf self, LuaPlus::LuaObject caption)
{
    WString text;
    if (caption.isNumber()) {
        // Numbers show as whole numbers, cut toward zero.
        text = stringToWide(std::to_string(ScriptMgr::detail::clampToInt(caption.getNumber())));
    } else if (!scriptCaption(caption, text)) {
        // Any value that is neither a number nor a string leaves the caption as it was.
        return;
    }
    elementOf(self)->setCaption(text);
}

std::string SCGUIElement::getCaption(ScriptSelf self)
{
    return wideToString(elementOf(self)->getCaption());
}

void SCGUIElement::set(ScriptSelf self, std::string name, std::string value)
{
    // The result of setParameter is dropped, so scripts get nothing back from "set".
    static_cast<void>(elementOf(self)->setParameter(name, value));
}

std::string SCGUIElement::get(ScriptSelf self, std::string name)
{
    return elementOf(self)->getParameter(name);
}

bool SCGUIElement::isContainer(ScriptSelf self)
{
    return elementOf(self)->isContainer();
}

LuaPlus::LuaObject SCGUIElement::getParent(ScriptSelf self)
{
    GuiContainer* parent = elementOf(self)->getParent();
    // Always wrapped with the container class, since a parent is a GuiContainer.
    return createScriptObject(static_cast<GuiElement*>(parent), GUIContainerScriptClass::getInstance());
}

LuaPlus::LuaObject SCGUIElement::getColour(ScriptSelf self)
{
    // Starts as an empty object and is filled by colorToLuaTable.
    LuaPlus::LuaObject table;
    colorToLuaTable(elementOf(self)->getColour(), table);
    return table;
}

void SCGUIElement::setColour(ScriptSelf self, LuaPlus::LuaObject colour)
{
    elementOf(self)->setColour(luaTableToColor(colour));
}

void SCGUIElement::setLighting(ScriptSelf self, bool on)
{
    GuiElement* element = elementOf(self);
    // Blinks every half second until switched off.
    element->setBlinkTiming(500, 0);
    // The lighting material is reset to this fixed name on every call, replacing any material set
    // earlier through "set_lighting_material".
    element->setLightingMaterial("default_lighting_mat");
    element->setLighting(on);
}

bool SCGUIElement::isLighting(ScriptSelf self)
{
    // Read from the element's own flag, so it reports what the element holds rather than anything
    // stored here.
    return elementOf(self)->testFlag(gui_elements::GEF_LIGHTING);
}

void SCGUIElement::setLightingMaterial(ScriptSelf self, std::string name)
{
    elementOf(self)->setLightingMaterial(name);
}

GUIElementScriptClass::GUIElementScriptClass()
    : SCGUIElement(ScriptMgr::scriptTypeKey<GuiElement>())
{
    // Registers only the element methods; the container class adds its own methods on top.
    registerElementMethods();
}

GUIElementScriptClass::~GUIElementScriptClass() = default;

// Containers -----------------------------------------------------------------

SCGUIContainer::SCGUIContainer()
    : SCGUIElement(ScriptMgr::scriptTypeKey<GuiContainer>())
{
}

void SCGUIContainer::registerContainerMethods()
{
    auto add = [this](const char* name, auto member) { registerMethod(name, this, this, member); };
    add("add_child", &SCGUIContainer::addChild);
    add("remove_child", &SCGUIContainer::removeChild);
    add("get_child", &SCGUIContainer::getChild);
    add("get_children", &SCGUIContainer::getChildren);
}

GuiContainer* SCGUIContainer::containerOf(ScriptSelf self)
{
    // Container tables are only made for containers.
    return static_cast<GuiContainer*>(elementOf(self));
}

void SCGUIContainer::addChild(ScriptSelf self, LuaPlus::LuaObject element)
{
    // Accepts tables of either the element or the container class. Anything else gives null and is
    // ignored.
    auto* child = static_cast<GuiElement*>(ScriptMgr::detail::objectOfTypes(
        element, { ScriptMgr::scriptTypeKey<GuiElement>(), ScriptMgr::scriptTypeKey<GuiContainer>() }));
    if (child != nullptr) {
        containerOf(self)->addChild(child);
    }
}

void SCGUIContainer::removeChild(ScriptSelf self, std::string name)
{
    containerOf(self)->removeChild(name);
}

LuaPlus::LuaObject SCGUIContainer::getChild(ScriptSelf self, std::string name)
{
    // Always wrapped with the element class, even when the child is itself a container.
    return createScriptObject(containerOf(self)->getChild(name), GUIElementScriptClass::getInstance());
}

LuaPlus::LuaObject SCGUIContainer::getChildren(ScriptSelf self)
{
    // A std::map orders the children by name, so the array part comes out in name order. Children
    // sharing a name keep only the last one seen.
    std::map<std::string, GuiElement*> byName;
    for (GuiElement* child : containerOf(self)->getChildIterator()) {
        byName[child->getName()] = child;
    }
    LuaPlus::LuaObject result = newScriptTable();
    LuaPlus::LuaObject byKey = newScriptTable();
    GUIElementScriptClass* elements = GUIElementScriptClass::getInstance();
    int n = 1;
    for (const auto& [name, child] : byName) {
        byKey.setObject(name, createScriptObject(child, elements));
        // Each child gets two separate script objects, one under its name in by_key and one at its
        // position. For example, children "b" and "a" give result[1] = a, result[2] = b, and
        // by_key.a and by_key.b.
        result.setObject(n++, createScriptObject(child, elements));
    }
    // by_key is stored in the same table as the array part, under a string key.
    result.setObject("by_key", byKey);
    return result;
}

GUIContainerScriptClass::GUIContainerScriptClass()
{
    // Element methods are registered first, then the container methods.
    registerElementMethods();
    registerContainerMethods();
}

GUIContainerScriptClass::~GUIContainerScriptClass() = default;
