/*
 * Tests CVar values and the CVarRegistry that owns them. A variable parses text by its type,
 * prints itself with toString and calls its callback on each change. g_calls and g_lastChanged
 * record those calls, and each test resets the counter before it counts. The registry keeps
 * records sorted by name for exact and prefix lookup and refuses entries past its capacity. It
 * saves chosen flag groups as name, value and help lines and loads such text back through an
 * idLexer; the saved and load helpers wrap those two calls.
 */
#include "foundation/cvars/CVar.h"

#include "foundation/lexer/idLexer.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int g_calls = 0;
CVar* g_lastChanged = nullptr;

void countCall(CVar* variable)
{
    ++g_calls;
    g_lastChanged = variable;
}

// Copies exactly length bytes, so the saved text need not end in a NUL.
std::string saved(CVarRegistry& registry, uint32_t mask)
{
    const char* text = nullptr;
    int32_t length = -1;
    registry.saveCVars(mask, &text, &length);
    return std::string(text, static_cast<size_t>(length));
}

void load(CVarRegistry& registry, const std::string& text)
{
    // The lexer is given the text's size, yet a NUL inside still ends the reading, as the 'NUL
    // ends the text' row shows.
    idLexer lexer(text.data(), static_cast<int32_t>(text.size()), "test config");
    registry.loadCVars(lexer);
}

// One setFromString case: the variable's type and default, the text to set, and the expected
// toString result.
struct SetCase {
    uint32_t type;
    const char* defaultText;
    const char* input;
    const char* expected;
};

void PrintTo(const SetCase& c, std::ostream* out)
{
    *out << "type " << c.type << " from '" << c.input << "'";
}

class CVarSetFromString : public testing::TestWithParam<SetCase> { };

} // namespace

// Each type reads its text by C formatted input: white space skipped, the
// longest number taken, and fields that cannot be read keep their value.
TEST_P(CVarSetFromString, ParsesByTypeAndFiresTheCallbackOnce)
{
    const SetCase& c = GetParam();
    CVarRegistry registry;
    CVar* variable = registry.registerCVar("v", c.type, c.defaultText, CVAR_SETTING, "");
    variable->setCallback(countCall);
    g_calls = 0;
    // The callback fires once even when the text is refused and the value stays, as with 'abc' for
    // an int.
    variable->setFromString(c.input);
    EXPECT_STREQ(variable->toString(), c.expected);
    EXPECT_EQ(g_calls, 1);
}

