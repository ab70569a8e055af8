/*
 * Tests the script binding layer. A ScriptClass subclass registers member functions as globals
 * under a per-class prefix. createScriptObject builds a Lua table that holds the native pointer in
 * _ptr and one field per method, and scripts call the members through that table. The fixture
 * builds a fresh ScriptManager, installs the alert collector, and publishes a Unit as "u" and a
 * City as "c". run and errorOf then execute a chunk and report either global r or the last alert.
 * The cases cover argument checking and conversion, foreign or copied tables, stale tables after
 * an object or a script class goes away, and ScriptFunctionSet free functions.
 */
#include "foundation/script/ScriptClass.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"
#include "support/LuaTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <new>
#include <string>

using LuaPlus::LuaObject;
using ScriptMgr::ScriptManager;

namespace {

// Model object for UnitSC; its members read and write hp and name, and stored keeps a Lua value
// referenced from native code through store.
struct Unit : ScriptMgr::ScriptBound {
    int hp = 10;
    std::string name = "unit";
    LuaObject stored;
};

struct City : ScriptMgr::ScriptBound {
    int size = 3;
};

// Has no fields and EmptySC registers no methods, so its tables hold nothing but _ptr.
struct Empty : ScriptMgr::ScriptBound { };

class UnitSC : public ScriptMgr::ScriptClass<Unit> {
public:
    // Registration order fixes the order of getMethodNames and getGlobalNames. The eight names
    // here give eight method fields plus _ptr in every table, which the tests count.
    UnitSC()
    {
        registerMethod("get_hp", this, &UnitSC::getHp);
        registerMethod("set_hp", this, &UnitSC::setHp);
        registerMethod("damage", this, &UnitSC::damage);
        registerMethod("rename", this, &UnitSC::rename);
        registerMethod("wide_name", this, &UnitSC::wideName);
        registerMethod("store", this, &UnitSC::store);
        registerMethod("maybe_name", this, &UnitSC::maybeName);
        registerMethod("with_callback", this, &UnitSC::withCallback);
    }

    // Counts entries into the mutating members, so a test can prove that a rejected call never
    // reached the member.
    int calls = 0;

private:
    // Reads the pointer behind the table; by the time a member runs, the binding has already
    // accepted the table as a live object of this class.
    Unit* unit(const LuaObject& self) { return static_cast<Unit*>(ScriptMgr::getObjectPtr(self)); }

