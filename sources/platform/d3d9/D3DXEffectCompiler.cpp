// The effect-language compiler: preprocessor, parser and GLSL generation.
#include "platform/d3d9/D3DXEffectCompiler.h"

#include "foundation/text/NumberFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

namespace d3dxfx {

uint32_t wordsPerElement(ValueType type)
{
    switch (type) {
    case ValueType::Bool:
    case ValueType::Int:
    case ValueType::Float:
        return 1;
    case ValueType::Float2:
        return 2;
    case ValueType::Float3:
        return 3;
    case ValueType::Float4:
        return 4;
    case ValueType::Float4x4:
        return 16;
    default:
        return 0;
    }
}

uint32_t registersPerElement(ValueType type)
{
    switch (type) {
    case ValueType::Float4x4:
        return 4;
    case ValueType::Texture:
    case ValueType::String:
        return 0;
    default:
        return 1;
    }
}

namespace {

constexpr int kMaxIncludeDepth = 16;
constexpr uint32_t kMaxArrayElements = 1024;
constexpr uint32_t kVertexRegisters = 256;
constexpr uint32_t kPixelRegisters = 224;
constexpr uint32_t kSamplerUnits = 8;
constexpr size_t kMaxExpandedLine = 1 << 20; // macros that multiply beyond this are refused
// Files that include each other many times over, or lines of huge macros
// repeated, would otherwise run on without end.
constexpr int kMaxIncludes = 256;
constexpr size_t kMaxOutput = 64 << 20;

bool isIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool isIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool isIdentifier(const std::string& text)
{
    if (text.empty() || !isIdentStart(text[0])) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), isIdentChar);
}

std::string lowerCase(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) {
        return std::string();
    }
    size_t last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

// A number of the text as a whole number, held in range: casting a double
// past int64 is undefined, and an effect file may hold anything.
int64_t wholeNumber(double value)
{
    constexpr double kLimit = 9.0e18;
    return static_cast<int64_t>(std::clamp(value, -kLimit, kLimit));
}

uint32_t floatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Where an output line came from.
struct Origin {
    int32_t file = 0; // index into Errors::files
    int32_t line = 0;
};

class Errors {
public:
    std::vector<std::string> files { "source" };
    std::string text;
    int count = 0;

    void report(const Origin& origin, const char* format, ...) __attribute__((format(printf, 3, 4)))
    {
        char message[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
        const std::string& file = origin.file >= 0 && origin.file < static_cast<int32_t>(files.size())
            ? files[static_cast<size_t>(origin.file)]
            : files[0];
        text += file + "(" + std::to_string(origin.line) + "): error: " + message + "\n";
        ++count;
    }
};

// ---------------------------------------------------------------------------
// Preprocessor

// Replaces comments by blanks, keeping every line break and string literal.
std::string stripComments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            size_t end = i + 1;
            while (end < text.size() && text[end] != '"' && text[end] != '\n') {
                ++end;
            }
            size_t stop = end < text.size() && text[end] == '"' ? end + 1 : end;
            out.append(text, i, stop - i);
            i = stop;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            out += ' ';
            i += 2;
            while (i < text.size() && !(text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/')) {
                if (text[i] == '\n') {
                    out += '\n';
                }
                ++i;
            }
            i = std::min(i + 2, text.size());
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

class Preprocessor {
public:
    Preprocessor(ID3DXInclude* include, Errors& errors)
        : m_include(include)
        , m_errors(errors)
    {
    }

    void define(const std::string& name, const std::string& value) { m_macros[name] = value; }

    void run(const std::string& text, int32_t file, LPCVOID parentData, int depth);

    std::string output;
    std::vector<Origin> lines; // one per output line

private:
    struct Condition {
        bool active; // the current branch is taken
        bool taken; // some branch was taken
        bool elseSeen;
        bool parentActive;
        Origin origin;
    };

    void emit(const std::string& line, const Origin& origin)
    {
        output += line;
        output += '\n';
        lines.push_back(origin);
    }
    bool active() const { return m_conditions.empty() || m_conditions.back().active; }
    void directive(const std::string& line, const Origin& origin, LPCVOID parentData, int depth);
    void include(const std::string& argument, const Origin& origin, LPCVOID parentData, int depth);
    std::string expand(const std::string& text, std::set<std::string>& expanding, int depth);
    bool evaluate(const std::string& expression, const Origin& origin);

    ID3DXInclude* m_include;
    Errors& m_errors;
    std::map<std::string, std::string> m_macros;
    std::vector<Condition> m_conditions;
    bool m_tooLarge = false;
    int m_includes = 0;
};

std::string Preprocessor::expand(const std::string& text, std::set<std::string>& expanding, int depth)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (out.size() > kMaxExpandedLine) {
            m_tooLarge = true;
            return out;
        }
        char c = text[i];
        if (c == '"') {
            size_t end = text.find('"', i + 1);
            end = end == std::string::npos ? text.size() : end + 1;
            out.append(text, i, end - i);
            i = end;
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            size_t end = i;
            while (end < text.size() && (isIdentChar(text[end]) || text[end] == '.')) {
                ++end;
            }
            out.append(text, i, end - i);
            i = end;
        } else if (isIdentStart(c)) {
            size_t end = i;
            while (end < text.size() && isIdentChar(text[end])) {
                ++end;
            }
            std::string name = text.substr(i, end - i);
            auto it = m_macros.find(name);
            if (it != m_macros.end() && expanding.count(name) == 0 && depth < 64) {
                expanding.insert(name);
                out += expand(it->second, expanding, depth + 1);
                expanding.erase(name);
            } else {
                out += name;
            }
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Integer expressions of "#if": a small recursive-descent evaluator.
class ExpressionParser {
public:
    explicit ExpressionParser(const std::string& text)
        : m_text(text)
    {
    }

    bool parse(int64_t& value, std::string& error)
    {
        value = ternary();
        skipSpace();
        if (m_error.empty() && m_pos < m_text.size()) {
            m_error = "unexpected \"" + m_text.substr(m_pos) + "\" in #if";
        }
        error = m_error;
        return m_error.empty();
    }

private:
    void skipSpace()
    {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])) != 0) {
            ++m_pos;
        }
    }
    bool accept(const char* op)
    {
        skipSpace();
        size_t n = std::strlen(op);
        if (m_text.compare(m_pos, n, op) != 0) {
            return false;
        }
        // "<" must not take "<<" or "<=", "&" not "&&", and so on.
        if (n == 1 && m_pos + 1 < m_text.size()) {
            char next = m_text[m_pos + 1];
            char c = op[0];
            if ((c == '<' || c == '>') && (next == c || next == '=')) {
                return false;
            }
            if ((c == '&' || c == '|') && next == c) {
                return false;
            }
            if ((c == '!' || c == '=') && next == '=') {
                return false;
            }
        }
        m_pos += n;
        return true;
    }
    int64_t ternary()
    {
        // "a ? b ? c ..." nests here without passing unary(): count it too.
        if (++m_depth > kMaxDepth) {
            fail("#if expression nested too deeply");
            return 0;
        }
        int64_t condition = logicalOr();
        if (accept("?")) {
            int64_t a = ternary();
            if (!accept(":")) {
                fail("\":\" expected in #if");
                --m_depth;
                return 0;
            }
            int64_t b = ternary();
            condition = condition != 0 ? a : b;
        }
        --m_depth;
        return condition;
    }
    int64_t logicalOr()
    {
        int64_t v = logicalAnd();
        while (accept("||")) {
            int64_t r = logicalAnd();
            v = (v != 0 || r != 0) ? 1 : 0;
        }
        return v;
    }
    int64_t logicalAnd()
    {
        int64_t v = bitOr();
        while (accept("&&")) {
            int64_t r = bitOr();
            v = (v != 0 && r != 0) ? 1 : 0;
        }
        return v;
    }
    int64_t bitOr()
    {
        int64_t v = bitXor();
        while (accept("|")) {
            v |= bitXor();
        }
        return v;
    }
    int64_t bitXor()
    {
        int64_t v = bitAnd();
        while (accept("^")) {
            v ^= bitAnd();
        }
        return v;
    }
    int64_t bitAnd()
    {
        int64_t v = equality();
        while (accept("&")) {
            v &= equality();
        }
        return v;
    }
    int64_t equality()
    {
        int64_t v = relation();
        for (;;) {
            if (accept("==")) {
                v = v == relation() ? 1 : 0;
            } else if (accept("!=")) {
                v = v != relation() ? 1 : 0;
            } else {
                return v;
            }
        }
    }
    int64_t relation()
    {
        int64_t v = shift();
        for (;;) {
            if (accept("<=")) {
                v = v <= shift() ? 1 : 0;
            } else if (accept(">=")) {
                v = v >= shift() ? 1 : 0;
            } else if (accept("<")) {
                v = v < shift() ? 1 : 0;
            } else if (accept(">")) {
                v = v > shift() ? 1 : 0;
            } else {
                return v;
            }
        }
    }
    int64_t shift()
    {
        int64_t v = additive();
        for (;;) {
            if (accept("<<")) {
                v = static_cast<int64_t>(static_cast<uint64_t>(v) << (additive() & 63));
            } else if (accept(">>")) {
                v >>= (additive() & 63);
            } else {
                return v;
            }
        }
    }
    int64_t additive()
    {
        int64_t v = multiplicative();
        for (;;) {
            if (accept("+")) {
                v = static_cast<int64_t>(static_cast<uint64_t>(v) + static_cast<uint64_t>(multiplicative()));
            } else if (accept("-")) {
                v = static_cast<int64_t>(static_cast<uint64_t>(v) - static_cast<uint64_t>(multiplicative()));
            } else {
                return v;
            }
        }
    }
    int64_t multiplicative()
    {
        int64_t v = unary();
        for (;;) {
            bool divide = false;
            bool modulo = false;
            if (accept("*")) {
                v = static_cast<int64_t>(static_cast<uint64_t>(v) * static_cast<uint64_t>(unary()));
                continue;
            }
            divide = accept("/");
            modulo = !divide && accept("%");
            if (!divide && !modulo) {
                return v;
            }
            int64_t r = unary();
            if (r == 0 || (v == INT64_MIN && r == -1)) {
                fail("division by zero in #if");
                return 0;
            }
            v = divide ? v / r : v % r;
        }
    }
    int64_t unary()
    {
        if (++m_depth > kMaxDepth) {
            fail("#if expression nested too deeply");
            return 0;
        }
        int64_t v = 0;
        if (accept("!")) {
            v = unary() == 0 ? 1 : 0;
        } else if (accept("~")) {
            v = ~unary();
        } else if (accept("-")) {
            v = static_cast<int64_t>(0 - static_cast<uint64_t>(unary()));
        } else if (accept("+")) {
            v = unary();
        } else {
            v = primary();
        }
        --m_depth;
        return v;
    }
    int64_t primary()
    {
        skipSpace();
        if (m_pos >= m_text.size()) {
            fail("#if expression ends early");
            return 0;
        }
        char c = m_text[m_pos];
        if (c == '(') {
            ++m_pos;
            int64_t v = ternary();
            if (!accept(")")) {
                fail("\")\" expected in #if");
            }
            return v;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            size_t end = m_pos;
            while (end < m_text.size() && isIdentChar(m_text[end])) {
                ++end;
            }
            std::string number = m_text.substr(m_pos, end - m_pos);
            m_pos = end;
            while (!number.empty()
                && (number.back() == 'u' || number.back() == 'U' || number.back() == 'l'
                    || number.back() == 'L')) {
                number.pop_back();
            }
            char* stop = nullptr;
            long long value = std::strtoll(number.c_str(), &stop, 0);
            if (stop == nullptr || *stop != '\0') {
                fail("\"%s\" is not an integer in #if", number.c_str());
            }
            return value;
        }
        if (isIdentStart(c)) {
            size_t end = m_pos;
            while (end < m_text.size() && isIdentChar(m_text[end])) {
                ++end;
            }
            std::string name = m_text.substr(m_pos, end - m_pos);
            m_pos = end;
            return name == "true" ? 1 : 0;
        }
        fail("unexpected \"%c\" in #if", c);
        return 0;
    }
    void fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (!m_error.empty()) {
            return;
        }
        char message[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
        m_error = message;
        m_pos = m_text.size();
    }

    static constexpr int kMaxDepth = 200;

    const std::string& m_text;
    size_t m_pos = 0;
    int m_depth = 0;
    std::string m_error;
};

