/*
 * Checks that the pattern functions a restricted run gets (find, match, gmatch and gsub) give the
 * same results and the same error texts as a plain interpreter's standard library. It also checks
 * that the game's own runs keep the interpreter's functions. One stock state and one LuaState are
 * built once in SetUpTestSuite and shared by every case. Each case wraps its expression as
 * record(show(...)), so both states leave a "type:text|..." string in the global recorded, and
 * recordedText reads it back for comparison. The last test checks that the swap happens only
 * during restricted runs and leaves a replacement of the game's in place.
 */
#include "platform/lua/LuaState.h"

#include "support/LuaTestSupport.h"

#include <gtest/gtest.h>

using LuaPlus::LuaState;

namespace {

// Every value an expression gives, as "type:text|type:text...".
constexpr const char* kShow = "function show(...) local t = {} for i = 1, select('#', ...) do "
                              "local v = select(i, ...) t[i] = type(v) .. ':' .. tostring(v) end "
                              "return table.concat(t, '|') end "
                              "function collect(f, ...) local t = {} for a, b in f(...) do "
                              "t[#t + 1] = tostring(a) .. (b and ('=' .. tostring(b)) or '') end "
                              "return table.concat(t, ',') end "
                              "function record(v) recorded = v end";

// The text of a case: it hands what the expression gives to record().
std::string chunkOf(const std::string& expression)
{
    // For "string.find('abc', 'x')" this gives record(show(string.find('abc', 'x'))), which
    // records "nil:nil", the one nil value find returns.
    return "record(show(" + expression + "))";
}

// Reads the text with its length, so zero bytes inside a captured string survive. A recorded value
// that is neither string nor number gives a placeholder instead of a null pointer. The pop leaves
// the stack as it was found.
std::string recordedText(lua_State* L)
{
    lua_getglobal(L, "recorded");
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string result = text ? std::string(text, length) : std::string("(nothing recorded)");
    lua_pop(L, 1);
    return result;
}

// Ours, as restricted text gets them, against the interpreter's own, case
// by case: the same results and the same errors.
class PatternFunctions : public testing::TestWithParam<const char*> {
protected:
    // Both states get the same helper functions. In ours _ALERT is record, so an error escaping a
    // restricted run leaves its message in recorded, and the comparison reports it instead of a
    // stale result.
    static void SetUpTestSuite()
    {
        reference = luaL_newstate();
        luaL_openlibs(reference);
        ASSERT_EQ(luaL_dostring(reference, kShow), 0);
        // The state is released into a raw pointer because the static member outlives any one
        // test; TearDownTestSuite deletes it.
        ours = LuaState::create().release();
        ASSERT_EQ(ours->doString(std::string(kShow) + " _ALERT = record"), 0);
    }
    static void TearDownTestSuite()
    {
        lua_close(reference);
        delete ours;
    }