// Bool text is true for forms such as yes, TRUE, yeah, YeP and 1. It is false for on, 2, the empty
// text and ' true', whose leading space is not skipped. An int past its range saturates at
// 2147483647. A float beyond a float's range, such as 1e39, keeps the old value, while 1e-999
// underflows to 0. A vector stops at the first component it cannot take: in '1 1e39 3' the 3 is
// never read. Extra components are ignored.
INSTANTIATE_TEST_SUITE_P(Values, CVarSetFromString,
    testing::Values(SetCase { CVAR_BOOL, "false", "yes", "true" },
        SetCase { CVAR_BOOL, "false", "Yes", "true" }, SetCase { CVAR_BOOL, "false", "YES", "true" },
        SetCase { CVAR_BOOL, "false", "TRUE", "true" }, SetCase { CVAR_BOOL, "false", "yeah", "true" },
        SetCase { CVAR_BOOL, "false", "YeP", "true" }, SetCase { CVAR_BOOL, "false", "1", "true" },
        SetCase { CVAR_BOOL, "true", "on", "false" }, SetCase { CVAR_BOOL, "true", "2", "false" },
        SetCase { CVAR_BOOL, "true", "", "false" }, SetCase { CVAR_BOOL, "true", " true", "false" },
        SetCase { CVAR_INT, "5", "12abc", "12" }, SetCase { CVAR_INT, "5", "abc", "5" },
        SetCase { CVAR_INT, "5", "  -7", "-7" }, SetCase { CVAR_INT, "5", "+3", "3" },
        SetCase { CVAR_INT, "5", "", "5" }, SetCase { CVAR_INT, "5", "99999999999", "2147483647" },
        SetCase { CVAR_FLOAT, "2", "1.f", "1.000" }, SetCase { CVAR_FLOAT, "2", ".05", "0.050" },
        SetCase { CVAR_FLOAT, "2", "0.07f", "0.070" }, SetCase { CVAR_FLOAT, "2", "3000.f", "3000.000" },
        SetCase { CVAR_FLOAT, "2", "-1e2", "-100.000" }, SetCase { CVAR_FLOAT, "2", "0.0001", "0.000" },
        SetCase { CVAR_FLOAT, "2", "abc", "2.000" }, SetCase { CVAR_FLOAT, "2", "1e39", "2.000" },
        SetCase { CVAR_FLOAT, "2", "-1e999", "2.000" }, SetCase { CVAR_FLOAT, "2", "1e-999", "0.000" },
        SetCase { CVAR_VEC3, "5 5 5", "1 1e39 3", "1.000 5.000 5.000" },
        SetCase { CVAR_VEC3, "5 5 5", "-0.5, -0.5, 0.5", "-0.500 5.000 5.000" },
        SetCase { CVAR_VEC3, "5 5 5", "100. 4000. 0.", "100.000 4000.000 0.000" },
        SetCase { CVAR_VEC3, "5 5 5", "1 2", "1.000 2.000 5.000" },
        SetCase { CVAR_VEC3, "", " 1 1 1 1", "1.000 1.000 1.000" },
        SetCase { CVAR_VEC4, "", " 1 1 1 1", "1.000 1.000 1.000 1.000" },
        SetCase { CVAR_VEC4, "9 9 9 9", "0 0 0 0 ", "0.000 0.000 0.000 0.000" },
        SetCase { CVAR_VEC4, "9 9 9 9", ".7 1 .65 .65", "0.700 1.000 0.650 0.650" },
        SetCase { CVAR_STRING, "x", "data\\tacticmaps\\", "data\\tacticmaps\\" },
        SetCase { CVAR_STRING, "x", "", "" }));

TEST(CVar, DefaultsParseLikeAnyTextFromZero)
{
    CVarRegistry registry;
    // The comma stops the reading: y and z stay at the record's zero.
    EXPECT_STREQ(
        registry.registerCVar("dir", CVAR_VEC3, "-0.5, -0.5, 0.5", 1, "")->toString(), "-0.500 0.000 0.000");
    EXPECT_STREQ(registry.registerCVar("empty", CVAR_FLOAT, "", 1, "")->toString(), "0.000");
    EXPECT_STREQ(registry.registerCVar("word", CVAR_STRING, "value", 1, "")->toString(), "value");
    // A default that does not parse, such as an empty one, leaves the zero the record starts from.
    EXPECT_STREQ(registry.registerCVar("bad", CVAR_INT, "x", 1, "")->toString(), "0");
    // A type outside the six known ones still gets a record, which prints as the empty text.
    EXPECT_STREQ(registry.registerCVar("odd", 9, "1", 1, "")->toString(), "");
}

TEST(CVar, HookingCallsAtOnceAndUnhookingDoesNot)
{
    CVarRegistry registry;
    CVar* variable = registry.registerCVar("v", CVAR_INT, "3", CVAR_SETTING, "");
    g_calls = 0;
    // Hooking calls the callback at once with the variable, before any change.
    variable->setCallback(countCall);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_lastChanged, variable);
    variable->setInt(4);
    // setBool on an int variable still counts as a change and fires the callback.
    variable->setBool(true);
    EXPECT_EQ(g_calls, 3);
    // Unhooking with nullptr makes no call, and later changes fire nothing.
    variable->setCallback(nullptr);
    EXPECT_EQ(variable->callback, nullptr);
    variable->setInt(5);
    EXPECT_EQ(g_calls, 3);
    EXPECT_EQ(variable->intValue(), 5);
}

