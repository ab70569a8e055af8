/*
 * Turns scripts that use "break N" and "continue [N]" into scripts that use goto and ::labels::,
 * which the interpreter runs as written. rewriteLoopStatements lexes the source with Lexer into
 * tokens. Rewriter then walks them once, keeping a stack of open blocks (Frame) and collecting
 * Edits, which are byte-offset inserts and replacements; apply sorts them and splices them into
 * the source. Inserted texts hold no line breaks, and replacements keep what lies between tokens,
 * so line numbers stay as in the source. Text that cannot be lexed or followed comes back as an
 * empty result for the interpreter to report; a bad count or a missing loop comes back as an Error
 * with its line.
 */
#include "platform/lua/LoopRewriter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace LuaPlus {
namespace {

// The highest count "break N" or "continue N" accepts; counts start at 1.
constexpr int kMaxLoopCount = 100;
constexpr size_t kNone = static_cast<size_t>(-1);

enum class Tok : uint8_t { Name, Number, String, Op };

enum class Kw : uint8_t {
    None,
    And,
    Break,
    Do,
    Else,
    Elseif,
    End,
    False,
    For,
    Function,
    If,
    In,
    Local,
    Nil,
    Not,
    Or,
    Repeat,
    Return,
    Then,
    True,
    Until,
    While,
};

// begin and end are byte offsets of the token in the source, with end one past its last byte. line
// is the line the token starts on, counted from 1. kw is None for every name that is not a keyword
// and for every non-name token.
struct Token {
    Tok kind;
    Kw kw;
    uint32_t begin;
    uint32_t end;
    int line;
};

// "goto" and "continue" are not in the table, so they lex as plain names that the rewriter
// recognises by their text.
Kw keywordOf(std::string_view word)
{
    static const std::pair<std::string_view, Kw> table[] = {
        { "and", Kw::And },
        { "break", Kw::Break },
        { "do", Kw::Do },
        { "else", Kw::Else },
        { "elseif", Kw::Elseif },
        { "end", Kw::End },
        { "false", Kw::False },
        { "for", Kw::For },
        { "function", Kw::Function },
        { "if", Kw::If },
        { "in", Kw::In },
        { "local", Kw::Local },
        { "nil", Kw::Nil },
        { "not", Kw::Not },
        { "or", Kw::Or },
        { "repeat", Kw::Repeat },
        { "return", Kw::Return },
        { "then", Kw::Then },
        { "true", Kw::True },
        { "until", Kw::Until },
        { "while", Kw::While },
    };
    for (const auto& [text, kw] : table) {
        if (text == word) {
            return kw;
        }
    }
    return Kw::None;
}

bool isIdentStart(unsigned char c)
{
    // The interpreter takes bytes above 127 as letters, so names in code page 1251 lex as names.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isIdentChar(unsigned char c)
{
    return isIdentStart(c) || isDigit(c);
}

// Splits a chunk into tokens the way the interpreter's lexer does, skipping
// comments and reading strings whole. False when the text cannot be lexed
// (unterminated string or comment): the interpreter then reports it.
class Lexer {
public:
    explicit Lexer(std::string_view source)
        : m_s(source)
    {
    }

    bool run(std::vector<Token>& out)
    {
        // A UTF-8 byte-order mark and a first line beginning with '#' are skipped, as the
        // interpreter skips them, so they yield no tokens.
        skipPrologue();
        while (m_pos < m_s.size()) {
            unsigned char c = at(m_pos);
            if (c == '\n' || c == '\r') {
                newline();
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
                ++m_pos;
                continue;
            }
            // Comments yield no token; an unterminated long comment stops the lexing.
            if (c == '-' && at(m_pos + 1) == '-') {
                if (!comment()) {
                    return false;
                }
                continue;
            }
            size_t begin = m_pos;
            int line = m_line;
            Tok kind = Tok::Op;
            Kw kw = Kw::None;
            if (isIdentStart(c)) {
                while (m_pos < m_s.size() && isIdentChar(at(m_pos))) {
                    ++m_pos;
                }
                kind = Tok::Name;
                kw = keywordOf(m_s.substr(begin, m_pos - begin));
            } else if (isDigit(c) || (c == '.' && isDigit(at(m_pos + 1)))) {
                number();
                kind = Tok::Number;
            } else if (c == '"' || c == '\'') {
                if (!shortString(c)) {
                    return false;
                }
                kind = Tok::String;
            } else if (c == '[' && longBracketLevel() >= 0) {
                if (!longBracket()) {
                    return false;
                }
                kind = Tok::String;
            } else {
                op();
            }
            // Offsets are stored as 32-bit values.
            out.push_back({ kind, kw, static_cast<uint32_t>(begin), static_cast<uint32_t>(m_pos), line });
        }
        return true;
    }

private:
    unsigned char at(size_t i) const { return i < m_s.size() ? static_cast<unsigned char>(m_s[i]) : 0; }

    void skipPrologue()
    {
        if (m_s.substr(0, 3) == "\xEF\xBB\xBF") {
            m_pos = 3;
        }
        if (at(m_pos) == '#') {
            while (m_pos < m_s.size() && at(m_pos) != '\n' && at(m_pos) != '\r') {
                ++m_pos;
            }
        }
    }

    // "\n", "\r", "\r\n" and "\n\r" each end one line, as the interpreter counts them.
    void newline()
    {
        // "\r\n" and "\n\r" count as one line, while "\n\n" and "\r\r" count as two, since only a
        // different second character is joined.
        unsigned char first = at(m_pos++);
        unsigned char next = at(m_pos);
        if ((next == '\n' || next == '\r') && next != first) {
            ++m_pos;
        }
        ++m_line;
    }

    // Level of a long bracket opening at m_pos ("[[" is 0, "[==[" is 2), or -1.
    int longBracketLevel() const
    {
        size_t i = m_pos + 1;
        int level = 0;
        while (at(i) == '=') {
            ++level;
            ++i;
        }
        return at(i) == '[' ? level : -1;
    }

    bool longBracket()
    {
        int level = longBracketLevel();
        // Skips the opening bracket: two '[' and the level's '=' signs.
        m_pos += static_cast<size_t>(level) + 2;
        while (m_pos < m_s.size()) {
            unsigned char c = at(m_pos);
            if (c == '\n' || c == '\r') {
                newline();
                continue;
            }
            // Only a closing bracket with the same number of '=' signs ends it, so "]=]" inside a
            // level-2 string is content.
            if (c == ']') {
                size_t i = m_pos + 1;
                int closing = 0;
                while (at(i) == '=') {
                    ++closing;
                    ++i;
                }
                if (closing == level && at(i) == ']') {
                    m_pos = i + 1;
                    return true;
                }
            }
            ++m_pos;
        }
        return false;
    }

    bool comment()
    {
        // After "--", a following "[[" or "[=[" opens a long comment. Anything else runs to the
        // line end, which is left for run() to count.
        m_pos += 2;
        if (at(m_pos) == '[' && longBracketLevel() >= 0) {
            return longBracket();
        }
        while (m_pos < m_s.size() && at(m_pos) != '\n' && at(m_pos) != '\r') {
            ++m_pos;
        }
        return true;
    }

    bool shortString(unsigned char quote)
    {
        ++m_pos;
        while (m_pos < m_s.size()) {
            unsigned char c = at(m_pos);
            if (c == quote) {
                ++m_pos;
                return true;
            }
            // A raw line end inside a short string is an error, as in the interpreter.
            if (c == '\n' || c == '\r') {
                return false;
            }
            // The character after a backslash is skipped whatever it is, so an escaped quote does
            // not end the string, and an escaped line end counts as a line.
            if (c == '\\') {
                ++m_pos;
                unsigned char e = at(m_pos);
                if (e == '\n' || e == '\r') {
                    newline();
                } else if (e == 'z') {
                    // "\z" skips the following white space, line ends included.
                    ++m_pos;
                    while (m_pos < m_s.size()) {
                        unsigned char w = at(m_pos);
                        if (w == '\n' || w == '\r') {
                            newline();
                        } else if (w == ' ' || w == '\t' || w == '\v' || w == '\f') {
                            ++m_pos;
                        } else {
                            break;
                        }
                    }
                } else {
                    ++m_pos;
                }
                continue;
            }
            ++m_pos;
        }
        return false;
    }

    void number()
    {
        // Takes identifier characters, dots and a sign right after an exponent letter, so
        // "0x1p-3", "1e+5" and "3.0" each lex as one token.
        unsigned char prev = 0;
        while (m_pos < m_s.size()) {
            unsigned char c = at(m_pos);
            bool exponentSign
                = (c == '+' || c == '-') && (prev == 'e' || prev == 'E' || prev == 'p' || prev == 'P');
            if (!isIdentChar(c) && c != '.' && !exponentSign) {
                break;
            }
            prev = c;
            ++m_pos;
        }
    }

    void op()
    {
        // Longer operators are tried first, "..." before "..", so each comes out as one token; any
        // other character is a one-character operator.
        static const std::string_view longOps[] = { "...", "..", "::", "==", "~=", "<=", ">=" };
        for (std::string_view candidate : longOps) {
            if (m_s.substr(m_pos, candidate.size()) == candidate) {
                m_pos += candidate.size();
                return;
            }
        }
        ++m_pos;
    }

    std::string_view m_s;
    size_t m_pos = 0;
    int m_line = 1;
};

// One open block on the rewriter's stack; loops carry an id that is used in their labels.
struct Frame {
    enum Kind : uint8_t { Function, Loop, Repeat, Do, If };
    Kind kind;
    // Token that opened the block; for a block directly inside a repeat body it marks the body
    // statement that holds a continue.
    size_t startToken = 0;
    bool header = false; // a while/for loop before its "do"
    // Loops are numbered from 1 in the order they open; non-loops keep 0.
    int loopId = 0;
    // Set when a break with a count above 1 targets this loop, so a label goes after it.
    bool needBreak = false;
    // Set when a continue targets this loop, so a label goes before its end or until.
    bool needContinue = false;
    size_t tailStatement = kNone; // a return or plain break ending the body directly
    // Repeat loops only: the body statement holding the first continue to
    // this loop, and the body's own locals declared after it.
    size_t firstContinueStatement = kNone;
    std::vector<size_t> lateLocals;

    Frame(Kind frameKind, size_t start, bool loopHeader = false, int id = 0)
        : kind(frameKind)
        , startToken(start)
        , header(loopHeader)
        , loopId(id)
    {
    }

    // Only loops past their "do", and repeat loops, can be targets: a while or for condition is
    // not inside its loop's body.
    bool isLoopBody() const { return (kind == Loop && !header) || kind == Repeat; }
};

// An insertion when begin equals end, otherwise a replacement of the bytes from begin up to end.
struct Edit {
    size_t begin;
    size_t end;
    int order; // at one offset: labels after an "end", wrap closings, labels, wrap openings, replacements
    std::string text;
};

// At one offset the lower order goes first. At a loop's end this puts " end ", which closes a
// wrapped tail, before the continue label. "do " lands before a replaced "break 1", giving "do
// break". AfterToken sits at the end offset of the previous token, so it comes before anything
// inserted at a token that follows with no space.
enum EditOrder { AfterToken = 0, WrapClose = 1, ContinueLabel = 2, Hoist = 3, WrapOpen = 4, Replace = 5 };

class Rewriter {
public:
    Rewriter(std::string_view source, const std::vector<Token>& tokens)
        : m_s(source)
        , m_t(tokens)
        , m_labelPrefix(uniqueLabelPrefix())
    {
    }

    // Any step returning false ends the walk, and the result stays empty unless an error was
    // recorded. Having nothing to edit, or blocks still open at the end, also returns the empty
    // result.
    LoopRewriteResult run()
    {
        LoopRewriteResult result;
        for (size_t i = 0; i < m_t.size(); ++i) {
            if (!step(i)) {
                if (!m_error.empty()) {
                    result.kind = LoopRewrite::Error;
                    result.errorLine = m_errorLine;
                    result.errorMessage = m_error;
                }
                return result;
            }
        }
        if (m_edits.empty() || !m_frames.empty()) {
            return result;
        }
        return apply();
    }

private:
    std::string_view text(size_t i) const { return m_s.substr(m_t[i].begin, m_t[i].end - m_t[i].begin); }
    bool isOp(size_t i, std::string_view op) const
    {
        return i < m_t.size() && m_t[i].kind == Tok::Op && text(i) == op;
    }
    bool isKw(size_t i, Kw kw) const { return i < m_t.size() && m_t[i].kw == kw; }
    bool isName(size_t i) const
    {
        return i < m_t.size() && m_t[i].kind == Tok::Name && m_t[i].kw == Kw::None;
    }

    // False stops the rewrite: with m_error set it is a misuse, else the
    // source is left to the interpreter.
    bool step(size_t i)
    {
        const Token& tok = m_t[i];
        switch (tok.kw) {
        case Kw::Function:
            m_frames.emplace_back(Frame::Function, i);
            return true;
        case Kw::While:
        case Kw::For:
            m_frames.emplace_back(Frame::Loop, i, true, ++m_loopCount);
            return true;
        case Kw::Do:
            // The "do" of a while or for only ends the loop's header, so the loop and its body
            // form one frame; any other "do" opens a block.
            if (!m_frames.empty() && m_frames.back().kind == Frame::Loop && m_frames.back().header) {
                m_frames.back().header = false;
            } else {
                m_frames.emplace_back(Frame::Do, i);
            }
            return true;
        case Kw::Repeat:
            m_frames.emplace_back(Frame::Repeat, i, false, ++m_loopCount);
            return true;
        case Kw::If:
            m_frames.emplace_back(Frame::If, i);
            return true;
        // Only locals declared directly in a repeat body after its first continue are recorded;
        // locals in inner blocks are out of scope at "until".
        case Kw::Local:
            if (!m_frames.empty() && m_frames.back().kind == Frame::Repeat
                && m_frames.back().firstContinueStatement != kNone) {
                m_frames.back().lateLocals.push_back(i);
            }
            return true;
        case Kw::End:
            return closeBlock(i, false);
        case Kw::Until:
            return closeBlock(i, true);
        // The last return or count-less break seen directly in a loop body stays recorded as its
        // tail statement.
        case Kw::Return:
            markTail(i);
            return true;
        case Kw::Break:
            return breakStatement(i);
        default:
            break;
        }
        // "continue" is a plain name token, so whether it is a statement is decided from its
        // neighbours.
        if (isName(i) && text(i) == "continue" && isStatementContinue(i)) {
            return continueStatement(i);
        }
        return true;
    }

    void markTail(size_t i)
    {
        if (!m_frames.empty() && m_frames.back().isLoopBody()) {
            m_frames.back().tailStatement = i;
        }
    }

    // The rewrite gives up on a closer that does not fit the innermost block: "until" for anything
    // but repeat, "end" for repeat or for a loop still in its header, or any closer when no block
    // is open.
    bool closeBlock(size_t i, bool isUntil)
    {
        if (m_frames.empty()) {
            return false;
        }
        Frame frame = std::move(m_frames.back());
        m_frames.pop_back();
        if (isUntil != (frame.kind == Frame::Repeat) || (frame.kind == Frame::Loop && frame.header)) {
            return false;
        }
        if (!frame.isLoopBody()) {
            return true;
        }
        if (frame.needContinue) {
            if (frame.tailStatement != kNone) {
                // A return or break must end its block: give it one of its own.
                addInsert(m_t[frame.tailStatement].begin, WrapOpen, "do ");
                addInsert(m_t[i].begin, WrapClose, " end ");
            }
            if (!frame.lateLocals.empty() && !closeLateLocals(frame, i)) {
                return false;
            }
            // The label sits right before the closing "end" or "until", so jumping to it finishes
            // the pass; in repeat the condition is then evaluated as after a normal pass.
            addInsert(m_t[i].begin, ContinueLabel, "::" + label("cont", frame.loopId) + ":: ");
        }
        // The break label goes after the whole loop: after "end", or after the last token of the
        // until condition, which has to be parsed to find it.
        if (frame.needBreak) {
            size_t last = i;
            if (isUntil) {
                last = skipExpression(i + 1);
                if (last == kNone) {
                    return false;
                }
            }
            addInsert(m_t[last].end, AfterToken, " ::" + label("brk", frame.loopId) + "::");
        }
        return true;
    }

    // `continue` is a statement where a statement can start and nothing
    // makes it a name (field, local, assignment target, call, operand), so
    // plain scripts may still use the word as a name.
    bool isStatementContinue(size_t i) const
    {
        // The token before must end a statement or open a block, so in "x = continue" the word is
        // a name.
        if (i > 0 && !endsStatementOrOpensBlock(i - 1)) {
            return false;
        }
        size_t n = i + 1;
        if (n >= m_t.size()) {
            return true;
        }
        // A string after it makes it a call, such as continue"x".
        if (m_t[n].kind == Tok::String) {
            return false;
        }
        static const std::string_view nameFollowers[] = { "=", ".", ":", "[", "(", "{", ",", "::" };
        for (std::string_view op : nameFollowers) {
            if (isOp(n, op)) {
                return false;
            }
        }
        // A following binary operator makes it an operand, except "-", which may start a count;
        // "continue -1" then fails in loopCount.
        return !isBinaryOp(n) || isOp(n, "-");
    }

    // Block openers, "end", literals, names other than "goto", closing brackets, ";" and "..." end
    // a statement or open a block. "goto" is excluded because in "goto continue" the word names a
    // label.
    bool endsStatementOrOpensBlock(size_t p) const
    {
        const Token& t = m_t[p];
        switch (t.kw) {
        case Kw::Do:
        case Kw::Then:
        case Kw::Else:
        case Kw::Repeat:
        case Kw::End:
        case Kw::Nil:
        case Kw::True:
        case Kw::False:
            return true;
        case Kw::None:
            break;
        default:
            return false;
        }
        if (t.kind == Tok::Name) {
            return text(p) != "goto";
        }
        if (t.kind == Tok::Number || t.kind == Tok::String) {
            return true;
        }
        return isOp(p, ")") || isOp(p, "]") || isOp(p, "}") || isOp(p, ";") || isOp(p, "...");
    }

    // A plain break is left to the interpreter, and "break 1" becomes a plain break. "break N" for
    // N of 2 or more becomes a goto to a label after the N-th enclosing loop. For "while a do for
    // ... do break 2 end end", with no script name starting with "__loop", that is "goto
    // __loop_brk_1", since the while has id 1.
    bool breakStatement(size_t i)
    {
        int count = 0;
        size_t consumedEnd = i;
        if (!loopCount(i, "break", count, consumedEnd)) {
            return false;
        }
        if (count == 0) {
            markTail(i);
            return true;
        }
        Frame* target = findLoop(i, count, "break");
        if (!target) {
            return false;
        }
        if (count == 1) {
            // "break 1" is the interpreter's own break.
            addReplace(i, consumedEnd, "break");
            markTail(i);
            return true;
        }
        target->needBreak = true;
        addReplace(i, consumedEnd, "goto " + label("brk", target->loopId));
        return true;
    }

    bool continueStatement(size_t i)
    {
        int count = 0;
        size_t consumedEnd = i;
        if (!loopCount(i, "continue", count, consumedEnd)) {
            return false;
        }
        // A continue without a count targets the innermost loop.
        if (count == 0) {
            count = 1;
        }
        Frame* target = findLoop(i, count, "continue");
        if (!target) {
            return false;
        }
        target->needContinue = true;
        // The frame right above the target on the stack is the block directly inside the body that
        // holds the continue; its first token starts the body statement in front of which hoisted
        // locals are declared.
        if (target->kind == Frame::Repeat && target->firstContinueStatement == kNone) {
            // The body statement that holds the jump: the block opened right
            // inside the loop, or the continue itself.
            size_t inner = static_cast<size_t>(target - m_frames.data()) + 1;
            target->firstContinueStatement = inner < m_frames.size() ? m_frames[inner].startToken : i;
        }
        addReplace(i, consumedEnd, "goto " + label("cont", target->loopId));
        return true;
    }

    // A continue in repeat ... until jumps to the condition, which sees the
    // body's locals; a goto may not jump past a local's declaration into its
    // scope. So the body from its first local after the jump on is closed
    // in a block of its own, and each of those declarations whose names the
    // condition reads is moved in front of the jump (declared, no value),
    // its statement becoming an assignment. A pass that continued past one
    // of them thus reads nil from it in the condition.
    bool closeLateLocals(const Frame& frame, size_t untilToken)
    {
        // For "repeat if a then continue end local done = f() until done" the result is "repeat
        // local done; if a then goto L end do  done = f()  end ::L:: until done", with L the
        // continue label.
        size_t conditionEnd = skipExpression(untilToken + 1);
        if (conditionEnd == kNone) {
            return false;
        }
        std::vector<std::string_view> read;
        for (size_t k = untilToken + 1; k <= conditionEnd; ++k) {
            if (isVariableName(k)) {
                read.push_back(text(k));
            }
        }
        std::string hoisted;
        for (size_t declaration : frame.lateLocals) {
            LocalStatement local = parseLocal(declaration);
            // A declaration that cannot be parsed makes the rewrite give up without an error.
            if (local.names.empty()) {
                return false;
            }
            bool conditionReadsIt = std::any_of(local.names.begin(), local.names.end(),
                [&](size_t name) { return std::find(read.begin(), read.end(), text(name)) != read.end(); });
            // Locals the condition does not read stay declared inside the new block, which ends
            // before "until".
            if (!conditionReadsIt) {
                continue;
            }
            for (size_t name : local.names) {
                if (!checkHoistable(frame.firstContinueStatement, local, name)) {
                    return false;
                }
                hoisted += hoisted.empty() ? "local " : ", ";
                hoisted.append(text(name));
            }
            makeAssignment(local);
        }
        if (!hoisted.empty()) {
            addInsert(m_t[frame.firstContinueStatement].begin, Hoist, hoisted + "; ");
        }
        // The block opens at the first late local whether or not anything was hoisted, so the goto
        // never enters a local's scope.
        addInsert(m_t[frame.lateLocals.front()].begin, WrapOpen, "do ");
        addInsert(m_t[untilToken].begin, WrapClose, " end ");
        return true;
    }

    struct LocalStatement {
        size_t keyword = kNone; // "local"
        bool isFunction = false; // local function f
        std::vector<size_t> names;
        size_t valuesBegin = kNone; // first token after "=", if any
        size_t valuesEnd = kNone; // last token of the values
    };

    // "local a, b = 1, f(x)" gives the names a and b, valuesBegin at "1" and valuesEnd at ")".
    // "local function f" gives one name and no values. Values that cannot be parsed clear the
    // names, which callers take as failure.
    LocalStatement parseLocal(size_t keyword) const
    {
        LocalStatement local;
        local.keyword = keyword;
        if (isKw(keyword + 1, Kw::Function)) {
            if (isName(keyword + 2)) {
                local.isFunction = true;
                local.names.push_back(keyword + 2);
            }
            return local;
        }
        size_t k = keyword + 1;
        while (isName(k)) {
            local.names.push_back(k);
            if (!isOp(k + 1, ",")) {
                break;
            }
            k += 2;
        }
        if (local.names.empty() || !isOp(local.names.back() + 1, "=")) {
            return local;
        }
        local.valuesBegin = local.names.back() + 2;
        size_t end = skipExpression(local.valuesBegin);
        while (end != kNone && isOp(end + 1, ",")) {
            end = skipExpression(end + 2);
        }
        if (end == kNone) {
            local.names.clear();
        }
        local.valuesEnd = end;
        return local;
    }

    // Declaring the name earlier is only sound when nothing between that
    // point and the declaration (its own values included) reads another
    // variable of that name.
    bool checkHoistable(size_t from, const LocalStatement& local, size_t name)
    {
        // "local x = x + 1" after the continue fails, since its value reads an outer x that the
        // hoisted declaration would hide; so does any read of x between the jump's statement and
        // the declaration.
        auto usesName = [&](size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k) {
                if (isVariableName(k) && text(k) == text(name)) {
                    return true;
                }
            }
            return false;
        };
        bool used = usesName(from, local.keyword)
            || (local.valuesBegin != kNone && usesName(local.valuesBegin, local.valuesEnd + 1));
        if (!used) {
            return true;
        }
        std::string variable(text(name));
        return fail(m_t[local.keyword].line,
            format("'continue' skips the local '%s' read by 'until', and '%s' names another variable before "
                   "it; rename the local",
                variable.c_str(), variable.c_str()));
    }

    // Removes "local": "local function f() end" becomes " f = function () end", and "local a, b"
    // becomes " a, b = nil", an assignment that sets both to nil, as a fresh declaration would.
    void makeAssignment(const LocalStatement& local)
    {
        addReplace(local.keyword, local.keyword, "");
        if (local.isFunction) {
            // local function f ... -> f = function ...
            size_t function = local.keyword + 1;
            m_edits.push_back({ m_t[function].begin, m_t[function].end, Replace,
                std::string(text(local.names[0])) + " = function" });
            m_edits.push_back({ m_t[local.names[0]].begin, m_t[local.names[0]].end, Replace, "" });
        } else if (local.valuesBegin == kNone) {
            addInsert(m_t[local.names.back()].end, AfterToken, " = nil");
        }
    }

    // A name token that reads or writes a variable (not a field or method name).
    bool isVariableName(size_t k) const
    {
        // Names after ".", ":" or "::", and after "goto", are fields, methods or labels.
        return isName(k) && !(k > 0 && (isOp(k - 1, ".") || isOp(k - 1, ":") || isOp(k - 1, "::")))
            && !(k > 0 && m_t[k - 1].kind == Tok::Name && text(k - 1) == "goto");
    }

    // Reads the optional loop count after token i: 0 when there is none,
    // else 1..100 with consumedEnd the index of its last token.
    bool loopCount(size_t i, std::string_view statement, int& count, size_t& consumedEnd)
    {
        size_t n = i + 1;
        bool negative = false;
        // A "-" followed by a number is a negative count, which is rejected below.
        if (isOp(n, "-") && n + 1 < m_t.size() && m_t[n + 1].kind == Tok::Number) {
            negative = true;
            ++n;
        }
        if (n >= m_t.size() || m_t[n].kind != Tok::Number) {
            count = 0;
            return true;
        }
        long value = negative ? -1 : parseWholeNumber(text(n));
        // Zero, negative, fractional and values above 100 are errors; "near" quotes the tokens
        // after the keyword up to the number.
        if (value < 1 || value > kMaxLoopCount) {
            std::string near(m_s.substr(m_t[i + 1].begin, m_t[n].end - m_t[i + 1].begin));
            return fail(m_t[i].line,
                format("'%.*s' needs a loop count from 1 to %d near '%s'", static_cast<int>(statement.size()),
                    statement.data(), kMaxLoopCount, near.c_str()));
        }
        count = static_cast<int>(value);
        consumedEnd = n;
        return true;
    }

    // A decimal or hexadecimal whole number, or -1 for anything else.
    static long parseWholeNumber(std::string_view digits)
    {
        int base = 10;
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            base = 16;
            digits.remove_prefix(2);
        }
        long value = 0;
        for (char c : digits) {
            int d = -1;
            if (c >= '0' && c <= '9') {
                d = c - '0';
            } else if (base == 16 && c >= 'a' && c <= 'f') {
                d = c - 'a' + 10;
            } else if (base == 16 && c >= 'A' && c <= 'F') {
                d = c - 'A' + 10;
            }
            if (d < 0) {
                return -1;
            }
            value = value * base + d;
            // Stops past one million, long before a long could overflow, since the caller rejects
            // anything above 100 anyway. "0x10" gives 16, while "1e2" and "1.0" give -1.
            if (value > 1000000) {
                return value;
            }
        }
        return value;
    }

