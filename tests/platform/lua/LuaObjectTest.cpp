/*
 * Tests LuaObject, a handle on a value in a LuaState. The tests cover typed reads and conversions,
 * keeping values alive, copying and moving, and raw table access. They also cover iteration, calls
 * with mixed C++ arguments, and what handles do once their state is gone or when used with another
 * state. Each test gets a fresh state from the fixture, and several check that lua_gettop is
 * unchanged afterwards.
 */
#include "platform/lua/LuaObject.h"
#include "platform/lua/LuaState.h"

#include <gtest/gtest.h>

using LuaPlus::LuaObject;
using LuaPlus::LuaState;

namespace {

class LuaObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        state = LuaState::create();
        ASSERT_TRUE(state);
        L = state->getCState();
    }

    // Evaluates expression by assigning it to the global value, takes a handle, then clears the
    // global so the handle is the only reference the test adds. EXPECT rather than ASSERT means a
    // failing expression still returns whatever value then holds.
    LuaObject eval(const std::string& expression)
    {
        EXPECT_EQ(state->doString("value = " + expression), 0);
        LuaObject value = state->getGlobal("value");
        EXPECT_EQ(state->doString("value = nil"), 0);
        return value;
    }

    std::unique_ptr<LuaState> state;
    lua_State* L = nullptr;
};

TEST_F(LuaObjectTest, ReadsEveryKindOfValue)
{
    struct Case {
        const char* expression;
        const char* typeName;
        const char* text;
        double number;
        bool boolean;
    } cases[] = {
        { "nil", "nil", "", 0, false },
        { "true", "boolean", "", 0, true },
        { "false", "boolean", "", 0, false },
        { "2.5", "number", "2.5", 2.5, false },
        { "1e20", "number", "1e+020", 1e20, false },
        { "'text'", "string", "text", 0, false },
        { "'12'", "string", "12", 0, false },
        { "wstring.new('wide')", "wstring", "wide", 0, false },
        { "{}", "table", "", 0, false },
        { "print", "function", "", 0, false },
        { "coroutine.create(print)", "thread", "", 0, false },
    };
    // getString gives "" for values that are neither strings nor numbers, and getNumber gives 0
    // for any string, even '12'. 1e20 comes out as the text "1e+020".
    for (const Case& c : cases) {
        LuaObject value = eval(c.expression);
        EXPECT_EQ(value.getTypeName(), c.typeName) << c.expression;
        EXPECT_EQ(value.getString(), c.text) << c.expression;
        EXPECT_EQ(value.getNumber(), c.number) << c.expression;
        EXPECT_EQ(value.getBoolean(), c.boolean) << c.expression;
    }
    EXPECT_EQ(eval("wstring.new('wide')").getWString(), u"wide");
    // A narrow string is widened byte by byte, the byte 0xC0 reading as U+0410; a number is
    // widened from its text.
    EXPECT_EQ(eval("'\xC0'").getWString(), u"\u0410");
    EXPECT_EQ(eval("3").getWString(), u"3");
}

TEST_F(LuaObjectTest, IntegersAreTruncatedAndClamped)
{
    // Conversion truncates toward zero and clamps to the 32-bit range: 1e12 gives 2147483647 and
    // -1e12 gives -2147483648. NaN from 0/0 and any string give 0.
    EXPECT_EQ(eval("2.9").getInteger(), 2);
    EXPECT_EQ(eval("-2.9").getInteger(), -2);
    EXPECT_EQ(eval("1e12").getInteger(), 2147483647);
    EXPECT_EQ(eval("-1e12").getInteger(), -2147483647 - 1);
    EXPECT_EQ(eval("0/0").getInteger(), 0);
    EXPECT_EQ(eval("'5'").getInteger(), 0);
}

