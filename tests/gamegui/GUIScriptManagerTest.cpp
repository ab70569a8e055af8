/*
 * Tests the Lua bridge that lets scripts listen to GUI elements: the global functions registered
 * by GUIScriptManager add and remove one hook per element, and the hook's handlers are the Lua
 * globals named by the element name plus a suffix, taken when the hook is made. The fixture builds
 * a toolkit with an overlay holding panel "P", a Lua ScriptManager that gathers alerts and holds
 * an empty log string, and the manager itself. Handlers append to log, so each test compares which
 * handlers ran and in what order. Events go either straight to an element or through the overlay
 * manager, while hook counts and listener slots are read back from the manager and the element.
 * Later tests cover element and template creation from Lua, refused arguments, handler errors, and
 * ending the manager or the Lua state in either order.
 */
#include "gamegui/GUIScriptManager.h"

#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "gui_elements/containers/GuiContainer.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiElementFactory.h"

#include "support/GuiTestSupport.h"
#include "support/LuaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using gui_elements::GuiElement;
using testing_support::GuiToolkitScope;

namespace {

// The toolkit's own kinds are all containers: a leaf kind for the tests.
class LeafElement : public testing_support::TestElement {
public:
    // Type name reported by the leaf kind; the registered factory makes ge_create('Leaf', ...)
    // build one.
    static const char* const TypeName;
    explicit LeafElement(const std::string& name)
        : TestElement(name)
    {
        // Replaces the type name set by TestElement so the element reports the leaf kind.
        m_typeName = TypeName;
    }
};
const char* const LeafElement::TypeName = "Leaf";

class GUIScriptManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The leaf factory is registered first, so Lua can create Leaf elements in every test.
        GuiToolkitScope::elements()->registerFactory(&leafFactory);
        overlay = GuiToolkitScope::overlay("screen");
        panel = GuiToolkitScope::panel("P", 0.1f, 0.1f, 0.3f, 0.3f);
        overlay->add2D(panel);
        panel->_update();
        // Installs the Lua code that gathers alerts into the alerts table read by the
        // handler-error test, before log is reset.
        run(testing_support::kCollectAlerts);
        run("log = ''");
    }

    // Runs Lua text; the error message when it fails, else "".
    std::string run(const std::string& text)
    {
        std::string error;
        // A non-zero result means failure; an empty error text still becomes "failed", so callers
        // can compare the result against "" alone.
        if (scripts.doBuffer(text, "test", &error) != 0) {
            return error.empty() ? "failed" : error;
        }
        return "";
    }
    std::string global(const std::string& name) { return scripts.getGlobal(name).getString(); }
    std::string log() { return global("log"); }

    // Delivers an event of the id to the element as the toolkit does.
    static void deliver(GuiElement* element, int32_t id)
    {
        gui_elements::MouseEvent e = testing_support::mouseEvent(id, 0.2f, 0.2f);
        // Motion ids, the wheel among them, take the motion path and the rest go through
        // fireMouseEvent; this is why the wheel reaches the same handler as a move in the event
        // table.
        if (id == gui_elements::ME_MOVED || id == gui_elements::ME_WHEEL || id == gui_elements::ME_DRAGGED
            || id == gui_elements::ME_DRAG_MOVED) {
            element->deliverMotionEvent(&e);
        } else {
            element->fireMouseEvent(&e);
        }
    }
    // Press and release over the panel through the overlay manager.
    static void click(float x = 0.2f, float y = 0.2f)
    {
        // A press then a release at one point through the overlay manager; the first click test
        // shows this pair reaching the click handler and the click code.
        for (int32_t id : { gui_elements::ME_PRESSED, gui_elements::ME_RELEASED }) {
            gui_elements::MouseEvent e = testing_support::mouseEvent(id, x, y);
            GuiToolkitScope::overlays()->processEvent(&e);
        }
    }
    // Defines the eight handlers of the element; each appends its suffix.
    void defineHandlers(const std::string& element)
    {
        // Each global is the element name plus a suffix, so "sl_mb/play" gets
        // "sl_mb/play_on_click" and so on; _G[...] is used because a slash can't appear in a Lua
        // identifier.
        for (const char* suffix : GUIScriptManager::GUIScriptInterface::kSuffixes) {
            ASSERT_EQ(
                run("_G['" + element + suffix + "'] = function(e) log = log .. '" + suffix + ";' end"), "");
        }
    }

    // Destruction runs in reverse order: the manager goes before scripts, so its teardown still
    // finds the Lua state, and the leaf factory outlives the toolkit scope.
    gui_elements::ElementFactory<LeafElement> leafFactory;
    GuiToolkitScope gui;
    ScriptMgr::ScriptManager scripts;
    // Held by pointer so the test of class globals can end the manager while the Lua state lives.
    std::unique_ptr<GUIScriptManager> manager = std::make_unique<GUIScriptManager>();
    gui_elements::Overlay* overlay = nullptr;
    gui_elements::PanelGuiElement* panel = nullptr;
};

