// GUIScriptManager: Lua scripts create, find and destroy GUI elements and
// react to the mouse on any named element.
//
// The manager owns the five GUI script classes, registers the 21 global
// functions ("enable_events" ... "ge_destroy_template") and keeps at most one
// hook per element. A hook listens to its element's mouse and motion events
// and calls the Lua handlers it captured when it was made: the globals named
// by the element's full name and "_on_click", "_on_enter", "_on_exit",
// "_on_press", "_on_release", "_on_move", "_on_drag" and "_on_dragmove"
// (or set later by the "set_on_mouse_" functions). Errors in handlers go to
// "_ALERT" and never reach the toolkit.
//
// Lives of things: a hook goes when its element is destroyed (the manager
// watches the GuiManager), and stays alive while its own handler disables
// it or destroys its element; the event table a handler gets stops working
// when the delivery ends. releaseScriptValues drops every hook and handler
// value before the Lua state closes. Created by start-up after the script
// manager, deleted at shutdown. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/Singleton.h"
#include "foundation/script/ScriptFunctions.h"
#include "gui_elements/events/EventListener.h"
#include "gui_elements/manager/GuiManager.h"
#include "platform/lua/LuaObject.h"

#include <array>
#include <map>
#include <memory>
#include <string>

class MouseEventScriptClass;
class ListBoxScriptClass;
class CheckBoxScriptClass;
class GUIElementScriptClass;
class GUIContainerScriptClass;

class GUIScriptManager : public QCC::Singleton<GUIScriptManager>, private gui_elements::GuiElementObserver {
public:
    class GUIScriptInterface : public gui_elements::MouseListener, public gui_elements::MouseMotionListener {
    public:
        // Handler numbers, in the order of the suffixes.
        enum Handler : int { Click, Enter, Exit, Press, Release, Move, Drag, DragMove, HandlerCount };
        static const char* const kSuffixes[HandlerCount];

        // Joins the element's mouse and motion chains and captures the
        // eight globals named after it.
        explicit GUIScriptInterface(gui_elements::GuiElement* element);
        // Leaves the element's chains unless detached already.
        ~GUIScriptInterface() override;

        // The handler becomes the current value of that global (nil when
        // there is none, which switches the event off). Numbers outside 0
        // to 7 are ignored.
        void setHandler(int handler, const std::string& globalName);
        // Lua text run after every click; empty switches it off.
        void setClickCode(const std::string& code) { m_clickCode = code; }
        const std::string& getClickCode() const { return m_clickCode; }
        const LuaPlus::LuaObject& getHandler(int handler) const { return m_handlers[handler]; }
        // Null once detached.
        gui_elements::GuiElement* getElement() const { return m_element; }

        // Leaves the element's chains now and never touches it again.
        void detach();
        // Lets go of the handler values (the Lua state is about to close).
        void releaseHandlers();

        bool isMulticaster() const override { return false; }
        void mouseClicked(gui_elements::MouseEvent* event) override;
        void mouseEntered(gui_elements::MouseEvent* event) override;
        void mouseExited(gui_elements::MouseEvent* event) override;
        void mousePressed(gui_elements::MouseEvent* event) override;
        void mouseReleased(gui_elements::MouseEvent* event) override;
        // Drag enter, exit and drop reach no script.
        void mouseDragEntered(gui_elements::MouseEvent*) override { }
        void mouseDragExited(gui_elements::MouseEvent*) override { }
        void mouseDragDropped(gui_elements::MouseEvent*) override { }
        void mouseMoved(gui_elements::MouseEvent* event) override;
        void mouseDragged(gui_elements::MouseEvent* event) override;
        void mouseDragMoved(gui_elements::MouseEvent* event) override;

    private:
        void deliver(int handler, gui_elements::MouseEvent* event);

        gui_elements::GuiElement* m_element;
        std::array<LuaPlus::LuaObject, HandlerCount> m_handlers;
        std::string m_clickCode;
    };

    GUIScriptManager();
    ~GUIScriptManager() override;

    // Drops every hook with its handler values. Start-up's shutdown calls it
    // before the Lua state closes; the manager works on without hooks.
    void releaseScriptValues();

    size_t getHookCount() const { return m_hooks.size(); }
    // The hook of the element, or null.
    GUIScriptInterface* getHook(const gui_elements::GuiElement* element) const;

    // The global functions, as Lua calls them.
    void enableEvents(std::string name);
    void disableEvents(std::string name);
    LuaPlus::LuaObject getListBox(std::string name);
    LuaPlus::LuaObject getCheckBox(std::string name);
    void setOnMouseClick(std::string name, std::string code);
    void setOnMouseClicked(std::string name, std::string function);
    void setOnMouseEntered(std::string name, std::string function);
    void setOnMouseExited(std::string name, std::string function);
    void setOnMousePressed(std::string name, std::string function);
    void setOnMouseReleased(std::string name, std::string function);
    void setOnMouseMoved(std::string name, std::string function);
    void setOnMouseDragged(std::string name, std::string function);
    void setOnMouseDragMoved(std::string name, std::string function);
    LuaPlus::LuaObject createElement(std::string typeName, std::string name);
    LuaPlus::LuaObject createFromTemplate(std::string templateName, std::string typeName, std::string name);
    LuaPlus::LuaObject createTemplate(std::string typeName, std::string name);
    LuaPlus::LuaObject deriveTemplate(std::string templateName, std::string typeName, std::string name);
    LuaPlus::LuaObject getElement(std::string name);
    LuaPlus::LuaObject getTemplate(std::string name);
    void destroyElement(std::string name);
    void destroyTemplate(std::string name);

    // The hook of an element being delivered to, kept alive for the call.
    SharedPtr<GUIScriptInterface> holdHook(const GUIScriptInterface* hook) const;

private:
    using HookTable = std::map<gui_elements::GuiElement*, SharedPtr<GUIScriptInterface>>;

    void elementDestroyed(gui_elements::GuiElement* element) override;
    // A new hook for the element, replacing (and releasing) its old one.
    GUIScriptInterface* hookElement(gui_elements::GuiElement* element);
    // The hook of the named instance, made when asked and missing; null
    // when there is no such element.
    GUIScriptInterface* hookOf(const std::string& name, bool create);
    void setHandlerOf(const std::string& name, int handler, const std::string& function);
    // Takes the hook out of the table and off its element.
    void dropHook(HookTable::iterator it);
    void registerFunctions();
    void watchElements(bool on);

    SharedPtr<MouseEventScriptClass> m_mouseEventClass;
    std::unique_ptr<ListBoxScriptClass> m_listBoxClass;
    std::unique_ptr<CheckBoxScriptClass> m_checkBoxClass;
    std::unique_ptr<GUIElementScriptClass> m_elementClass;
    std::unique_ptr<GUIContainerScriptClass> m_containerClass;
    HookTable m_hooks;
    ScriptMgr::ScriptFunctionSet m_functions;
};