TEST_F(LuaObjectTest, AHandleKeepsItsValueAliveUntilReleased)
{
    // The table holds weak values, so weak[1] survives collection only while something else
    // references it; here that is the copied handle.
    ASSERT_EQ(state->doString("weak = setmetatable({}, {__mode = 'v'}) weak[1] = {}"), 0);
    LuaObject held = state->getGlobal("weak").getByIndex(1);
    LuaObject copy = held;
    held = LuaObject();
    ASSERT_EQ(state->doString("collectgarbage() collectgarbage() alive = weak[1] ~= nil"), 0);
    EXPECT_TRUE(state->getGlobal("alive").getBoolean());
    // With the last handle cleared, the collections remove the entry and alive turns false.
    copy = LuaObject();
    ASSERT_EQ(state->doString("collectgarbage() collectgarbage() alive = weak[1] ~= nil"), 0);
    EXPECT_FALSE(state->getGlobal("alive").getBoolean());
}

TEST_F(LuaObjectTest, CopiesAndMovesReferToTheSameValue)
{
    LuaObject table = eval("{}");
    LuaObject copy(table);
    LuaObject moved(std::move(copy));
    EXPECT_TRUE(moved.rawEqual(table));
    EXPECT_FALSE(copy.isBound());
    moved.setNumber("n", 4);
    EXPECT_EQ(table.getByName("n").getNumber(), 4);
    LuaObject other = eval("{}");
    EXPECT_FALSE(other.rawEqual(table));
    other = table;
    EXPECT_TRUE(other.rawEqual(table));
    other = std::move(moved);
    EXPECT_TRUE(other.rawEqual(table));
}

TEST_F(LuaObjectTest, TablesAreReadAndWrittenRaw)
{
    // The metatable would answer 'meta' for missing keys and raise on new ones, so nil reads and
    // successful writes show LuaObject bypasses both.
    ASSERT_EQ(state->doString("t = setmetatable({}, {__index = function() return 'meta' end, "
                              "__newindex = function() error('no') end})"),
        0);
    LuaObject t = state->getGlobal("t");
    EXPECT_TRUE(t.getByName("missing").isNil());
    t.setString("s", "text");
    t.setNumber("n", 1.5);
    t.setBoolean("b", true);
    t.setWString("w", u"\u0416");
    t.setObject(1, eval("'first'"));
    t.setByObject(eval("true"), eval("'by key'"));
    int marker = 0;
    t.setLightUserData("p", &marker);
    EXPECT_EQ(t["s"].getString(), "text");
    EXPECT_EQ(t["n"].getNumber(), 1.5);
    EXPECT_TRUE(t["b"].getBoolean());
    EXPECT_EQ(t["w"].getWString(), u"\u0416");
    EXPECT_EQ(t[1].getString(), "first");
    EXPECT_EQ(t.getByObject(eval("true")).getString(), "by key");
    EXPECT_EQ(t["p"].getLightUserData(), &marker);
    // getCount counts only the integer sequence from 1, here t[1], not the named or boolean keys.
    EXPECT_EQ(t.getCount(), 1u);
    t.setNil("s");
    EXPECT_TRUE(t["s"].isNil());
    LuaObject inner = t.createTable("inner");
    inner.setNumber("x", 3);
    EXPECT_EQ(t["inner"]["x"].getNumber(), 3);

    // Non-tables read as nil and ignore writes.
    LuaObject number = eval("5");
    // Writes to a non-table do nothing, and reads from one give nil. Nil and NaN keys, which a Lua
    // table cannot hold, must be ignored without raising.
    number.setNumber("x", 1);
    EXPECT_TRUE(number["x"].isNil());
    EXPECT_TRUE(number.createTable("y").isNil());
    t.setByObject(eval("nil"), eval("1"));
    t.setByObject(eval("0/0"), eval("1"));
}