TEST(CVar, SetStringTakesExactBytesOfStringVariablesOnly)
{
    CVarRegistry registry;
    CVar* text = registry.registerCVar("s", CVAR_STRING, "", CVAR_SETTING, "");
    // setString takes exactly the given byte count, here the first three bytes; below, a NUL in
    // the middle is kept.
    text->setString("abcdef", 3);
    EXPECT_EQ(text->text, "abc");
    text->setString("a\0b", 3);
    EXPECT_EQ(text->text, std::string("a\0b", 3));

    CVar* number = registry.registerCVar("n", CVAR_INT, "7", CVAR_SETTING, "");
    number->setCallback(countCall);
    g_calls = 0;
    // On a non-string variable setString changes nothing, leaves text empty and fires no callback.
    number->setString("12", 2);
    EXPECT_EQ(number->intValue(), 7);
    EXPECT_TRUE(number->text.empty());
    EXPECT_EQ(g_calls, 0);
}

TEST(CVar, OverlongStringValueIsRefused)
{
    CVarRegistry registry;
    CVar* variable = registry.registerCVar("s", CVAR_STRING, "old", CVAR_SETTING, "");
    variable->setCallback(countCall);
    g_calls = 0;
    // One byte past kMaxTextLength is refused by both setters without a callback, while exactly
    // kMaxTextLength is accepted.
    const std::string huge(CVar::kMaxTextLength + 1, 'x');
    variable->setFromString(huge.c_str());
    variable->setString(huge.data(), huge.size());
    EXPECT_EQ(variable->text, "old");
    EXPECT_EQ(g_calls, 0);
    const std::string longest(CVar::kMaxTextLength, 'y');
    variable->setFromString(longest.c_str());
    EXPECT_EQ(variable->text, longest);
}

TEST(CVarRegistry, LooksUpByExactNameInByteOrder)
{
    CVarRegistry registry;
    // Names are registered out of order and kept in byte order, so 'Tutorial' comes first and a
    // shorter name comes before a longer one that starts with it.
    for (const char* name : { "ai_AIUpdateTime", "Tutorial", "ai_", "b", "ai_AI" }) {
        registry.registerCVar(name, CVAR_INT, "0", CVAR_SETTING, "");
    }
    std::vector<std::string> order;
    for (int32_t i = 0; i < registry.count(); ++i) {
        order.push_back(registry.at(i)->name);
    }
    EXPECT_EQ(order, (std::vector<std::string> { "Tutorial", "ai_", "ai_AI", "ai_AIUpdateTime", "b" }));
    // Indices outside 0..count-1 give nullptr.
    EXPECT_EQ(registry.at(-1), nullptr);
    EXPECT_EQ(registry.at(5), nullptr);

    // Exact lookup is case-sensitive and must match the whole name, so 'ai_AIU' finds nothing
    // though 'ai_AIUpdateTime' exists. Empty and null names find nothing.
    EXPECT_STREQ(registry.findCVar("ai_AI")->name, "ai_AI");
    EXPECT_EQ(registry.findCVar("tutorial"), nullptr);
    EXPECT_EQ(registry.findCVar(""), nullptr);
    EXPECT_EQ(registry.findCVar("ai_AIU"), nullptr);
    EXPECT_EQ(registry.findCVar(nullptr), nullptr);

    // Prefix lookup returns the first record in order that has the prefix, so the empty prefix
    // gives the first record and 'ai_A' gives 'ai_AI' rather than the longer name.
    EXPECT_STREQ(registry.findCVarByPrefix("")->name, "Tutorial");
    EXPECT_STREQ(registry.findCVarByPrefix("ai_A")->name, "ai_AI");
    EXPECT_STREQ(registry.findCVarByPrefix("ai_AIU")->name, "ai_AIUpdateTime");
    EXPECT_EQ(registry.findCVarByPrefix("ai_B"), nullptr);
    EXPECT_EQ(registry.findCVarByPrefix("c"), nullptr);
}

TEST(CVarRegistry, NeverCreatedRegistryFindsNothingAndSavesNothing)
{
    // A registry with nothing registered finds nothing, and its save returns 1 while leaving both
    // output arguments as they were.
    CVarRegistry registry;
    EXPECT_EQ(registry.findCVar("x"), nullptr);
    EXPECT_EQ(registry.findCVarByPrefix(""), nullptr);
    const char* text = "untouched";
    int32_t length = 77;
    EXPECT_EQ(registry.saveCVars(~0u, &text, &length), 1);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(length, 77);
}