    int getHp(LuaObject self) { return unit(self)->hp; }
    void setHp(LuaObject self, int hp)
    {
        ++calls;
        unit(self)->hp = hp;
    }
    // The amount is truncated to int before subtracting. The result is true only when lethal is
    // set and hp drops to zero or below: with hp 10, damage(12, true) leaves -2 and returns true.
    bool damage(LuaObject self, double amount, bool lethal)
    {
        ++calls;
        unit(self)->hp -= static_cast<int>(amount);
        return lethal && unit(self)->hp <= 0;
    }
    std::string rename(LuaObject self, const std::string& name)
    {
        ++calls;
        unit(self)->name = name;
        return "renamed to " + name;
    }
    // A WString parameter accepts numbers and wstrings but refuses a narrow Lua string, as the
    // argument-check cases show.
    WString wideName(LuaObject, WString name) { return u"<" + name + u">"; }
    LuaObject store(const LuaObject& self, LuaObject value)
    {
        unit(self)->stored = value;
        return value;
    }
    // A null result reaches the script as nil, and a non-null one as a copy of the name.
    const char* maybeName(LuaObject self, bool give) { return give ? unit(self)->name.c_str() : nullptr; }
    // Calls the script function with self as its one argument. A failed call is returned as its
    // error text instead of being raised, so an error inside the callback does not abort the
    // method call.
    LuaObject withCallback(LuaObject self, LuaObject callback)
    {
        LuaPlus::LuaCallResult result = callback.call(1, self);
        return result.ok() ? result.results[0] : ScriptManager::getInstance()->newString(result.error);
    }
};

class CitySC : public ScriptMgr::ScriptClass<City> {
public:
    CitySC() { registerMethod("get_size", this, &CitySC::getSize); }

private:
    // getObject gives null for a table of another class, but the binding rejects such tables
    // before this member runs.
    int getSize(LuaObject self) { return getObject(self)->size; }
};

class EmptySC : public ScriptMgr::ScriptClass<Empty> { };

class ScriptClassTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The manager is made first so the script classes built next register their method globals
        // in this interpreter.
        manager = std::make_unique<ScriptManager>();
        // run detects errors by counting entries in the "alerts" table, so the collector must be
        // installed before any chunk runs.
        ASSERT_EQ(manager->doString(testing_support::kCollectAlerts), 0);
        units = std::make_unique<UnitSC>();
        cities = std::make_unique<CitySC>();
        manager->setGlobal("u", units->createScriptObject(&unit));
        manager->setGlobal("c", cities->createScriptObject(&city));
    }

    // The script's answer in "r", or the error it raised.
    std::string run(const std::string& chunk)
    {
        // doString's status is not checked; a change in the alert count is the only sign that the
        // chunk raised an error.
        LuaObject alerts = manager->getGlobal("alerts");
        size_t before = alerts.getCount();
        // r is cleared first so that a chunk assigning nothing reports nil and not the previous
        // case's value.
        manager->doString("r = nil " + chunk);
        if (alerts.getCount() != before) {
            return "error: " + testing_support::lastAlert(alerts);
        }
        return testing_support::describeValue(manager->getGlobal("r"));
    }

    // The message of a script error without its position prefix.
    std::string errorOf(const std::string& chunk)
    {
        std::string result = run(chunk);
        // Cuts everything up to the chunk-name prefix and its line marker, 5 characters long. For
        // example, `[string "u:x()"]:1: bad argument` becomes `bad argument`; text without the
        // marker passes through unchanged.
        size_t at = result.find("]:1: ");
        return at == std::string::npos ? result : result.substr(at + 5);
    }

    std::unique_ptr<ScriptManager> manager;
    std::unique_ptr<UnitSC> units;
    std::unique_ptr<CitySC> cities;
    Unit unit;
    City city;
};

TEST_F(ScriptClassTest, IdsFollowConstructionAndNameTheGlobals)
{
    // Ids are handed out in construction order across all script classes, and the prefix is
    // "class", the id, then an underscore.
    EXPECT_EQ(cities->getId(), units->getId() + 1);
    EXPECT_EQ(units->getPrefix(), "class" + std::to_string(units->getId()) + "_");
    EmptySC later;
    EXPECT_EQ(later.getId(), cities->getId() + 1);

    // Exactly the eight registered names, in registration order.
    ASSERT_EQ(units->getMethodNames().size(), 8u);
    EXPECT_EQ(units->getMethodNames()[0], "get_hp");
    EXPECT_EQ(units->getGlobalNames()[0], units->getPrefix() + "get_hp");
    EXPECT_EQ(units->getGlobalName("x"), units->getPrefix() + "x");
    LuaObject global = manager->getGlobal(units->getPrefix() + "get_hp");
    EXPECT_TRUE(global.isFunction());
    // The table's field and the prefixed global are the same function value, not wrappers of each
    // other.
    EXPECT_TRUE(manager->getGlobal("u")["get_hp"].rawEqual(global));
}

// Empty's table has one field, _ptr; Unit's tables have nine, eight methods plus _ptr. Each call
// builds a new table, even for the same pointer.
TEST_F(ScriptClassTest, ObjectTablesHoldThePointerAndOneFieldPerMethod)
{
    EmptySC empty;
    Empty object;
    LuaObject table = empty.createScriptObject(&object);
    int fields = 0;
    // The comma expression counts the pair and returns true so forEach keeps going.
    table.forEach([&](const LuaObject&, const LuaObject&) { return ++fields, true; });
    EXPECT_EQ(fields, 1);
    EXPECT_EQ(table["_ptr"].getLightUserData(), &object);

    LuaObject first = units->createScriptObject(&unit);
    LuaObject second = units->createScriptObject(&unit);
    EXPECT_FALSE(first.rawEqual(second));
    EXPECT_EQ(first["_ptr"].getLightUserData(), second["_ptr"].getLightUserData());
    fields = 0;
    first.forEach([&](const LuaObject&, const LuaObject&) { return ++fields, true; });
    EXPECT_EQ(fields, 9);
}