    // A plain interpreter state with only the standard libraries, giving the expected answers.
    static lua_State* reference;
    static LuaState* ours;
};

lua_State* PatternFunctions::reference = nullptr;
LuaState* PatternFunctions::ours = nullptr;

TEST_P(PatternFunctions, MatchTheInterpreters)
{
    const std::string chunk = chunkOf(GetParam());
    // Named after its text, as restricted text is.
    if (luaL_loadbuffer(reference, chunk.data(), chunk.size(), chunk.c_str()) != 0
        || lua_pcall(reference, 0, 0, 0) != 0) {
        // An error in the reference fails the case outright, so every case meant to raise must
        // catch its error inside the expression, as the pcall cases do.
        FAIL() << lua_tostring(reference, -1);
    }
    // Its status is not checked: a failure arrives through _ALERT as a message in recorded, which
    // then differs from the reference's text.
    ours->doStringRestricted(chunk);
    EXPECT_EQ(recordedText(ours->getCState()), recordedText(reference)) << GetParam();
}

// Each entry is one expression whose values show turns to text. For example, "string.find('hello',
// 'l+')" matches "ll" at 3 to 4 and records "number:3|number:4". The error cases record
// "boolean:false|string:<message>", so error texts must match exactly too.
const char* const kCases[] = {
    // find: plain, patterns, positions, captures
    "string.find('hello world', 'o w')",
    "string.find('hello', 'l+')",
    "string.find('hello', '(h)(e)')",
    "string.find('hello', '()ll()')",
    "string.find('a.b', '.', 1, true)",
    "string.find('a+b', '+')",
    "string.find('abc', 'b', -1)",
    "string.find('abc', 'b', -10)",
    "string.find('abc', 'c', 0)",
    "string.find('abc', '', 10)",
    "string.find('abc', '', 4)",
    "string.find('', '')",
    "string.find('abc', 'x')",
    "string.find(12345, 34)",
    "string.find('abc', 'b', '2')",
    "string.find('a\\0b', '%z')",
    "string.find('a\\0b', '[%z]')",
    "string.find('a\\0b', '\\0b')",
    "string.find('a\\0b', '\\0b.')",
    "string.find('aaa', 'a-b')",
    "string.find('aaab', 'a-b')",
    "string.find('abc', '[^a]')",
    "string.find('a]b', '[]]')",
    "string.find('a-b', '[a-]')",
    "string.find('A1b', '[%u%d]+')",
    "string.find('abc', '[c-a]+')",
    "string.find('abcabc', '(abc)%1')",
    "string.find('THE (quick) fox', '%((%a+)%)')",
    "string.find('f(a(b)c)d', '%b()')",
    "string.find('((a)', '%b()')",
    "string.find('THE quick', '%f[%a]%a+', 4)",
    "string.find('x THE', '%f[%w]%w+$')",
    "string.find('abc', '^b')",
    "string.find('abc', 'c$')",
    "string.find('a$c', '$c')",
    "string.find('\\200\\255 ', '%S+')",
    "string.find(' \\t\\n\\v\\f\\r', '%s+')",
    "string.find('azAZ09_!~\\127', '%p+')",
    "string.find('azAZ09_!~\\127', '%c')",
    "string.find('ab12', '%x+')",
    "string.find('a b', '%g+')",
    "string.find('aaa', 'a?a?a?a')",
    // match
    "string.match('key = value', '(%w+)%s*=%s*(%w+)')",
    "string.match('  trim  ', '^%s*(.-)%s*$')",
    "string.match('2024-01-05', '(%d+)-(%d+)-(%d+)')",
    "string.match('hello', '((h)(e))')",
    "string.match('hello', '()')",
    "string.match('hello', 'l', 4)",
    "string.match('hello', '.-(l+)(.*)')",
    "('hello'):match('^(h)')",
    // gmatch
    "collect(string.gmatch, 'a=1, b=2', '(%w+)=(%w+)')",
    "collect(string.gmatch, 'one two  three', '%a+')",
    "collect(string.gmatch, 'abc', 'x*')",
    "collect(string.gmatch, '^a^a', '^a')",
    "collect(string.gmatch, 'abc', '()')",
    // gsub
    "string.gsub('hello world', 'o', '0')",
    "string.gsub('hello', '', '-')",
    "string.gsub('abc', '%w', '%0%0')",
    "string.gsub('abc', '(b)', '[%1]')",
    "string.gsub('abc', 'b', '%')",
    "string.gsub('abc', 'b', '%x')",
    "string.gsub('abc', 'b', '%%')",
    "string.gsub('hello world', '%w+', {hello = 'HI', world = false})",
    "string.gsub('abc', '.', {a = 1, b = true and 'B'})",
    "string.gsub('abc', '.', function(c) return c:upper() end, 2)",
    "string.gsub('abc', '.', function(c) if c == 'b' then return nil end return c .. c end)",
    "string.gsub('abc', '(.)(.)', function(a, b) return b .. a end)",
    "string.gsub('abc', '()', '%1')",
    "string.gsub('abc', '^a', 'X')",
    "string.gsub('aaa', '^a', 'X')",
    "string.gsub('abc', 'x*', '-')",
    "string.gsub('abc', '.', 'x', -1)",
    "string.gsub('abc', '.', 'x', 2.7)",
    "string.gsub(12345, 3, 9)",
    "string.gsub('abc', 'b', 7)",
    // errors
    "pcall(string.find, 'abc', '%')",
    "pcall(string.find, 'abc', '[a')",
    "pcall(string.find, 'abc', '[a%')",
    "pcall(string.find, 'abc', '%f')",
    "pcall(string.find, 'abc', '%fa')",
    "pcall(string.find, 'abc', '%b')",
    "pcall(string.find, 'abc', '%ba')",
    "pcall(string.find, 'abc', '(')",
    "pcall(string.find, 'abc', ')')",
    "pcall(string.find, 'abc', '%1')",
    "pcall(string.find, 'abc', '(a)%2')",
    "pcall(string.match, 'abc', '((((((((((((((((((((((((((((((((((a))))))))))))))))))))))))))))))))')",
    "pcall(string.find, string.rep('a', 300), string.rep('a?', 300))",
    "pcall(string.gsub, 'abc', '(b)', '%2')",
    "pcall(string.gsub, 'abc', 'b', {b = {}})",
    "pcall(string.gsub, 'abc', 'b', function() return {} end)",
    "pcall(string.gsub, 'abc', 'b', true)",
    "pcall(string.gsub, 'abc')",
    "pcall(string.find)",
    "pcall(string.find, 'a', {})",
    "pcall(string.match, nil, 'x')",
    "pcall(string.gmatch, 'x')",
    "pcall(string.find, 'a', 'a', {})",
    "select(2, pcall(function() return string.find('a', '%') end))",
    "select(2, pcall(function() return ('a'):gsub() end))",
    "select(2, pcall(function() return string.gsub('a', 'a', true) end))",
};

// Runs MatchTheInterpreters once per entry of kCases, with the expression text as the parameter.
INSTANTIATE_TEST_SUITE_P(LuaPatterns, PatternFunctions, testing::ValuesIn(kCases));

TEST(LuaPatterns, GameScriptsHaveTheInterpretersOwnOutsideRestrictedRuns)
{
    std::unique_ptr<LuaState> state = LuaState::create();
    ASSERT_EQ(state->doString("own = {find = string.find, match = string.match, gmatch = string.gmatch} "
                              "function forms() return string.find == own.find, ('').match == own.match, "
                              "string.gmatch == own.gmatch, string.gfind == own.gmatch end "
                              "function record(...) recorded = {...} end"),
        0);
    ASSERT_EQ(state->doStringRestricted("record(forms())"), 0);
    EXPECT_EQ(state->doString(
                  "assert(not recorded[1] and not recorded[2] and not recorded[3] and not recorded[4])"),
        0);
    EXPECT_EQ(state->doString("local a, b, c, d = forms() assert(a and b and c and d)"), 0);
    // A function the game put in their place stays.
    ASSERT_EQ(state->doString("function string.match() return 'mine' end"), 0);
    ASSERT_EQ(state->doStringRestricted("record(string.match('a', 'a'))"), 0);
    // Both the restricted call and a later game call reach the game's replacement, so the swap
    // never touches a function the game replaced itself.
    EXPECT_EQ(state->doString("assert(recorded[1] == 'mine' and string.match() == 'mine')"), 0);
}

} // namespace