TEST(CVarRegistry, RepeatedNameIsFoundAsTheNewerRecord)
{
    CVarRegistry registry;
    CVar* older = registry.registerCVar("same", CVAR_INT, "1", CVAR_SETTING, "");
    // Both records are kept and counted, and lookup gives the one registered later.
    CVar* newer = registry.registerCVar("same", CVAR_INT, "2", CVAR_SETTING, "");
    EXPECT_NE(older, newer);
    EXPECT_EQ(registry.findCVar("same"), newer);
    EXPECT_EQ(registry.count(), 2);
}

TEST(CVarRegistry, RefusesTheVariablePastItsCapacityButGivesAWorkingRecord)
{
    CVarRegistry registry;
    std::vector<std::string> names;
    // Builds names v0 up to v<kCapacity>, one more than fits.
    for (int i = 0; i <= CVarRegistry::kCapacity; ++i) {
        names.push_back("v" + std::to_string(i));
    }
    for (int i = 0; i < CVarRegistry::kCapacity; ++i) {
        ASSERT_NE(registry.registerCVar(names[i].c_str(), CVAR_INT, "1", CVAR_SETTING, ""), nullptr);
    }
    // The refused variable still gets a working record holding its default. It is not counted,
    // cannot be found and is not saved, even under its own group.
    CVar* refused = registry.registerCVar(names.back().c_str(), CVAR_INT, "42", CVAR_OPTIONS, "");
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->intValue(), 42);
    refused->setInt(43);
    EXPECT_EQ(refused->intValue(), 43);
    EXPECT_EQ(registry.count(), CVarRegistry::kCapacity);
    EXPECT_EQ(registry.findCVar(names.back().c_str()), nullptr);
    EXPECT_EQ(saved(registry, CVAR_OPTIONS), "");
    // Finding v511 means the capacity is at least 512.
    EXPECT_NE(registry.findCVar("v511"), nullptr);
}

TEST(CVarSave, WritesNameTabValueAndHelpCommentPerLine)
{
    CVarRegistry registry;
    registry.registerCVar("wndModeScreen", CVAR_BOOL, "false", CVAR_OPTIONS, "window screen mode");
    registry.registerCVar("q", CVAR_INT, "2", CVAR_OPTIONS, "");
    registry.registerCVar("f", CVAR_FLOAT, "0.0001", CVAR_OPTIONS, "f help");
    registry.registerCVar("v", CVAR_VEC4, "1 2 3 4", CVAR_OPTIONS, "");
    registry.registerCVar("s", CVAR_STRING, "data\\maps\\", CVAR_OPTIONS, "path");
    registry.registerCVar("other", CVAR_INT, "9", CVAR_DEBUG, "not saved");
    // Lines come in name order whatever the registration order. Strings are quoted with
    // backslashes kept, an empty help still writes '// ', and the float 0.0001 is saved as 0.000.
    // A mask selects each variable whose group bit it contains.
    EXPECT_EQ(saved(registry, CVAR_OPTIONS),
        "f\t0.000\t\t// f help\n"
        "q\t2\t\t// \n"
        "s\t\"data\\maps\\\"\t\t// path\n"
        "v\t1.000 2.000 3.000 4.000\t\t// \n"
        "wndModeScreen\tfalse\t\t// window screen mode\n");
    EXPECT_EQ(saved(registry, CVAR_CHEAT), "");
    EXPECT_EQ(saved(registry, CVAR_DEBUG | CVAR_STATS), "other\t9\t\t// not saved\n");
}

