/*
 * Splits an attached in-memory text into tokens. ReadToken skips white space and comments, then
 * reads a number, quoted string, name or punctuation according to the first byte; the Require,
 * Read and Skip helpers build on it through a scratch token. Punctuation is found through a chain
 * per first byte: the default table shares one index, and any other table gets an index built per
 * lexer. LoadMemory must come before reading, and another text can be attached only after Release.
 */
#include "foundation/lexer/idLexer.h"

#include "foundation/log/Log.h"
#include "foundation/text/NumberFormat.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>

namespace {

// Ends with a null entry, where countPunctuations stops.
constexpr LexPunctuation kDefaultPunctuations[] = {
    { ".", PUNCT_DOT },
    { ",", PUNCT_COMMA },
    { ";", PUNCT_SEMICOLON },
    { ":", PUNCT_COLON },
    { "?", PUNCT_QUESTION },
    { "(", PUNCT_PAREN_OPEN },
    { ")", PUNCT_PAREN_CLOSE },
    { "{", PUNCT_BRACE_OPEN },
    { "}", PUNCT_BRACE_CLOSE },
    { "[", PUNCT_BRACKET_OPEN },
    { "]", PUNCT_BRACKET_CLOSE },
    { "\\", PUNCT_BACKSLASH },
    { nullptr, 0 },
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Every byte up to the blank, and (read as signed) every byte from 0x80 up.
bool isWhite(char c)
{
    return static_cast<signed char>(c) <= 32;
}

int32_t countPunctuations(const LexPunctuation* table)
{
    int32_t count = 0;
    while (table[count].text != nullptr && table[count].text[0] != 0) {
        ++count;
    }
    return count;
}

// Chains the entries by first byte, longest first and in table order among
// equal lengths, so the first match found is the longest one.
void buildIndex(const LexPunctuation* table, int32_t count, int32_t* first, int32_t* next)
{
    for (int i = 0; i < 256; ++i) {
        first[i] = -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        const size_t length = std::strlen(table[i].text);
        int32_t* link = &first[static_cast<uint8_t>(table[i].text[0])];
        // With "=" at index 0 and "==" at index 1, "=" first heads the chain. "==" is longer, so
        // it goes in at the head, and the chain tries "==" before "=".
        while (*link >= 0 && std::strlen(table[*link].text) >= length) {
            link = &next[*link];
        }
        next[i] = *link;
        *link = i;
    }
}

struct DefaultIndex {
    int32_t first[256];
    int32_t next[sizeof(kDefaultPunctuations) / sizeof(kDefaultPunctuations[0])];

    DefaultIndex() { buildIndex(kDefaultPunctuations, countPunctuations(kDefaultPunctuations), first, next); }
};

// Built on the first construction of any lexer and shared by all of them.
const DefaultIndex& defaultIndex()
{
    static const DefaultIndex index;
    return index;
}

// Used only to word errors; unknown kinds read as "token".
const char* kindName(int32_t kind)
{
    switch (kind) {
    case LEX_NAME:
        return "name";
    case LEX_NUMBER:
        return "number";
    case LEX_STRING:
        return "string";
    case LEX_PUNCTUATION:
        return "punctuation";
    default:
        return "token";
    }
}

// Integer wins when both bits are asked.
const char* numberKindName(int32_t subkind)
{
    if ((subkind & LEX_INTEGER) != 0) {
        return "integer";
    }
    return (subkind & LEX_FLOAT) != 0 ? "float" : "number";
}

int32_t saturateToInt(double value)
{
    // NaN has no integer value and gives 0. Values out of range clamp, as 3e9 does to INT_MAX, and
    // the rest are truncated toward zero.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int32_t>(value);
}

float doubleToFloat(double value)
{
    // A value beyond the float range becomes an infinity of its sign rather than being converted:
    // 1e300 gives +infinity.
    if (std::fabs(value) > static_cast<double>(FLT_MAX)) {
        return std::copysign(HUGE_VALF, static_cast<float>(value > 0 ? 1 : -1));
    }
    return static_cast<float>(value);
}

// Takes the bytes [begin, stop) into the token; one byte more than `limit`
// at most, so the caller sees that the token must be cut without copying
// an endless one whole.
void assignUpTo(LexToken* token, const char* begin, const char* stop, int32_t limit)
{
    const size_t length = static_cast<size_t>(stop - begin);
    const size_t most = static_cast<size_t>(limit) + 1;
    token->text.assign(begin, length > most ? most : length);
}

} // namespace

const LexPunctuation* defaultPunctuations()
{
    return kDefaultPunctuations;
}

void LexToken::evaluate()
{
    if (kind != LEX_NUMBER) {
        return;
    }
    if ((subkind & LEX_FLOAT) != 0) {
        // The int value comes from the float, truncated toward zero: "3.7" gives 3 and "-3.7"
        // gives -3.
        floatValue = doubleToFloat(parseDouble(text.c_str()));
        intValue = saturateToInt(floatValue);
    } else if ((subkind & LEX_INTEGER) != 0) {
        // Saturated as the C runtime's atoi.
        intValue = parseInt32(text.c_str());
        floatValue = static_cast<float>(intValue);
    }
    // A number with neither bit, as "1.2.3", keeps the zeros that readNumber set and is still
    // marked as evaluated.
    subkind |= LEX_VALUES_SET;
}

// Starts on the default table and its shared index, with no text attached.
idLexer::idLexer()
    : m_punctuations(kDefaultPunctuations)
    , m_firstIndex(defaultIndex().first)
    , m_nextIndex(defaultIndex().next)
{
}

idLexer::idLexer(const char* text, int32_t length, const char* name)
    : idLexer()
{
    LoadMemory(text, length, name);
}

idLexer::~idLexer()
{
    Release();
}

int idLexer::LoadMemory(const char* text, int32_t length, const char* name)
{
    // A second text needs Release first.
    if (m_loaded != 0) {
        setError("idLexer::LoadMemory: another script already loaded");
        return 0;
    }
    if (text == nullptr || length < 0) {
        // The empty literal keeps every pointer valid, so reading finds the end at once.
        text = "";
        length = 0;
    }
    m_name = name != nullptr ? name : "";
    m_start = text;
    m_position = text;
    m_tokenStart = text;
    m_end = text + length;
    m_length = length;
    // Lines count from 1; the position, token start and end all point into the caller's buffer.
    m_line = 1;
    m_tokenLine = 1;
    m_loaded = 1;
    m_lastError.clear();
    return 1;
}

void idLexer::Release()
{
    m_loaded = 0;
    m_start = nullptr;
    m_position = nullptr;
    m_end = nullptr;
    m_tokenStart = nullptr;
    // Also drops any owned index, so the destructor frees it through this call.
    SetPunctuations(nullptr);
}

void idLexer::SetPunctuations(const LexPunctuation* table)
{
    m_ownedIndex.clear();
    m_ownedIndex.shrink_to_fit();
    if (table == nullptr || table == kDefaultPunctuations) {
        m_punctuations = kDefaultPunctuations;
        m_firstIndex = defaultIndex().first;
        m_nextIndex = defaultIndex().next;
        return;
    }
    const int32_t count = countPunctuations(table);
    // One block holds both arrays: 256 first-byte heads, then one link per entry and a spare.
    m_ownedIndex.resize(256 + static_cast<size_t>(count) + 1);
    buildIndex(table, count, m_ownedIndex.data(), m_ownedIndex.data() + 256);
    // Only the pointer is kept; the table itself is not copied.
    m_punctuations = table;
    m_firstIndex = m_ownedIndex.data();
    m_nextIndex = m_ownedIndex.data() + 256;
}

bool idLexer::IsAtEnd() const
{
    return m_position == nullptr || m_position >= m_end || *m_position == 0;
}

void idLexer::setError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_lastError = crtFormatV(format, args);
    va_end(args);
}