    // Counts loop bodies outward from the innermost block and stops at the nearest function, since
    // a goto cannot leave one. In "for ... do while c do continue 2 end end" the while is found
    // first and the for second.
    Frame* findLoop(size_t i, int count, std::string_view statement)
    {
        int found = 0;
        for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
            if (it->kind == Frame::Function) {
                break;
            }
            if (it->isLoopBody() && ++found == count) {
                return &*it;
            }
        }
        int length = static_cast<int>(statement.size());
        if (found == 0) {
            // With no loop at all the message repeats the statement word, as in "no loop to break
            // near 'break'".
            fail(m_t[i].line,
                format("no loop to %.*s near '%.*s'", length, statement.data(), length, statement.data()));
        } else {
            fail(m_t[i].line,
                format("'%.*s %d' names more loops than enclose it (%d)", length, statement.data(), count,
                    found));
        }
        return nullptr;
    }

    static std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)))
    {
        // The list is copied because the sizing call consumes it; the second call writes the text
        // into the string sized by the first.
        va_list args;
        va_start(args, pattern);
        va_list copy;
        va_copy(copy, args);
        int size = std::vsnprintf(nullptr, 0, pattern, copy);
        va_end(copy);
        std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
        if (size > 0) {
            std::vsnprintf(text.data(), text.size() + 1, pattern, args);
        }
        va_end(args);
        return text;
    }

    bool fail(int line, std::string message)
    {
        m_errorLine = line;
        m_error = std::move(message);
        return false;
    }

    // With the prefix "__loop_", the continue label of loop 3 is "__loop_cont_3".
    std::string label(std::string_view kind, int loopId) const
    {
        return m_labelPrefix + std::string(kind) + "_" + std::to_string(loopId);
    }

    // Our labels begin with a prefix no name of the script begins with, so
    // they can meet none of its labels: "__loop" and one underscore more
    // than any name of the script has there.
    std::string uniqueLabelPrefix() const
    {
        constexpr std::string_view stem = "__loop";
        size_t underscores = 0;
        for (const Token& t : m_t) {
            std::string_view name = m_s.substr(t.begin, t.end - t.begin);
            if (t.kind == Tok::Name && name.starts_with(stem)) {
                // Measures the run of underscores after the stem. "__loop__x" has 2, so the prefix
                // becomes "__loop___" with 3; no script name can start with it, since such a name
                // would have counted at least 3.
                size_t run = name.find_first_not_of('_', stem.size());
                underscores = std::max(
                    underscores, (run == std::string_view::npos ? name.size() : run) - stem.size());
            }
        }
        return std::string(stem) + std::string(underscores + 1, '_');
    }

    void addInsert(size_t offset, int order, std::string text)
    {
        m_edits.push_back({ offset, offset, order, std::move(text) });
    }

    // Replaces tokens first..last by the text; what lies between them
    // (line ends, comments) stays so the line count is kept.
    void addReplace(size_t first, size_t last, std::string text)
    {
        m_edits.push_back({ m_t[first].begin, m_t[first].end, Replace, std::move(text) });
        for (size_t k = first + 1; k <= last; ++k) {
            // Each later token becomes a single space, and the text between tokens is copied
            // unchanged.
            m_edits.push_back({ m_t[k].begin, m_t[k].end, Replace, " " });
        }
    }

    // Index of the last token of the expression that starts at i, or kNone.
    size_t skipExpression(size_t i) const
    {
        // Each round reads unary operators and then one operand: a literal, a function body, a
        // table constructor, or a name or parenthesised expression with its suffixes. It continues
        // only while a binary operator follows, so "a.b[c] and not f(x)" ends at ")".
        for (;;) {
            while (isKw(i, Kw::Not) || isOp(i, "-") || isOp(i, "#")) {
                ++i;
            }
            if (i >= m_t.size()) {
                return kNone;
            }
            const Token& t = m_t[i];
            if (t.kind == Tok::Number || t.kind == Tok::String || t.kw == Kw::Nil || t.kw == Kw::True
                || t.kw == Kw::False || isOp(i, "...")) {
                ++i;
            } else if (t.kw == Kw::Function) {
                i = matchBlockEnd(i);
                if (i == kNone) {
                    return kNone;
                }
                ++i;
            } else if (isOp(i, "{")) {
                i = matchBracket(i);
                if (i == kNone) {
                    return kNone;
                }
                ++i;
            } else if (isName(i) || isOp(i, "(")) {
                size_t primaryEnd = isName(i) ? i : matchBracket(i);
                if (primaryEnd == kNone) {
                    return kNone;
                }
                i = skipSuffixes(primaryEnd + 1);
                if (i == kNone) {
                    return kNone;
                }
            } else {
                // Anything else, such as a keyword, cannot start an operand and fails the parse.
                return kNone;
            }
            if (!isBinaryOp(i)) {
                return i - 1;
            }
            ++i;
        }
    }

    // Returns the first token past the chain of field, index and call suffixes; a ":name" must be
    // followed by arguments, otherwise kNone.
    size_t skipSuffixes(size_t i) const
    {
        for (;;) {
            if (isOp(i, ".") && isName(i + 1)) {
                i += 2;
            } else if (isOp(i, ":") && isName(i + 1)) {
                i += 2;
                if (i < m_t.size() && m_t[i].kind == Tok::String) {
                    ++i;
                } else if (isOp(i, "(") || isOp(i, "{")) {
                    i = matchBracket(i);
                    if (i == kNone) {
                        return kNone;
                    }
                    ++i;
                } else {
                    return kNone;
                }
            } else if (isOp(i, "[") || isOp(i, "(") || isOp(i, "{")) {
                i = matchBracket(i);
                if (i == kNone) {
                    return kNone;
                }
                ++i;
            } else if (i < m_t.size() && m_t[i].kind == Tok::String) {
                ++i;
            } else {
                return i;
            }
        }
    }

    bool isBinaryOp(size_t i) const
    {
        if (isKw(i, Kw::And) || isKw(i, Kw::Or)) {
            return true;
        }
        // '#' and "not" are only unary; skipExpression takes them before an operand.
        static const std::string_view ops[]
            = { "+", "-", "*", "/", "%", "^", "..", "==", "~=", "<", "<=", ">", ">=" };
        for (std::string_view op : ops) {
            if (isOp(i, op)) {
                return true;
            }
        }
        return false;
    }

    // The index of the bracket that closes the one at i.
    size_t matchBracket(size_t i) const
    {
        // All three bracket kinds share one depth count; kNone when the depth never returns to 0.
        int depth = 0;
        for (size_t k = i; k < m_t.size(); ++k) {
            if (m_t[k].kind != Tok::Op) {
                continue;
            }
            std::string_view op = text(k);
            if (op == "(" || op == "[" || op == "{") {
                ++depth;
            } else if (op == ")" || op == "]" || op == "}") {
                if (--depth == 0) {
                    return k;
                }
            }
        }
        return kNone;
    }

    // The index of the "end" that closes the function opened at i.
    size_t matchBlockEnd(size_t i) const
    {
        // while and for are not counted because their "do" is. Reaching depth 0 at an "until"
        // means the function is not closed by "end", so the result is kNone.
        int depth = 0;
        for (size_t k = i; k < m_t.size(); ++k) {
            switch (m_t[k].kw) {
            case Kw::Function:
            case Kw::Do:
            case Kw::If:
            case Kw::Repeat:
                ++depth;
                break;
            case Kw::End:
            case Kw::Until:
                if (--depth == 0) {
                    return m_t[k].kw == Kw::End ? k : kNone;
                }
                break;
            default:
                break;
            }
        }
        return kNone;
    }

    // Stable sorting keeps the order in which edits with the same offset and order were pushed. An
    // edit that starts before the previous one ended overlaps it, and then the whole rewrite is
    // dropped.
    LoopRewriteResult apply()
    {
        std::stable_sort(m_edits.begin(), m_edits.end(), [](const Edit& a, const Edit& b) {
            return a.begin != b.begin ? a.begin < b.begin : a.order < b.order;
        });
        LoopRewriteResult result;
        std::string& out = result.output;
        // Room for the source plus about 16 bytes per edit, as a capacity hint only.
        out.reserve(m_s.size() + m_edits.size() * 16);
        size_t pos = 0;
        for (const Edit& e : m_edits) {
            if (e.begin < pos) {
                return LoopRewriteResult {};
            }
            out.append(m_s.substr(pos, e.begin - pos));
            out.append(e.text);
            pos = e.end;
        }
        out.append(m_s.substr(pos));
        result.kind = LoopRewrite::Rewritten;
        return result;
    }

    std::string_view m_s;
    // Refers to the caller's token vector, which must outlive the rewriter.
    const std::vector<Token>& m_t;
    std::string m_labelPrefix;
    std::vector<Frame> m_frames;
    std::vector<Edit> m_edits;
    int m_loopCount = 0;
    int m_errorLine = 0;
    std::string m_error;
};

} // namespace

// The substring test skips lexing for scripts that contain neither word; a match inside a longer
// word only means that lexing runs. A lexing failure returns the empty result, so the interpreter
// reports the error itself.
LoopRewriteResult rewriteLoopStatements(std::string_view source)
{
    if (source.find("continue") == std::string_view::npos && source.find("break") == std::string_view::npos) {
        return {};
    }
    std::vector<Token> tokens;
    tokens.reserve(source.size() / 4);
    if (!Lexer(source).run(tokens)) {
        return {};
    }
    return Rewriter(source, tokens).run();
}

} // namespace LuaPlus