bool Preprocessor::evaluate(const std::string& expression, const Origin& origin)
{
    // "defined NAME" and "defined(NAME)" first, before macros change the names.
    std::string resolved;
    size_t i = 0;
    while (i < expression.size()) {
        if (isIdentStart(expression[i])) {
            size_t end = i;
            while (end < expression.size() && isIdentChar(expression[end])) {
                ++end;
            }
            std::string word = expression.substr(i, end - i);
            if (word != "defined") {
                resolved += word;
                i = end;
                continue;
            }
            size_t p = end;
            while (p < expression.size() && std::isspace(static_cast<unsigned char>(expression[p])) != 0) {
                ++p;
            }
            bool paren = p < expression.size() && expression[p] == '(';
            if (paren) {
                ++p;
                while (
                    p < expression.size() && std::isspace(static_cast<unsigned char>(expression[p])) != 0) {
                    ++p;
                }
            }
            size_t nameEnd = p;
            while (nameEnd < expression.size() && isIdentChar(expression[nameEnd])) {
                ++nameEnd;
            }
            if (nameEnd == p) {
                m_errors.report(origin, "defined needs a macro name");
                return false;
            }
            std::string name = expression.substr(p, nameEnd - p);
            p = nameEnd;
            if (paren) {
                while (
                    p < expression.size() && std::isspace(static_cast<unsigned char>(expression[p])) != 0) {
                    ++p;
                }
                if (p >= expression.size() || expression[p] != ')') {
                    m_errors.report(origin, "\")\" expected after defined(%s", name.c_str());
                    return false;
                }
                ++p;
            }
            resolved += m_macros.count(name) != 0 ? " 1 " : " 0 ";
            i = p;
        } else {
            resolved += expression[i];
            ++i;
        }
    }
    std::set<std::string> expanding;
    std::string expanded = expand(resolved, expanding, 0);
    if (m_tooLarge) {
        m_errors.report(origin, "macros expand this line beyond %zu bytes", kMaxExpandedLine);
        return false;
    }
    ExpressionParser parser(expanded);
    int64_t value = 0;
    std::string error;
    if (!parser.parse(value, error)) {
        m_errors.report(origin, "%s", error.c_str());
        return false;
    }
    return value != 0;
}