// A null object yields nil rather than a table.
TEST_F(ScriptClassTest, NullObjectIsNil)
{
    manager->setGlobal("nothing", units->createScriptObject(nullptr));
    EXPECT_EQ(run("r = nothing == nil"), "boolean true");
}

// A table copies the method globals as they are at creation, so a cleared global leaves that field
// missing while the others stay.
TEST_F(ScriptClassTest, TablesTakeTheGlobalsAsTheyAreNow)
{
    ASSERT_EQ(manager->doString(units->getPrefix() + "get_hp = nil"), 0);
    manager->setGlobal("u2", units->createScriptObject(&unit));
    EXPECT_EQ(run("r = u2.get_hp == nil and u2.set_hp ~= nil"), "boolean true");
}

// Each call must fail on its first bad argument before the member runs. In the colon form, Lua's
// argument error numbering skips self, so u:set_hp('3') reports #1 while u.set_hp(u, '3') reports
// #2. Numbers do not become booleans (damage(1, 0) fails), and nil or a table is not a string.
TEST_F(ScriptClassTest, ArgumentsAreCheckedInOrderBeforeTheMemberRuns)
{
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        { "u:set_hp(3) r = u:get_hp()", "number 3" },
        { "u:set_hp('3')", "bad argument #1 to `set_hp' (bad argument)" },
        { "u.set_hp(u, '3')", "bad argument #2 to `set_hp' (bad argument)" },
        { "u:set_hp()", "bad argument #1 to `set_hp' (bad argument)" },
        { "u:damage('x', 'y')", "bad argument #1 to `damage' (bad argument)" },
        { "u:damage(1)", "bad argument #2 to `damage' (bad argument)" },
        { "u:damage(1, nil)", "bad argument #2 to `damage' (bad argument)" },
        { "u:damage(1, 0)", "bad argument #2 to `damage' (bad argument)" },
        { "u:rename(nil)", "bad argument #1 to `rename' (bad argument)" },
        { "u:rename({})", "bad argument #1 to `rename' (bad argument)" },
        { "u:wide_name('narrow')", "bad argument #1 to `wide_name' (bad argument)" },
    };
    for (const Case& c : cases) {
        unit.hp = 10;
        units->calls = 0;
        std::string result = errorOf(c.chunk);
        EXPECT_EQ(result, c.expected) << c.chunk;
        // Only the one valid case may reach the member; every rejected call must leave calls at 0
        // and hp at 10.
        if (result != "number 3") {
            EXPECT_EQ(units->calls, 0) << c.chunk;
            EXPECT_EQ(unit.hp, 10) << c.chunk;
        }
    }
}

// Conversions: numbers and wstrings become strings, numbers and wstrings become WString, and extra
// arguments are ignored. A void member returns zero values. Doubles become int by truncating
// toward zero (2.9 → 2, -2.9 → -2), 1e12 clamps to 2147483647, and NaN becomes 0. A missing
// LuaObject argument arrives as nil.
TEST_F(ScriptClassTest, ArgumentsAndResultsAreConverted)
{
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        { "r = u:rename(12)", "string renamed to 12" },
        { "r = u:rename(0.5)", "string renamed to 0.5" },
        { "r = u:rename(wstring.new('wide'))", "string renamed to wide" },
        { "r = u:wide_name(3)", "wstring <3>" },
        { "r = u:wide_name(wstring.new('w'))", "wstring <w>" },
        { "r = u:damage(12, true)", "boolean true" },
        { "r = u:damage(1, false)", "boolean false" },
        { "r = u:maybe_name(false)", "nil " },
        { "r = u:maybe_name(true)", "string unit" },
        { "r = u:store({7})[1]", "number 7" },
        { "r = u:store()", "nil " },
        { "r = select('#', u:set_hp(4))", "number 0" },
        { "u:set_hp(4, 'extra', {}) r = u:get_hp()", "number 4" },
        { "u:set_hp(2.9) r = u:get_hp()", "number 2" },
        { "u:set_hp(-2.9) r = u:get_hp()", "number -2" },
        { "u:set_hp(1e12) r = u:get_hp()", "number 2147483647" },
        { "u:set_hp(0/0) r = u:get_hp()", "number 0" },
        { "r = u:with_callback(function(o) return o:get_hp() + 1 end)", "number 11" },
    };
    for (const Case& c : cases) {
        unit.hp = 10;
        unit.name = "unit";
        EXPECT_EQ(run(c.chunk), c.expected) << c.chunk;
    }
}

