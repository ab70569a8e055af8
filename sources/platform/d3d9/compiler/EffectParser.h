// The parser of the effect language: parameters, samplers, GLSL blocks,
// shaders and techniques of passes into a Program.
#pragma once

#include "platform/d3d9/compiler/EffectLexer.h"

#include <string>
#include <utility>
#include <vector>

namespace d3dxfx::detail {

struct StateName;

// Holds a piece of text together with the output line where it starts.
struct Block {
    std::string text;
    int32_t line = 0; // output line of its first character
};

class Parser {
public:
    Parser(const std::string& text, const std::vector<Origin>& origins, Errors& errors, Program& program)
        : m_lexer(text)
        , m_origins(origins)
        , m_errors(errors)
        , m_program(program)
    {
    }

    void parse();

    std::vector<Block> common;
    std::vector<int32_t> shaderLines; // output line of each shader body

private:
    Origin origin(int32_t line) const
    {
        if (line >= 0 && line < static_cast<int32_t>(m_origins.size())) {
            return m_origins[static_cast<size_t>(line)];
        }
        return m_origins.empty() ? Origin {} : m_origins.back();
    }
    // Only the first error is reported; m_failed then makes every later call return silently. The
    // message is cut to fit 400 bytes.
    void error(const Token& at, const char* format, ...) __attribute__((format(printf, 3, 4)))
    {
        if (m_failed) {
            return;
        }
        char message[400];
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
        m_errors.report(origin(at.line), "%s", message);
        m_failed = true;
    }
    // Consumes one token whatever it is. A String token fails even when its text matches, so a
    // quoted "{" cannot stand in for the punctuation.
    bool expect(const char* text)
    {
        Token token = m_lexer.next();
        if (token.text != text || token.kind == Token::String) {
            error(token, "\"%s\" expected, found \"%s\"", text,
                token.kind == Token::End ? "end of text" : token.text.c_str());
            return false;
        }
        return true;
    }
    // The token is overwritten even when the check fails, so callers can still point errors at it.
    bool expectIdent(Token& token, const char* what)
    {
        token = m_lexer.next();
        if (token.kind != Token::Ident) {
            error(token, "%s expected, found \"%s\"", what,
                token.kind == Token::End ? "end of text" : token.text.c_str());
            return false;
        }
        return true;
    }
    bool nameTaken(const std::string& name) const;
    void parameter(bool shared);
    void sampler(bool cube);
    void shader(bool vertex);
    void technique();
    bool pass(Technique& technique);
    bool annotations(std::vector<Annotation>& list);
    bool number(double& value, bool& integer);
    bool readWords(ValueType type, std::vector<uint32_t>& words, uint32_t capacity);
    bool stateValue(const StateName& state, DWORD& value);
    bool shaderReference(bool vertex, int32_t& index, DWORD& profile);

    Lexer m_lexer;
    const std::vector<Origin>& m_origins;
    Errors& m_errors;
    Program& m_program;
    // Set by the first error() and never cleared.
    bool m_failed = false;
    std::vector<std::pair<std::string, Token>> m_pendingShaders; // pass references to resolve
};

} // namespace d3dxfx::detail