void Preprocessor::include(const std::string& argument, const Origin& origin, LPCVOID parentData, int depth)
{
    std::string arg = trimmed(argument);
    char close = 0;
    if (!arg.empty() && arg[0] == '"') {
        close = '"';
    } else if (!arg.empty() && arg[0] == '<') {
        close = '>';
    }
    size_t end = close != 0 ? arg.find(close, 1) : std::string::npos;
    if (close == 0 || end == std::string::npos || end == 1) {
        m_errors.report(origin, "#include needs a file name in quotes");
        return;
    }
    std::string name = arg.substr(1, end - 1);
    if (depth + 1 > kMaxIncludeDepth) {
        m_errors.report(
            origin, "includes nested deeper than %d levels at \"%s\"", kMaxIncludeDepth, name.c_str());
        return;
    }
    if (m_include == nullptr) {
        m_errors.report(origin, "cannot open include file \"%s\": no include handler", name.c_str());
        return;
    }
    if (++m_includes > kMaxIncludes) {
        m_errors.report(origin, "more than %d includes at \"%s\"", kMaxIncludes, name.c_str());
        return;
    }
    LPCVOID data = nullptr;
    UINT bytes = 0;
    HRESULT hr = m_include->Open(
        close == '"' ? D3DXINC_LOCAL : D3DXINC_SYSTEM, name.c_str(), parentData, &data, &bytes);
    if (FAILED(hr) || (data == nullptr && bytes != 0)) {
        m_errors.report(origin, "cannot open include file \"%s\"", name.c_str());
        return;
    }
    std::string text;
    if (data != nullptr) {
        const char* chars = static_cast<const char*>(data);
        text.assign(chars, strnlen(chars, bytes));
    }
    m_include->Close(data);
    m_errors.files.push_back(name);
    run(text, static_cast<int32_t>(m_errors.files.size() - 1), data, depth + 1);
}

void Preprocessor::directive(const std::string& line, const Origin& origin, LPCVOID parentData, int depth)
{
    std::string body = trimmed(trimmed(line).substr(1));
    size_t nameEnd = 0;
    while (nameEnd < body.size() && isIdentChar(body[nameEnd])) {
        ++nameEnd;
    }
    std::string keyword = body.substr(0, nameEnd);
    std::string rest = trimmed(body.substr(nameEnd));

    if (keyword == "if" || keyword == "ifdef" || keyword == "ifndef") {
        bool parent = active();
        bool value = false;
        if (parent) {
            if (keyword == "if") {
                value = evaluate(rest, origin);
            } else {
                if (!isIdentifier(rest)) {
                    m_errors.report(origin, "#%s needs one macro name", keyword.c_str());
                }
                value = (m_macros.count(rest) != 0) == (keyword == "ifdef");
            }
        }
        m_conditions.push_back({ parent && value, parent && value, false, parent, origin });
        return;
    }
    if (keyword == "elif" || keyword == "else") {
        if (m_conditions.empty() || m_conditions.back().elseSeen) {
            m_errors.report(origin, "#%s without a matching #if", keyword.c_str());
            return;
        }
        Condition& c = m_conditions.back();
        if (keyword == "else") {
            c.elseSeen = true;
            c.active = c.parentActive && !c.taken;
        } else {
            c.active = c.parentActive && !c.taken && evaluate(rest, origin);
        }
        c.taken = c.taken || c.active;
        return;
    }
    if (keyword == "endif") {
        if (m_conditions.empty()) {
            m_errors.report(origin, "#endif without a matching #if");
            return;
        }
        m_conditions.pop_back();
        return;
    }
    if (!active()) {
        return;
    }
    if (keyword.empty() || keyword == "pragma" || keyword == "line") {
        return;
    }
    if (keyword == "define") {
        size_t end = 0;
        while (end < rest.size() && isIdentChar(rest[end])) {
            ++end;
        }
        std::string name = rest.substr(0, end);
        if (!isIdentifier(name)) {
            m_errors.report(origin, "#define needs a macro name");
            return;
        }
        if (end < rest.size() && rest[end] == '(') {
            m_errors.report(origin, "function-like macro \"%s\" is not supported", name.c_str());
            return;
        }
        m_macros[name] = trimmed(rest.substr(end));
        return;
    }
    if (keyword == "undef") {
        m_macros.erase(rest);
        return;
    }
    if (keyword == "include") {
        include(rest, origin, parentData, depth);
        return;
    }
    if (keyword == "error") {
        m_errors.report(origin, "#error %s", rest.c_str());
        return;
    }
    m_errors.report(origin, "unknown directive #%s", keyword.c_str());
}

void Preprocessor::run(const std::string& source, int32_t file, LPCVOID parentData, int depth)
{
    std::string text = stripComments(source);
    size_t conditionDepth = m_conditions.size();
    size_t position = 0;
    int32_t lineNumber = 1;
    while (position <= text.size() && !m_tooLarge) { // a line too large was reported once
        // One logical line: physical lines joined at a backslash before the break.
        std::string line;
        int32_t firstLine = lineNumber;
        int32_t joined = 0;
        for (;;) {
            size_t end = text.find('\n', position);
            if (end == std::string::npos) {
                end = text.size();
            }
            std::string part = text.substr(position, end - position);
            if (!part.empty() && part.back() == '\r') {
                part.pop_back();
            }
            position = end + 1;
            ++lineNumber;
            if (!part.empty() && part.back() == '\\' && position <= text.size()) {
                part.pop_back();
                line += part;
                ++joined;
                continue;
            }
            line += part;
            break;
        }
        Origin origin { file, firstLine };
        std::string lead = trimmed(line);
        if (!lead.empty() && lead[0] == '#') {
            directive(lead, origin, parentData, depth);
            emit(std::string(), origin);
        } else if (active()) {
            std::set<std::string> expanding;
            std::string expanded = expand(line, expanding, 0);
            if (m_tooLarge) {
                m_errors.report(origin, "macros expand this line beyond %zu bytes", kMaxExpandedLine);
                return;
            }
            if (output.size() + expanded.size() > kMaxOutput) {
                m_tooLarge = true;
                m_errors.report(origin, "the preprocessed text grows beyond %zu bytes", kMaxOutput);
                return;
            }
            emit(expanded, origin);
        } else {
            emit(std::string(), origin);
        }
        for (int32_t j = 0; j < joined; ++j) {
            emit(std::string(), Origin { file, firstLine + j + 1 });
        }
    }
    if (m_conditions.size() > conditionDepth) {
        m_errors.report(m_conditions.back().origin, "#if without #endif");
        m_conditions.resize(conditionDepth);
    }
}

// ---------------------------------------------------------------------------
// Lexer of the preprocessed text

struct Token {
    enum Kind { Ident, Number, String, Punct, End } kind = End;
    std::string text;
    size_t offset = 0;
    int32_t line = 0; // output line index
};

class Lexer {
public:
    explicit Lexer(const std::string& text)
        : m_text(text)
    {
    }