// Only tables made by createScriptObject count as objects. A copy carrying the same _ptr and
// functions is refused as bad self. Rewriting _ptr in a real table changes nothing, since get_hp
// still reads 10. A live table of another class gets its own error.
TEST_F(ScriptClassTest, OnlyLiveTablesOfTheMethodsClassAreObjects)
{
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        { "r = u.get_hp(u)", "number 10" },
        { "u.get_hp({})", "bad argument #1 to `get_hp' (bad argument: not an object)" },
        { "u.get_hp(5)", "bad argument #1 to `get_hp' (bad argument: not an object)" },
        { "u.get_hp()", "bad argument #1 to `get_hp' (bad argument: not an object)" },
        { "local f = {get_hp = u.get_hp, _ptr = u._ptr} f:get_hp()",
            "calling `get_hp' on bad self (bad argument: not an object)" },
        { "local t = {} for k, v in pairs(u) do t[k] = v end t:get_hp()",
            "calling `get_hp' on bad self (bad argument: not an object)" },
        { "local v = u v._ptr = c._ptr r = v:get_hp()", "number 10" },
        { "local v = u v._ptr = 5 r = v:get_hp()", "number 10" },
        { "u.get_hp(c)", "bad argument #1 to `get_hp' (bad argument: object of another class)" },
        { "c.get_size(u)", "bad argument #1 to `get_size' (bad argument: object of another class)" },
    };
    for (const Case& c : cases) {
        // Some cases rewrite _ptr in the table that u names, through the alias v, so u is rebuilt
        // before each case.
        manager->setGlobal("u", units->createScriptObject(&unit));
        EXPECT_EQ(errorOf(c.chunk), c.expected) << c.chunk;
    }
    // c must still work after all the cases.
    EXPECT_EQ(run("r = c:get_size()"), "number 3");
}

// forgetScriptObject makes every existing table for the address stale, and getObjectPtr then
// yields null. A table created afterwards for the same address works, while the old one stays
// stale.
TEST_F(ScriptClassTest, TablesOfAForgottenObjectAreStale)
{
    EXPECT_EQ(run("r = u:get_hp()"), "number 10");
    ScriptMgr::forgetScriptObject(&unit);
    EXPECT_EQ(errorOf("u:get_hp()"), "calling `get_hp' on bad self (bad argument: object no longer exists)");
    EXPECT_EQ(ScriptMgr::getObjectPtr(manager->getGlobal("u")), nullptr);
    // An object at the same address later gets working tables of its own.
    manager->setGlobal("fresh", units->createScriptObject(&unit));
    EXPECT_EQ(run("r = fresh:get_hp()"), "number 10");
    EXPECT_EQ(errorOf("u:get_hp()"), "calling `get_hp' on bad self (bad argument: object no longer exists)");
}

struct Named {
    virtual ~Named() = default;
    std::string name = "named";
};

// The tracked part is not at the object's address.
struct BoundUnit : Named, ScriptMgr::ScriptBound {
    explicit BoundUnit(int value = 5)
        : hp(value)
    {
    }
    int hp;
};

class BoundUnitSC : public ScriptMgr::ScriptClass<BoundUnit> {
public:
    BoundUnitSC() { registerMethod("get_hp", this, &BoundUnitSC::getHp); }

private:
    // getObject hands back a BoundUnit pointer even though the ScriptBound part sits at another
    // address within the object.
    int getHp(LuaObject self) { return getObject(self)->hp; }
};

