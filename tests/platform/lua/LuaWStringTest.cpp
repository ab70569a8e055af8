/*
 * Checks the Lua wide-string type from script and from native code. Each test gets a fresh Lua
 * state with the alert-collecting preamble loaded and W bound to wstring.new. run() evaluates one
 * expression into the global r and returns either its value or the last collected alert as one
 * line of text, so each table-driven case compares plain strings. The cases cover value behaviour,
 * the wstring library functions, search speed on repetitive text, argument errors, and the C
 * functions that push and read wide strings.
 */
#include "platform/lua/LuaWString.h"
#include "platform/lua/LuaState.h"
#include "support/LuaTestSupport.h"

#include <gtest/gtest.h>

using LuaPlus::LuaState;

namespace {

class LuaWStringTest : public testing::Test {
protected:
    // The ASSERTs end the test at once if the state cannot be created or the preamble chunk fails;
    // doString returns 0 on success. The preamble and the W binding run as one chunk, so W exists
    // before any case runs.
    void SetUp() override
    {
        state = LuaState::create();
        ASSERT_TRUE(state);
        L = state->getCState();
        ASSERT_EQ(state->doString(std::string(testing_support::kCollectAlerts) + " W = wstring.new"), 0);
    }

    // A non-zero doString result is turned into "error: " plus the last entry of the alerts
    // global, as read by lastAlert, so error cases are checked as plain strings too.
    std::string run(const std::string& expression)
    {
        if (state->doString("r = " + expression) != 0) {
            return "error: " + testing_support::lastAlert(state->getGlobal("alerts"));
        }
        // describeValue gives the type name, a space and the value, e.g. "number 5", and "nil "
        // with an empty value for nil.
        return testing_support::describeValue(state->getGlobal("r"));
    }

    std::unique_ptr<LuaState> state;
    // Borrowed from state and valid only while state lives; the native-code test uses it to work
    // on the stack directly.
    lua_State* L = nullptr;
};

// rawequal compares userdata by identity, so its true result means equal text, even at 300 units,
// yields the same object; that is also why a fresh W('k') finds the table entry. A narrow string
// never equals a wstring, concatenation takes numbers and strings on either side and yields a
// wstring, and the length counts code units (three bytes give 3).
TEST_F(LuaWStringTest, BehavesAsAValueType)
{
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        { "type(W('a'))", "string wstring" },
        { "W('ab') == W('ab')", "boolean true" },
        { "rawequal(W('ab'), W('ab'))", "boolean true" },
        { "W('ab') == W('ac')", "boolean false" },
        { "W('ab') == 'ab'", "boolean false" },
        { "W(string.rep('x', 300)) == W(string.rep('x', 300))", "boolean true" },
        { "({[W('k')] = 5})[W('k')]", "number 5" },
        { "W('a') < W('b')", "boolean true" },
        { "W('b') <= W('b')", "boolean true" },
        { "W('b') < W('a')", "boolean false" },
        { "#W('\xC0\xC1\xC2')", "number 3" },
        { "W('a') .. 'b' .. 1.5", "wstring ab1.5" },
        { "1 .. W('x')", "wstring 1x" },
        { "W(string.rep('a', 200)) .. string.rep('b', 100) == W(string.rep('a', 200) .. string.rep('b', "
          "100))",
            "boolean true" },
        { "W('') .. W(string.rep('c', 300)) == W(string.rep('c', 300))", "boolean true" },
        { "tostring(W('\xC0\xE1'))", "string \xC0\xE1" },
        { "W(12)", "wstring 12" },
        { "W(W('same'))", "wstring same" },
        { "W('abc'):len()", "number 3" },
    };
    // Streaming the expression names the failing case in the test output.
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.expression), c.expected) << c.expression;
    }
}