TEST_F(LuaObjectTest, ForEachVisitsEveryFieldAndCanStop)
{
    LuaObject t = eval("{10, 20, 30, a = 'x'}");
    double sum = 0;
    int fields = 0;
    t.forEach([&](const LuaObject& key, const LuaObject& value) {
        ++fields;
        if (key.isNumber()) {
            sum += value.getNumber();
        }
        return true;
    });
    EXPECT_EQ(fields, 4);
    EXPECT_EQ(sum, 60);
    int visited = 0;
    // The visitor returns false on its second call, because 2 < 2 fails, and iteration stops
    // there.
    t.forEach([&](const LuaObject&, const LuaObject&) { return ++visited < 2; });
    EXPECT_EQ(visited, 2);
    int top = lua_gettop(L);
    t.forEach([&](const LuaObject&, const LuaObject&) {
        lua_pushnumber(L, 1); // a careless visitor
        return true;
    });
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaObjectTest, CallsReturnResultsOrTheError)
{
    ASSERT_EQ(state->doString("function add(a, b) return a + b, 'sum' end "
                              "function describe(...) local s = '' for i = 1, select('#', ...) do "
                              "s = s .. type((select(i, ...))) .. ' ' end return s end "
                              "function fail() error('failed here', 0) end"),
        0);
    // call takes the result count first. LUA_MULTRET keeps both results: 2 + 3.5 = 5.5 and "sum".
    LuaPlus::LuaCallResult sum = state->getGlobal("add").call(LUA_MULTRET, 2, 3.5);
    ASSERT_TRUE(sum.ok());
    ASSERT_EQ(sum.results.size(), 2u);
    EXPECT_EQ(sum.results[0].getNumber(), 5.5);
    EXPECT_EQ(sum.results[1].getString(), "sum");

    // bool maps to boolean, both string kinds to string, WString to wstring, nullptr to nil, a
    // LuaObject to its value, and int to number.
    LuaPlus::LuaCallResult kinds
        = state->getGlobal("describe")
              .call(1, true, "narrow", std::string("std"), WString(u"wide"), nullptr, eval("{}"), 7);
    ASSERT_TRUE(kinds.ok());
    EXPECT_EQ(kinds.results[0].getString(), "boolean string string wstring nil table number ");

    int top = lua_gettop(L);
    // Level 0 makes error add no position, so the message is exactly "failed here". A failed call
    // has status 1 and no results, as do calls on an undefined global or an empty handle.
    LuaPlus::LuaCallResult failed = state->getGlobal("fail").call(1);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.error, "failed here");
    EXPECT_TRUE(failed.results.empty());
    EXPECT_EQ(state->getGlobal("undefined").call(1).status, 1);
    EXPECT_EQ(LuaObject().call(1).status, 1);
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaObjectTest, HandlesOutlivingTheirStateBecomeUnboundNils)
{
    LuaObject table = eval("{1, 2}");
    LuaObject number = eval("3");
    LuaObject nil(state.get());
    // Destroying the state turns every handle on it, whether table, number or nil, into an unbound
    // nil. Reads, push and call on such a handle then report failure instead of touching the
    // state.
    state.reset();
    for (LuaObject* handle : { &table, &number, &nil }) {
        EXPECT_FALSE(handle->isBound());
        EXPECT_TRUE(handle->isNil());
        EXPECT_TRUE(handle->getByIndex(1).isNil());
        EXPECT_FALSE(handle->push());
        EXPECT_EQ(handle->call(1).status, 1);
    }
    LuaObject copy = table;
    EXPECT_FALSE(copy.isBound());
}

TEST_F(LuaObjectTest, HandlesOfAnotherStateDoNotCrossOver)
{
    std::unique_ptr<LuaState> other = LuaState::create();
    ASSERT_EQ(other->doString("foreign = {}"), 0);
    LuaObject foreign = other->getGlobal("foreign");
    LuaObject t = eval("{}");
    // A handle from another state does not carry over: stored in a table it reads as nil, and
    // setGlobal reports success while the global stays nil. Passing it as a call argument still
    // lets the call succeed.
    t.setObject("f", foreign);
    EXPECT_TRUE(t["f"].isNil());
    EXPECT_FALSE(t.rawEqual(foreign));
    EXPECT_TRUE(state->setGlobal("g", foreign));
    EXPECT_TRUE(state->getGlobal("g").isNil());
    EXPECT_EQ(state->getGlobal("print").call(0, foreign).status, 0);
}

} // namespace