TEST_F(GUIScriptManagerTest, RegistersTheTwentyOneGlobalFunctions)
{
    // All twenty-one names must be Lua functions once the manager exists.
    for (const char* name : { "enable_events", "disable_events", "get_listbox", "get_checkbox",
             "set_on_mouse_click", "set_on_mouse_clicked", "set_on_mouse_entered", "set_on_mouse_exited",
             "set_on_mouse_pressed", "set_on_mouse_released", "set_on_mouse_moved", "set_on_mouse_dragged",
             "set_on_mouse_dragmoved", "ge_create", "ge_create_from_template", "ge_create_template",
             "ge_derive_template", "ge_get", "ge_get_template", "ge_destroy", "ge_destroy_template" }) {
        EXPECT_TRUE(scripts.getGlobal(name).isFunction()) << name;
    }
}

struct EventCase {
    int32_t id;
    const char* heard; // the suffix whose handler runs, "" for none
};

TEST_F(GUIScriptManagerTest, EachEventReachesItsHandlerAndDragEnterExitDropReachNone)
{
    // The wheel shares the move handler, and the three drag enter, exit and drop events reach no
    // handler.
    const EventCase cases[] = {
        { gui_elements::ME_CLICKED, "_on_click;" },
        { gui_elements::ME_ENTERED, "_on_enter;" },
        { gui_elements::ME_EXITED, "_on_exit;" },
        { gui_elements::ME_PRESSED, "_on_press;" },
        { gui_elements::ME_RELEASED, "_on_release;" },
        { gui_elements::ME_MOVED, "_on_move;" },
        { gui_elements::ME_WHEEL, "_on_move;" },
        { gui_elements::ME_DRAGGED, "_on_drag;" },
        { gui_elements::ME_DRAG_MOVED, "_on_dragmove;" },
        { gui_elements::ME_DRAG_ENTERED, "" },
        { gui_elements::ME_DRAG_EXITED, "" },
        { gui_elements::ME_DRAG_DROPPED, "" },
    };
    // A name with a slash, as template children have.
    GuiElement* child = GuiToolkitScope::panel("sl_mb/play");
    // Handlers are defined before enable_events, since the hook takes the globals' values when it
    // is made.
    defineHandlers("sl_mb/play");
    ASSERT_EQ(run("enable_events('sl_mb/play')"), "");
    for (const EventCase& c : cases) {
        // The log is cleared for each case so only that event's output is compared.
        run("log = ''");
        deliver(child, c.id);
        EXPECT_EQ(log(), c.heard) << c.id;
    }
}

TEST_F(GUIScriptManagerTest, ClickCallsTheHandlerThenTheClickCodeAndOnlyClicksRunTheCode)
{
    run("P_on_click = function(e) log = log .. 'handler;' end");
    ASSERT_EQ(run("enable_events('P') set_on_mouse_click('P', \"log = log .. 'code;'\")"), "");
    click();
    // The handler runs before the click code.
    EXPECT_EQ(log(), "handler;code;");

    run("log = '' P_on_press = function(e) log = log .. 'press;' end enable_events('P')");
    // With P_on_click cleared and the hook made again, a clicked event runs only the code.
    run("P_on_click = nil enable_events('P') set_on_mouse_click('P', \"log = log .. 'code;'\")");
    run("log = ''");
    deliver(panel, gui_elements::ME_CLICKED);
    EXPECT_EQ(log(), "code;");
    run("log = ''");
    for (int32_t id : { gui_elements::ME_ENTERED, gui_elements::ME_EXITED, gui_elements::ME_PRESSED,
             gui_elements::ME_RELEASED, gui_elements::ME_MOVED, gui_elements::ME_DRAGGED }) {
        deliver(panel, id);
    }
    // Of the six other events only pressed has a handler, so the click code runs on clicks alone.
    EXPECT_EQ(log(), "press;");
}

