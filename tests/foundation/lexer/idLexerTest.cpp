/*
 * Runs the lexer over in-memory text and checks what it hands back: token kinds, sub-kinds and
 * text, error wording, line counters and the read position. Every text goes through ExactText, so
 * the lexer gets a heap block with no terminator and any read past the stated length lands outside
 * the allocation. tokensOf and describe turn a whole read into short strings such as "N:abc", so
 * each LexerTokens row compares one vector. The other tests drive single calls, the Require and
 * Skip helpers, evaluate, custom punctuation tables and a run over random bytes.
 */
#include "foundation/lexer/idLexer.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The text in a heap block of exactly its size, with no terminator behind
// it, so the address sanitizer catches any read past `end`.
class ExactText {
public:
    // Empty text still gets a one-byte block while size() reports 0, so the lexer is handed a
    // length of zero and must read none of it.
    explicit ExactText(const std::string& text)
        : m_size(static_cast<int32_t>(text.size()))
        , m_bytes(new char[text.size() > 0 ? text.size() : 1])
    {
        // Copies only the text's own bytes; nothing is written after them, and for empty text the
        // single byte is left unset.
        std::memcpy(m_bytes.get(), text.data(), text.size());
    }
    const char* data() const { return m_bytes.get(); }
    int32_t size() const { return m_size; }

private:
    // Length as passed to the lexer, which takes an int32_t; the largest text here is a little
    // over one megabyte, well inside that range.
    int32_t m_size;
    std::unique_ptr<char[]> m_bytes;
};

// Short form of a token for comparing whole streams: the kind as a letter, punctuation with its
// sub-kind as the id, then the text. For example the default table's "." comes out as "P1:.", and
// a number "1.2.3" whose sub-kind is neither integer nor float comes out as "X:1.2.3".
std::string describe(const LexToken& token)
{
    switch (token.kind) {
    case LEX_NAME:
        return "N:" + token.text;
    case LEX_STRING:
        return "S:" + token.text;
    case LEX_PUNCTUATION:
        return "P" + std::to_string(token.subkind) + ":" + token.text;
    case LEX_NUMBER:
        // Compared for equality, which holds for tokens straight from ReadToken; once evaluate ORs
        // LEX_VALUES_SET into the sub-kind, a number would fall through to "X".
        if (token.subkind == LEX_INTEGER) {
            return "I:" + token.text;
        }
        if (token.subkind == LEX_FLOAT) {
            return "F:" + token.text;
        }
        return "X:" + token.text;
    default:
        return "?";
    }
}

// Every token of the text, then "END" at the end of the text or
// "ERR:<wording>" when reading failed.
std::vector<std::string> tokensOf(const std::string& text)
{
    ExactText exact(text);
    idLexer lexer(exact.data(), exact.size(), "test");
    std::vector<std::string> out;
    LexToken token;
    // ReadToken returns 0 both at the end and on failure, so the loop cannot tell them apart; the
    // error text below does.
    while (lexer.ReadToken(&token) != 0) {
        out.push_back(describe(token));
    }
    // An empty error text marks a clean end. For "- 5" no token is read and the list is only
    // "ERR:unknown punctuation -"; a warning left by a read that still returned tokens would also
    // show here as ERR.
    out.push_back(lexer.GetLastErrorText().empty() ? "END" : "ERR:" + lexer.GetLastErrorText());
    return out;
}

// One row of the token table: label names the generated test and is all PrintTo shows, text is the
// input, and expected is the full output of tokensOf including its last END or ERR entry.
struct TokenCase {
    const char* label;
    std::string text;
    std::vector<std::string> expected;
};

// Found by googletest through argument lookup, so failure messages print the label instead of raw
// text that may hold NUL or high bytes.
void PrintTo(const TokenCase& c, std::ostream* out)
{
    *out << c.label;
}

class LexerTokens : public testing::TestWithParam<TokenCase> { };

