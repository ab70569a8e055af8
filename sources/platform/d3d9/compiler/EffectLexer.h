// The lexer of preprocessed effect text: identifiers, numbers, strings and
// punctuation, and the raw text of GLSL blocks.
#pragma once

#include "platform/d3d9/compiler/EffectCompilerCommon.h"

#include <string>

namespace d3dxfx::detail {

// One lexical unit. Offset is the byte position of its first character in the text, and line
// counts the newlines passed before it, from 0. At the end of the text the token is End with empty
// text, and every later read gives End again.
struct Token {
    enum Kind { Ident, Number, String, Punct, End } kind = End;
    std::string text;
    size_t offset = 0;
    int32_t line = 0; // output line index
};

// Holds only a reference to the text, so the string must outlive the lexer. One token of lookahead
// is kept in m_peek, and m_peeked says whether it is waiting to be taken.
class Lexer {
public:
    explicit Lexer(const std::string& text)
        : m_text(text)
    {
    }

    Token next()
    {
        // A peeked token is handed out once, then cleared, so next() after peek() gives that same
        // token and does not read past it.
        if (m_peeked) {
            m_peeked = false;
            return m_peek;
        }
        return read();
    }
    const Token& peek()
    {
        if (!m_peeked) {
            m_peek = read();
            m_peeked = true;
        }
        return m_peek;
    }
    // After a "{" was read: the raw text up to its matching "}", which is consumed.
    bool rawBlock(std::string& body, int32_t& startLine)
    {
        // m_pos is already past any peeked token, and that token is dropped here. A caller must
        // not peek after reading the "{", or that token's text would be missing from the body.
        m_peeked = false;
        startLine = m_line;
        size_t start = m_pos;
        // Depth starts at 1 for the brace already read. For "a{b}c}" the inner "{" raises it to 2,
        // the first "}" lowers it to 1, and the second ends the block with body "a{b}c". Braces
        // inside strings or comments of the block are counted too.
        int depth = 1;
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                body = m_text.substr(start, m_pos - start);
                ++m_pos;
                return true;
            }
            ++m_pos;
        }
        // With no matching brace, m_pos is left at the end of the text and body is not touched.
        return false;
    }
    int32_t line() const { return m_line; }

private:
    Token read()
    {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])) != 0) {
            if (m_text[m_pos] == '\n') {
                ++m_line;
            }
            ++m_pos;
        }
        Token token;
        token.offset = m_pos;
        token.line = m_line;
        if (m_pos >= m_text.size()) {
            return token;
        }
        char c = m_text[m_pos];
        size_t start = m_pos;
        if (isIdentStart(c)) {
            while (m_pos < m_text.size() && isIdentChar(m_text[m_pos])) {
                ++m_pos;
            }
            token.kind = Token::Ident;
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0
            || (c == '.' && m_pos + 1 < m_text.size()
                && std::isdigit(static_cast<unsigned char>(m_text[m_pos + 1])) != 0)) {
            // Letters, digits, underscores and dots all join the token, so "1.5f", "0x1F" and
            // "1.2.3" each form one token. Whether it is a valid number is left to the parser.
            while (m_pos < m_text.size()) {
                char d = m_text[m_pos];
                // A sign after an "e" continues the number, so "1e-3" is one token. The check on
                // the start of the token keeps "0x1e+2" from joining "+2", because there the "e"
                // is a hex digit.
                bool exponentSign = (d == '+' || d == '-') && m_pos > start
                    && (m_text[m_pos - 1] == 'e' || m_text[m_pos - 1] == 'E')
                    && m_text.compare(start, 2, "0x") != 0;
                if (!isIdentChar(d) && d != '.' && !exponentSign) {
                    break;
                }
                ++m_pos;
            }
            token.kind = Token::Number;
        } else if (c == '"') {
            ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] != '"' && m_text[m_pos] != '\n') {
                ++m_pos;
            }
            token.kind = Token::String;
            token.text = m_text.substr(start + 1, m_pos - start - 1);
            if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                ++m_pos;
            } else {
                // The characters up to the newline or the end are still consumed. The parser then
                // sees a lone quote mark where it expected something else.
                token.kind = Token::Punct; // an unterminated string reads as a stray quote
                token.text = "\"";
            }
            return token;
        } else {
            // Any other character is a one-character Punct token, so "<=" reads as "<" then "=".
            ++m_pos;
            token.kind = Token::Punct;
        }
        token.text = m_text.substr(start, m_pos - start);
        return token;
    }

    const std::string& m_text;
    size_t m_pos = 0;
    int32_t m_line = 0;
    Token m_peek;
    bool m_peeked = false;
};

} // namespace d3dxfx::detail