TEST(CVarSave, QuotesInsideStringsAreDoubledAndReadBack)
{
    const std::vector<std::string> values
        = { "say \"hi\"", "\"", "\"\"", "end\"", "\"start", "a \"\" b", "plain" };
    std::vector<std::string> names;
    for (size_t i = 0; i < values.size(); ++i) {
        names.push_back("s" + std::to_string(i));
    }
    CVarRegistry source;
    for (size_t i = 0; i < values.size(); ++i) {
        source.registerCVar(names[i].c_str(), CVAR_STRING, "", CVAR_OPTIONS, "h")
            ->setFromString(values[i].c_str());
    }
    // An int saved after the strings checks that reading gets back in step after each doubled
    // quote.
    source.registerCVar("after", CVAR_INT, "5", CVAR_OPTIONS, "");
    const std::string text = saved(source, CVAR_OPTIONS);
    EXPECT_NE(text.find("s6\t\"plain\"\t\t// h\n"), std::string::npos);
    // A quote inside a string is written twice, so say "hi" is saved between quotes as say ""hi"".
    EXPECT_NE(text.find("s0\t\"say \"\"hi\"\"\"\t\t// h\n"), std::string::npos);

    CVarRegistry target;
    for (size_t i = 0; i < values.size(); ++i) {
        target.registerCVar(names[i].c_str(), CVAR_STRING, "unread", CVAR_OPTIONS, "");
    }
    CVar* after = target.registerCVar("after", CVAR_INT, "0", CVAR_OPTIONS, "");
    // Every value, including those made only of quotes, reads back unchanged.
    load(target, text);
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(target.findCVar(names[i].c_str())->text, values[i]) << values[i];
    }
    EXPECT_EQ(after->intValue(), 5);
}

TEST(CVarSave, ValuesThatWouldBreakTheLineAreLeftOut)
{
    CVarRegistry registry;
    registry.registerCVar("a", CVAR_STRING, "", CVAR_OPTIONS, "")->setString("x\ny", 3);
    registry.registerCVar("b", CVAR_STRING, "", CVAR_OPTIONS, "")->setString("x\0y", 3);
    registry.registerCVar("c", CVAR_STRING, "ok", CVAR_OPTIONS, "two\nlines");
    // Strings holding a newline or a NUL are left out whole. A help text is cut at its first
    // newline, so 'two' then 'lines' saves as '// two'.
    EXPECT_EQ(saved(registry, CVAR_OPTIONS), "c\t\"ok\"\t\t// two\n");
}

// An infinite value would be saved as text that reads as nothing.
TEST(CVarSave, NumbersBeyondAFloatAreRefusedSoSavedFilesReadBack)
{
    CVarRegistry registry;
    CVar* f = registry.registerCVar("f", CVAR_FLOAT, "2", CVAR_OPTIONS, "");
    CVar* v = registry.registerCVar("v", CVAR_VEC3, "1 2 3", CVAR_OPTIONS, "");
    registry.registerCVar("w", CVAR_VEC4, "0 0 0 0", CVAR_OPTIONS, "")
        ->setFromString("3.4028234e38 -3.4028234e38 1e-45 0");
    QCC::LogCapture log;
    f->setFromString("1e39");
    // setFromString stops a vector at the refused component, so 6 is never read and y and z keep 2
    // and 3. Each refusal logs a warning naming the variable and its text.
    v->setFromString("4 -1e39 6");
    EXPECT_STREQ(f->toString(), "2.000");
    EXPECT_STREQ(v->toString(), "4.000 2.000 3.000");
    EXPECT_TRUE(log.contains("CVar f: \"1e39\" is beyond the range of a float", "WARNING"));
    EXPECT_TRUE(log.contains("CVar v: \"-1e39\" is beyond the range of a float", "WARNING"));
    const std::string huge = "1000000000000000000000000000000000000000";
    // Loading behaves differently: a refused float keeps its value, but a vector goes on past a
    // refused component. So v becomes 5, 2, 7, and the warning names the component by its index,
    // 1.
    load(registry, "f\t" + huge + "\nv\t5 -" + huge + ".5 7\n");
    EXPECT_STREQ(f->toString(), "2.000");
    EXPECT_STREQ(v->toString(), "5.000 2.000 7.000");
    EXPECT_TRUE(log.contains("CVar v: component 1 is beyond the range of a float", "WARNING"));

    const std::string text = saved(registry, CVAR_OPTIONS);
    CVarRegistry fresh;
    fresh.registerCVar("f", CVAR_FLOAT, "7", CVAR_OPTIONS, "");
    fresh.registerCVar("v", CVAR_VEC3, "", CVAR_OPTIONS, "");
    fresh.registerCVar("w", CVAR_VEC4, "", CVAR_OPTIONS, "");
    // Text saved after refusals and edge values loads into a fresh registry and saves again byte
    // for byte.
    load(fresh, text);
    EXPECT_EQ(saved(fresh, CVAR_OPTIONS), text);
}