TEST_F(GUIScriptManagerTest, ClickCodeNeedsAHookWhileHandlerSettersMakeOne)
{
    run("set_on_mouse_click('P', \"log = log .. 'code;'\")");
    // Click code on an element without a hook makes no hook, and a click then runs nothing.
    EXPECT_EQ(manager->getHookCount(), 0u);
    deliver(panel, gui_elements::ME_CLICKED);
    EXPECT_EQ(log(), "");

    // The pressed setter makes the hook, which forwards the globals already there.
    run("P_on_enter = function() log = log .. 'enter;' end "
        "pressed = function() log = log .. 'press;' end set_on_mouse_pressed('P', 'pressed')");
    // The setter made the one hook, and it also took P_on_enter, which was already defined.
    EXPECT_EQ(manager->getHookCount(), 1u);
    deliver(panel, gui_elements::ME_ENTERED);
    deliver(panel, gui_elements::ME_PRESSED);
    EXPECT_EQ(log(), "enter;press;");

    run("log = '' set_on_mouse_click('P', \"log = log .. 'code;'\")");
    deliver(panel, gui_elements::ME_CLICKED);
    EXPECT_EQ(log(), "code;");
    // An empty text switches it off.
    run("log = '' set_on_mouse_click('P', '')");
    deliver(panel, gui_elements::ME_CLICKED);
    EXPECT_EQ(log(), "");
}

TEST_F(GUIScriptManagerTest, HandlersAreTheValuesOfTheirGlobalsWhenTheHookWasMade)
{
    run("P_on_click = function() log = log .. 'old;' end enable_events('P') "
        "P_on_click = function() log = log .. 'new;' end");
    deliver(panel, gui_elements::ME_CLICKED);
    // Changing the global after the hook is made does not reach the hook; calling enable_events
    // again takes the new value.
    EXPECT_EQ(log(), "old;");
    run("log = '' enable_events('P')");
    deliver(panel, gui_elements::ME_CLICKED);
    EXPECT_EQ(log(), "new;");

    // An undefined name switches the event off.
    run("log = '' P_on_move = function() log = log .. 'move;' end enable_events('P') "
        "set_on_mouse_moved('P', 'no_such_function')");
    // Naming an undefined function clears the move handler even though P_on_move is defined.
    deliver(panel, gui_elements::ME_MOVED);
    EXPECT_EQ(log(), "");
}

TEST_F(GUIScriptManagerTest, EnableEventsTwiceLeavesOneHookOnTheElement)
{
    run("P_on_click = function() log = log .. 'click;' end");
    run("enable_events('P') enable_events('P')");
    EXPECT_EQ(manager->getHookCount(), 1u);
    GUIScriptManager::GUIScriptInterface* hook = manager->getHook(panel);
    ASSERT_NE(hook, nullptr);
    // The one hook is both the mouse listener and the motion listener of the panel.
    EXPECT_EQ(panel->getMouseListener(), hook);
    EXPECT_EQ(panel->getMouseMotionListener(), hook);
    deliver(panel, gui_elements::ME_CLICKED);
    EXPECT_EQ(log(), "click;");

    run("disable_events('P')");
    EXPECT_EQ(manager->getHookCount(), 0u);
    EXPECT_EQ(panel->getMouseListener(), nullptr);
    EXPECT_EQ(panel->getMouseMotionListener(), nullptr);
}