// The object is only destroyed, with no forgetScriptObject call, and that is enough to make both
// tables stale. The ScriptClassBase overload, given the script class explicitly, produces tables
// that behave the same way.
TEST_F(ScriptClassTest, DeletedObjectsTablesGiveAScriptErrorNotFreedMemory)
{
    // Under the address sanitizer a table that reached the freed object
    // would stop the test here.
    BoundUnitSC scriptClass;
    auto bound = std::make_unique<BoundUnit>();
    manager->setGlobal("b", scriptClass.createScriptObject(bound.get()));
    manager->setGlobal("viaBase", ScriptMgr::ScriptClassBase::createScriptObject(bound.get(), &scriptClass));
    EXPECT_EQ(run("r = b:get_hp() + viaBase:get_hp()"), "number 10");
    EXPECT_EQ(BoundUnitSC::getObject(manager->getGlobal("b")), bound.get());
    bound.reset();
    for (const char* table : { "b", "viaBase" }) {
        EXPECT_EQ(errorOf(std::string(table) + ":get_hp()"),
            "calling `get_hp' on bad self (bad argument: object no longer exists)");
        EXPECT_EQ(BoundUnitSC::getObject(manager->getGlobal(table)), nullptr);
    }
}

// Placement new reuses the same storage for a second object, so both tables point at one address.
// The old table must report a missing object rather than read the new object's 7. The second
// object is destroyed by hand because the buffer is a local array.
TEST_F(ScriptClassTest, AStaleTableDoesNotDriveANewObjectAtTheSameAddress)
{
    BoundUnitSC scriptClass;
    alignas(BoundUnit) unsigned char storage[sizeof(BoundUnit)];
    auto* first = new (storage) BoundUnit(5);
    manager->setGlobal("old", scriptClass.createScriptObject(first));
    first->~BoundUnit();
    auto* second = new (storage) BoundUnit(7);
    manager->setGlobal("new", scriptClass.createScriptObject(second));
    EXPECT_EQ(
        errorOf("old:get_hp()"), "calling `get_hp' on bad self (bad argument: object no longer exists)");
    EXPECT_EQ(run("r = new:get_hp()"), "number 7");
    second->~BoundUnit();
}

// Once a UnitSC is destroyed, its globals stay defined but refuse to run; the error names the
// function as it was called. A replacement UnitSC has a new prefix and treats tables of the old
// instance as stale. Called as a plain function, the error counts u as argument #1 instead of bad
// self.
TEST_F(ScriptClassTest, MethodsOfADeletedScriptClassRefuseToRun)
{
    std::string getHpGlobal = units->getPrefix() + "get_hp";
    units.reset();
    EXPECT_EQ(errorOf("u:get_hp()"), "`get_hp' belongs to a script binding that no longer exists");
    EXPECT_EQ(errorOf(getHpGlobal + "(u)"),
        "`" + getHpGlobal + "' belongs to a script binding that no longer exists");
    // The interpreter is left as it was.
    EXPECT_TRUE(manager->getGlobal(getHpGlobal).isFunction());
    // Its tables are stale for a new script class of the same model class.
    UnitSC replacement;
    manager->setGlobal("getter", manager->getGlobal(replacement.getPrefix() + "get_hp"));
    EXPECT_EQ(errorOf("getter(u)"), "bad argument #1 to `getter' (bad argument: object no longer exists)");
    manager->setGlobal("u", replacement.createScriptObject(&unit));
    EXPECT_EQ(run("r = u:get_hp()"), "number 10");
}

// getObjectPtr yields null for an unbound handle, nil, a number, a plain table, and a table that
// merely copies _ptr. A real table whose _ptr was rewritten still reports the original object, and
// CitySC::getObject refuses a Unit table.
TEST_F(ScriptClassTest, ObjectPointersFromNativeCode)
{
    LuaObject table = units->createScriptObject(&unit);
    EXPECT_EQ(ScriptMgr::getObjectPtr(table), &unit);
    EXPECT_EQ(UnitSC::getObject(table), &unit);
    EXPECT_EQ(CitySC::getObject(table), nullptr);
    EXPECT_EQ(ScriptMgr::getObjectPtr(LuaObject()), nullptr);
    EXPECT_EQ(ScriptMgr::getObjectPtr(manager->newNil()), nullptr);
    EXPECT_EQ(ScriptMgr::getObjectPtr(manager->newNumber(3)), nullptr);
    EXPECT_EQ(ScriptMgr::getObjectPtr(manager->newTable()), nullptr);
    ASSERT_EQ(manager->doString("forged = {_ptr = u._ptr} redirected = u redirected._ptr = c._ptr"), 0);
    EXPECT_EQ(ScriptMgr::getObjectPtr(manager->getGlobal("forged")), nullptr);
    EXPECT_EQ(ScriptMgr::getObjectPtr(manager->getGlobal("redirected")), &unit);
}