    Token next()
    {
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
        m_peeked = false;
        startLine = m_line;
        size_t start = m_pos;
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
            while (m_pos < m_text.size()) {
                char d = m_text[m_pos];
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
                token.kind = Token::Punct; // an unterminated string reads as a stray quote
                token.text = "\"";
            }
            return token;
        } else {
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

// ---------------------------------------------------------------------------
// Names of states and values

struct NamedValue {
    const char* name;
    DWORD value;
};

enum class StateValue {
    Bool,
    Number,
    Float,
    Blend,
    Compare,
    Cull,
    Fill,
    BlendOp,
    StencilOp,
    Address,
    Filter
};

struct StateName {
    const char* name;
    DWORD state;
    StateValue kind;
};

const StateName kRenderStates[] = {
    { "zenable", D3DRS_ZENABLE, StateValue::Bool },
    { "zwriteenable", D3DRS_ZWRITEENABLE, StateValue::Bool },
    { "zfunc", D3DRS_ZFUNC, StateValue::Compare },
    { "cullmode", D3DRS_CULLMODE, StateValue::Cull },
    { "fillmode", D3DRS_FILLMODE, StateValue::Fill },
    { "alphablendenable", D3DRS_ALPHABLENDENABLE, StateValue::Bool },
    { "srcblend", D3DRS_SRCBLEND, StateValue::Blend },
    { "destblend", D3DRS_DESTBLEND, StateValue::Blend },
    { "blendop", D3DRS_BLENDOP, StateValue::BlendOp },
    { "separatealphablendenable", D3DRS_SEPARATEALPHABLENDENABLE, StateValue::Bool },
    { "srcblendalpha", D3DRS_SRCBLENDALPHA, StateValue::Blend },
    { "destblendalpha", D3DRS_DESTBLENDALPHA, StateValue::Blend },
    { "blendopalpha", D3DRS_BLENDOPALPHA, StateValue::BlendOp },
    { "alphatestenable", D3DRS_ALPHATESTENABLE, StateValue::Bool },
    { "alpharef", D3DRS_ALPHAREF, StateValue::Number },
    { "alphafunc", D3DRS_ALPHAFUNC, StateValue::Compare },
    { "colorwriteenable", D3DRS_COLORWRITEENABLE, StateValue::Number },
    { "stencilenable", D3DRS_STENCILENABLE, StateValue::Bool },
    { "stencilfunc", D3DRS_STENCILFUNC, StateValue::Compare },
    { "stencilref", D3DRS_STENCILREF, StateValue::Number },
    { "stencilmask", D3DRS_STENCILMASK, StateValue::Number },
    { "stencilwritemask", D3DRS_STENCILWRITEMASK, StateValue::Number },
    { "stencilfail", D3DRS_STENCILFAIL, StateValue::StencilOp },
    { "stencilzfail", D3DRS_STENCILZFAIL, StateValue::StencilOp },
    { "stencilpass", D3DRS_STENCILPASS, StateValue::StencilOp },
    { "depthbias", D3DRS_DEPTHBIAS, StateValue::Float },
    { "slopescaledepthbias", D3DRS_SLOPESCALEDEPTHBIAS, StateValue::Float },
    { "scissortestenable", D3DRS_SCISSORTESTENABLE, StateValue::Bool },
    { "blendfactor", D3DRS_BLENDFACTOR, StateValue::Number },
    { "srgbwriteenable", D3DRS_SRGBWRITEENABLE, StateValue::Bool },
};

const StateName kSamplerStates[] = {
    { "addressu", D3DSAMP_ADDRESSU, StateValue::Address },
    { "addressv", D3DSAMP_ADDRESSV, StateValue::Address },
    { "addressw", D3DSAMP_ADDRESSW, StateValue::Address },
    { "bordercolor", D3DSAMP_BORDERCOLOR, StateValue::Number },
    { "magfilter", D3DSAMP_MAGFILTER, StateValue::Filter },
    { "minfilter", D3DSAMP_MINFILTER, StateValue::Filter },
    { "mipfilter", D3DSAMP_MIPFILTER, StateValue::Filter },
    { "mipmaplodbias", D3DSAMP_MIPMAPLODBIAS, StateValue::Float },
    { "maxmiplevel", D3DSAMP_MAXMIPLEVEL, StateValue::Number },
    { "maxanisotropy", D3DSAMP_MAXANISOTROPY, StateValue::Number },
    { "srgbtexture", D3DSAMP_SRGBTEXTURE, StateValue::Bool },
};

const NamedValue kBlendValues[]
    = { { "zero", D3DBLEND_ZERO }, { "one", D3DBLEND_ONE }, { "srccolor", D3DBLEND_SRCCOLOR },
          { "invsrccolor", D3DBLEND_INVSRCCOLOR }, { "srcalpha", D3DBLEND_SRCALPHA },
          { "invsrcalpha", D3DBLEND_INVSRCALPHA }, { "destalpha", D3DBLEND_DESTALPHA },
          { "invdestalpha", D3DBLEND_INVDESTALPHA }, { "destcolor", D3DBLEND_DESTCOLOR },
          { "invdestcolor", D3DBLEND_INVDESTCOLOR }, { "srcalphasat", D3DBLEND_SRCALPHASAT },
          { "blendfactor", D3DBLEND_BLENDFACTOR }, { "invblendfactor", D3DBLEND_INVBLENDFACTOR } };
const NamedValue kCompareValues[] = { { "never", D3DCMP_NEVER }, { "less", D3DCMP_LESS },
    { "equal", D3DCMP_EQUAL }, { "lessequal", D3DCMP_LESSEQUAL }, { "greater", D3DCMP_GREATER },
    { "notequal", D3DCMP_NOTEQUAL }, { "greaterequal", D3DCMP_GREATEREQUAL }, { "always", D3DCMP_ALWAYS } };
const NamedValue kCullValues[] = { { "none", D3DCULL_NONE }, { "cw", D3DCULL_CW }, { "ccw", D3DCULL_CCW } };
const NamedValue kFillValues[]
    = { { "point", D3DFILL_POINT }, { "wireframe", D3DFILL_WIREFRAME }, { "solid", D3DFILL_SOLID } };
const NamedValue kBlendOpValues[] = { { "add", D3DBLENDOP_ADD }, { "subtract", D3DBLENDOP_SUBTRACT },
    { "revsubtract", D3DBLENDOP_REVSUBTRACT }, { "min", D3DBLENDOP_MIN }, { "max", D3DBLENDOP_MAX } };
const NamedValue kStencilOpValues[] = { { "keep", 1 }, { "zero", 2 }, { "replace", 3 }, { "incrsat", 4 },
    { "decrsat", 5 }, { "invert", 6 }, { "incr", 7 }, { "decr", 8 } };
const NamedValue kAddressValues[]
    = { { "wrap", D3DTADDRESS_WRAP }, { "mirror", D3DTADDRESS_MIRROR }, { "clamp", D3DTADDRESS_CLAMP },
          { "border", D3DTADDRESS_BORDER }, { "mirroronce", D3DTADDRESS_MIRRORONCE } };
const NamedValue kFilterValues[] = { { "none", D3DTEXF_NONE }, { "point", D3DTEXF_POINT },
    { "linear", D3DTEXF_LINEAR }, { "anisotropic", D3DTEXF_ANISOTROPIC } };

template <size_t N> const NamedValue* findNamed(const NamedValue (&table)[N], const std::string& name)
{
    for (const NamedValue& v : table) {
        if (name == v.name) {
            return &v;
        }
    }
    return nullptr;
}

template <size_t N> const StateName* findState(const StateName (&table)[N], const std::string& name)
{
    for (const StateName& s : table) {
        if (name == s.name) {
            return &s;
        }
    }
    return nullptr;
}

const char* kReservedNames[] = { "vsC", "psC", "effectMain", "main", "s0", "s1", "s2", "s3", "s4", "s5", "s6",
    "s7", "cube0", "cube1", "cube2", "cube3", "cube4", "cube5", "cube6", "cube7", "POSITION", "NORMAL",
    "COLOR0", "COLOR1", "TEXCOORD0", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TEXCOORD4", "TEXCOORD5",
    "TEXCOORD6", "TEXCOORD7", "TANGENT", "BINORMAL", "BLENDWEIGHT", "BLENDINDICES" };

bool isReserved(const std::string& name)
{
    return std::any_of(std::begin(kReservedNames), std::end(kReservedNames),
        [&](const char* reserved) { return name == reserved; });
}

bool typeFromName(const std::string& name, ValueType& type)
{
    static const std::pair<const char*, ValueType> kTypes[] = { { "bool", ValueType::Bool },
        { "int", ValueType::Int }, { "float", ValueType::Float }, { "float2", ValueType::Float2 },
        { "float3", ValueType::Float3 }, { "float4", ValueType::Float4 }, { "float4x4", ValueType::Float4x4 },
        { "texture", ValueType::Texture }, { "texture2D", ValueType::Texture },
        { "textureCUBE", ValueType::Texture } };
    for (const auto& [text, value] : kTypes) {
        if (name == text) {
            type = value;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Parser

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
    bool m_failed = false;
    std::vector<std::pair<std::string, Token>> m_pendingShaders; // pass references to resolve
};

bool Parser::nameTaken(const std::string& name) const
{
    for (const Parameter& p : m_program.parameters) {
        if (p.name == name) {
            return true;
        }
    }
    return false;
}

bool Parser::number(double& value, bool& integer)
{
    Token token = m_lexer.next();
    bool negative = false;
    if (token.kind == Token::Punct && (token.text == "-" || token.text == "+")) {
        negative = token.text == "-";
        token = m_lexer.next();
    }
    if (token.kind == Token::Ident && (token.text == "true" || token.text == "false")) {
        value = token.text == "true" ? 1.0 : 0.0;
        integer = true;
        return true;
    }
    if (token.kind != Token::Number) {
        error(token, "a number expected, found \"%s\"",
            token.kind == Token::End ? "end of text" : token.text.c_str());
        return false;
    }
    std::string text = token.text;
    if (!text.empty() && (text.back() == 'f' || text.back() == 'F') && text.compare(0, 2, "0x") != 0) {
        text.pop_back();
    }
    char* end = nullptr;
    if (text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0) {
        value = static_cast<double>(std::strtoull(text.c_str(), &end, 16));
        integer = true;
    } else {
        size_t used = 0;
        value = parseDouble(text.c_str(), &used);
        end = text.data() + used;
        integer = text.find_first_of(".eE") == std::string::npos;
    }
    if (end == nullptr || *end != '\0' || text.empty()) {
        error(token, "\"%s\" is not a number", token.text.c_str());
        return false;
    }
    if (negative) {
        value = -value;
    }
    return true;
}

// Values of one type into words: one value, or "{" values "}".
bool Parser::readWords(ValueType type, std::vector<uint32_t>& words, uint32_t capacity)
{
    bool braced = m_lexer.peek().text == "{";
    if (braced) {
        m_lexer.next();
    }
    std::vector<uint32_t> read;
    for (;;) {
        if (braced && m_lexer.peek().text == "}") {
            break;
        }
        Token at = m_lexer.peek();
        double value = 0.0;
        bool integer = false;
        if (!number(value, integer)) {
            return false;
        }
        if (read.size() >= capacity) {
            error(at, "too many values: the type holds %u", capacity);
            return false;
        }
        if (type == ValueType::Bool) {
            read.push_back(value != 0.0 ? 1u : 0u);
        } else if (type == ValueType::Int) {
            read.push_back(static_cast<uint32_t>(wholeNumber(value)));
        } else {
            read.push_back(floatBits(static_cast<float>(value)));
        }
        if (!braced) {
            break;
        }
        if (m_lexer.peek().text == ",") {
            m_lexer.next();
        }
    }
    if (braced && !expect("}")) {
        return false;
    }
    std::copy(read.begin(), read.end(), words.begin());
    return true;
}

bool Parser::annotations(std::vector<Annotation>& list)
{
    if (m_lexer.peek().text != "<") {
        return true;
    }
    m_lexer.next();
    while (m_lexer.peek().text != ">") {
        Token typeToken;
        if (!expectIdent(typeToken, "an annotation type")) {
            return false;
        }
        Annotation annotation;
        if (typeToken.text == "string") {
            annotation.type = ValueType::String;
        } else if (!typeFromName(typeToken.text, annotation.type) || annotation.type == ValueType::Texture) {
            error(typeToken, "\"%s\" is not an annotation type", typeToken.text.c_str());
            return false;
        }
        Token name;
        if (!expectIdent(name, "an annotation name") || !expect("=")) {
            return false;
        }
        annotation.name = name.text;
        if (annotation.type == ValueType::String) {
            Token value = m_lexer.next();
            if (value.kind != Token::String) {
                error(value, "a string in quotes expected for \"%s\"", name.text.c_str());
                return false;
            }
            annotation.text = value.text;
        } else {
            annotation.words.assign(wordsPerElement(annotation.type), 0);
            if (!readWords(annotation.type, annotation.words, wordsPerElement(annotation.type))) {
                return false;
            }
        }
        if (!expect(";")) {
            return false;
        }
        list.push_back(std::move(annotation));
    }
    m_lexer.next();
    return true;
}

void Parser::parameter(bool shared)
{
    Token typeToken;
    if (!expectIdent(typeToken, "a type")) {
        return;
    }
    Parameter p;
    p.shared = shared;
    if (!typeFromName(typeToken.text, p.type)) {
        error(typeToken, "unknown type \"%s\"", typeToken.text.c_str());
        return;
    }
    Token name;
    if (!expectIdent(name, "a parameter name")) {
        return;
    }
    if (isReserved(name.text)) {
        error(name, "\"%s\" is a reserved name", name.text.c_str());
        return;
    }
    if (nameTaken(name.text)) {
        error(name, "\"%s\" is declared twice", name.text.c_str());
        return;
    }
    p.name = name.text;
    if (m_lexer.peek().text == "[") {
        m_lexer.next();
        Token at = m_lexer.peek();
        double count = 0;
        bool integer = false;
        if (!number(count, integer)) {
            return;
        }
        if (!integer || count < 1 || count > kMaxArrayElements) {
            error(at, "array size of \"%s\" must be 1 to %u", p.name.c_str(), kMaxArrayElements);
            return;
        }
        if (p.type == ValueType::Texture) {
            error(at, "texture arrays are not supported");
            return;
        }
        p.elements = static_cast<uint32_t>(count);
        if (!expect("]")) {
            return;
        }
    }
    if (m_lexer.peek().text == ":") {
        m_lexer.next();
        Token semantic;
        if (!expectIdent(semantic, "a semantic")) {
            return;
        }
        p.semantic = semantic.text;
    }
    if (!annotations(p.annotations)) {
        return;
    }
    uint32_t capacity = wordsPerElement(p.type) * std::max<uint32_t>(1, p.elements);
    p.initial.assign(capacity, 0);
    if (m_lexer.peek().text == "=") {
        Token at = m_lexer.next();
        if (p.type == ValueType::Texture) {
            error(at, "a texture parameter takes no initial value");
            return;
        }
        if (!readWords(p.type, p.initial, capacity)) {
            return;
        }
    }
    if (!expect(";")) {
        return;
    }
    m_program.parameters.push_back(std::move(p));
}

bool Parser::stateValue(const StateName& state, DWORD& value)
{
    const Token at = m_lexer.peek();
    if (at.kind == Token::Ident && at.text != "true" && at.text != "false") {
        m_lexer.next();
        std::string name = lowerCase(at.text);
        const NamedValue* found = nullptr;
        switch (state.kind) {
        case StateValue::Blend:
            found = findNamed(kBlendValues, name);
            break;
        case StateValue::Compare:
            found = findNamed(kCompareValues, name);
            break;
        case StateValue::Cull:
            found = findNamed(kCullValues, name);
            break;
        case StateValue::Fill:
            found = findNamed(kFillValues, name);
            break;
        case StateValue::BlendOp:
            found = findNamed(kBlendOpValues, name);
            break;
        case StateValue::StencilOp:
            found = findNamed(kStencilOpValues, name);
            break;
        case StateValue::Address:
            found = findNamed(kAddressValues, name);
            break;
        case StateValue::Filter:
            found = findNamed(kFilterValues, name);
            break;
        default:
            break;
        }
        if (found == nullptr) {
            error(at, "\"%s\" is not a value of %s", at.text.c_str(), state.name);
            return false;
        }
        value = found->value;
        return true;
    }
    double number = 0.0;
    bool integer = false;
    if (!this->number(number, integer)) {
        return false;
    }
    if (state.kind == StateValue::Float) {
        value = floatBits(static_cast<float>(number));
    } else if (state.kind == StateValue::Bool) {
        value = number != 0.0 ? 1u : 0u;
    } else {
        value = static_cast<DWORD>(wholeNumber(number));
    }
    return true;
}

void Parser::sampler(bool cube)
{
    Token name;
    if (!expectIdent(name, "a sampler name")) {
        return;
    }
    if (isReserved(name.text) || nameTaken(name.text)) {
        error(name, "\"%s\" is reserved or declared twice", name.text.c_str());
        return;
    }
    Parameter p;
    p.name = name.text;
    p.type = cube ? ValueType::SamplerCube : ValueType::Sampler2D;
    if (!annotations(p.annotations) || !expect("{")) {
        return;
    }
    while (m_lexer.peek().text != "}") {
        Token state;
        if (!expectIdent(state, "a sampler state") || !expect("=")) {
            return;
        }
        std::string key = lowerCase(state.text);
        if (key == "texture") {
            bool angled = m_lexer.peek().text == "<";
            if (angled) {
                m_lexer.next();
            }
            Token texture;
            if (!expectIdent(texture, "a texture parameter")) {
                return;
            }
            if (angled && !expect(">")) {
                return;
            }
            p.texture = -1;
            for (size_t i = 0; i < m_program.parameters.size(); ++i) {
                if (m_program.parameters[i].name == texture.text) {
                    p.texture = static_cast<int32_t>(i);
                }
            }
            if (p.texture < 0
                || m_program.parameters[static_cast<size_t>(p.texture)].type != ValueType::Texture) {
                error(texture, "\"%s\" is not a texture parameter declared before the sampler",
                    texture.text.c_str());
                return;
            }
        } else {
            const StateName* found = findState(kSamplerStates, key);
            if (found == nullptr) {
                error(state, "unknown sampler state \"%s\"", state.text.c_str());
                return;
            }
            DWORD value = 0;
            if (!stateValue(*found, value)) {
                return;
            }
            p.samplerStates.emplace_back(found->state, value);
        }
        if (!expect(";")) {
            return;
        }
    }
    m_lexer.next();
    if (m_lexer.peek().text == ";") {
        m_lexer.next();
    }
    m_program.parameters.push_back(std::move(p));
}

void Parser::shader(bool vertex)
{
    Token name;
    if (!expectIdent(name, "a shader name")) {
        return;
    }
    for (const Shader& s : m_program.shaders) {
        if (s.name == name.text) {
            error(name, "shader \"%s\" is declared twice", name.text.c_str());
            return;
        }
    }
    if (!expect("{")) {
        return;
    }
    Shader s;
    s.name = name.text;
    s.vertex = vertex;
    int32_t line = 0;
    if (!m_lexer.rawBlock(s.body, line)) {
        error(name, "shader \"%s\" has no closing brace", name.text.c_str());
        return;
    }
    Origin o = origin(line);
    s.file = m_errors.files[static_cast<size_t>(o.file)];
    s.line = o.line;
    m_program.shaders.push_back(std::move(s));
    shaderLines.push_back(line);
}

bool Parser::shaderReference(bool vertex, int32_t& index, DWORD& profile)
{
    Token name;
    if (!expectIdent(name, "a shader name")) {
        return false;
    }
    profile = 0;
    const std::string& t = name.text;
    if (t.size() == 6 && (t.compare(0, 3, "vs_") == 0 || t.compare(0, 3, "ps_") == 0) && t[4] == '_'
        && std::isdigit(static_cast<unsigned char>(t[3])) != 0
        && std::isdigit(static_cast<unsigned char>(t[5])) != 0) {
        if ((t[0] == 'v') != vertex) {
            error(name, "profile \"%s\" does not fit a %s shader", t.c_str(), vertex ? "vertex" : "pixel");
            return false;
        }
        DWORD major = static_cast<DWORD>(t[3] - '0');
        DWORD minor = static_cast<DWORD>(t[5] - '0');
        profile = vertex ? D3DVS_VERSION(major, minor) : D3DPS_VERSION(major, minor);
        if (!expectIdent(name, "a shader name")) {
            return false;
        }
    }
    if (name.text == "null") {
        index = -1;
        return true;
    }
    for (size_t i = 0; i < m_program.shaders.size(); ++i) {
        if (m_program.shaders[i].name == name.text) {
            if (m_program.shaders[i].vertex != vertex) {
                error(name, "\"%s\" is not a %s shader", name.text.c_str(), vertex ? "vertex" : "pixel");
                return false;
            }
            index = static_cast<int32_t>(i);
            m_program.shaders[i].referenced = true;
            return true;
        }
    }
    error(name, "unknown %s shader \"%s\"", vertex ? "vertex" : "pixel", name.text.c_str());
    return false;
}

bool Parser::pass(Technique& technique)
{
    Token keyword;
    if (!expectIdent(keyword, "\"pass\"")) {
        return false;
    }
    if (keyword.text != "pass") {
        error(keyword, "\"pass\" expected, found \"%s\"", keyword.text.c_str());
        return false;
    }
    Pass p;
    Token name;
    if (!expectIdent(name, "a pass name")) {
        return false;
    }
    p.name = name.text;
    if (!annotations(p.annotations) || !expect("{")) {
        return false;
    }
    while (m_lexer.peek().text != "}") {
        Token state;
        if (!expectIdent(state, "a pass state") || !expect("=")) {
            return false;
        }
        std::string key = lowerCase(state.text);
        if (key == "vertexshader" || key == "pixelshader") {
            bool vertex = key == "vertexshader";
            if (!shaderReference(vertex, vertex ? p.vertexShader : p.pixelShader,
                    vertex ? p.vertexProfile : p.pixelProfile)) {
                return false;
            }
        } else {
            const StateName* found = findState(kRenderStates, key);
            if (found == nullptr) {
                error(state, "unknown render state \"%s\"", state.text.c_str());
                return false;
            }
            DWORD value = 0;
            if (!stateValue(*found, value)) {
                return false;
            }
            p.renderStates.emplace_back(found->state, value);
        }
        if (!expect(";")) {
            return false;
        }
    }
    m_lexer.next();
    technique.passes.push_back(std::move(p));
    return true;
}

void Parser::technique()
{
    Token name;
    if (!expectIdent(name, "a technique name")) {
        return;
    }
    for (const Technique& t : m_program.techniques) {
        if (t.name == name.text) {
            error(name, "technique \"%s\" is declared twice", name.text.c_str());
            return;
        }
    }
    Technique t;
    t.name = name.text;
    if (!annotations(t.annotations) || !expect("{")) {
        return;
    }
    while (m_lexer.peek().text != "}") {
        if (m_lexer.peek().kind == Token::End) {
            error(m_lexer.peek(), "technique \"%s\" has no closing brace", t.name.c_str());
            return;
        }
        if (!pass(t)) {
            return;
        }
    }
    m_lexer.next();
    if (m_lexer.peek().text == ";") {
        m_lexer.next();
    }
    m_program.techniques.push_back(std::move(t));
}

void Parser::parse()
{
    for (;;) {
        const Token& next = m_lexer.peek();
        if (next.kind == Token::End) {
            return;
        }
        if (next.text == ";") {
            m_lexer.next();
            continue;
        }
        if (next.kind != Token::Ident) {
            Token bad = m_lexer.next();
            error(bad, "unexpected \"%s\"", bad.text.c_str());
            return;
        }
        std::string word = next.text;
        if (word == "technique") {
            m_lexer.next();
            technique();
        } else if (word == "vertexshader" || word == "pixelshader") {
            m_lexer.next();
            shader(word == "vertexshader");
        } else if (word == "glsl") {
            Token at = m_lexer.next();
            if (expect("{")) {
                Block block;
                if (!m_lexer.rawBlock(block.text, block.line)) {
                    error(at, "glsl block has no closing brace");
                } else {
                    common.push_back(std::move(block));
                }
            }
        } else if (word == "sampler2D" || word == "samplerCUBE") {
            m_lexer.next();
            sampler(word == "samplerCUBE");
        } else if (word == "shared") {
            m_lexer.next();
            parameter(true);
        } else {
            parameter(false);
        }
        if (m_failed) {
            return; // the first error ends the compile; later ones would only echo it
        }
    }
}

// ---------------------------------------------------------------------------
// GLSL generation

const char* typeName(ValueType type)
{
    switch (type) {
    case ValueType::Bool:
        return "bool";
    case ValueType::Int:
        return "int";
    case ValueType::Float:
        return "float";
    case ValueType::Float2:
        return "float2";
    case ValueType::Float3:
        return "float3";
    case ValueType::Float4:
        return "float4";
    case ValueType::Float4x4:
        return "float4x4";
    case ValueType::Texture:
        return "texture";
    case ValueType::Sampler2D:
        return "sampler2D";
    case ValueType::SamplerCube:
        return "samplerCUBE";
    case ValueType::String:
        return "string";
    }
    return "float";
}

std::set<std::string> identifiersOf(const std::string& text)
{
    std::set<std::string> names;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (isIdentStart(c)) {
            size_t end = i;
            while (end < text.size() && isIdentChar(text[end])) {
                ++end;
            }
            names.insert(text.substr(i, end - i));
            i = end;
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            while (i < text.size() && (isIdentChar(text[i]) || text[i] == '.')) {
                ++i;
            }
        } else {
            ++i;
        }
    }
    return names;
}

// The accessor of a parameter in registers from `first` of the array `bank`.
std::string accessor(const Parameter& p, const char* bank, uint32_t first)
{
    std::string base = std::to_string(first);
    bool array = p.elements > 0;
    auto reg = [&](uint32_t offset) {
        std::string index = base;
        if (array) {
            index += p.type == ValueType::Float4x4 ? " + 4 * (i)" : " + (i)";
        }
        if (offset != 0) {
            index += " + " + std::to_string(offset);
        }
        return std::string(bank) + "[" + index + "]";
    };
    std::string value;
    switch (p.type) {
    case ValueType::Bool:
        value = "(" + reg(0) + ".x != 0.0)";
        break;
    case ValueType::Int:
        value = "int(" + reg(0) + ".x)";
        break;
    case ValueType::Float:
        value = "(" + reg(0) + ".x)";
        break;
    case ValueType::Float2:
        value = "(" + reg(0) + ".xy)";
        break;
    case ValueType::Float3:
        value = "(" + reg(0) + ".xyz)";
        break;
    case ValueType::Float4:
        value = "(" + reg(0) + ")";
        break;
    case ValueType::Float4x4:
        value = "mat4(" + reg(0) + ", " + reg(1) + ", " + reg(2) + ", " + reg(3) + ")";
        break;
    default:
        break;
    }
    return "#define " + p.name + (array ? "(i) " : " ") + value + "\n";
}

// Body lines with "#line" wherever the origin jumps (includes, joined lines).
std::string bodyWithLines(const std::string& body, int32_t firstLine, const std::vector<Origin>& origins)
{
    std::string out;
    int32_t outputLine = firstLine;
    int32_t expected = -1;
    size_t position = 0;
    while (position <= body.size()) {
        size_t end = body.find('\n', position);
        if (end == std::string::npos) {
            end = body.size();
        }
        int32_t sourceLine = outputLine >= 0 && outputLine < static_cast<int32_t>(origins.size())
            ? origins[static_cast<size_t>(outputLine)].line
            : expected;
        if (sourceLine != expected) {
            out += "#line " + std::to_string(sourceLine) + "\n";
        }
        out.append(body, position, end - position);
        out += '\n';
        expected = sourceLine + 1;
        ++outputLine;
        position = end + 1;
    }
    return out;
}

const char* kVertexInputs
    = "#define POSITION 0\n#define NORMAL 1\n#define COLOR0 2\n#define COLOR1 3\n"
      "#define TEXCOORD0 4\n#define TEXCOORD1 5\n#define TEXCOORD2 6\n#define TEXCOORD3 7\n"
      "#define TEXCOORD4 8\n#define TEXCOORD5 9\n#define TEXCOORD6 10\n#define TEXCOORD7 11\n"
      "#define TANGENT 12\n#define BINORMAL 13\n#define BLENDWEIGHT 14\n#define BLENDINDICES 15\n";

// A top-level piece of a glsl block: a function (with its name) or anything
// else (types, constants), which every shader takes.
struct Chunk {
    std::string text;
    int32_t line = 0; // output line of its first character
    std::string function;
    std::set<std::string> names;
};

std::vector<Chunk> chunksOf(const Block& block)
{
    std::vector<Chunk> chunks;
    const std::string& t = block.text;
    size_t start = 0;
    int32_t line = block.line;
    int32_t startLine = line;
    int depth = 0;
    size_t firstParen = std::string::npos;
    auto finish = [&](size_t end, bool definition) {
        Chunk chunk;
        chunk.text = t.substr(start, end - start);
        chunk.line = startLine;
        chunk.names = identifiersOf(chunk.text);
        if (definition && firstParen != std::string::npos) {
            // The function's name is the last identifier before its "(".
            size_t e = firstParen;
            while (e > start && std::isspace(static_cast<unsigned char>(t[e - 1])) != 0) {
                --e;
            }
            size_t b = e;
            while (b > start && isIdentChar(t[b - 1])) {
                --b;
            }
            chunk.function = t.substr(b, e - b);
        }
        if (!chunk.names.empty()) {
            chunks.push_back(std::move(chunk));
        }
        start = end;
        startLine = line;
        firstParen = std::string::npos;
    };
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '\n') {
            ++line;
        } else if (c == '(' && depth == 0 && firstParen == std::string::npos) {
            firstParen = i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && depth > 0 && --depth == 0) {
            finish(i + 1, true);
        } else if (c == ';' && depth == 0) {
            finish(i + 1, false); // declarations and prototypes go into every shader
        }
    }
    if (start < t.size()) {
        finish(t.size(), false);
    }
    return chunks;
}

bool generateShader(Shader& shader, Program& program, const std::vector<Block>& common, int32_t bodyLine,
    const std::vector<Origin>& origins, const std::string& macroLines, Errors& errors)
{
    Origin where = bodyLine >= 0 && bodyLine < static_cast<int32_t>(origins.size())
        ? origins[static_cast<size_t>(bodyLine)]
        : Origin {};
    std::set<std::string> bodyNames = identifiersOf(shader.body);
    if (bodyNames.count("main") == 0) {
        errors.report(where, "shader \"%s\" has no main function", shader.name.c_str());
        return false;
    }
    // The shader takes the glsl functions it reaches from its body, and
    // everything in the glsl blocks that is not a function.
    std::vector<Chunk> chunks;
    for (const Block& block : common) {
        std::vector<Chunk> more = chunksOf(block);
        std::move(more.begin(), more.end(), std::back_inserter(chunks));
    }
    std::set<std::string> names = bodyNames;
    std::vector<bool> taken(chunks.size(), false);
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].function.empty()) {
            taken[i] = true;
            names.insert(chunks[i].names.begin(), chunks[i].names.end());
        }
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < chunks.size(); ++i) {
            if (!taken[i] && names.count(chunks[i].function) != 0) {
                taken[i] = true;
                names.insert(chunks[i].names.begin(), chunks[i].names.end());
                grew = true;
            }
        }
    }
    const char* bank = shader.vertex ? "vsC" : "psC";
    uint32_t limit = shader.vertex ? kVertexRegisters : kPixelRegisters;
    shader.uses.assign(program.parameters.size(), false);
    shader.constants.clear();
    std::string accessors;
    std::string samplers;
    uint32_t next = 0;
    uint32_t unit = 0;
    for (size_t i = 0; i < program.parameters.size(); ++i) {
        const Parameter& p = program.parameters[i];
        if (names.count(p.name) == 0) {
            continue;
        }
        bool sampler = p.type == ValueType::Sampler2D || p.type == ValueType::SamplerCube;
        if (p.type == ValueType::Texture) {
            errors.report(where, "shader \"%s\" names the texture \"%s\": read it through a sampler",
                shader.name.c_str(), p.name.c_str());
            return false;
        }
        shader.uses[i] = true;
        ShaderConstant constant;
        constant.parameter = static_cast<int32_t>(i);
        if (sampler) {
            if (shader.vertex) {
                errors.report(
                    where, "vertex shader \"%s\" cannot sample \"%s\"", shader.name.c_str(), p.name.c_str());
                return false;
            }
            if (unit >= kSamplerUnits) {
                errors.report(
                    where, "shader \"%s\" uses more than %u samplers", shader.name.c_str(), kSamplerUnits);
                return false;
            }
            std::string uniform = (p.type == ValueType::SamplerCube ? "cube" : "s") + std::to_string(unit);
            samplers += std::string("uniform ")
                + (p.type == ValueType::SamplerCube ? "samplerCube " : "sampler2D ") + uniform + ";\n#define "
                + p.name + " " + uniform + "\n";
            constant.set = D3DXRS_SAMPLER;
            constant.registerIndex = unit++;
            constant.registerCount = 1;
            if (p.texture >= 0) {
                shader.uses[static_cast<size_t>(p.texture)] = true;
            }
        } else {
            uint32_t count = registersPerElement(p.type) * std::max<uint32_t>(1, p.elements);
            if (next + count > limit) {
                errors.report(where, "shader \"%s\" needs more than %u constant registers at \"%s\"",
                    shader.name.c_str(), limit, p.name.c_str());
                return false;
            }
            constant.registerIndex = next;
            constant.registerCount = count;
            accessors += accessor(p, bank, next);
            next += count;
        }
        shader.constants.push_back(constant);
    }
    shader.registersUsed = next;

    std::string text = "#version 330 core\n";
    text += shader.vertex ? "//@shader vs\n" : "//@shader ps\n";
    for (const ShaderConstant& c : shader.constants) {
        const Parameter& p = program.parameters[static_cast<size_t>(c.parameter)];
        text += "//@const " + p.name + (c.set == D3DXRS_SAMPLER ? " sampler " : " float4 ")
            + std::to_string(c.registerIndex) + " " + std::to_string(c.registerCount) + " " + typeName(p.type)
            + " " + std::to_string(p.elements) + "\n";
    }
    text += macroLines;
    if (shader.vertex) {
        text += kVertexInputs;
        text += "uniform vec4 vsC[256];\n";
    } else {
        text += "uniform vec4 psC[224];\n";
    }
    text += samplers;
    text += accessors;
    if (shader.vertex) {
        text += "#define main effectMain\n";
    }
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (taken[i]) {
            text += bodyWithLines(chunks[i].text, chunks[i].line, origins);
        }
    }
    text += bodyWithLines(shader.body, bodyLine, origins);
    if (shader.vertex) {
        // Direct3D clip space (z from 0 to w) into GL's, with rows kept top first.
        text += "#undef main\nvoid main()\n{\n    effectMain();\n"
                "    gl_Position = vec4(gl_Position.x, -gl_Position.y, gl_Position.z * 2.0 - gl_Position.w, "
                "gl_Position.w);\n}\n";
    }
    shader.text = std::move(text);
    return true;
}

} // namespace

