/*
 * Tests a Lua source rewriter that gives scripts continue and counted break N and continue N
 * statements. Parameterised run cases load each chunk through LuaState::loadBuffer and compare the
 * global r the chunk leaves, so they show the extended statements take effect with their usual
 * loop meaning. Error cases call rewriteLoopStatements directly and check the reported line and
 * message. Further tests check that rewriting keeps every newline, leaves plain or broken sources
 * Unchanged for the interpreter to judge, and copes with very deep nesting and very long input.
 */
#include "platform/lua/LoopRewriter.h"
#include "platform/lua/LuaState.h"

#include <gtest/gtest.h>

#include <algorithm>

using LuaPlus::LoopRewrite;
using LuaPlus::LuaState;
using LuaPlus::rewriteLoopStatements;

namespace {

// Runs a chunk that leaves its answer in the global "r" and returns it.
std::string runForResult(const std::string& chunk)
{
    // A new state per chunk keeps one case's globals out of the next. The chunk name "=test" is
    // used as written in messages, which gives the "test:10:" prefix checked below.
    std::unique_ptr<LuaState> state = LuaState::create();
    lua_State* L = state->getCState();
    int status = state->loadBuffer(chunk, "=test", LuaPlus::ChunkMode::TextOnly);
    if (status == 0) {
        status = state->pcall(0, 0);
    }
    // Load and run errors leave their message on the stack top. The result then reads "error
    // <status>: <message>", so a failing case shows what went wrong instead of a wrong r.
    if (status != 0) {
        return "error " + std::to_string(status) + ": " + lua_tostring(L, -1);
    }
    lua_getglobal(L, "r");
    // lua_tostring also turns a number into text, so r = 3 reads "3"; nil or any other type reads
    // "(nil)". The pop leaves the stack as the chunk left it.
    std::string result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(nil)";
    lua_pop(L, 1);
    return result;
}

// name becomes the test's suffix through the generator below, so each name must be unique and made
// only of letters, digits and underscores.
struct LoopCase {
    const char* name;
    const char* chunk;
    const char* expected;
};

class LoopStatements : public testing::TestWithParam<LoopCase> { };

TEST_P(LoopStatements, RunAsTheLanguageSays)
{
    EXPECT_EQ(runForResult(GetParam().chunk), GetParam().expected) << GetParam().chunk;
}

// For example, in BreakTwoLeavesBothLoops, i = 1, j = 1 appends "11 ", then at j = 2 break 2
// leaves both loops and only "done" follows. In ContinueTwoResumesTheOuterLoop, continue 2 skips
// the rest of both bodies, so "never" is never appended and each i adds only "i1 ". A continue
// inside repeat still evaluates until, where locals declared after the continue read nil, as "10
// nil 30 " shows.
const LoopCase kLoopCases[] = {
    { "BreakTwoLeavesBothLoops",
        "r = '' for i = 1, 3 do for j = 1, 3 do if j == 2 then break 2 end r = r .. i .. j .. ' ' end end "
        "r = r .. 'done'",
        "11 done" },
    { "BreakOneIsPlainBreak",
        "r = '' for i = 1, 2 do for j = 1, 3 do if j == 2 then break 1 end r = r .. i .. j .. ' ' end end",
        "11 21 " },
    { "PlainBreakStaysPlain", "r = '' for i = 1, 5 do if i == 3 then break end r = r .. i end", "12" },
    { "ContinueSkipsToTheNextPass", "r = '' for i = 1, 5 do if i % 2 == 0 then continue end r = r .. i end",
        "135" },
    { "ContinueOneIsContinue", "r = '' for i = 1, 4 do if i == 2 then continue 1 end r = r .. i end", "134" },
    { "ContinueTwoResumesTheOuterLoop",
        "r = '' for i = 1, 3 do for j = 1, 3 do if j == 2 then continue 2 end r = r .. i .. j .. ' ' end "
        "r = r .. 'never' end",
        "11 21 31 " },
    { "BreakThreeAcrossWhileRepeatAndFor",
        "r = '' local i = 0 while true do i = i + 1 repeat for k = 1, 2 do if i == 2 then break 3 end "
        "r = r .. i .. k end until true end r = r .. '!'",
        "1112!" },
    { "ContinueInWhile",
        "r = '' local i = 0 while i < 5 do i = i + 1 if i == 3 then continue end r = r .. i end", "1245" },
    { "ContinueInRepeatEvaluatesTheCondition",
        "r = '' local i = 0 repeat i = i + 1 local last = i >= 4 if i == 2 then continue end r = r .. i "
        "until last",
        "134" },
    { "ContinueInRepeatSkipsALaterLocal",
        "r = '' local i = 0 repeat i = i + 1 if i == 2 then continue end local j = i r = r .. j until i >= 4",
        "134" },
    { "RepeatConditionReadsNilFromALocalTheContinueSkipped",
        "r = '' local i = 0 local function seen(v) r = r .. tostring(v) .. ' ' return i >= 3 end "
        "repeat i = i + 1 if i == 2 then continue end local j = i * 10 until seen(j)",
        "10 nil 30 " },
    { "RepeatConditionCallsALaterLocalFunction",
        "r = '' local i = 0 repeat i = i + 1 if i == 1 then continue end "
        "local function done() return i >= 3 end r = r .. i until done and done()",
        "23" },
    { "RepeatWithLaterLocalsWithoutValues",
        "r = '' local i = 0 repeat i = i + 1 if i == 1 then continue end local a, b b = i a = b * 2 "
        "r = r .. a until a == 6",
        "46" },
    { "ContinueTwoIntoRepeatPastALaterLocal",
        "r = '' local i = 0 repeat i = i + 1 for k = 1, 2 do if i == 2 then continue 2 end end "
        "local last = i r = r .. last until last == 3",
        "13" },
    { "LaterLocalsTheConditionDoesNotReadKeepTheirScope",
        "r = '' local i = 0 local x = 'outer' repeat i = i + 1 if i == 2 then continue end local x = i "
        "r = r .. x until i >= 3 r = r .. x",
        "13outer" },
    { "ScriptLabelsNamedLikeOursStayTheirs",
        "r = '' for i = 1, 3 do if i == 2 then continue end goto __loop_cont_1 r = r .. 'skipped' "
        "::__loop_cont_1:: r = r .. i end",
        "13" },
    { "ScriptBreakLabelsNamedLikeOursStayTheirs",
        "r = '' for i = 1, 2 do for j = 1, 2 do if j == 2 then break 2 end goto __loop_brk_1 "
        "::__loop_brk_1:: r = r .. j end end r = r .. '.'",
        "1." },
    { "BreakOutOfRepeatWithCallInCondition",
        "r = '' local function f(x) return x end for i = 1, 2 do repeat r = r .. i break 2 until f(true) and "
        "not f(false) end r = r .. '.'",
        "1." },
    { "BreakOutOfRepeatWithIndexedCondition",
        "r = '' local t = {a = {true}} for i = 1, 2 do repeat r = r .. i if i == 1 then break 2 end "
        "until t.a[1] == true end r = r .. '.'",
        "1." },
    { "ContinueBeforeReturnAtBodyEnd",
        "local function f() for i = 1, 3 do if i < 3 then continue end do end return i end end r = f()",
        "3" },
    { "ContinueWithReturnEndingTheBody",
        "local n = 0 local function f() for i = 1, 3 do n = n + 1 if i < 3 then continue end return i end "
        "end "
        "r = f() .. n",
        "33" },
    { "ContinueWithBreakEndingTheBody",
        "r = '' for i = 1, 5 do if i < 3 then continue end r = r .. i break end", "3" },
    { "LoopsInsideFunctionsCountOnTheirOwn",
        "r = '' for i = 1, 2 do local f = function() for j = 1, 2 do for k = 1, 2 do break 2 end r = r .. "
        "'x' end "
        "r = r .. 'f' end f() r = r .. i end",
        "f1f2" },
    { "FunctionInLoopHeader",
        "r = '' local function g(f) return f() end for i = 1, g(function() for q = 1, 2 do continue end "
        "return 2 end) "
        "do for j = 1, 2 do if j == 1 then continue 2 end end r = r .. i end r = r .. '.'",
        "." },
    { "ContinueAsAFieldNameIsAName", "local t = {continue = 5} t.continue = t.continue + 1 r = t.continue",
        "6" },
    { "ContinueAsALocalIsAName", "local continue = 7 r = continue", "7" },
    { "StringsAndCommentsAreNotStatements",
        "r = 'break 2 continue' -- break 3\n--[[ continue 5 ]] r = r .. [==[ break 9 ]==] .. "
        "\"continue\\\"\"",
        "break 2 continue break 9 continue\"" },
    { "NumberFormsAsCounts",
        "r = '' for i = 1, 2 do for j = 1, 2 do break 0x2 end r = 'no' end r = r .. 'ok'", "ok" },
    { "ShebangLineIsSkipped",
        "#!/bin/lua break 2\nr = '' for i = 1, 3 do for j = 1, 2 do break 2 end end r = 'ok'", "ok" },
};

// The lambda names each instance after its case rather than its index.
INSTANTIATE_TEST_SUITE_P(LoopRewriter, LoopStatements, testing::ValuesIn(kLoopCases),
    [](const testing::TestParamInfo<LoopCase>& info) { return info.param.name; });

struct ErrorCase {
    const char* chunk;
    int line;
    const char* message;
};

class LoopStatementErrors : public testing::TestWithParam<ErrorCase> { };

TEST_P(LoopStatementErrors, AreSyntaxErrorsAtTheirLine)
{
    LuaPlus::LoopRewriteResult result = rewriteLoopStatements(GetParam().chunk);
    ASSERT_EQ(result.kind, LoopRewrite::Error) << GetParam().chunk;
    EXPECT_EQ(result.errorLine, GetParam().line);
    EXPECT_EQ(result.errorMessage, GetParam().message);
}

const ErrorCase kErrorCases[] = {
    { "for i = 1, 2 do\n break 0 end", 2, "'break' needs a loop count from 1 to 100 near '0'" },
    { "for i = 1, 2 do break 101 end", 1, "'break' needs a loop count from 1 to 100 near '101'" },
    { "for i = 1, 2 do break -1 end", 1, "'break' needs a loop count from 1 to 100 near '-1'" },
    { "for i = 1, 2 do break 1.5 end", 1, "'break' needs a loop count from 1 to 100 near '1.5'" },
    { "for i = 1, 2 do\n\n continue 300 end", 3, "'continue' needs a loop count from 1 to 100 near '300'" },
    { "for i = 1, 2 do\n for j = 1, 2 do break 3 end end", 2,
        "'break 3' names more loops than enclose it (2)" },
    { "x = 1\ncontinue", 2, "no loop to continue near 'continue'" },
    { "while true do local f = function() continue end end", 1, "no loop to continue near 'continue'" },
    { "for i = 1, 2 do local f = function() break 2 end end", 1, "no loop to break near 'break'" },
    { "repeat continue 2 until true", 1, "'continue 2' names more loops than enclose it (1)" },
    { "repeat local j = 1 if x then continue end\n local j = j + 1 until j", 2,
        "'continue' skips the local 'j' read by 'until', and 'j' names another variable before it; rename "
        "the local" },
};

// There is no name generator here, so instances are numbered by index.
INSTANTIATE_TEST_SUITE_P(LoopRewriter, LoopStatementErrors, testing::ValuesIn(kErrorCases));

TEST(LoopRewriter, KeepsEveryLineWhereItWas)
{
    const std::string chunk = "r = 0\n"
                              "for i = 1, 2 do\n"
                              "  for j = 1, 2 do\n"
                              "    if j == 2 then continue 2 end\n"
                              "    if i == 9 then break 2 end\n"
                              "  end\n"
                              "end\n"
                              "repeat break --[[ a\n comment ]] 1 until true\n"
                              "error('here')\n";
    LuaPlus::LoopRewriteResult result = rewriteLoopStatements(chunk);
    ASSERT_EQ(result.kind, LoopRewrite::Rewritten);
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'),
        std::count(chunk.begin(), chunk.end(), '\n'));
    EXPECT_EQ(runForResult(chunk), "error 1: test:10: here");
}