// Both registrations stay in the name list, but the later one defines the field and global that
// scripts see.
TEST_F(ScriptClassTest, RegisteringANameTwiceDefinesItAgain)
{
    class TwiceSC : public ScriptMgr::ScriptClass<Unit> {
    public:
        TwiceSC()
        {
            registerMethod("value", this, &TwiceSC::one);
            registerMethod("value", this, &TwiceSC::two);
        }
        int one(LuaObject) { return 1; }
        int two(LuaObject) { return 2; }
    } twice;
    EXPECT_EQ(twice.getMethodNames().size(), 2u);
    manager->setGlobal("t", twice.createScriptObject(&unit));
    EXPECT_EQ(run("r = t:value()"), "number 2");
}

// Each with_callback re-enters Lua from native code until the interpreter runs out of stack. The
// result may come back as the callback's error text or as an alert, so the test only looks for
// "stack overflow" and then checks that the state still runs methods.
TEST_F(ScriptClassTest, RecursionThroughMethodsEndsInAnError)
{
    std::string result = run("local function deep(o) return o:with_callback(deep) end r = deep(u)");
    EXPECT_NE(result.find("stack overflow"), std::string::npos) << result;
    EXPECT_EQ(run("r = u:get_hp()"), "number 10");
}

// With no manager, a script class still records its names, and createScriptObject returns an
// unbound handle. A table made while a manager existed becomes unbound once the manager is gone,
// even with the class destroyed after it.
TEST(ScriptClassWithoutManager, DoesNotCrash)
{
    ASSERT_EQ(ScriptManager::getInstance(), nullptr);
    Unit unit;
    UnitSC units;
    EXPECT_EQ(units.getMethodNames().size(), 8u);
    EXPECT_FALSE(units.createScriptObject(&unit).isBound());
    EXPECT_EQ(ScriptMgr::getObjectPtr(LuaObject()), nullptr);

    // A script class may outlive the manager.
    auto manager = std::make_unique<ScriptManager>();
    auto late = std::make_unique<UnitSC>();
    LuaObject table = late->createScriptObject(&unit);
    manager.reset();
    late.reset();
    EXPECT_FALSE(table.isBound());
}

// A plain class with no ScriptBound base; its functions are bound to one instance, and setOffset
// truncates toward zero.
class Counter {
public:
    int sum(int a, int b) { return a + b + offset; }
    void setOffset(double value) { offset = static_cast<int>(value); }
    int offset = 0;
};

// Free functions have no self, so argument numbering starts at the first script argument.
// Destroying the set leaves the globals in place but makes them refuse to run.
TEST_F(ScriptClassTest, BoundGlobalFunctionsTakeArgumentsFromOne)
{
    Counter counter;
    auto functions = std::make_unique<ScriptMgr::ScriptFunctionSet>();
    functions->registerFunction("sum", &counter, &Counter::sum);
    functions->registerFunction("set_offset", &counter, &Counter::setOffset);
    EXPECT_EQ(functions->getNames().size(), 2u);
    EXPECT_EQ(run("r = sum(2, 3)"), "number 5");
    EXPECT_EQ(run("set_offset(10) r = sum(2, 3)"), "number 15");
    EXPECT_EQ(errorOf("sum('2', 3)"), "bad argument #1 to `sum' (bad argument)");
    EXPECT_EQ(errorOf("sum(2)"), "bad argument #2 to `sum' (bad argument)");
    functions.reset();
    EXPECT_EQ(errorOf("sum(2, 3)"), "`sum' belongs to a script binding that no longer exists");
}

} // namespace