bool compileEffect(const char* text, size_t length, const D3DXMACRO* defines, ID3DXInclude* include,
    Program& program, std::string& errorText)
{
    program = Program {};
    Errors errors;
    Preprocessor preprocessor(include, errors);
    std::string macroLines;
    for (const D3DXMACRO* m = defines; m != nullptr && m->Name != nullptr; ++m) {
        std::string name = m->Name;
        std::string value = m->Definition != nullptr ? m->Definition : "";
        if (!isIdentifier(name) || value.find_first_of("\r\n") != std::string::npos) {
            errors.report(Origin {}, "macro \"%s\" is not a valid definition", name.c_str());
            continue;
        }
        preprocessor.define(name, value);
        // GL reserves names with "__" or "GL_"; those stay ours alone.
        if (name.find("__") == std::string::npos && name.compare(0, 3, "GL_") != 0) {
            macroLines += "#define " + name + (value.empty() ? "" : " " + value) + "\n";
        }
    }
    std::string source = text != nullptr ? std::string(text, strnlen(text, length)) : std::string();
    if (trimmed(source).empty()) {
        errors.report(Origin { 0, 1 }, "the effect text is empty");
    }
    if (errors.count == 0) {
        preprocessor.run(source, 0, nullptr, 0);
    }
    if (errors.count == 0) {
        Parser parser(preprocessor.output, preprocessor.lines, errors, program);
        parser.parse();
        if (errors.count == 0) {
            for (size_t i = 0; i < program.shaders.size(); ++i) {
                Shader& shader = program.shaders[i];
                if (!shader.referenced) {
                    continue;
                }
                generateShader(shader, program, parser.common, parser.shaderLines[i], preprocessor.lines,
                    macroLines, errors);
            }
        }
    }
    errorText = errors.text;
    return errors.count == 0;
}