TEST_F(GUIScriptManagerTest, NamesMatchingNothingChangeNothingAndRaiseNoError)
{
    // All calls share one chunk, so any raised error shows in the result; ge_create('Panel', 'P')
    // gives nil because an element P already exists.
    EXPECT_EQ(run("disable_events('P') disable_events('none') enable_events('none') "
                  "set_on_mouse_click('none', 'x = 1') set_on_mouse_clicked('none', 'f') ge_destroy('none') "
                  "ge_destroy_template('none') "
                  "assert(ge_get('none') == nil and ge_get_template('none') == nil) "
                  "assert(get_listbox('none') == nil and get_checkbox('none') == nil) "
                  "assert(ge_create('NoSuchType', 'x') == nil and ge_create('Panel', 'P') == nil) "
                  "assert(ge_create_from_template('missing', 'Panel', 'y') == nil)"),
        "");
    EXPECT_EQ(manager->getHookCount(), 0u);
    // A number names the element whose name is its text.
    GuiToolkitScope::panel("5");
    // The number 5 is taken as the name "5".
    run("enable_events(5)");
    EXPECT_EQ(manager->getHookCount(), 1u);
}

TEST_F(GUIScriptManagerTest, ElementsComeWithTheMethodsOfTheirKind)
{
    // The steps share globals, each building on the last: containers carry add_child and a leaf
    // does not, templates aren't found by ge_get, and an empty template name makes a plain element
    // of the given type.
    const char* steps[] = {
        "c = ge_get('P') assert(c.add_child and c:get_name() == 'P')",
        "e = ge_create('Leaf', 'T') assert(e and e.add_child == nil and e:get_name() == 'T')",
        "c:add_child(e) assert(ge_get('T'):get_parent():get_name() == 'P')",
        ("plain = ge_create_from_template('', 'Panel', 'Q') "
         "assert(plain:get_type_name() == ge_create('Panel', 'R'):get_type_name())"),
        "t = ge_create_template('Panel', 'Tpl') assert(t and ge_get('Tpl') == nil)",
        "t:add_child(ge_create_template('TextArea', 'Tpl/Label'))",
        "d = ge_derive_template('Tpl', '', 'Tpl2') assert(ge_get_template('Tpl2'))",
        "made = ge_create_from_template('Tpl2', '', 'Made') assert(made and made:get_name() == 'Made')",
        "ge_destroy('Made') assert(ge_get('Made') == nil)",
        "ge_destroy_template('Tpl2') assert(ge_get_template('Tpl2') == nil)",
    };
    for (const char* step : steps) {
        EXPECT_EQ(run(step), "") << step;
    }
}

// Faults mended ---------------------------------------------------------------

TEST_F(GUIScriptManagerTest, ListAndCheckBoxMethodsOnlyForTheirKind)
{
    // Each getter gives nil for an element of another kind and a table with its kind's methods for
    // its own.
    EXPECT_EQ(run("assert(get_listbox('P') == nil) assert(get_checkbox('P') == nil) "
                  "ge_create('ListBox', 'L') ge_create('CheckBox', 'C') "
                  "assert(get_listbox('L').get_selected_index and get_listbox('C') == nil) "
                  "assert(get_checkbox('C').get_state and get_checkbox('L') == nil)"),
        "");
}

TEST_F(GUIScriptManagerTest, DestroyingAnElementDropsItsHook)
{
    run("ge_create('Panel', 'Gone') enable_events('Gone') set_on_mouse_click('Gone', 'x = 1')");
    ASSERT_EQ(manager->getHookCount(), 1u);
    run("ge_destroy('Gone')");
    EXPECT_EQ(manager->getHookCount(), 0u);
    // Freeing the destroyed element lets a new one take its address; the new element must still
    // have no hook.
    GuiToolkitScope::elements()->destroyPendingElements();
    // A new element at any address starts without a hook.
    run("ge_create('Panel', 'Gone')");
    EXPECT_EQ(manager->getHook(GuiToolkitScope::elements()->findElement("Gone")), nullptr);
    // The toolkit's own teardown with a hook in place touches no freed memory.
    run("enable_events('Gone')");
}