bool idLexer::skipWhiteSpace()
{
    const char* p = m_position;
    const char* const end = m_end;
    // Alternates runs of white space and comments until it reaches a byte that starts a token,
    // counting each newline on the way.
    for (;;) {
        while (p < end && *p != 0 && isWhite(*p)) {
            if (*p == '\n') {
                ++m_line;
            }
            ++p;
        }
        // At the end the position is left there, and false tells ReadToken that no token follows.
        if (p >= end || *p == 0) {
            m_position = p;
            return false;
        }
        // A '/' that starts no comment, or that is the last byte, is left for the punctuation
        // lookup.
        if (*p != '/' || p + 1 >= end) {
            break;
        }
        if (p[1] == '/') {
            p += 2;
            while (p < end && *p != 0 && *p != '\n') {
                ++p;
            }
            // The newline that ends a line comment is consumed and counted here.
            if (p < end && *p == '\n') {
                ++m_line;
                ++p;
            }
            continue;
        }
        if (p[1] != '*') {
            break;
        }
        // Scan from the opening asterisk, which may also close the comment.
        p += 1;
        for (;;) {
            ++p;
            // A block comment that never closes ends the text without setting an error.
            if (p >= end || *p == 0) {
                m_position = p;
                return false;
            }
            if (*p == '\n') {
                ++m_line;
            } else if (*p == '/') {
                if (p[-1] == '*') {
                    break;
                }
                if (p + 1 < end && p[1] == '*') {
                    // A nested opening only records the error text; scanning goes on to the first
                    // closing.
                    setError("nested comment");
                }
            }
        }
        ++p;
    }
    m_position = p;
    return true;
}

