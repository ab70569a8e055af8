// The effect language's preprocessor.
#include "platform/d3d9/compiler/EffectPreprocessor.h"

namespace d3dxfx::detail {

namespace {

// Replaces comments by blanks, keeping every line break and string literal.
std::string stripComments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // String literals are copied unchanged, so a "//" inside quotes is not taken as a comment.
        // A literal stops at its closing quote or at the line break, so an unclosed quote never
        // swallows the following lines.
        if (c == '"') {
            size_t end = i + 1;
            while (end < text.size() && text[end] != '"' && text[end] != '\n') {
                ++end;
            }
            // The closing quote is included only when it was found; at a line break the '\n' is
            // left for the next iteration.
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
            // Clamped so that a comment left open at the end of the text cannot step past its
            // size.
            i = std::min(i + 2, text.size());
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

    // The whole text must be consumed. For "1 2" the value 1 is parsed and the rest gives the
    // error 'unexpected "2" in #if'. Only the first error is returned.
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
    // Leading whitespace is skipped before matching, so callers need not skip it themselves.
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
    // Right-associative: both branches call ternary() again. Both branches are parsed and
    // evaluated, so an error in the branch that is not chosen still fails the whole expression.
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
                // The depth is decremented on this error path too, so the counter stays balanced.
                --m_depth;
                return 0;
            }
            int64_t b = ternary();
            condition = condition != 0 ? a : b;
        }
        --m_depth;
        return condition;
    }
    // Precedence falls one method per level, from || down to unary(). Each loop makes its operator
    // left-associative, e.g. "8-2-1" is (8-2)-1 = 5. Both operands of || and && are always
    // evaluated.
    int64_t logicalOr()
    {
        int64_t v = logicalAnd();
        while (accept("||")) {
            int64_t r = logicalAnd();
            // Logical results are normalized to 0 or 1, e.g. "5 || 0" gives 1.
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
                // The shift count is masked to 0..63, so "1 << 65" gives 2. The left shift runs on
                // uint64_t, which keeps it from overflowing a signed value.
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
                // Sums and differences wrap through uint64_t instead of overflowing int64_t.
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
            // INT64_MIN / -1 cannot be represented, so it is rejected with the same message as a
            // zero divisor.
            if (r == 0 || (v == INT64_MIN && r == -1)) {
                fail("division by zero in #if");
                return 0;
            }
            v = divide ? v / r : v % r;
        }
    }
    // Each unary operator and each parenthesis (via primary and ternary) adds a level. Input like
    // "!!!!..." or deep nesting therefore stops at kMaxDepth instead of recursing without bound.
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
            // Negation runs through uint64_t, so "-" applied to INT64_MIN wraps instead of
            // overflowing.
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
        // The number is read over identifier characters, so hex digits and suffixes come along.
        // Trailing u/U/l/L are dropped and strtoll with base 0 accepts hex, octal and decimal. For
        // example, "10UL" becomes "10", which is 10, while "12ab" fails.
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
        // Names left over after macro expansion count as 0, except "true", which counts as 1.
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
    // Only the first message is kept. Moving m_pos to the end makes every later accept fail and
    // primary report no further text, so the descent unwinds quickly.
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

    // This is a reference, so the parser must not outlive the string it was built with.
    const std::string& m_text;
    size_t m_pos = 0;
    int m_depth = 0;
    std::string m_error;
};

} // namespace

// Replaces object-like macro names with their bodies, recursively. The size check runs before each
// piece, so the result may pass kMaxExpandedLine by the last piece, and callers test m_tooLarge.
// Nested calls stop early the same way.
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
            // A string is copied unchanged up to its next quote, or to the end if it is unclosed,
            // so names inside it are never expanded.
            size_t end = text.find('"', i + 1);
            end = end == std::string::npos ? text.size() : end + 1;
            out.append(text, i, end - i);
            i = end;
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            // A numeric token takes letters and dots, so "1e5" or "0x1F" are not split into names.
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
            // A name stays as written when it is undefined, already being expanded, or 64 levels
            // deep. With "#define A A+1", A gives "A+1" rather than looping.
            if (it != m_macros.end() && expanding.count(name) == 0 && depth < 64) {
                expanding.insert(name);
                out += expand(it->second, expanding, depth + 1);
                // Removed again afterwards so the same macro can expand more than once on a line,
                // e.g. "A + A".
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
            // Whole identifiers are compared, so a word such as "isdefined" is copied unchanged.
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
            // Errors make evaluate() return false, which callers treat as a condition that is not
            // met.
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
            // The spaces keep the digit from joining its neighbours. With X defined,
            // "defined(X)&&Y" becomes " 1 &&Y".
            resolved += m_macros.count(name) != 0 ? " 1 " : " 0 ";
            i = p;
        } else {
            resolved += expression[i];
            ++i;
        }
    }
    std::set<std::string> expanding;
    // Macros are expanded only after the defined tests are resolved; any names still left then
    // evaluate to 0 in primary().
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
    // Requires a name in quotes or angle brackets. end == 1 means the brackets are empty, as in
    // "".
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
    // The counter rises before Open is called, so failed attempts also count toward kMaxIncludes
    // for the whole run.
    if (++m_includes > kMaxIncludes) {
        m_errors.report(origin, "more than %d includes at \"%s\"", kMaxIncludes, name.c_str());
        return;
    }
    LPCVOID data = nullptr;
    UINT bytes = 0;
    HRESULT hr = m_include->Open(
        close == '"' ? D3DXINC_LOCAL : D3DXINC_SYSTEM, name.c_str(), parentData, &data, &bytes);
    // A null pointer with a nonzero size is a failure; a null pointer with zero bytes is read as
    // an empty file.
    if (FAILED(hr) || (data == nullptr && bytes != 0)) {
        m_errors.report(origin, "cannot open include file \"%s\"", name.c_str());
        return;
    }
    std::string text;
    if (data != nullptr) {
        const char* chars = static_cast<const char*>(data);
        // strnlen stops at the first zero byte within the size, so anything after an embedded NUL
        // is ignored.
        text.assign(chars, strnlen(chars, bytes));
    }
    m_include->Close(data);
    // The new entry's index becomes the file number in the Origins of the included lines.
    m_errors.files.push_back(name);
    run(text, static_cast<int32_t>(m_errors.files.size() - 1), data, depth + 1);
}