TEST_F(GUIScriptManagerTest, AHookSurvivesItsHandlerDisablingItOrDestroyingItsElement)
{
    // The journal records what the other listener hears, to show delivery goes on around the
    // hook's changes.
    testing_support::Journal journal;
    testing_support::RecordingListener other("L", journal);
    GuiElement* victim = GuiToolkitScope::panel("V");
    // Another listener before and after the hook: the chain is a node.
    victim->addMouseListener(&other);
    run("V_on_click = function(e) log = log .. 'click;' disable_events('V') end "
        "V_on_press = function(e) log = log .. 'press;' ge_destroy('V') end enable_events('V')");
    // The same listener sits on W as well.
    GuiToolkitScope::panel("W")->addMouseListener(&other);
    run("W_on_click = function(e) enable_events('W') log = log .. 'replaced;' end enable_events('W')");

    // The click handler disables its own hook while it runs; the other listener still hears the
    // event once, and the remaining hook is W's.
    deliver(victim, gui_elements::ME_CLICKED);
    EXPECT_EQ(log(), "click;");
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(manager->getHookCount(), 1u);

    // W's handler makes a new hook for its own element while the old one is running, and still
    // finishes its log line.
    deliver(GuiToolkitScope::elements()->findElement("W"), gui_elements::ME_CLICKED);
    EXPECT_EQ(log(), "click;replaced;");

    run("log = '' enable_events('V')");
    // The press handler destroys V during delivery; V ends with no hook.
    deliver(victim, gui_elements::ME_PRESSED);
    EXPECT_EQ(log(), "press;");
    EXPECT_EQ(manager->getHook(victim), nullptr);
    GuiToolkitScope::elements()->destroyPendingElements();
}

TEST_F(GUIScriptManagerTest, TheEventTableStopsWorkingWhenDeliveryEnds)
{
    // The handler keeps its event table in a global; during delivery get_x reads 0.2, afterwards
    // the kept table raises bad argument.
    run("P_on_click = function(e) kept = e x = e:get_x() end enable_events('P')");
    deliver(panel, gui_elements::ME_CLICKED);
    EXPECT_FLOAT_EQ(static_cast<float>(scripts.getGlobal("x").getNumber()), 0.2f);
    EXPECT_NE(run("kept:get_x()").find("bad argument"), std::string::npos);
}

TEST_F(GUIScriptManagerTest, HandlerErrorsGoToTheAlertAndTheOtherListenersStillHear)
{
    testing_support::Journal journal;
    testing_support::RecordingListener other("L", journal);
    // One handler raises an error and the other global is a number rather than a function.
    run("P_on_click = function(e) error('broken handler') end "
        "P_on_press = 42 enable_events('P')");
    panel->addMouseListener(&other);
    deliver(panel, gui_elements::ME_CLICKED);
    deliver(panel, gui_elements::ME_PRESSED);
    // The listener added after the hook hears both events despite the failing handlers.
    EXPECT_EQ(journal, (testing_support::Journal { "L:500", "L:501" }));
    const LuaPlus::LuaObject alerts = scripts.getGlobal("alerts");
    // Both failures become alerts; the Lua table is 1-based, so index 1 holds the first, raised
    // message.
    ASSERT_EQ(alerts.getCount(), 2u);
    EXPECT_NE(alerts[1].getString().find("broken handler"), std::string::npos);
    panel->removeMouseListener(&other);
}

TEST_F(GUIScriptManagerTest, HandlerValuesGoBeforeTheLuaState)
{
    run("P_on_click = function() end enable_events('P')");
    // Releasing the script values drops every hook and detaches it from the panel.
    manager->releaseScriptValues();
    EXPECT_EQ(manager->getHookCount(), 0u);
    EXPECT_EQ(panel->getMouseListener(), nullptr);
    // It works on afterwards.
    run("enable_events('P')");
    // The manager keeps working afterwards: a new hook can be made.
    EXPECT_EQ(manager->getHookCount(), 1u);
}