TEST(CVarSave, TextNeverPassesTheSaveBuffer)
{
    CVarRegistry registry;
    std::vector<std::string> names;
    // Names s100 to s139 all have four characters, so every long line has the same length.
    for (int i = 0; i < 40; ++i) {
        names.push_back("s" + std::to_string(100 + i));
    }
    const std::string value(4000, 'v');
    for (const std::string& name : names) {
        registry.registerCVar(name.c_str(), CVAR_STRING, value.c_str(), CVAR_OPTIONS, "");
    }
    registry.registerCVar("z", CVAR_INT, "1", CVAR_OPTIONS, "");
    const std::string text = saved(registry, CVAR_OPTIONS);
    EXPECT_LE(text.size(), CVarRegistry::kSaveBufferSize);
    // Whole lines only: 16 long ones fit, the rest are left out, the short one still fits.
    const std::string longLine = "s100\t\"" + value + "\"\t\t// \n";
    // Each long line is 4 + 1 + 1 + 4000 + 1 + 2 + 3 + 1 = 4013 bytes, so 16 lines take 64208. The
    // 9-byte z line, which sorts after every s name, brings the total to 64217.
    EXPECT_EQ(text.size(), 16 * longLine.size() + std::string("z\t1\t\t// \n").size());
    EXPECT_EQ(text.substr(text.size() - 9), "z\t1\t\t// \n");
}

TEST(CVarLoad, SetsKnownVariablesAndFiresCallbacksExceptForVectors)
{
    CVarRegistry registry;
    CVar* s = registry.registerCVar("s", CVAR_STRING, "", CVAR_SETTING, "");
    CVar* b = registry.registerCVar("b", CVAR_BOOL, "false", CVAR_SETTING, "");
    CVar* i = registry.registerCVar("i", CVAR_INT, "0", CVAR_SETTING, "");
    CVar* f = registry.registerCVar("f", CVAR_FLOAT, "0", CVAR_SETTING, "");
    CVar* v3 = registry.registerCVar("v3", CVAR_VEC3, "0 0 0", CVAR_SETTING, "");
    CVar* v4 = registry.registerCVar("v4", CVAR_VEC4, "0 0 0 0", CVAR_SETTING, "");
    for (CVar* variable : { s, b, i, f, v3, v4 }) {
        variable->setCallback(countCall);
    }
    g_calls = 0;
    // Line comments, block comments and any white space between tokens are skipped, and the
    // trailing '// ' help of each saved line is read as a comment.
    load(registry,
        "// a comment line\n"
        "s\t\"two words\"\t\t// help text\n"
        "b\ttrue\t\t// help\n"
        "i\t-12\n"
        "/* block\n comment */ f 2.5\n"
        "v3\t1 2.5 -3\t\t// \n"
        "v4 1 2 3 4");
    EXPECT_EQ(s->text, "two words");
    EXPECT_TRUE(b->boolValue());
    EXPECT_EQ(i->intValue(), -12);
    EXPECT_FLOAT_EQ(f->floatValue(), 2.5f);
    EXPECT_STREQ(v3->toString(), "1.000 2.500 -3.000");
    EXPECT_STREQ(v4->toString(), "1.000 2.000 3.000 4.000");
    // There are four calls, one each for s, b, i and f, because vector loads fire no callback.
    EXPECT_EQ(g_calls, 4);
}

// Expected results after loading the text: a's printed value, b's text and v's printed value.
struct LoadCase {
    const char* what;
    std::string text;
    const char* expectedA;
    const char* expectedB;
    const char* expectedV;
};