int idLexer::ReadToken(LexToken* token)
{
    if (m_loaded == 0) {
        setError("idLexer::ReadToken: no file loaded");
        return 0;
    }
    if (token == nullptr) {
        return 0;
    }
    // Taken before white space is skipped, so SkipToNextLine can rewind to the state before the
    // skip.
    m_tokenStart = m_position;
    m_tokenLine = m_line;
    token->text.clear();
    if (!skipWhiteSpace()) {
        return 0;
    }
    const char c = *m_position;
    const char after = m_position + 1 < m_end ? m_position[1] : 0;
    // A sign or dot starts a number only before a digit: "-5" and ".5" are numbers, while a lone
    // "-" goes to the punctuation lookup.
    if (isDigit(c) || ((c == '+' || c == '-' || c == '.') && isDigit(after))) {
        readNumber(token);
        return 1;
    }
    if (c == '"') {
        return readString(token) ? 1 : 0;
    }
    if (isLetter(c)) {
        readName(token);
        return 1;
    }
    // Any other byte must start a punctuation entry, or the read fails.
    return readPunctuation(token) ? 1 : 0;
}

void idLexer::cutToken(LexToken* token, int32_t limit, const char* what)
{
    logWarning(
        "idLexer: %s in '%s' at line %d longer than %d characters, cut", what, m_name.c_str(), m_line, limit);
    setError("%s longer than %d characters", what, limit);
    // Here the text holds one byte over the limit, from assignUpTo.
    token->text.resize(static_cast<size_t>(limit));
}

void idLexer::readNumber(LexToken* token)
{
    token->kind = LEX_NUMBER;
    token->subkind = 0;
    token->intValue = 0;
    token->floatValue = 0.0f;
    const char* const end = m_end;
    const char* p = m_position;
    if (*p == '+' || *p == '-') {
        ++p;
    }
    int dots = 0;
    while (p < end && (isDigit(*p) || *p == '.')) {
        if (*p == '.') {
            ++dots;
        }
        ++p;
    }
    // The dot count picks the sub-kind: one dot makes a float, as "12.5e-3", and none an integer.
    // Two or more set no number bit, so "1.2.3" is one token. Only a float takes an exponent, and
    // only after a lowercase 'e': "1e5" reads as the integer "1", then the name "e5".
    if (dots == 1) {
        token->subkind = LEX_FLOAT;
        if (p < end && *p == 'e') {
            ++p;
            if (p < end && (*p == '+' || *p == '-')) {
                ++p;
            }
            while (p < end && isDigit(*p)) {
                ++p;
            }
        }
    } else if (dots == 0) {
        token->subkind = LEX_INTEGER;
    }
    assignUpTo(token, m_position, p, LexToken::kMaxNameLength);
    // The whole run is consumed even when the text is cut.
    m_position = p;
    if (static_cast<int32_t>(token->text.size()) > LexToken::kMaxNameLength) {
        cutToken(token, LexToken::kMaxNameLength, "number");
    }
}

bool idLexer::readString(LexToken* token)
{
    const char* const end = m_end;
    const char* const begin = m_position + 1;
    const char* p = begin;
    // There are no escapes: the first '"' after the opening one closes the string.
    for (;; ++p) {
        if (p >= end || *p == 0) {
            // The position stays at the failing byte, so a later read starts from there.
            m_position = p;
            setError("missing trailing quote");
            return false;
        }
        if (*p == '\n') {
            m_position = p;
            setError("newline inside string");
            return false;
        }
        if (*p == '"') {
            break;
        }
    }
    token->kind = LEX_STRING;
    assignUpTo(token, begin, p, LexToken::kMaxStringLength);
    m_position = p + 1;
    if (static_cast<int32_t>(token->text.size()) > LexToken::kMaxStringLength) {
        cutToken(token, LexToken::kMaxStringLength, "string");
    }
    // The length is taken after any cut, so it is at most 511.
    token->subkind = static_cast<int32_t>(token->text.size());
    return true;
}

void idLexer::readName(LexToken* token)
{
    const char* const end = m_end;
    const char* p = m_position + 1;
    while (p < end && (isLetter(*p) || isDigit(*p))) {
        ++p;
    }
    token->kind = LEX_NAME;
    assignUpTo(token, m_position, p, LexToken::kMaxNameLength);
    m_position = p;
    if (static_cast<int32_t>(token->text.size()) > LexToken::kMaxNameLength) {
        cutToken(token, LexToken::kMaxNameLength, "name");
    }
    token->subkind = static_cast<int32_t>(token->text.size());
}