bool readConstantTable(const char* text, bool& vertex, std::vector<TableConstant>& constants)
{
    constants.clear();
    if (text == nullptr) {
        return false;
    }
    bool found = false;
    const char* line = text;
    while (*line != '\0') {
        const char* end = std::strchr(line, '\n');
        size_t length = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
        std::string current(line, length);
        if (current.compare(0, 11, "//@shader v") == 0 || current.compare(0, 11, "//@shader p") == 0) {
            vertex = current[10] == 'v';
            found = true;
        } else if (current.compare(0, 8, "//@const") == 0) {
            char name[256] = {};
            char set[16] = {};
            char type[16] = {};
            unsigned index = 0;
            unsigned count = 0;
            unsigned elements = 0;
            if (std::sscanf(current.c_str() + 8, " %255s %15s %u %u %15s %u", name, set, &index, &count, type,
                    &elements)
                != 6) {
                return false;
            }
            TableConstant c;
            c.name = name;
            c.set = std::strcmp(set, "sampler") == 0 ? D3DXRS_SAMPLER : D3DXRS_FLOAT4;
            c.registerIndex = index;
            c.registerCount = count;
            c.elements = elements;
            ValueType parsed = ValueType::Float;
            if (std::strcmp(type, "sampler2D") == 0) {
                parsed = ValueType::Sampler2D;
            } else if (std::strcmp(type, "samplerCUBE") == 0) {
                parsed = ValueType::SamplerCube;
            } else if (!typeFromName(type, parsed)) {
                return false;
            }
            c.type = parsed;
            constants.push_back(std::move(c));
        } else if (found && current.compare(0, 2, "//") != 0) {
            break; // the table ends at the first line that is not ours
        }
        if (end == nullptr) {
            break;
        }
        line = end + 1;
    }
    return found;
}

} // namespace d3dxfx