// sub follows string.sub's index rules: negatives count from the end, start greater than end gives
// an empty string, and 0..100 is clamped to the whole text. find returns 1-based start and end,
// takes a narrow or wide pattern, and an empty pattern matches at init even one past the end (4 on
// length 3), but not at 5. In the long case the text is 83 units and the pattern 81, matching only
// at 3, so init 4 gives nil.
TEST_F(LuaWStringTest, LibraryFunctions)
{
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        { "wstring.sub(W('hello'), 2, 4)", "wstring ell" },
        { "W('hello'):sub(-3)", "wstring llo" },
        { "W('hello'):sub(4, 2)", "wstring " },
        { "W('hello'):sub(0, 100)", "wstring hello" },
        { "wstring.byte(W('AB'), 2)", "number 66" },
        { "select('#', wstring.byte(W('ABC'), 1, -1))", "number 3" },
        { "wstring.char(0x41, 0x0416)", "wstring A\xC6" },
        { "wstring.rep(W('ab'), 3)", "wstring ababab" },
        { "wstring.rep(W('ab'), 0)", "wstring " },
        { "wstring.rep(W('ab'), 200) == W(string.rep('ab', 200))", "boolean true" },
        { "wstring.upper(W('abc\xE0\xB8'))", "wstring ABC\xC0\xA8" },
        { "wstring.lower(W('ABC\xC0\xA8'))", "wstring abc\xE0\xB8" },
        { "wstring.find(W('one two'), 'two')", "number 5" },
        { "select(2, wstring.find(W('one two'), W('two')))", "number 7" },
        { "wstring.find(W('one'), 'x')", "nil " },
        { "wstring.find(W('abab'), 'ab', 2)", "number 3" },
        { "wstring.find(W('abc'), '')", "number 1" },
        { "wstring.find(W('abc'), '', 4)", "number 4" },
        { "wstring.find(W('abc'), 'c', 5)", "nil " },
        { "wstring.find(W(string.rep('ab', 40) .. 'abc'), W(string.rep('ab', 39) .. 'abc'))", "number 3" },
        { "wstring.find(W(string.rep('ab', 40) .. 'abc'), W(string.rep('ab', 39) .. 'abc'), 4)", "nil " },
        { "wstring.tostring(W('\xC0'))", "string \xC0" },
        { "wstring.toutf8(wstring.char(0x0416))", "string \xD0\x96" },
        { "wstring.fromutf8('\xD0\x96') == wstring.char(0x0416)", "boolean true" },
        { "wstring.tostring(wstring.char(0x4E2D))", "string ?" },
    };
    // Each case is labelled with its expression on failure.
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.expression), c.expected) << c.expression;
    }
}

// Only the results are checked, so a search that degrades on these inputs shows up as a very slow
// test rather than as a wrong answer.
TEST_F(LuaWStringTest, FindStaysLinearOnHostileText)
{
    // A naive search would compare about 2e10 code units here.
    EXPECT_EQ(
        run("wstring.find(wstring.rep(W('a'), 200000), wstring.rep(W('a'), 100000) .. W('b'))"), "nil ");
    // The text is 200001 units and the 100001-unit pattern must end at the final 'b', so it starts
    // at 200001 - 100001 + 1 = 100001.
    EXPECT_EQ(
        run("wstring.find(wstring.rep(W('a'), 200000) .. W('b'), wstring.rep(W('a'), 100000) .. W('b'))"),
        "number 100001");
}

// Errors carry the chunk name, which is the whole "r = ..." source because run prefixes it. In the
// method call the self argument is not counted, so 'x' is reported as argument #1. Comparing a
// wstring with a narrow string is an error rather than false, and the 2^40 repeat is refused with
// its own message.
TEST_F(LuaWStringTest, WrongArgumentsAreScriptErrors)
{
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        { "wstring.len('narrow')",
            "error: [string \"r = wstring.len('narrow')\"]:1: bad argument #1 to `len' (wstring expected, "
            "got string)" },
        { "W('a'):sub('x')",
            "error: [string \"r = W('a'):sub('x')\"]:1: bad argument #1 to `sub' (number expected, "
            "got string)" },
        { "W({})", "error: [string \"r = W({})\"]:1: bad argument #1 to `W' (string expected, got table)" },
        { "wstring.char(-1)",
            "error: [string \"r = wstring.char(-1)\"]:1: bad argument #1 to `char' (invalid value)" },
        { "W('a') .. {}", "error: [string \"r = W('a') .. {}\"]:1: attempt to concatenate a table value" },
        { "W('a') < 'b'", "error: [string \"r = W('a') < 'b'\"]:1: attempt to compare userdata with string" },
        { "wstring.rep(W('ab'), 2^40)",
            "error: [string \"r = wstring.rep(W('ab'), 2^40)\"]:1: wide string too long" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.expression), c.expected) << c.expression;
    }
    // After every failing chunk, the state still runs new chunks normally.
    EXPECT_EQ(run("1"), "number 1");
}

// pushWString leaves one wstring on the stack, and lua_setglobal pops it into w, so the script can
// compare it with the same text built from UTF-8.
TEST_F(LuaWStringTest, NativeCodePushesAndReadsWideText)
{
    const WString text = u"Wide \u0416 text";
    LuaPlus::pushWString(L, text);
    EXPECT_TRUE(LuaPlus::isWString(L, -1));
    EXPECT_EQ(LuaPlus::toWString(L, -1), text);
    lua_setglobal(L, "w");
    EXPECT_EQ(run("w == wstring.fromutf8('Wide \xD0\x96 text')"), "boolean true");

    // An 8-byte userdata that is not a wstring is not taken for one, and toWString returns an
    // empty string instead of raising an error; the same holds for a narrow string.
    lua_newuserdata(L, 8);
    EXPECT_FALSE(LuaPlus::isWString(L, -1));
    EXPECT_TRUE(LuaPlus::toWString(L, -1).empty());
    lua_pushstring(L, "narrow");
    EXPECT_FALSE(LuaPlus::isWString(L, -1));
    // Pops the userdata and the narrow string so the stack is as it was before run is called.
    lua_pop(L, 2);
    // getmetatable returns the metatable's __metatable field when there is one, so the string
    // "wstring" shows the real metatable is hidden from scripts.
    EXPECT_EQ(run("getmetatable(w)"), "string wstring");
}

} // namespace
