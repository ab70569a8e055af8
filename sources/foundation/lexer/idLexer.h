// idLexer: splits a text held in memory into names, numbers, quoted strings
// and punctuation, skipping white space and comments and counting lines.
//
// Rules of the lexer:
// - It never owns the text: the caller keeps the buffer alive while reading.
// - The text ends at `end` or at its first NUL byte; reading never passes
//   either, whatever the bytes are.
// - Every failure is a 0 result; the lexer writes nothing to the log, it keeps
//   the wording of the last failure in GetLastErrorText() for the caller to
//   report with its file name. The one exception is a token longer than its
//   buffer (255 bytes for names and numbers, 511 for strings): the token is
//   cut to that length, the whole of it is consumed, and a warning is logged.
// - One thread at a time per lexer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Token kinds.
enum {
    LEX_NAME = 0,
    LEX_NUMBER = 1,
    LEX_STRING = 2,
    LEX_PUNCTUATION = 3,
    LEX_NONE = 4,
};

// Sub-kind bits of number tokens.
enum {
    LEX_INTEGER = 0x1,
    LEX_FLOAT = 0x2,
    LEX_VALUES_SET = 0x4,
};

// Ids of the default punctuation table.
enum {
    PUNCT_DOT = 1,
    PUNCT_COMMA = 2,
    PUNCT_SEMICOLON = 3,
    PUNCT_COLON = 4,
    PUNCT_QUESTION = 5,
    PUNCT_PAREN_OPEN = 6,
    PUNCT_PAREN_CLOSE = 7,
    PUNCT_BRACE_OPEN = 8,
    PUNCT_BRACE_CLOSE = 9,
    PUNCT_BRACKET_OPEN = 10,
    PUNCT_BRACKET_CLOSE = 11,
    PUNCT_BACKSLASH = 12,
};

// One entry of a punctuation table; a table ends with an entry whose text
// is null or empty.
struct LexPunctuation {
    const char* text;
    int32_t id;
};

// The twelve single-character entries every lexer starts with.
const LexPunctuation* defaultPunctuations();

class LexToken {
public:
    // Longest names and numbers, and longest strings, a token holds.
    static constexpr int32_t kMaxNameLength = 255;
    static constexpr int32_t kMaxStringLength = 511;

    // Fills intValue and floatValue of a number token and adds
    // LEX_VALUES_SET; a number that is neither integer nor float gets 0.
    // Tokens of other kinds are left alone (their sub-kind is a length).
    void evaluate();

    std::string text; // for a quoted string, the bytes between the quotes
    int32_t kind = LEX_NONE;
    // Numbers: LEX_INTEGER / LEX_FLOAT / LEX_VALUES_SET bits; punctuation:
    // its id; names and strings: the length of text.
    int32_t subkind = 0;
    int32_t intValue = 0;
    float floatValue = 0.0f;
};

class idLexer {
public:
    idLexer();
    // Attaches the text at once (see LoadMemory).
    idLexer(const char* text, int32_t length, const char* name);
    ~idLexer();

    idLexer(const idLexer&) = delete;
    idLexer& operator=(const idLexer&) = delete;

    // Attaches `length` bytes at `text` under `name`. 1, or 0 when a text is
    // already attached (the new one is then ignored). A null text or a
    // negative length attaches an empty text.
    int LoadMemory(const char* text, int32_t length, const char* name);
    // Detaches the text and goes back to the default punctuation table.
    void Release();

    // Reads the next token into `token`. 1, or 0 at the end of the text or
    // on an error (no text, unterminated string, a byte that starts no token).
    int ReadToken(LexToken* token);
    // Reads one token and compares its text with `expected` (case-sensitive).
    int RequireToken(const char* expected);
    // Reads one token into `token`; 1 when it has `kind` and, for numbers,
    // every bit of `subkind` (0 accepts any number), for punctuation the id
    // `subkind`.
    int RequireTokenKind(LexToken* token, int32_t kind, int32_t subkind);
    // Reads one number token and gives its float value; 0 on failure (a
    // token that is not a number is still consumed).
    float ReadFloatValue();
    // Skips one token, or a whole braced section when it is "{". 0 when the
    // text ends first.
    int SkipBlock();
    // Skips the tokens left on the current line; the first token of the next
    // line stays unread. 0 when the text ends first.
    int SkipToNextLine();

    // Replaces the punctuation table (null for the default); the table must
    // outlive the lexer. Longer entries win over shorter ones.
    void SetPunctuations(const LexPunctuation* table);

    // Wording of the last failure or warning ("" when none happened).
    const std::string& GetLastErrorText() const { return m_lastError; }

    bool IsLoaded() const { return m_loaded != 0; }
    const std::string& GetName() const { return m_name; }
    const char* GetStart() const { return m_start; }
    const char* GetPosition() const { return m_position; }
    const char* GetEnd() const { return m_end; }
    const char* GetTokenStart() const { return m_tokenStart; }
    int32_t GetLength() const { return m_length; }
    int32_t GetLine() const { return m_line; }
    int32_t GetTokenLine() const { return m_tokenLine; }
    // True when nothing is left to read: the position is at `end` or at a NUL.
    bool IsAtEnd() const;

private:
    bool skipWhiteSpace();
    void readNumber(LexToken* token);
    bool readString(LexToken* token);
    void readName(LexToken* token);
    bool readPunctuation(LexToken* token);
    void cutToken(LexToken* token, int32_t limit, const char* what);
    void setError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int32_t m_loaded = 0;
    std::string m_name;
    const char* m_start = nullptr;
    const char* m_position = nullptr;
    const char* m_end = nullptr;
    const char* m_tokenStart = nullptr;
    int32_t m_length = 0;
    int32_t m_line = 0;
    int32_t m_tokenLine = 0;
    const LexPunctuation* m_punctuations = nullptr;
    const int32_t* m_firstIndex = nullptr; // 256 entries
    const int32_t* m_nextIndex = nullptr; // one per punctuation
    std::vector<int32_t> m_ownedIndex; // index arrays of a non-default table
    std::string m_lastError;
    LexToken m_scratch; // token of RequireToken, ReadFloatValue and the skips
};