TEST(GUIScriptManagerShutDown, OutlivingTheLuaStateTouchesNoClosedState)
{
    GuiToolkitScope gui;
    auto scripts = std::make_unique<ScriptMgr::ScriptManager>();
    auto manager = std::make_unique<GUIScriptManager>();
    GuiToolkitScope::panel("P");
    // keep holds an element table inside the Lua state that is about to close.
    scripts->doString("P_on_click = function() end enable_events('P') keep = ge_get('P')");
    ASSERT_EQ(manager->getHookCount(), 1u);
    // The Lua state ends first; firing an event and then ending the manager must not reach the
    // closed state.
    scripts.reset();
    gui_elements::MouseEvent e = testing_support::mouseEvent(gui_elements::ME_CLICKED, 0.0f, 0.0f);
    GuiToolkitScope::elements()->findElement("P")->fireMouseEvent(&e);
    manager.reset();
}

TEST_F(GUIScriptManagerTest, ClickCodeFromLuaTextOfDataIsRefused)
{
    run("enable_events('P')");
    QCC::LogCapture captured;
    // Click code set from a restricted run is refused and logged, while an ordinary run sets it.
    scripts.doStringRestricted("set_on_mouse_click('P', 'os.exit(3)')", "a test save");
    EXPECT_EQ(manager->getHook(panel)->getClickCode(), "");
    EXPECT_TRUE(captured.contains("refused click code for \"P\""));
    run("set_on_mouse_click('P', 'x = 1')");
    EXPECT_EQ(manager->getHook(panel)->getClickCode(), "x = 1");
}

// Bad input ------------------------------------------------------------------

TEST_F(GUIScriptManagerTest, WrongArgumentsRaiseBadArgumentAndChangeNothing)
{
    // Each call has a missing or wrongly typed argument.
    const char* calls[] = {
        "ge_create('Panel')",
        "ge_create({}, 'x')",
        "enable_events()",
        "enable_events(nil)",
        "set_on_mouse_click('P', true)",
        "ge_create_from_template('', 'Panel')",
        "ge_get(function() end)",
    };
    for (const char* call : calls) {
        EXPECT_NE(run(call).find("bad argument"), std::string::npos) << call;
    }
    // The message for a missing name points at argument #2.
    EXPECT_NE(run("ge_create('Panel')").find("#2"), std::string::npos);
    EXPECT_EQ(manager->getHookCount(), 0u);
    // The refused calls made no hook and no element named x.
    EXPECT_EQ(GuiToolkitScope::elements()->findElement("x"), nullptr);
}

TEST_F(GUIScriptManagerTest, ForgedForeignAndStaleTablesAreRefused)
{
    // forged copies _ptr into a plain table, lb is a table of another kind, and stale points at an
    // element destroyed and then freed.
    run("e = ge_get('P') forged = { _ptr = e._ptr, get_name = e.get_name } "
        "ge_create('ListBox', 'L') lb = get_listbox('L') ge_create('Panel', 'S') stale = ge_get('S') "
        "ge_destroy('S')");
    GuiToolkitScope::elements()->destroyPendingElements();
    for (const char* call : { "forged:get_name()", "e.get_name(lb)", "stale:get_name()", "e.get_name(5)",
             "e.hide({})", "ge_get('P'):add_child(forged)" }) {
        const std::string error = run(call);
        if (std::string(call).find("add_child") != std::string::npos) {
            // add_child is the one call that raises nothing for the forged table.
            EXPECT_EQ(error, "") << call; // a bad child is left out, with a log line
        } else {
            EXPECT_NE(error.find("bad argument"), std::string::npos) << call;
        }
    }
}

TEST_F(GUIScriptManagerTest, ScriptClassesTakeTheirGlobalsAwayWhileTheStateLives)
{
    run("e = ge_get('P') name_of = e.get_name");
    // Ending the manager while the state lives removes the script classes' globals.
    manager.reset();
    EXPECT_EQ(run("assert(e.get_name ~= nil)"), "");
    // The method's global is gone; the old closure refuses to run.
    EXPECT_EQ(run("for k, v in pairs(_G) do if type(k) == 'string' and k:match('^class%d+_get_name$') then "
                  "error(k) end end"),
        "");
    // The table keeps its fields, but the saved method refuses to run.
    EXPECT_NE(run("name_of(e)"), "");
}

} // namespace