void Preprocessor::directive(const std::string& line, const Origin& origin, LPCVOID parentData, int depth)
{
    // Drops the '#' and the blanks around the keyword, so "#  if X" is read like "#if X".
    std::string body = trimmed(trimmed(line).substr(1));
    size_t nameEnd = 0;
    while (nameEnd < body.size() && isIdentChar(body[nameEnd])) {
        ++nameEnd;
    }
    std::string keyword = body.substr(0, nameEnd);
    std::string rest = trimmed(body.substr(nameEnd));

    // Conditionals are tracked even inside inactive groups so that #endif pairs stay balanced. The
    // test is evaluated only when the enclosing group is active, so errors in skipped code are not
    // reported.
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
                // True for #ifdef when the name is defined, and for #ifndef when it is not.
                value = (m_macros.count(rest) != 0) == (keyword == "ifdef");
            }
        }
        m_conditions.push_back({ parent && value, parent && value, false, parent, origin });
        return;
    }
    if (keyword == "elif" || keyword == "else") {
        // After an #else, any further #elif or #else is reported as having no matching #if.
        if (m_conditions.empty() || m_conditions.back().elseSeen) {
            m_errors.report(origin, "#%s without a matching #if", keyword.c_str());
            return;
        }
        Condition& c = m_conditions.back();
        if (keyword == "else") {
            c.elseSeen = true;
            // For "#if 0 / #elif 1 / #else", the #elif group becomes active and taken, so the
            // #else group stays inactive.
            c.active = c.parentActive && !c.taken;
        } else {
            // Because of &&, the #elif expression is evaluated only when the parent is active and
            // no earlier branch was taken.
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
    // Every directive below takes effect only in active groups.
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
        // Only '(' right after the name makes a macro function-like. "#define A (1)", with a
        // blank, defines A as "(1)".
        if (end < rest.size() && rest[end] == '(') {
            m_errors.report(origin, "function-like macro \"%s\" is not supported", name.c_str());
            return;
        }
        // A redefinition replaces the old body without a message.
        m_macros[name] = trimmed(rest.substr(end));
        return;
    }
    if (keyword == "undef") {
        // Undefining a name that is not defined does nothing.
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
    // Remembers how many conditions were open on entry, so unclosed #if groups in this file are
    // reported and dropped at its end instead of carrying over to the includer.
    size_t conditionDepth = m_conditions.size();
    size_t position = 0;
    int32_t lineNumber = 1;
    // Using <= makes text without a final break still yield its last line. "a\n" yields the lines
    // "a" and "".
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
            // A backslash joins lines only when more text follows; at the very end it stays in the
            // line.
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
            // Directive lines leave an empty output line so that output lines stay aligned with
            // source lines.
            emit(std::string(), origin);
        } else if (active()) {
            std::set<std::string> expanding;
            std::string expanded = expand(line, expanding, 0);
            if (m_tooLarge) {
                m_errors.report(origin, "macros expand this line beyond %zu bytes", kMaxExpandedLine);
                // Returning leaves m_tooLarge set, which also ends the loops of every enclosing
                // include.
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
        // Adds one blank line per joined physical line. Three joined lines give the text at
        // firstLine and then blanks at firstLine+1 and firstLine+2.
        for (int32_t j = 0; j < joined; ++j) {
            emit(std::string(), Origin { file, firstLine + j + 1 });
        }
    }
    if (m_conditions.size() > conditionDepth) {
        // Reported at the innermost #if that was never closed.
        m_errors.report(m_conditions.back().origin, "#if without #endif");
        m_conditions.resize(conditionDepth);
    }
}

} // namespace d3dxfx::detail