bool idLexer::readPunctuation(LexToken* token)
{
    const char* const p = m_position;
    const size_t available = static_cast<size_t>(m_end - p);
    // Only entries that start with this byte are tried.
    for (int32_t i = m_firstIndex[static_cast<uint8_t>(*p)]; i >= 0; i = m_nextIndex[i]) {
        const char* text = m_punctuations[i].text;
        const size_t length = std::strlen(text);
        // The entry's bytes are never NUL, so a match stops at the text's end too.
        if (length <= available && std::memcmp(p, text, length) == 0) {
            token->kind = LEX_PUNCTUATION;
            token->subkind = m_punctuations[i].id;
            token->text.assign(text, length);
            m_position = p + length;
            return true;
        }
    }
    // The position does not move, so the next read fails on the same byte.
    setError("unknown punctuation %c", *p);
    return false;
}

int idLexer::RequireToken(const char* expected)
{
    if (expected == nullptr) {
        expected = "";
    }
    if (ReadToken(&m_scratch) == 0) {
        setError("couldn't find expected '%s'", expected);
        return 0;
    }
    // A quoted string is compared without its quotes, so the quoted text "name" matches an
    // expected name.
    if (m_scratch.text != expected) {
        setError("expected '%s' but found '%s'", expected, m_scratch.text.c_str());
        return 0;
    }
    return 1;
}

int idLexer::RequireTokenKind(LexToken* token, int32_t kind, int32_t subkind)
{
    if (ReadToken(token) == 0) {
        setError("couldn't read expected token");
        return 0;
    }
    if (token->kind != kind) {
        setError("expected a %s but found '%s'", kindName(kind), token->text.c_str());
        return 0;
    }
    // Every bit asked for must be present. A subkind of 0 accepts any number, while LEX_FLOAT
    // refuses "5", which has only LEX_INTEGER.
    if (kind == LEX_NUMBER && (token->subkind & subkind) != subkind) {
        setError("expected %s but found '%s'", numberKindName(subkind), token->text.c_str());
        return 0;
    }
    if (kind == LEX_PUNCTUATION && token->subkind != subkind) {
        // The expected id is looked up in the table only to word the error with its text.
        for (int32_t i = 0; m_punctuations[i].text != nullptr && m_punctuations[i].text[0] != 0; ++i) {
            if (m_punctuations[i].id == subkind) {
                setError("expected '%s' but found '%s'", m_punctuations[i].text, token->text.c_str());
                return 0;
            }
        }
        setError("unkown punctuation");
        return 0;
    }
    return 1;
}

float idLexer::ReadFloatValue()
{
    if (ReadToken(&m_scratch) == 0) {
        setError("couldn't read expected floating point number");
        return 0.0f;
    }
    if (m_scratch.kind != LEX_NUMBER) {
        setError("expected float value, found '%s'", m_scratch.text.c_str());
        return 0.0f;
    }
    // readNumber clears the sub-kind, so a freshly read number is always evaluated here.
    if ((m_scratch.subkind & LEX_VALUES_SET) == 0) {
        m_scratch.evaluate();
    }
    return m_scratch.floatValue;
}

int idLexer::SkipBlock()
{
    int depth = 0;
    // Braces change the depth, and the loop ends when the depth returns to zero: "{ a { b } }"
    // goes 1, 1, 2, 2, 1, 0. A first token that is not a brace leaves the depth at 0, so only that
    // token is skipped.
    for (;;) {
        if (ReadToken(&m_scratch) == 0) {
            return 0;
        }
        if (m_scratch.kind == LEX_PUNCTUATION) {
            if (m_scratch.subkind == PUNCT_BRACE_OPEN) {
                ++depth;
            } else if (m_scratch.subkind == PUNCT_BRACE_CLOSE) {
                --depth;
            }
        }
        if (depth == 0) {
            return 1;
        }
    }
}

int idLexer::SkipToNextLine()
{
    for (;;) {
        if (ReadToken(&m_scratch) == 0) {
            return 0;
        }
        // A changed line count means white space or a comment before this token crossed a newline.
        // Rewinding undoes the read, and the next read counts the newline again. In "a b", a
        // newline, then "c", reading "c" moves the line from 1 to 2 and leaves the position after
        // "b".
        if (m_line != m_tokenLine) {
            m_position = m_tokenStart;
            m_line = m_tokenLine;
            return 1;
        }
    }
}