TEST(LoopRewriter, RepeatWithLaterLocalsKeepsItsLines)
{
    const std::string chunk = "local i = 0\n"
                              "repeat\n"
                              "  i = i + 1\n"
                              "  if i == 1 then continue end\n"
                              "  local function\n"
                              "    done() return i >= 2 end\n"
                              "  local j\n"
                              "until done and done()\n"
                              "error('line ' .. i)\n";
    LuaPlus::LoopRewriteResult result = rewriteLoopStatements(chunk);
    ASSERT_EQ(result.kind, LoopRewrite::Rewritten);
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'),
        std::count(chunk.begin(), chunk.end(), '\n'));
    EXPECT_EQ(runForResult(chunk), "error 1: test:9: line 2");
}

// A plain break, a chunk with no loops and an empty string all need no rewriting.
TEST(LoopRewriter, LeavesPlainScriptsUntouched)
{
    EXPECT_EQ(rewriteLoopStatements("for i = 1, 3 do if i then break end end").kind, LoopRewrite::Unchanged);
    EXPECT_EQ(rewriteLoopStatements("print('no loops here')").kind, LoopRewrite::Unchanged);
    EXPECT_EQ(rewriteLoopStatements("").kind, LoopRewrite::Unchanged);
}

// rfind at position 0 tests for the prefix: each load must fail with the interpreter's own status
// 3.
TEST(LoopRewriter, LeavesBrokenSourcesToTheInterpreter)
{
    // Unbalanced blocks and unterminated strings: the interpreter reports them.
    const char* broken[] = {
        "for i = 1, 2 do continue",
        "end end continue",
        "x = 'unterminated\n for i = 1, 2 do continue end",
        "x = [[ never closed continue",
        "--[==[ never closed continue",
        "repeat for i = 1, 2 do break 2 end until",
        "repeat for i = 1, 2 do break 2 end until (",
        "repeat for i = 1, 2 do break 2 end until function() for",
        "repeat for i = 1, 2 do break 2 end until a:b",
    };
    for (const char* chunk : broken) {
        EXPECT_EQ(rewriteLoopStatements(chunk).kind, LoopRewrite::Unchanged) << chunk;
        EXPECT_EQ(runForResult(chunk).rfind("error 3: ", 0), 0u) << chunk;
    }
}

// 20000 nested while loops around continue 100 must still be rewritten, since the count is within
// 1 to 100 and no more than the depth.
TEST(LoopRewriter, SurvivesDeepNestingAndLongInput)
{
    std::string deep;
    for (int i = 0; i < 20000; ++i) {
        deep += "while x do ";
    }
    deep += "continue 100";
    for (int i = 0; i < 20000; ++i) {
        deep += " end";
    }
    EXPECT_EQ(rewriteLoopStatements(deep).kind, LoopRewrite::Rewritten);

    // An until condition that opens 100000 parentheses and never closes them is broken source, so
    // it must come back Unchanged.
    std::string parens = "repeat for i = 1, 2 do break 2 end until " + std::string(100000, '(');
    EXPECT_EQ(rewriteLoopStatements(parens).kind, LoopRewrite::Unchanged);
}

} // namespace