TEST_P(LexerTokens, ReadAsExpected)
{
    // Whole vectors are compared, so a missing, extra or reordered token fails the row with both
    // lists printed.
    EXPECT_EQ(tokensOf(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(idLexer, LexerTokens,
    testing::Values(TokenCase { "AllKinds", "abc 12 3.5 \"q s\" .",
                        { "N:abc", "I:12", "F:3.5", "S:q s", "P1:.", "END" } },
        TokenCase { "NoFinalLineBreak", "a\nb", { "N:a", "N:b", "END" } },
        TokenCase { "Empty", "", { "END" } }, TokenCase { "OnlyBlanks", " \t\r\n ", { "END" } },
        TokenCase { "NulEndsText", std::string("a\0b", 3), { "N:a", "END" } },
        TokenCase { "SignedNumbers", "-5 +7 -0.5", { "I:-5", "I:+7", "F:-0.5", "END" } },
        TokenCase { "SignThenBlankIsError", "- 5", { "ERR:unknown punctuation -" } },
        TokenCase { "DotDigitsIsFloat", ".5", { "F:.5", "END" } },
        TokenCase { "DigitsDotIsFloat", "5.", { "F:5.", "END" } },
        TokenCase { "TwoDotsIsNeither", "1.2.3", { "X:1.2.3", "END" } },
        TokenCase { "IntegerThenE", "1e5", { "I:1", "N:e5", "END" } },
        TokenCase { "FloatWithExponent", "1.e-5 2.5e+3 3.0e7", { "F:1.e-5", "F:2.5e+3", "F:3.0e7", "END" } },
        TokenCase { "CapitalEIsAName", "1.5E3", { "F:1.5", "N:E3", "END" } },
        TokenCase { "DotWithoutDigitIsPunctuation", ". x", { "P1:.", "N:x", "END" } },
        TokenCase { "BackslashInString", "\"a\\b\"", { "S:a\\b", "END" } },
        TokenCase { "StringCannotSpanLines", "\"ab\ncd\"", { "ERR:newline inside string" } },
        TokenCase { "UnterminatedString", "x \"abc", { "N:x", "ERR:missing trailing quote" } },
        TokenCase { "NulInsideString", std::string("\"ab\0\"", 5), { "ERR:missing trailing quote" } },
        TokenCase { "NamesWithDigitsAndUnderscore", "_a1 b_2c", { "N:_a1", "N:b_2c", "END" } },
        TokenCase { "HighBytesAreBlanks",
            "\xC0\xFF"
            "abc\x80\xE9"
            "def",
            { "N:abc", "N:def", "END" } },
        TokenCase { "HighBytesStayInStrings", "\"\xCF\xF0\xE8\"", { "S:\xCF\xF0\xE8", "END" } },
        TokenCase { "SlashStarSlashIsAComment", "/*/x", { "N:x", "END" } },
        TokenCase { "EmptyBlockComment", "/**/x", { "N:x", "END" } },
        TokenCase { "LineComment", "a // b c\nd", { "N:a", "N:d", "END" } },
        TokenCase { "LineCommentAtEnd", "a //", { "N:a", "END" } },
        TokenCase { "UnterminatedBlockComment", "a /* b", { "N:a", "END" } },
        TokenCase { "NameSlashName", "a/b", { "N:a", "ERR:unknown punctuation /" } },
        TokenCase { "SlashAtEnd", "a /", { "N:a", "ERR:unknown punctuation /" } },
        TokenCase { "OtherSymbolsAreErrors", "=", { "ERR:unknown punctuation =" } },
        TokenCase { "AllPunctuation", ".,;:?(){}[]\\",
            { "P1:.", "P2:,", "P3:;", "P4::", "P5:?", "P6:(", "P7:)", "P8:{", "P9:}", "P10:[", "P11:]",
                "P12:\\", "END" } }),
    [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.label); });

// The text spans five lines: "first", a line comment, a block comment over two lines, then a
// string and a number followed by a final newline.
TEST(idLexer, TokenFieldsAndLines)
{
    ExactText text("first\n// note\n/* a\nb */ \"str\" 12\n");
    idLexer lexer(text.data(), text.size(), "global config");
    EXPECT_EQ(lexer.GetName(), "global config");
    EXPECT_EQ(lexer.GetLength(), text.size());
    EXPECT_EQ(lexer.GetLine(), 1);
    LexToken token;
    // A default-constructed token starts as LEX_NONE.
    EXPECT_EQ(token.kind, LEX_NONE);

    ASSERT_EQ(lexer.ReadToken(&token), 1);
    EXPECT_EQ(token.subkind, 5); // names carry their length
    ASSERT_EQ(lexer.ReadToken(&token), 1);
    EXPECT_EQ(token.kind, LEX_STRING);
    // Strings carry their length as well: 3 for str, without the quotes.
    EXPECT_EQ(token.subkind, 3);
    EXPECT_EQ(lexer.GetTokenLine(), 1);
    EXPECT_EQ(lexer.GetLine(), 4);
    EXPECT_EQ(lexer.GetTokenStart(), text.data() + 5);
    ASSERT_EQ(lexer.ReadToken(&token), 1);
    EXPECT_EQ(token.text, "12");
    EXPECT_EQ(lexer.ReadToken(&token), 0);
    // The trailing newline is counted while reading to the end, so the line moves past the last
    // text line to 5.
    EXPECT_EQ(lexer.GetLine(), 5);
    EXPECT_TRUE(lexer.IsAtEnd());
    EXPECT_EQ(lexer.GetPosition(), lexer.GetEnd());
}

TEST(idLexer, NestedCommentIsOnlyAWarning)
{
    ExactText text("/* x /* y */ z");
    idLexer lexer(text.data(), text.size(), "t");
    LexToken token;
    ASSERT_EQ(lexer.ReadToken(&token), 1);
    EXPECT_EQ(token.text, "z");
    EXPECT_EQ(lexer.GetLastErrorText(), "nested comment");
}

TEST(idLexer, FailuresLeaveThePositionWhereTheyStopped)
{
    LexToken token;
    {
        // An unknown byte stops the reader in front of it, every time.
        ExactText text("  = a");
        idLexer lexer(text.data(), text.size(), "t");
        EXPECT_EQ(lexer.ReadToken(&token), 0);
        // The two blanks are consumed but the "=" is not, so a caller retrying ReadToken after
        // this error never gets past it.
        EXPECT_EQ(lexer.GetPosition(), text.data() + 2);
        EXPECT_EQ(lexer.ReadToken(&token), 0);
        EXPECT_EQ(lexer.GetPosition(), text.data() + 2);
    }
    {
        ExactText text("\"ab\ncd");
        idLexer lexer(text.data(), text.size(), "t");
        EXPECT_EQ(lexer.ReadToken(&token), 0);
        // Offset 3 is the newline inside the string: the reader stops on it rather than after it.
        EXPECT_EQ(lexer.GetPosition(), text.data() + 3);
    }
    {
        ExactText text("\"abc");
        idLexer lexer(text.data(), text.size(), "t");
        EXPECT_EQ(lexer.ReadToken(&token), 0);
        // Without a closing quote the whole rest of the text is consumed.
        EXPECT_EQ(lexer.GetPosition(), lexer.GetEnd());
    }
}

TEST(idLexer, AttachingAndDetaching)
{
    ExactText one("one");
    ExactText two("two");
    idLexer lexer;
    LexToken token;
    // A default-constructed lexer has no text; ReadToken refuses and says so in the error text.
    EXPECT_FALSE(lexer.IsLoaded());
    EXPECT_EQ(lexer.ReadToken(&token), 0);
    EXPECT_EQ(lexer.GetLastErrorText(), "idLexer::ReadToken: no file loaded");

    EXPECT_EQ(lexer.LoadMemory(one.data(), one.size(), "a"), 1);
    // A second load is refused while text is attached and the first text stays in place, as the
    // next token "one" shows.
    EXPECT_EQ(lexer.LoadMemory(two.data(), two.size(), "b"), 0);
    EXPECT_EQ(lexer.GetLastErrorText(), "idLexer::LoadMemory: another script already loaded");
    ASSERT_EQ(lexer.ReadToken(&token), 1);
    EXPECT_EQ(token.text, "one");

    // Release detaches the text, after which LoadMemory is accepted again.
    lexer.Release();
    EXPECT_FALSE(lexer.IsLoaded());
    EXPECT_EQ(lexer.ReadToken(&token), 0);
    EXPECT_EQ(lexer.LoadMemory(two.data(), two.size(), "b"), 1);
    ASSERT_EQ(lexer.ReadToken(&token), 1);
    EXPECT_EQ(token.text, "two");
    // Loading restarts the line counter at 1.
    EXPECT_EQ(lexer.GetLine(), 1);

    // Null text or a negative length attach an empty text.
    idLexer empty(nullptr, 10, nullptr);
    // IsLoaded is true even for this empty text, and the name may be null; there is just nothing
    // to read.
    EXPECT_TRUE(empty.IsLoaded());
    EXPECT_EQ(empty.ReadToken(&token), 0);
    // The negative length gives an empty text, so none of "one" is read although the pointer is
    // valid.
    idLexer negative(one.data(), -5, "n");
    EXPECT_EQ(negative.ReadToken(&token), 0);
}

struct ValueCase {
    std::string text;
    int32_t intValue;
    float floatValue;
};

// evaluate fills both intValue and floatValue from the text and ORs LEX_VALUES_SET into the
// sub-kind, keeping the integer or float bit. The rows show the rules: the integer is cut toward
// zero (3.75 gives 3, -2.5 gives -2), a number of neither sub-kind such as 1.2.3 gives 0, values
// past the int32_t range clamp to INT_MAX or INT_MIN, 2.5e2 gives 250, a bare trailing e leaves
// 1.5, and 1.e99 overflows the float to infinity while the integer clamps.
TEST(idLexer, EvaluateNumberValues)
{
    const ValueCase cases[] = {
        { "42", 42, 42.0f },
        { "-7", -7, -7.0f },
        { "+3", 3, 3.0f },
        { "3.75", 3, 3.75f },
        { "-2.5", -2, -2.5f },
        { "1.2.3", 0, 0.0f },
        { "99999999999", INT_MAX, static_cast<float>(INT_MAX) },
        { "-99999999999", INT_MIN, static_cast<float>(INT_MIN) },
        { "1.e-5", 0, 1e-5f },
        { "2.5e2", 250, 250.0f },
        { "1.5e", 1, 1.5f },
        { "1.e99", INT_MAX, HUGE_VALF },
    };
    for (const ValueCase& c : cases) {
        ExactText text(c.text);
        idLexer lexer(text.data(), text.size(), "t");
        LexToken token;
        ASSERT_EQ(lexer.ReadToken(&token), 1) << c.text;
        ASSERT_EQ(token.kind, LEX_NUMBER) << c.text;
        // Kept before evaluate so the check below sees that only LEX_VALUES_SET was added.
        const int32_t kindBits = token.subkind;
        token.evaluate();
        EXPECT_EQ(token.subkind, kindBits | LEX_VALUES_SET) << c.text;
        EXPECT_EQ(token.intValue, c.intValue) << c.text;
        EXPECT_FLOAT_EQ(token.floatValue, c.floatValue) << c.text;
    }

    // Other kinds carry a length in their sub-kind, which evaluate leaves alone.
    LexToken name;
    name.kind = LEX_NAME;
    name.text = "abc";
    name.subkind = 3;
    name.evaluate();
    EXPECT_EQ(name.subkind, 3);
}

// RequireToken reads one token and compares its text with exact case; reaching the end of the text
// gives a different wording from a mismatch.
TEST(idLexer, RequireToken)
{
    ExactText text("alpha beta");
    idLexer lexer(text.data(), text.size(), "t");
    EXPECT_EQ(lexer.RequireToken("alpha"), 1);
    EXPECT_EQ(lexer.RequireToken("Beta"), 0);
    EXPECT_EQ(lexer.GetLastErrorText(), "expected 'Beta' but found 'beta'");
    EXPECT_EQ(lexer.GetPosition(), lexer.GetEnd()); // the token is consumed
    EXPECT_EQ(lexer.RequireToken("gamma"), 0);
    EXPECT_EQ(lexer.GetLastErrorText(), "couldn't find expected 'gamma'");
}

// expected is the return value and wording the error text afterwards, empty when the call
// succeeds.
struct KindCase {
    std::string text;
    int32_t kind;
    int32_t subkind;
    int expected;
    std::string wording; // of the failure
};

// Sub-kind rules as the rows show: 0 accepts any name or number, even 1.2.3 of neither sub-kind; a
// string ignores it, so 99 passes; for numbers it is checked as bits, and with both integer and
// float set a float fails on the integer bit; for punctuation it must equal the id, and an id
// missing from the table has its own wording. Empty text fails before any kind check.
TEST(idLexer, RequireTokenKind)
{
    const KindCase cases[] = {
        { "name", LEX_NAME, 0, 1, "" },
        { "\"s\"", LEX_STRING, 99, 1, "" },
        { "12", LEX_NUMBER, 0, 1, "" },
        { "1.2.3", LEX_NUMBER, 0, 1, "" },
        { "12", LEX_NUMBER, LEX_INTEGER, 1, "" },
        { "1.5", LEX_NUMBER, LEX_FLOAT, 1, "" },
        { "12", LEX_NUMBER, LEX_FLOAT, 0, "expected float but found '12'" },
        { "1.5", LEX_NUMBER, LEX_INTEGER, 0, "expected integer but found '1.5'" },
        { "1.5", LEX_NUMBER, LEX_INTEGER | LEX_FLOAT, 0, "expected integer but found '1.5'" },
        { "{", LEX_PUNCTUATION, PUNCT_BRACE_OPEN, 1, "" },
        { "{", LEX_PUNCTUATION, PUNCT_SEMICOLON, 0, "expected ';' but found '{'" },
        { "{", LEX_PUNCTUATION, 77, 0, "unkown punctuation" },
        { "12", LEX_NAME, 0, 0, "expected a name but found '12'" },
        { "x", LEX_NUMBER, 0, 0, "expected a number but found 'x'" },
        { "x", LEX_STRING, 0, 0, "expected a string but found 'x'" },
        { "x", LEX_PUNCTUATION, 1, 0, "expected a punctuation but found 'x'" },
        { "", LEX_NAME, 0, 0, "couldn't read expected token" },
    };
    for (const KindCase& c : cases) {
        ExactText text(c.text);
        // A fresh lexer per row keeps one row's error text from reaching the next.
        idLexer lexer(text.data(), text.size(), "t");
        LexToken token;
        EXPECT_EQ(lexer.RequireTokenKind(&token, c.kind, c.subkind), c.expected) << c.text;
        EXPECT_EQ(lexer.GetLastErrorText(), c.wording) << c.text;
    }
}

// ReadFloatValue reads one token and returns its value for integers and floats alike; a name, a
// number of neither sub-kind and the end of the text all give 0.
TEST(idLexer, ReadFloatValue)
{
    ExactText text("2.5 7 name 1.2.3");
    idLexer lexer(text.data(), text.size(), "t");
    EXPECT_FLOAT_EQ(lexer.ReadFloatValue(), 2.5f);
    EXPECT_FLOAT_EQ(lexer.ReadFloatValue(), 7.0f);
    EXPECT_FLOAT_EQ(lexer.ReadFloatValue(), 0.0f);
    EXPECT_EQ(lexer.GetLastErrorText(), "expected float value, found 'name'");
    EXPECT_FLOAT_EQ(lexer.ReadFloatValue(), 0.0f); // a number of neither sub-kind
    EXPECT_FLOAT_EQ(lexer.ReadFloatValue(), 0.0f);
    EXPECT_EQ(lexer.GetLastErrorText(), "couldn't read expected floating point number");
}

// When the first token is "{", SkipBlock counts nested braces and stops just after the matching
// "}", so "{ a { b } c }" goes as a whole and "d" comes next.
TEST(idLexer, SkipBlock)
{
    ExactText text("{ a { b } c } d");
    idLexer lexer(text.data(), text.size(), "t");
    LexToken token;
    EXPECT_EQ(lexer.SkipBlock(), 1);
    ASSERT_EQ(lexer.ReadToken(&token), 1);
    EXPECT_EQ(token.text, "d");

    // A first token other than "{" is skipped alone.
    ExactText single("x y");
    idLexer other(single.data(), single.size(), "t");
    EXPECT_EQ(other.SkipBlock(), 1);
    ASSERT_EQ(other.ReadToken(&token), 1);
    EXPECT_EQ(token.text, "y");

    ExactText open("{ a { b }");
    idLexer unbalanced(open.data(), open.size(), "t");
    // The inner block closes but the outer one never does, so the end of the text is reached and 0
    // is returned.
    EXPECT_EQ(unbalanced.SkipBlock(), 0);
}

// SkipToNextLine drops the rest of the current line, comment included; on the last line, with no
// newline after it, it returns 0.
TEST(idLexer, SkipToNextLine)
{
    ExactText text("name 1 2 // rest\n  next 3\nlast");
    idLexer lexer(text.data(), text.size(), "t");
    LexToken token;
    ASSERT_EQ(lexer.ReadToken(&token), 1);
    EXPECT_EQ(lexer.SkipToNextLine(), 1);
    // Still 1: the newline is counted only when the next ReadToken passes it.
    EXPECT_EQ(lexer.GetLine(), 1);
    ASSERT_EQ(lexer.ReadToken(&token), 1);
    EXPECT_EQ(token.text, "next");
    EXPECT_EQ(lexer.GetLine(), 2);
    EXPECT_EQ(lexer.SkipToNextLine(), 1);
    ASSERT_EQ(lexer.ReadToken(&token), 1);
    EXPECT_EQ(token.text, "last");
    EXPECT_EQ(lexer.GetLine(), 3);
    EXPECT_EQ(lexer.SkipToNextLine(), 0);
}

struct LongCase {
    std::string text;
    int32_t kind;
    size_t keptLength;
};

// Names and numbers keep at most 255 characters and strings 511 between the quotes. Longer tokens
// are cut and leave an error text, yet the whole token is consumed, so the next read is "after";
// the 1 << 20 name checks this far past the limit.
TEST(idLexer, OverlongTokensAreCutAndConsumedWhole)
{
    const LongCase cases[] = {
        { std::string(255, 'a'), LEX_NAME, 255 },
        { std::string(300, 'a'), LEX_NAME, 255 },
        { std::string(300, '7'), LEX_NUMBER, 255 },
        { "\"" + std::string(511, 's') + "\"", LEX_STRING, 511 },
        { "\"" + std::string(600, 's') + "\"", LEX_STRING, 511 },
        { std::string(1 << 20, 'n'), LEX_NAME, 255 },
    };
    for (const LongCase& c : cases) {
        // The appended word shows where the reader stopped after the long token.
        ExactText text(c.text + " after");
        idLexer lexer(text.data(), text.size(), "t");
        LexToken token;
        ASSERT_EQ(lexer.ReadToken(&token), 1);
        EXPECT_EQ(token.kind, c.kind);
        EXPECT_EQ(token.text.size(), c.keptLength);
        // A number's sub-kind holds its integer or float bit, not a length, so only names and
        // strings are checked here.
        if (c.kind != LEX_NUMBER) {
            EXPECT_EQ(token.subkind, static_cast<int32_t>(c.keptLength));
        }
        EXPECT_EQ(
            lexer.GetLastErrorText().empty(), c.keptLength == c.text.size() - (c.kind == LEX_STRING ? 2 : 0));
        ASSERT_EQ(lexer.ReadToken(&token), 1);
        EXPECT_EQ(token.text, "after");
    }
}

// With its own table the lexer takes the longest entry that matches, whatever the order in the
// table: "<" is listed first yet "<<=" is read whole. The nullptr entry ends the table.
TEST(idLexer, OwnTableLongestPunctuationWins)
{
    static const LexPunctuation table[] = {
        { "<", 1 },
        { "<=", 2 },
        { "<<=", 3 },
        { "<<", 4 },
        { "=", 5 },
        { "==", 6 },
        { nullptr, 0 },
    };
    ExactText text("<<= << <= < == = <<<");
    idLexer lexer(text.data(), text.size(), "t");
    lexer.SetPunctuations(table);
    LexToken token;
    std::vector<int32_t> ids;
    while (lexer.ReadToken(&token) != 0) {
        ids.push_back(token.subkind);
    }
    // "<<<" becomes "<<" (4) then "<" (1): the longest match at each position, with no look-ahead
    // for a better split.
    EXPECT_EQ(ids, (std::vector<int32_t> { 3, 4, 2, 1, 6, 5, 4, 1 }));

    // Release goes back to the default table.
    lexer.Release();
    ExactText dot(".");
    lexer.LoadMemory(dot.data(), dot.size(), "t");
    ASSERT_EQ(lexer.ReadToken(&token), 1);
    EXPECT_EQ(token.subkind, PUNCT_DOT);
}

TEST(idLexer, MultiBytePunctuationCutByEndIsNotMatched)
{
    // With the table holding only "->", a lone "-" at the end must not be compared against the
    // missing second byte; ExactText puts that byte outside the allocation, and the error names
    // just "-".
    static const LexPunctuation table[] = { { "->", 1 }, { nullptr, 0 } };
    ExactText text("-");
    idLexer lexer(text.data(), text.size(), "t");
    lexer.SetPunctuations(table);
    LexToken token;
    EXPECT_EQ(lexer.ReadToken(&token), 0);
    EXPECT_EQ(lexer.GetLastErrorText(), "unknown punctuation -");
}

// Random bytes, with the characters that start tokens and comments made
// common: every operation ends and none reads outside the text.
TEST(idLexer, RandomBytesNeverReadOutsideTheText)
{
    // sizeof minus one leaves out the literal's closing terminator but keeps the NUL before "=",
    // so NUL bytes are drawn like any other character.
    const char alphabet[] = "\"/*{}\n .-+e1a\\\x80\xFF\0=";
    // A fixed seed gives the same texts on every run, so a failure reproduces.
    std::mt19937 random(1234);
    for (int round = 0; round < 2000; ++round) {
        // Lengths from 0 to 63, every byte overwritten below.
        std::string bytes(random() % 64, ' ');
        for (char& c : bytes) {
            // About one byte in four is fully random; the rest come from the alphabet.
            c = (random() % 4 == 0) ? static_cast<char>(random() & 0xFF)
                                    : alphabet[random() % (sizeof(alphabet) - 1)];
        }
        ExactText text(bytes);
        idLexer lexer(text.data(), text.size(), "fuzz");
        LexToken token;
        for (int step = 0; step < 200; ++step) {
            int result = 0;
            // The four operations take turns on the same lexer, so each starts wherever the
            // previous one left the position, failures included.
            switch (step % 4) {
            case 0:
                result = lexer.ReadToken(&token);
                break;
            case 1:
                result = lexer.SkipToNextLine();
                break;
            case 2:
                result = lexer.SkipBlock();
                break;
            default:
                lexer.ReadFloatValue();
                // ReadFloatValue returns only a value, so reaching the end of the text stands for
                // its failure here.
                result = lexer.IsAtEnd() ? 0 : 1;
                break;
            }
            // Checked after every step; the 200-step cap ends a round in which no operation
            // returns 0.
            ASSERT_GE(lexer.GetPosition(), lexer.GetStart());
            ASSERT_LE(lexer.GetPosition(), lexer.GetEnd());
            if (result == 0) {
                break;
            }
        }
    }
}

} // namespace
