// The GUI script classes: how elements, list boxes, check boxes and mouse
// events reach Lua as object tables whose fields are methods.
//
// GUIScriptManager makes the five classes and hands elements out through
// them. Element and container tables both hold the element as a GuiElement;
// a container table additionally carries the four container methods, and
// only containers get one. List-box and check-box tables are only made for
// elements of that kind. Every method checks its object table first (see
// ScriptClass.h), so a forged, foreign or stale table gets "bad argument"
// instead of reaching memory. Each class removes its method globals when it
// goes, while the script manager still exists. Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/script/ScriptClass.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/widgets/CCheckBoxGuiElement.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"

#include <string>

namespace gui_elements {
class GuiContainer;
class GuiElement;
} // namespace gui_elements

using ScriptSelf = const LuaPlus::LuaObject&;

class MouseEventScriptClass : public ScriptMgr::ScriptClass<gui_elements::MouseEvent>,
                              public QCC::Singleton<MouseEventScriptClass> {
public:
    // Also sets "ME_BTN_SHIFT" 1, "ME_BTN_CTRL" 2 and "ME_BTN_ALT" 8.
    MouseEventScriptClass();
    ~MouseEventScriptClass() override;

    float getX(ScriptSelf self);
    float getY(ScriptSelf self);
    float getZ(ScriptSelf self);
    bool isAltDown(ScriptSelf self);
    bool isControlDown(ScriptSelf self);
    bool isShiftDown(ScriptSelf self);
    bool isButtonDown(ScriptSelf self, int mask);
};

class ListBoxScriptClass : public ScriptMgr::ScriptClass<gui_elements::CListBoxGuiElement>,
                           public QCC::Singleton<ListBoxScriptClass> {
public:
    ListBoxScriptClass();
    ~ListBoxScriptClass() override;

    int getSelectedIndex(ScriptSelf self);
    LuaPlus::LuaObject getSelectedIndexes(ScriptSelf self);
    std::string getItemCaption(ScriptSelf self, int index);
    void setItemCaption(ScriptSelf self, int index, LuaPlus::LuaObject caption);
    std::string getSelectedCaption(ScriptSelf self);
    void clear(ScriptSelf self);
    void setItems(ScriptSelf self, std::string text);
    void addItem(ScriptSelf self, std::string text);
    void select(ScriptSelf self, LuaPlus::LuaObject item);
    void unselect(ScriptSelf self);
};

class CheckBoxScriptClass : public ScriptMgr::ScriptClass<gui_elements::CCheckBoxGuiElement>,
                            public QCC::Singleton<CheckBoxScriptClass> {
public:
    CheckBoxScriptClass();
    ~CheckBoxScriptClass() override;

    bool getState(ScriptSelf self);
    void setState(ScriptSelf self, bool state);
};

// The 30 element methods, registered by each class made from it.
class SCGUIElement : public ScriptMgr::ScriptClassBase {
public:
    ~SCGUIElement() override;

    // The table of an element: through the container class for a container,
    // else through the element class; nil for null.
    static LuaPlus::LuaObject handOut(gui_elements::GuiElement* element);

    std::string getName(ScriptSelf self);
    std::string getTypeName(ScriptSelf self);
    void show(ScriptSelf self);
    void hide(ScriptSelf self);
    bool isVisible(ScriptSelf self);
    bool isEnabled(ScriptSelf self);
    void setEnabled(ScriptSelf self, bool enabled);
    void setDimensions(ScriptSelf self, float width, float height);
    void setPosition(ScriptSelf self, float left, float top);
    void setWidth(ScriptSelf self, float width);
    float getWidth(ScriptSelf self);
    void setHeight(ScriptSelf self, float height);
    float getHeight(ScriptSelf self);
    void setLeft(ScriptSelf self, float left);
    float getLeft(ScriptSelf self);
    void setTop(ScriptSelf self, float top);
    float getTop(ScriptSelf self);
    void setMaterial(ScriptSelf self, std::string name);
    std::string getMaterial(ScriptSelf self);
    void setCaption(ScriptSelf self, LuaPlus::LuaObject caption);
    std::string getCaption(ScriptSelf self);
    void set(ScriptSelf self, std::string name, std::string value);
    std::string get(ScriptSelf self, std::string name);
    bool isContainer(ScriptSelf self);
    LuaPlus::LuaObject getParent(ScriptSelf self);
    LuaPlus::LuaObject getColour(ScriptSelf self);
    void setColour(ScriptSelf self, LuaPlus::LuaObject colour);
    void setLighting(ScriptSelf self, bool on);
    bool isLighting(ScriptSelf self);
    void setLightingMaterial(ScriptSelf self, std::string name);

protected:
    // typeKey: the model class whose tables this class accepts.
    explicit SCGUIElement(const void* typeKey);
    void registerElementMethods();
    static gui_elements::GuiElement* elementOf(ScriptSelf self);
};

class GUIElementScriptClass : public SCGUIElement, public QCC::Singleton<GUIElementScriptClass> {
public:
    GUIElementScriptClass();
    ~GUIElementScriptClass() override;
};

class SCGUIContainer : public SCGUIElement {
public:
    void addChild(ScriptSelf self, LuaPlus::LuaObject element);
    void removeChild(ScriptSelf self, std::string name);
    LuaPlus::LuaObject getChild(ScriptSelf self, std::string name);
    LuaPlus::LuaObject getChildren(ScriptSelf self);

protected:
    SCGUIContainer();
    void registerContainerMethods();
    static gui_elements::GuiContainer* containerOf(ScriptSelf self);
};

class GUIContainerScriptClass : public SCGUIContainer, public QCC::Singleton<GUIContainerScriptClass> {
public:
    GUIContainerScriptClass();
    ~GUIContainerScriptClass() override;
};