void PrintTo(const LoadCase& c, std::ostream* out)
{
    *out << c.what;
}

class CVarLoadText : public testing::TestWithParam<LoadCase> { };

// Variables: a (int, "1"), b (string, "old"), v (three floats, "9 9 9").
TEST_P(CVarLoadText, GivesTheExpectedResult)
{
    const LoadCase& c = GetParam();
    CVarRegistry registry;
    CVar* a = registry.registerCVar("a", CVAR_INT, "1", CVAR_SETTING, "");
    CVar* b = registry.registerCVar("b", CVAR_STRING, "old", CVAR_SETTING, "");
    CVar* v = registry.registerCVar("v", CVAR_VEC3, "9 9 9", CVAR_SETTING, "");
    load(registry, c.text);
    EXPECT_STREQ(a->toString(), c.expectedA) << c.what;
    EXPECT_EQ(b->text, c.expectedB) << c.what;
    EXPECT_STREQ(v->toString(), c.expectedV) << c.what;
}

// An unknown name skips the rest of its line, and a number or punctuation where a name belongs
// stops the whole load. A vector reads its next three tokens whatever they are. 'v 1 2' takes the
// next line's 'a' as z, which becomes 0, then meets 5 where a name belongs and stops. A word given
// to an int is consumed and ignored. A name with nothing after it, an unterminated string, or a
// string broken by a newline leaves b empty. Reading ends at a NUL.
INSTANTIATE_TEST_SUITE_P(Texts, CVarLoadText,
    testing::Values(LoadCase { "empty", "", "1", "old", "9.000 9.000 9.000" },
        LoadCase { "unknown name costs its line", "zz 5 b \"x\"\na 7", "7", "old", "9.000 9.000 9.000" },
        LoadCase { "unknown name on the last line", "a 2\nzz 1 2 3", "2", "old", "9.000 9.000 9.000" },
        LoadCase { "number where a name belongs stops", "a 3\n42 b \"x\"\nb \"y\"", "3", "old",
            "9.000 9.000 9.000" },
        LoadCase { "punctuation stops", "a 4\n= b \"x\"", "4", "old", "9.000 9.000 9.000" },
        LoadCase { "short vector takes the next name and stops", "v 1 2\na 5\nb \"x\"", "1", "old",
            "1.000 2.000 0.000" },
        LoadCase { "vector of names", "v x y z\na 6", "6", "old", "0.000 0.000 0.000" },
        LoadCase { "last token a string name", "a 8 b", "8", "", "9.000 9.000 9.000" },
        LoadCase { "last token an int name", "b \"q\" a", "1", "q", "9.000 9.000 9.000" },
        LoadCase { "wrong kind for an int", "a abc b \"z\"", "1", "z", "9.000 9.000 9.000" },
        LoadCase { "quoted number for an int", "a \"12\"", "12", "old", "9.000 9.000 9.000" },
        LoadCase { "unterminated string", "a 2 b \"never closed", "2", "", "9.000 9.000 9.000" },
        LoadCase { "line break inside a string", "b \"one\ntwo\" a 3", "1", "", "9.000 9.000 9.000" },
        LoadCase { "NUL ends the text", std::string("a 2\0b \"x\"", 9), "2", "old", "9.000 9.000 9.000" },
        LoadCase { "high bytes between tokens",
            "\xC0\xFF"
            "a\xE9"
            "3 b \"\xC4\xE0\"",
            "3", "\xC4\xE0", "9.000 9.000 9.000" },
        LoadCase { "long line of an unknown name", "zz " + std::string(100000, '1') + "\na 9", "9", "old",
            "9.000 9.000 9.000" }));

TEST(CVarLoad, OverlongStringIsCutByTheLexer)
{
    CVarRegistry registry;
    CVar* b = registry.registerCVar("b", CVAR_STRING, "old", CVAR_SETTING, "");
    load(registry, "b \"" + std::string(2000, 'k') + "\"");
    // A quoted string longer than the lexer takes is cut to its first 511 characters, and that cut
    // text is stored rather than refused.
    EXPECT_EQ(b->text, std::string(511, 'k'));
}
